// The facts about a track that its editor asks for, each one run with a
// command line, run as the programs are run: in a folder whose src/zuxlist
// and src/mdls4zu are the element list and model library in use, with one
// output file, every message on standard output ending in CR LF, exit status
// 0 after a complete run and 1 after an error, in which case no output file
// is written (platform::run_guarded, platform::write_output_file).
//
//   facts cells TRACK OUT
//       The codes of every cell of the track file TRACK (trackedit::cell_codes):
//       1800 bytes.
//   facts set TRACK OUT C R LAYER CODE [C R LAYER CODE]...
//       The track file TRACK with the cells changed, one after the other
//       (trackedit::with_cells): cell (C, R) gets CODE on LAYER, "element" or
//       "terrain"; at most 1800 changes.
//   facts codes LAYER OUT
//       The codes that place something on LAYER, in ascending order, with the
//       objects each places (cell_objects.h), in JSON:
//         {"codes":[{"code":4,"objects":[{"model":10,"name":"straight"}]},...]}
//       "element": the codes of the element list, each on a cell of terrain
//       code 0 (which places nothing and changes no element); "terrain": the
//       terrain codes (the element list is not read).
//   facts cell TRACK C R OUT
//       What cell (C, R) of the track file TRACK holds, in JSON:
//         {"column":19,"row":11,
//          "element":{"code":4,"offset":588,"inFile":true,"notInList":false},
//          "terrain":{"code":1,"offset":1219,"inFile":true},
//          "objects":[{"layer":"terrain","model":82,"name":"grass"},
//                     {"layer":"element","model":10,"name":"straight"}]}
//       the codes as the converter reads them, the offsets of their bytes in
//       the file (inFile false for a byte past its end, which reads as 255),
//       whether trk2txt reports the element code as not in the element list
//       (tracktext::not_in_list) and the objects of the cell in the order of
//       cell_objects.
//   facts starts TRACK OUT
//       The start elements of the track file TRACK (tracktext::start_elements),
//       in the order the converter meets them, in JSON:
//         {"starts":[{"column":8,"row":17,"code":70,"turns":0,
//                     "turnsScene":true}]}
//       turnsScene true for the last one, by which the converter turns the
//       scene, false for the others.
//   facts notes TRACK OUT
//       What the reader should know of the track file TRACK before trusting
//       its scene (trackedit::track_notes, the file named as given): its
//       length, its start elements, the codes the element list lacks; empty
//       for a file that looks like a track.
//   facts new TERRAIN OUT
//       A new track file whose every cell holds element code 0 and terrain
//       code TERRAIN (trackedit::new_track).
//   facts text TEXT BEFORE AFTER OUT
//       The track text TEXT with the change from the track file BEFORE to the
//       track file AFTER written into it (tracktext::text_with_changes; its
//       messages name TEXT as given).
//   facts fault TEXT OUT
//       Where txt2trk finds the track text TEXT wrong (tracktext::text_fault),
//       in JSON: {"line":L,"column":C}, the line and column (of bytes, from
//       1) its message names; {} for a text that txt2trk reads.
//   facts pictures OUT E T LAYERS [E T LAYERS]...
//       For each triple, the small picture (preview::draw_small_svg) of the
//       objects of a cell with element code E and terrain code T
//       (cell_objects), LAYERS "terrain", "element" or "both" of them, each
//       followed by a NUL byte; at most 256 pictures. The element list is
//       read only when a picture shows an element.
//   facts pieces OUT
//       What each code is as a piece of road, as src/elements.txt describes
//       it (pieces/descriptions.h), with its partners (pieces/partners.h), in
//       ascending code, in JSON:
//         {"pieces":[{"code":36,"family":"curve",
//                     "name":"curve joining the south and east sides",
//                     "joins":{"e":"ground","s":"ground"},"faces":null,
//                     "rises":null,"turnCounterClockwise":37,
//                     "turnClockwise":39,"mirrorEastWest":39,
//                     "mirrorNorthSouth":37},...]}
//       the sides joined in the order n, e, s, w; a partner null where there
//       is none. A description that cannot be read fails with the messages of
//       pieces/descriptions.h.
//   facts ground OUT
//       The small picture of the objects that stand on no cell
//       (trackedit::ground_objects), placed as a picture of cell (1, 30).
//
// Names are the model library's, as the scene's tools show them (letters,
// digits and dashes): "placeholder" for a model the library does not define
// or for every model of a library that is not ours (scenefile::model_for).
// A fact refuses to write its output over a file it reads (a track, a text)
// with the message of platform::refuse_overwriting_input; a track text larger
// than 16777216 bytes (tracktext::max_text_bytes) is refused with the message
// of platform::read_whole_file. Codes and cells outside their
// ranges fail with the messages of cell_edit.h; a track file larger than
// 1048576 bytes (tracktext::max_track_bytes, the most the text form holds)
// with the message of platform::read_whole_file; a malformed element list
// with the converter's messages; a model library that cannot be opened or
// read with "Could not open 'mdls4zu'" or "Could not read 'mdls4zu'", one
// larger than 16777216 bytes (the most a scene file holds) with "The model
// library 'src/mdls4zu' is larger than 16777216 bytes, the most a scene file
// holds", a malformed one with the messages of scenefile::parse_library
// ("File 'src/mdls4zu', line L: ..."); a number argument that is not one
// with "'<argument>' is not a number", a layer that is not one with
// "'<argument>' is not a layer", and a wrong command line with
// "Wrong number of parameters for '<fact>'" (or "Unknown fact '<fact>'").
#pragma once

namespace trackedit {

// One run of `facts`: argv[1] names the fact, the rest are its arguments.
int facts_run(int argc, char** argv);

} // namespace trackedit
