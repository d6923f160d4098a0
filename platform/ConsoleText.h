#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace busdesk {

// What may reach a terminal. Every console line and every screen dump goes through these, so no
// layer has to remember it: a password never appears in clear, and text that came from a server
// never carries a byte a terminal would obey.

// The most of any one text a console line or a screen dump shows: a 40 MB answer or title is
// printed as its first few kilobytes and a note of how much was left out. The full text stays
// where it was; only what reaches the terminal is cut.
constexpr std::size_t kMaxShownTextBytes = 4096;

// Replaces the value of every field whose name ends in "password" (any letter case: Password,
// OldPassword, NewPassword, zt_password) with ***, in query form (`Password=S3cret%21`, up to the
// next &, #, quote or blank) and in JSON form (`"Password":"S3cret!"`), and the user information
// of every URL (`http://user:pass@host/` becomes `http://***@host/`).
std::string maskSecrets(std::string_view text);

// Control characters written out: \n, \r, \t as such, the other C0 characters and DEL as \xHH,
// the C1 characters (U+0080..U+009F) and the bidirectional embedding, override and isolate
// controls (U+202A..U+202E, U+2066..U+2069, which would reorder what the terminal shows) as
// \uHHHH, and a byte that is not part of valid UTF-8 as \xHH. Everything else, backslashes and
// the plain direction marks U+200E/U+200F included, is left as it is.
std::string escapeControlCharacters(std::string_view text);

// Whether a code point is one escapeControlCharacters writes out.
bool isTerminalControl(char32_t c);

// The text itself when it has at most `limit` bytes; else its first bytes up to `limit` (cut
// between two characters) followed by "…（省略 41.9 MB）", the size of what was left out.
std::string boundedText(std::string_view text, std::size_t limit = kMaxShownTextBytes);

// A byte count as people read it: "812 B", "4.1 KB", "41.9 MB" (powers of 1000).
std::string byteCountText(std::size_t bytes);

// All three, for one printed line: masked first, so a cut never leaves part of a secret, and
// escaped last, so the cut never splits an escape.
inline std::string consoleSafe(std::string_view text, std::size_t limit = kMaxShownTextBytes) {
    return escapeControlCharacters(boundedText(maskSecrets(text), limit));
}

}  // namespace busdesk
