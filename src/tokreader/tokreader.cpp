/*
 * Keeps a stack of token files in four parallel vectors indexed by tktop. readtok pushes an entry
 * whose list starts with a head node, and read_tokens appends one classified token for each run of
 * non-separator bytes. Each getter calls advance to move the entry's cursor one node on, then
 * checks the token's kind. Every error path builds its message, calls tkrelease to pop the top
 * file, and ends the run through fail. Releasing the last file frees the vectors.
 */
#include "tokreader/tokreader.h"

#include "numbers/decimal.h"
#include "numbers/scientific.h"
#include "platform/failure.h"
#include "platform/textio.h"
#include "tokreader/token.h"

#include <new>
#include <string>
#include <vector>

namespace tokreader {

using platform::fail;
using platform::format;

namespace {

// The token-file stack: entry i of the four arrays is one token file.
int tktop = -1;
// The head node has kind -1 and holds no token, so a list of n tokens has n + 1 nodes.
std::vector<token*> tkhead;      // head node of each file's token list
// Starts on the head node, so the first advance yields the first token; null once the list has run
// out.
std::vector<token*> tkcur;       // read cursor: the token handed out last
std::vector<std::string> tkname; // copy of the file name
// The appended ':' closes the last keyword, so tkmatch needs no end-of-string case.
std::vector<std::string> tkkeys; // copy of the keyword list, ':' appended

bool isletter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isdigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Tests run as word, integer, then float; a token matching none is kind 3. An empty text would
// count as a word, but read_tokens never makes one.
void classify(token& t) {
    const std::string_view s = t.str();
    if (tkisword(s)) {
        t.kind = 1;
    } else if (tkisint(s)) {
        t.kind = 0;
        t.ival = numbers::wrapped_int(s);
    } else if (tkisfloat(s)) {
        t.kind = 2;
        // Read as strtod reads it: up to the first character it cannot use;
        // no number at all gives +0.0.
        double d = 0;
        // The status is ignored: d holds what could be read from the start of s, and stays 0 when
        // nothing can be read.
        numbers::read_decimal_start(s, d);
        t.fval = static_cast<float>(d);
    } else {
        t.kind = 3;
    }
}

std::string describe(const token* t) {
    if (t == nullptr) {
        return "NULL pointer";
    }
    switch (t->kind) {
    case 0:
        return format("integer, %d", t->ival);
    case 1:
        return "word, '" + std::string(t->str()) + "'";
    case 2: {
        char text[numbers::scientific_room];
        return "floating point, " +
               std::string(text, numbers::put_scientific(text, static_cast<double>(t->fval), 4));
    }
    default:
        return "unknown type, '" + std::string(t->str()) + "'";
    }
}

void free_list(token* head) {
    while (head != nullptr) {
        token* next = head->next;
        delete head;
        head = next;
    }
}

// Steps 1 to 4 of every getter: refuses an empty stack and a cursor already
// past the end, advances, and returns the new current token (null when the
// file ran out in this call).
token* advance(const char* getter, const char* what, bool maybe) {
    if (tktop < 0) {
        fail(format("%s(): call readtok() first\r\n", getter));
    }
    // A null cursor means an earlier call already stepped past the last token, which is error (1).
    // Running out during this call returns null to the caller instead.
    if (tkcur[tktop] == nullptr) {
        std::string message = format("File '%s': %s expected, found end of file (1)\r\n",
                                     tkname[tktop].c_str(), what);
        if (maybe) {
            message += format("Maybe %s() was called again after it returned 0?\r\n", getter);
        }
        tkrelease();
        fail(std::move(message));
    }
    // The cursor moves before any kind check, so a token of the wrong kind is consumed, though
    // every getter then ends the run.
    tkcur[tktop] = tkcur[tktop]->next;
    return tkcur[tktop];
}

[[noreturn]] void ran_out(const char* what) {
    std::string message =
        format("File '%s': %s expected, found end of file (2)\r\n", tkname[tktop].c_str(), what);
    tkrelease();
    fail(std::move(message));
}

// The message is built before tkrelease because release clears tkname[tktop] and may free the
// vectors.
[[noreturn]] void wrong_kind(const token* t, const char* what) {
    std::string message =
        format("File '%s', line %d: %s expected, found:\r\n", tkname[tktop].c_str(), t->line, what);
    message += describe(t);
    message += "\r\n";
    tkrelease();
    fail(std::move(message));
}

} // namespace

bool tkisspace(int c) {
    return c == 9 || c == 10 || c == 13 || c == 32;
}

bool tkisword(std::string_view s) {
    for (unsigned char c : s) {
        if (!isletter(c)) {
            return false;
        }
    }
    return true;
}

bool tkisint(std::string_view s) {
    for (unsigned char c : s) {
        if (!isdigit(c)) {
            return false;
        }
    }
    return true;
}

// "1.5e-3" passes (point 1, e 3). "1e5.2" fails because the point at 3 follows the e at 1. "-" and
// "e" pass with no digits at all.
bool tkisfloat(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') {
        ++i;
    }
    std::size_t point = std::string_view::npos;
    std::size_t e = std::string_view::npos;
    for (; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (isdigit(c)) {
            continue;
        }
        if (c == '.') {
            if (point != std::string_view::npos) {
                return false;
            }
            point = i;
        } else if (c == 'e') {
            if (e != std::string_view::npos) {
                return false;
            }
            e = i;
            // Only one '-' after the e is skipped; a second one reaches the else branch and fails.
            if (i + 1 < s.size() && s[i + 1] == '-') {
                ++i; // the exponent's sign
            }
        } else {
            return false;
        }
    }
    return e == std::string_view::npos || point == std::string_view::npos || point < e;
}

