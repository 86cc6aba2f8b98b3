// The two programs of the text form, from the command line to the exit status.
//
//   trk2txt track.trk out.txt   writes the text form of any file; with the
//                               element list src/zuxlist at hand it also
//                               reports on standard output the element codes
//                               that place nothing and the start elements
//   txt2trk in.txt out.trk      writes the track file a text describes
//
// Every message goes to standard output (platform::say) and ends in CR LF;
// each returns 0 after a complete run and 1 after an error, in which case no
// output file is left behind. Neither writes over a file it reads (trk2txt:
// the track and src/zuxlist; txt2trk: the text), and each reads its input up
// to its limit (track_text.h) only.
#pragma once

namespace tracktext {

int trk2txt_run(int argc, char** argv);
int txt2trk_run(int argc, char** argv);

} // namespace tracktext
