// The messages a manual page lists, read from its DIAGNOSTICS section.
//
// There every message line stands in a .TP or .TQ tag of its own, set with
// .B; the parts that vary are in italics (\fI...\fB) and match any text of at
// least one character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct listed_message {
    std::string text; // as the reader sees it, the varying parts as <...>
    // Fixed text and varying parts in turn: pieces[0], pieces[2], ... are
    // fixed (possibly empty), pieces[1], pieces[3], ... name a varying part.
    std::vector<std::string> pieces;
};

// The messages of the manual page source `path` (docs/man/<program>.1.in);
// fails the test on markup it does not know.
std::vector<listed_message> manual_messages(const std::string& path);

// Whether `line` (without its line end) is an instance of `m`.
bool matches(const listed_message& m, std::string_view line);

// `output` split into lines at CR LF; a last piece without one is a line too.
std::vector<std::string> output_lines(const std::string& output);

// The index of the message of `messages` that `line` is an instance of, the
// most specific one (most fixed text) when several are, or -1.
int find_message(const std::vector<listed_message>& messages, std::string_view line);

} // namespace testsupport