// nothrow new turns a failed allocation into the addtkstr message through fail rather than an
// exception.
token* addtkstr(token* last) {
    token* t = new (std::nothrow) token;
    if (t == nullptr) {
        fail("addtkstr(): Out of memory\r\n");
    }
    t->next = nullptr;
    last->next = t;
    return t;
}

int tkdepth() {
    return tktop + 1;
}

int tkline() {
    const token* t = tktop < 0 ? nullptr : tkcur[tktop];
    return t == nullptr ? 0 : t->line;
}
bool tkarrays() {
    return !tkhead.empty();
}

namespace {

// A new entry on top of the stack for the file `fname`, with an empty token
// list; the stack is made on first use.
void push_file(const char* fname, const char* keylist) {
    // The vectors are sized to tkmaxfiles only when the stack is empty. readtok refuses a push
    // once tkmaxfiles entries exist, so tktop always indexes within them.
    try {
        if (tktop < 0) {
            tkhead.assign(tkmaxfiles, nullptr);
            tkcur.assign(tkmaxfiles, nullptr);
            tkname.assign(tkmaxfiles, std::string());
            tkkeys.assign(tkmaxfiles, std::string());
        }
        token* head = new token;
        ++tktop;
        tkhead[tktop] = head;
        tkcur[tktop] = head;
        tkname[tktop] = fname;
        tkkeys[tktop] = keylist;
        tkkeys[tktop] += ':';
    } catch (const std::bad_alloc&) {
        fail("readtok(): Out of memory\r\n");
    }
}

// The tokens of `in` appended to the list on top of the stack; false, with
// the message said, at a word longer than tkmaxlen.
bool read_tokens(platform::text_reader& in, const char* fname) {
    token* last = tkhead[tktop];
    token* current = nullptr; // the token under way
    int line = 1;
    for (;;) {
        const int c = in.get();
        if (c < 0 || tkisspace(c)) {
            if (current != nullptr) {
                current->text[current->length] = '\0';
                classify(*current);
                current = nullptr;
            }
            if (c < 0) {
                return true;
            }
            // The line count stops at the int maximum instead of overflowing.
            if (c == 10 && line < 0x7fffffff) {
                ++line;
            }
            continue;
        }
        if (current == nullptr) {
            current = last = addtkstr(last);
            current->kind = 3;
            current->line = line;
        } else if (current->length == tkmaxlen) {
            platform::say(format("File '%s', line %d: word too long\r\n", fname, line));
            return false;
        }
        current->text[current->length++] = static_cast<char>(c);
    }
}

} // namespace

