// Linked in front of the programs run by Node.js (trk2scene.js, scene2svg.js,
// ...), whose file system is Node.js's own (NODERAWFS). Two places where
// Emscripten's layer over it differs from the system the native programs
// run on are set right here, so that the programs behave alike:
//
// - The standard streams know which file they are: fstat(1) tells the file
//   standard output is redirected to, as it does natively, and a duplicate of
//   standard output (which Emscripten makes by opening that file again)
//   writes behind what is there instead of emptying it; so a scene written to
//   /dev/stdout (or to that file) goes on behind the rotation lines.
// - A file that is no regular file (a pipe such as <(cat t.trk) or
//   /dev/stdin, a device such as /dev/full) is read and written at its
//   current position instead of at an offset, which such files refuse.
// (Once the runtime has made its standard streams, before main.)
Module['onRuntimeInitialized'] = function () {
  var nodeFs = require('fs');
  var O_WRONLY = 1;
  var O_APPEND = 1024;
  for (var fd = 0; fd <= 2; ++fd) {
    if (FS.streams[fd]) {
      FS.streams[fd].path = '/dev/fd/' + fd;
      if (fd > 0) {
        FS.streams[fd].flags = O_WRONLY | O_APPEND;
      }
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
};
