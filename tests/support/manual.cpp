/*
 * Reads a manual page source and keeps the message lines of its DIAGNOSTICS section, so that tests
 * can check printed lines against them. parse_tag turns each line's roff escapes into plain text
 * and splits the line at italics into alternating fixed and varying pieces. matches walks those
 * pieces recursively: a fixed piece must be a prefix of what is left, and a varying piece takes
 * one character or more. find_message picks, among the listed messages that a line matches, the
 * one with the most fixed text. output_lines splits captured output at CR LF so each line can be
 * looked up. Problems in the markup are reported as non-fatal test failures, not thrown.
 */
#include "support/manual.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace testsupport {

namespace {

// Turns the text of a .B line into fixed and varying pieces.
listed_message parse_tag(const std::string& roff) {
    listed_message m;
    // Start with an empty fixed piece so that pieces[0] is always fixed, even when the message
    // opens with italics.
    m.pieces.emplace_back();
    bool varying = false;
    for (std::size_t i = 0; i < roff.size(); ++i) {
        const char c = roff[i];
        if (c == '"') {
            // Reported but not skipped: the quote still goes into the pieces.
            ADD_FAILURE() << "a quote in the message (roff would take it apart): " << roff;
        }
        if (c != '\\') {
            m.pieces.back() += c;
            m.text += c;
            continue;
        }
        // `rest` is the text after the backslash; each branch adds the escape's length to i, and
        // the loop's ++i then steps past its last character.
        const std::string_view rest = std::string_view(roff).substr(i + 1);
        auto plain = [&](const char* out, std::size_t length) {
            m.pieces.back() += out;
            m.text += out;
            i += length;
        };
        if (rest.starts_with("(aq")) {
            plain("'", 3);
        } else if (rest.starts_with("(ha")) {
            plain("^", 3);
        } else if (rest.starts_with("-")) {
            plain("-", 1);
        } else if (rest.starts_with("e")) {
            plain("\\", 1);
        } else if (rest.starts_with("fI")) {
            // Opening italics starts a new piece, so every varying piece lands at an odd index.
            EXPECT_FALSE(varying) << "italics twice in: " << roff;
            varying = true;
            m.pieces.emplace_back();
            m.text += '<';
            i += 2;
        } else if (rest.starts_with("fB") || rest.starts_with("fR") || rest.starts_with("fP")) {
            if (varying) {
                varying = false;
                EXPECT_FALSE(m.pieces.back().empty()) << "an empty varying part in: " << roff;
                m.pieces.emplace_back();
                m.text += '>';
            }
            i += 2;
        } else {
            ADD_FAILURE() << "unknown escape in the message " << roff;
            // Stops the parse, so the rest of this message is left out.
            break;
        }
    }
    EXPECT_FALSE(varying) << "italics not closed in: " << roff;
    return m;
}

// Matches `line` against pieces[piece] onwards, trying every length of each varying piece in turn.
// For example, with {"Could not open '", "file", "'"} and "Could not open 'a'b'", the varying part
// "a" leaves "b'" after the last fixed piece and fails, while "a'b" leaves nothing and succeeds.
bool matches_from(const std::vector<std::string>& pieces, std::size_t piece,
                  std::string_view line) {
    if (piece % 2 == 0) {
        const std::string& fixed = pieces[piece];
        if (!line.starts_with(fixed)) {
            return false;
        }
        line.remove_prefix(fixed.size());
        // The last fixed piece must use up the whole line; an earlier one hands the rest on.
        return piece + 1 == pieces.size() ? line.empty() : matches_from(pieces, piece + 1, line);
    }
    // A varying part takes one character or more.
    for (std::size_t n = 1; n <= line.size(); ++n) {
        if (matches_from(pieces, piece + 1, line.substr(n))) {
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<listed_message> manual_messages(const std::string& path) {
    const std::string page = read_file(path);
    std::vector<std::string> lines;
    // A last line without '\n' is still kept; a final '\n' adds no empty line, because start then
    // equals the size.
    for (std::size_t start = 0; start < page.size();) {
        std::size_t end = page.find('\n', start);
        if (end == std::string::npos) {
            end = page.size();
        }
        lines.push_back(page.substr(start, end - start));
        start = end + 1;
    }
    std::vector<listed_message> messages;
    bool in_diagnostics = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with(".SH ")) {
            // Every section heading resets the flag; only this exact heading turns it on.
            in_diagnostics = lines[i] == ".SH DIAGNOSTICS";
            continue;
        }
        // The .B line must come directly after the tag; the bound check covers a tag on the last
        // line.
        if (in_diagnostics && (lines[i] == ".TP" || lines[i] == ".TQ") && i + 1 < lines.size() &&
            lines[i + 1].starts_with(".B ")) {
            messages.push_back(parse_tag(lines[i + 1].substr(3)));
        }
    }
    EXPECT_FALSE(messages.empty()) << "no messages in the DIAGNOSTICS section of " << path;
    return messages;
}

bool matches(const listed_message& m, std::string_view line) {
    return matches_from(m.pieces, 0, line);
}

std::vector<std::string> output_lines(const std::string& output) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A lone '\n' does not split: "a\nb\r\nc" gives {"a\nb", "c"}, and "a\r\n" gives just {"a"}.
    for (std::size_t end; (end = output.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        lines.push_back(output.substr(start, end - start));
    }
    if (start < output.size()) {
        lines.push_back(output.substr(start));
    }
    return lines;
}

int find_message(const std::vector<listed_message>& messages, std::string_view line) {
    int best = -1;
    std::size_t best_fixed = 0;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (!matches(messages[i], line)) {
            continue;
        }
        std::size_t fixed = 0;
        for (std::size_t p = 0; p < messages[i].pieces.size(); p += 2) {
            fixed += messages[i].pieces[p].size();
        }
        if (best < 0 || fixed > best_fixed) {
            best = static_cast<int>(i);
            best_fixed = fixed;
        }
    }
    return best;
}

} // namespace testsupport
