// What becomes of the console when it goes away.
//
// The console (standard output) carries reports: the rotation lines and the
// messages. The work of a run is its output file. A reader of standard output
// that exits early (`trk2scene t.trk t.scene | head -c 1`), a console closed
// before the start (`>&-`) or a full device must never cost that work.
#pragma once

namespace platform {

// The first call of every program's `main`, before anything is printed or
// opened.
//
// - A write to a standard output whose reader has gone away fails with EPIPE
//   instead of ending the process with SIGPIPE (SIGPIPE is ignored for the
//   whole run; the programs start no other program).
// - A write past a file-size limit (ulimit -f) fails with EFBIG instead of
//   ending the process with SIGXFSZ, which is ignored for the whole run too:
//   a message written to standard output that is itself the output file at
//   its limit (/dev/stdout) fails like any other console write.
// - Standard input, output and error that were closed at the start are
//   opened again, so that no file the run opens takes their numbers: standard
//   input on /dev/null (it reads as empty), standard output and error on a
//   pipe that nobody reads. A report written to standard output then goes
//   nowhere instead of into the output file, and fails like a write to a
//   console whose reader has gone.
//
// Afterwards a failed console is not reported anywhere: messages never go to
// standard error, so there is no other place for it. The run goes on, the
// output file is written completely, and the exit status is the one the run
// has for its output file (0 for a complete file, 1 for a failure whose
// message could not be shown). An output file that is itself standard output
// or error (/dev/stdout, /dev/fd/1, /dev/stderr) is an output file like any
// other: when that stream has gone away it cannot be written, and the run
// fails with status 1.
void keep_going_without_console();

} // namespace platform
