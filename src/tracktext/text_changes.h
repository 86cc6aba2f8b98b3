// A track text kept as its reader wrote it while the track changes: the
// codes that change are written anew where they stand, and the rest of the
// text (comments, blank lines, the spacing of the other codes, the line
// ends) stays byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace tracktext {

// The text `text` (of the file named `name`, a track text as txt2trk reads
// it) with the change from the track file `before` to the track file `after`
// written into it, both at most 1801 bytes long or both of one length whose
// bytes past offset 1800 (the tail) are the same:
//
// - every code of the text that stands for a byte in which `before` and
//   `after` differ (a byte past the end of a file reads as 255) becomes
//   `after`'s, in decimal: on the `unused` line as it stands, in a row
//   right-aligned where the old code stood (shorter, it is padded with
//   blanks in front; longer, it takes the blanks in front of it, all of them
//   at the start of a line and all but one after another code), so that
//   what trk2txt writes stays as trk2txt writes it;
// - when the two lengths differ, the number of the `size` line becomes
//   `after`'s length, or a line `size N` is put after the header line of a
//   text without one;
// - when the text has no `unused` line (and so gives the byte at offset 900
//   as 0) and that byte of `after` is another, and not `before`'s, a line
//   `unused N` is put before the `terrain` line (a short file that grows
//   past offset 900 gets 255 there). Lines put in end as the header line
//   ends (LF or CR LF).
//
// Where `text` describes `before`, the text given back describes `after`.
// (A text edited since, and not applied, gets the change and keeps its own
// edits elsewhere.)
//
// Fails through platform::fail with txt2trk's message (text_to_track) when
// `text` is not a track text, and with
//   "The track changed in its tail (from offset 1801 on), which '<name>' is
//    not changed for\r\n"
// when the files differ otherwise than above; and when the text with the
// change would be no track text (an edit not applied that says the file
// ends before a code that the change makes other than 255), with the
// message text_to_track gives for it.
std::string text_with_changes(std::string_view text, std::string_view name, std::string_view before,
                              std::string_view after);

} // namespace tracktext
