/*
 * Connects the two text-form programs to platform::run_guarded. trk2txt reads the track, checks
 * both files it reads against the output, and writes the text. Only then does it load the element
 * list and print a report on it. txt2trk converts the text before checking and writing the output,
 * so a bad text fails before anything is written.
 */
#include "tracktext/programs.h"

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/whole_file.h"
#include "track/element_list.h"
#include "track/track_map.h"
#include "tracktext/element_check.h"
#include "tracktext/track_text.h"

#include <string>

namespace tracktext {

namespace {

int trk2txt(int argc, char** argv) {
    platform::expect_two_arguments(argc, argv, "trk2txt", "track.trk out.txt");
    // The read is capped at max_track_bytes, the most the text form holds.
    const std::string bytes = platform::read_whole_file(argv[1], {max_track_bytes, "a track file"});
    // Both files it reads: the track, and the element list it reports on.
    platform::refuse_overwriting_input(argv[2], argv[1]);
    // Both refusals come before write_output_file, so a refused output path leaves no file
    // written.
    platform::refuse_overwriting_input(argv[2], track::element_list_path);
    // Written before the element list is loaded, so a list that fails to load cannot cost the
    // text.
    platform::write_output_file(argv[2], track_to_text(bytes));

    // The text is complete without the element list; a list that cannot be
    // read only leaves out the report on it.
    track::element_table table;
    // A load failure is caught here rather than left to run_guarded. The program prints the list's
    // own message plus a line saying the checks were skipped, and still exits 0 because the output
    // is complete.
    try {
        track::load_element_list(table);
    } catch (const platform::failure& f) {
        platform::say(f.message);
        platform::say(platform::format("Could not read the element list '%s': element codes and "
                                       "start elements not checked\r\n",
                                       track::element_list_path));
        return 0;
    }
    track::track_map map;
    // Decoded from the same bytes the text was made from, so the report describes the file just
    // converted.
    track::decode_track(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), map);
    platform::say(element_report(map, table));
    return 0;
}

int txt2trk(int argc, char** argv) {
    platform::expect_two_arguments(argc, argv, "txt2trk", "in.txt out.trk");
    const std::string text = platform::read_whole_file(argv[1], {max_text_bytes, "a track text"});
    // The text is parsed before the overwrite check, so a malformed text is reported with the
    // parser's message even when the output path is also wrong.
    const std::string bytes = text_to_track(text, argv[1]);
    platform::refuse_overwriting_input(argv[2], argv[1]);
    platform::write_output_file(argv[2], bytes);
    return 0;
}

} // namespace

int trk2txt_run(int argc, char** argv) {
    return platform::run_guarded(trk2txt, argc, argv);
}

int txt2trk_run(int argc, char** argv) {
    return platform::run_guarded(txt2trk, argc, argv);
}

} // namespace tracktext
