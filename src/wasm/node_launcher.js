// In front of each program run by Node.js (trk2scene.js, scene2svg.js, ...),
// outside the program itself: its start.
//
// A native program that writes its output through a temporary file removes
// that file when SIGINT, SIGTERM or SIGHUP comes (platform/pending_temporary.h).
// Node.js takes signals on its event loop only, which never runs while the
// program's code does, so the program runs on a worker thread and this main
// thread waits for it and takes the signals: it removes the temporary file
// the worker has registered, and ends the process by the signal, as the
// native program would. Both share a few words of memory:
//
//   word 0   the hold: 0 free, 1 held by the worker (while it registers,
//            forgets or renames the temporary file), 2 held by the main
//            thread (from a signal on, to the end of the process)
//   word 1   1 while a temporary file is registered
//   word 2   the length of its path, whose UTF-8 bytes follow from byte 12
//
// The worker sees the same descriptors, working directory, environment and
// arguments; its exit status becomes the process's. (Node.js sets every
// signal but SIGPIPE and SIGXFSZ back to its default action when it starts,
// so a signal that the shell ignored for the program is not ignored here.)
//
// Node.js hands a program its arguments as text, decoded from UTF-8: an
// argument whose bytes are not UTF-8 would reach the program changed (each
// bad byte as U+FFFD), and name another file than the one given. Such an
// argument is refused before the program starts, with a message that says
// why, exit status 1; the arguments' own bytes are read from
// /proc/self/cmdline (where there is none, Node.js's text is taken as it is).
var t2sThreads = require('worker_threads');
if (t2sThreads.isMainThread) {
  var t2sNotUtf8 = t2sArgumentNotUtf8();
  if (t2sNotUtf8 !== 0) {
    process.stdout.write('Argument ' + t2sNotUtf8 + ' is not UTF-8: under Node.js a name must ' +
                         'be UTF-8 text\r\n');
    process.exitCode = 1;
    return;
  }
  t2sRunOnAWorker(t2sThreads);
  return; // the program itself runs on the worker
}

// The number (from 1) of the first of the program's arguments whose bytes
// are not UTF-8, or 0.
function t2sArgumentNotUtf8() {
  var bytes;
  try {
    bytes = require('fs').readFileSync('/proc/self/cmdline');
  } catch (e) {
    return 0;
  }
  var words = [];
  for (var start = 0; start < bytes.length;) {
    var end = bytes.indexOf(0, start);
    if (end < 0) {
      end = bytes.length;
    }
    words.push(bytes.subarray(start, end));
    start = end + 1;
  }
  var count = process.argv.length - 2;
  var utf8 = new TextDecoder('utf-8', { fatal: true });
  for (var i = 0; i < count; ++i) {
    try {
      utf8.decode(words[words.length - count + i]);
    } catch (e) {
      return i + 1;
    }
  }
  return 0;
}

function t2sRunOnAWorker(threads) {
  var fs = require('fs');
  var shared = new SharedArrayBuffer(12 + 16384);
  var state = new Int32Array(shared, 0, 3);
  var pathBytes = new Uint8Array(shared, 12);
  var worker = new threads.Worker(__filename, {
    argv: process.argv.slice(2),
    workerData: { t2sPendingTemporary: shared },
  });
  var signals = ['SIGINT', 'SIGTERM', 'SIGHUP'];
  function endBy(signal) {
    while (Atomics.compareExchange(state, 0, 0, 2) !== 0) {
      Atomics.wait(state, 0, 1);
    }
    if (Atomics.load(state, 1) === 1) {
      try {
        fs.unlinkSync(Buffer.from(pathBytes.slice(0, state[2])));
      } catch (e) {
        // Gone already.
      }
    }
    signals.forEach(function (s) { process.removeAllListeners(s); });
    process.kill(process.pid, signal);
  }
  signals.forEach(function (s) { process.on(s, endBy); });
  worker.on('error', function (e) {
    process.stderr.write((e && e.stack ? e.stack : String(e)) + '\n');
    process.exitCode = 1;
  });
  worker.on('exit', function (status) {
    process.exit(process.exitCode || status);
  });
}
