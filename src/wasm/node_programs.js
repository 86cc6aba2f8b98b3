// Linked in front of the programs run by Node.js (trk2scene.js, scene2svg.js,
// ...), whose file system is Node.js's own (NODERAWFS). Two places where
// Emscripten's layer over it differs from the system the native programs
// run on are set right here, so that the programs behave alike:
//
// - The standard streams know which file they are: fstat(1) tells the file
//   standard output is redirected to, as it does natively, so a scene written
//   to /dev/stdout (or to that file) goes on behind the rotation lines.
// - A file that is no regular file (a pipe such as <(cat t.trk) or
//   /dev/stdin, a device such as /dev/full) is read and written at its
//   current position instead of at an offset, which such files refuse.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var nodeFs = require('fs');
  for (var fd = 0; fd <= 2; ++fd) {
    if (FS.streams[fd]) {
      FS.streams[fd].path = '/dev/fd/' + fd;
    }
  }
  var open = FS.open;
  FS.open = function () {
    var stream = open.apply(null, arguments);
    if (stream.nfd !== undefined && !nodeFs.fstatSync(stream.nfd).isFile()) {
      stream.seekable = false;
    }
    return stream;
  };
});
