// Linked in front of the programs run by Node.js (trk2scene.js, scene2svg.js,
// ...), whose file system is Node.js's own (NODERAWFS), on the worker thread
// that node_launcher.js starts. Where Emscripten's layer over that file system
// differs from the system the native programs run on, it is set right here,
// so that the programs give the native answers:
//
// - The standard streams know which file they are: fstat(1) tells the file
//   standard output is redirected to, as it does natively.
// - dup() shares the descriptor, as it shares the open file natively
//   (Emscripten would open the file again): a scene written to /dev/stdout,
//   or to the file standard output writes to, goes on where standard output
//   stands, behind the rotation lines, and what is printed after it follows
//   it, with `>`, `>>` or `1<>` alike. Closing the duplicate leaves the
//   descriptor open.
// - A name longer than a folder takes is refused (ENAMETOOLONG), where
//   Emscripten would cut each part of a path to 255 characters when it opens
//   a file, and so open or make another file.
// - A file that is no regular file (a pipe such as <(cat t.trk) or
//   /dev/stdin, a device such as /dev/full) is read and written at its
//   current position instead of at an offset, which such files refuse.
// - posix_fallocate, which Node.js does not offer, reserves room by writing
//   zeros past the file's end (and gives the room back when that fails), so
//   that a full disk or a file-size limit fails a write in place before the
//   old contents are touched.
// - The temporary file of an output is told to the main thread, which
//   removes it when a signal comes (platform/pending_temporary.h).
//
// Emscripten makes its /dev/random as the program starts, of the global
// `crypto`, which Node.js loads when it is first looked at: some 15 ms of
// every run, for random numbers that the programs never read (their files
// are Node.js's own). This `crypto` loads Node.js's when a number is read.
var crypto = {
  getRandomValues: function (array) {
    return require('crypto').randomFillSync(array);
  },
};

(function () {
  var threads = require('worker_threads');
  var shared = threads.workerData && threads.workerData.t2sPendingTemporary;
  if (!shared) {
    return;
  }
  var state = new Int32Array(shared, 0, 3);
  var pathBytes = new Uint8Array(shared, 12);
  var depth = 0;
  Module['t2sPendingTemporary'] = {
    hold: function () {
      if (depth++ === 0) {
        // Taken by the main thread only for good: then this waits for the
        // end of the process.
        while (Atomics.compareExchange(state, 0, 0, 1) !== 0) {
          Atomics.wait(state, 0, 2);
        }
      }
    },
    release: function () {
      if (--depth === 0) {
        Atomics.store(state, 0, 0);
        Atomics.notify(state, 0);
      }
    },
    set: function (path) {
      var bytes = path === null ? null : Buffer.from(path, 'utf8');
      if (bytes === null || bytes.length > pathBytes.length) {
        Atomics.store(state, 1, 0);
        return;
      }
      pathBytes.set(bytes);
      Atomics.store(state, 2, bytes.length);
      Atomics.store(state, 1, 1);
    },
  };
})();

// Shares the descriptor of the stream `fd` (see above).
___syscall_dup = function (fd) {
  try {
    var old = SYSCALLS.getStreamFromFD(fd);
    var copy = Object.assign({}, old, { sharesDescriptor: true });
    copy.fd = FS.nextfd();
    FS.streams[copy.fd] = copy;
    return copy.fd;
  } catch (e) {
    if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
    return -e.errno;
  }
};

// (Once the runtime has made its standard streams, before main.)
Module['onRuntimeInitialized'] = function () {
  var nodeFs = require('fs');
  for (var fd = 0; fd <= 2; ++fd) {
    if (FS.streams[fd]) {
      FS.streams[fd].path = '/dev/fd/' + fd;
    }
  }
  var open = FS.open;
  FS.open = function (path) {
    if (typeof path == 'string' && path.split('/').some(function (part) {
      return part.length > 255;
    })) {
      throw new FS.ErrnoError(ERRNO_CODES.ENAMETOOLONG);
    }
    var stream = open.apply(null, arguments);
    if (stream.nfd !== undefined && !nodeFs.fstatSync(stream.nfd).isFile()) {
      stream.seekable = false;
    }
    return stream;
  };
  var close = FS.close;
  FS.close = function (stream) {
    if (stream.sharesDescriptor) {
      FS.closeStream(stream.fd);
      return;
    }
    close.apply(null, arguments);
  };
  FS.allocate = function (stream, offset, length) {
    try {
      var size = nodeFs.fstatSync(stream.nfd).size;
      var end = offset + length;
      var zeros = Buffer.alloc(Math.min(Math.max(end - size, 0), 1 << 16));
      try {
        // A write that reaches a file-size limit is cut short there; the
        // next one fails.
        for (var at = size; at < end;) {
          at += nodeFs.writeSync(stream.nfd, zeros, 0, Math.min(zeros.length, end - at), at);
        }
      } catch (e) {
        nodeFs.ftruncateSync(stream.nfd, size);
        throw e;
      }
    } catch (e) {
      throw e.code ? new FS.ErrnoError(ERRNO_CODES[e.code]) : e;
    }
  };
};