int readtok(const char* fname, const char* keylist) {
    // tktop + 1 is the current depth, so this fails when tkmaxfiles files are already on the
    // stack.
    if (tktop + 1 >= tkmaxfiles) {
        fail("readtok(): too many files\r\n");
    }
    platform::text_reader in;
    bool opened = false;
    try {
        opened = in.open(fname); // allocates the reading buffer
    } catch (const std::bad_alloc&) {
        fail("readtok(): Out of memory\r\n");
    }
    if (!opened) {
        fail(format("readtok(): Could not open '%s'\r\n", fname));
    }
    push_file(fname, keylist);
    // Releasing the entry just pushed leaves the stack as it was before the call.
    if (!read_tokens(in, fname)) {
        tkrelease();
        return 0;
    }
    // Checked after the tokens are read, so a read error drops the partial list before failing.
    if (in.failed()) {
        tkrelease();
        fail(format("readtok(): Could not read '%s'\r\n", fname));
    }
    return 1;
}

void tkrelease() {
    if (tktop < 0) {
        fail("tkrelease(): nothing to release\r\n");
    }
    free_list(tkhead[tktop]);
    tkhead[tktop] = tkcur[tktop] = nullptr;
    tkname[tktop].clear();
    tkkeys[tktop].clear();
    --tktop;
    if (tktop < 0) {
        // Swapping with empty vectors frees their storage, which makes tkarrays false; the next
        // push allocates them again.
        std::vector<token*>().swap(tkhead);
        std::vector<token*>().swap(tkcur);
        std::vector<std::string>().swap(tkname);
        std::vector<std::string>().swap(tkkeys);
    }
}

std::int32_t tkgetint() {
    const token* t = advance("tkgetint", "integer", false);
    if (t == nullptr) {
        ran_out("integer");
    }
    if (t->kind != 0) {
        wrong_kind(t, "integer");
    }
    return t->ival;
}

float tkgetfloat() {
    const token* t = advance("tkgetfloat", "floating point number", false);
    if (t == nullptr) {
        ran_out("floating point number");
    }
    if (t->kind == 2) {
        return t->fval;
    }
    // Integer tokens are accepted and converted, which rounds values above 2^24 to the nearest
    // float.
    if (t->kind == 0) {
        return static_cast<float>(t->ival);
    }
    wrong_kind(t, "floating point number");
}

int tkgetword() {
    token* t = advance("tkgetword", "word", true);
    if (t == nullptr) {
        return 0;
    }
    if (t->kind != 1) {
        wrong_kind(t, "word");
    }
    // tkmatch lower-cases t->text in place, so the stored token and any later description show it
    // in lower case.
    const int position = tkmatch(t->text);
    if (position > 0) {
        return position;
    }
    std::string message = format("File '%s', line %d: word '%s' not recognized\r\n",
                                 tkname[tktop].c_str(), t->line, t->text);
    tkrelease();
    fail(std::move(message));
}

char* tkgetstring(char* buf) {
    const token* t = advance("tkgetstring", "string", true);
    if (t == nullptr) {
        buf[0] = '\0';
        return nullptr;
    }
    // Copies length + 1 bytes, the NUL included, so buf needs tkmaxlen + 1 chars.
    for (std::size_t i = 0; i <= t->length; ++i) {
        buf[i] = t->text[i];
    }
    return buf;
}

void tkprint() {
    platform::say(describe(tktop < 0 ? nullptr : tkcur[tktop]));
}

int tkmatch(char* s) {
    // s is lower-cased even when the stack is empty and 0 is returned.
    for (char* p = s; *p != '\0'; ++p) {
        if (*p >= 'A' && *p <= 'Z') {
            *p = static_cast<char>(*p - 'A' + 'a');
        }
    }
    if (tktop < 0) {
        return 0;
    }
    const std::string& keys = tkkeys[tktop];
    const std::string_view word(s);
    int count = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] != ':') {
            continue;
        }
        // Empty entries, as between "::", are skipped and not counted. With "n:t:r:wr:hr:whr:" the
        // word "wr" matches the fourth entry and gives 4.
        if (i > start) {
            ++count;
            if (std::string_view(keys).substr(start, i - start) == word) {
                return count;
            }
        }
        start = i + 1;
    }
    return 0;
}

} // namespace tokreader
