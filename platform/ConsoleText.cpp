#include "platform/ConsoleText.h"

#include <cctype>
#include <cstdio>
#include <iterator>

#include "platform/Translation.h"

namespace busdesk {

namespace {

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool endsSecretName(std::string_view text, std::size_t end) {
    constexpr std::string_view kSecret = "password";
    if (end < kSecret.size()) return false;
    for (std::size_t i = 0; i < kSecret.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[end - kSecret.size() + i])) != kSecret[i])
            return false;
    return true;
}

bool endsQueryValue(char c) {
    return c == '&' || c == '#' || c == '"' || c == '\'' || std::isspace(static_cast<unsigned char>(c));
}

bool isSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// Where the authority of a URL ends: its path, query or fragment, or the end of the URL in prose.
bool endsAuthority(char c) {
    return c == '/' || c == '?' || c == '#' || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' ||
           std::isspace(static_cast<unsigned char>(c));
}

// `scheme://user:pass@host` becomes `scheme://***@host`: whoever wrote a password into the server
// address must not find it in every "last url ==" line.
std::string maskURLUserInformation(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (true) {
        const std::size_t separator = text.find("://", i);
        if (separator == std::string_view::npos) break;
        std::size_t scheme = separator;
        while (scheme > i && isSchemeChar(text[scheme - 1])) --scheme;
        while (scheme < separator && !std::isalpha(static_cast<unsigned char>(text[scheme]))) ++scheme;
        const std::size_t start = separator + 3;
        std::size_t end = start;
        while (end < text.size() && !endsAuthority(text[end])) ++end;
        const std::string_view authority = text.substr(start, end - start);
        const std::size_t at = authority.rfind('@');
        if (scheme == separator || at == std::string_view::npos) {
            out.append(text.substr(i, end - i));
        } else {
            out.append(text.substr(i, start - i));
            out += "***";
            out.append(authority.substr(at));
        }
        i = end;
    }
    if (i == 0) return std::string(text);
    out.append(text.substr(i));
    return out;
}

std::string hexEscape(const char* prefix, unsigned value, int digits) {
    static const char* hex = "0123456789abcdef";
    std::string out = prefix;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += hex[(value >> shift) & 0xF];
    return out;
}

}  // namespace

bool isTerminalControl(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

std::string maskSecrets(std::string_view original) {
    const std::string withoutUserInformation = maskURLUserInformation(original);
    const std::string_view text = withoutUserInformation;
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // The end of a name: copy up to it, then look at what follows.
        if (!isNameChar(text[i])) {
            out += text[i++];
            continue;
        }
        std::size_t start = i;
        while (i < text.size() && isNameChar(text[i])) ++i;
        out.append(text.substr(start, i - start));
        if (!endsSecretName(text, i)) continue;
        if (i < text.size() && text[i] == '=') {
            out += "=***";
            ++i;
            while (i < text.size() && !endsQueryValue(text[i])) ++i;
            continue;
        }
        // JSON: the name closes its quotes, then a colon and a string.
        if (start == 0 || text[start - 1] != '"' || i >= text.size() || text[i] != '"') continue;
        std::size_t j = i + 1;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
        if (j >= text.size() || text[j] != ':') continue;
        ++j;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
        if (j >= text.size() || text[j] != '"') continue;
        std::size_t k = j + 1;
        while (k < text.size() && text[k] != '"') k += text[k] == '\\' ? 2 : 1;
        out.append(text.substr(i, j - i));
        out += "\"***\"";
        i = k < text.size() ? k + 1 : text.size();
    }
    return out;
}

std::string escapeControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            if (b == '\n') {
                out += "\\n";
            } else if (b == '\r') {
                out += "\\r";
            } else if (b == '\t') {
                out += "\\t";
            } else if (b < 0x20 || b == 0x7F) {
                out += hexEscape("\\x", b, 2);
            } else {
                out += static_cast<char>(b);
            }
            ++i;
            continue;
        }
        // The length of a well-formed UTF-8 sequence starting here, or 0.
        std::size_t length = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
        }
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (valid && length == 3) {
            const auto c1 = static_cast<unsigned char>(text[i + 1]);
            valid = !(b == 0xE0 && c1 < 0xA0) && !(b == 0xED && c1 > 0x9F);  // overlong, surrogate
        } else if (valid && length == 4) {
            const auto c1 = static_cast<unsigned char>(text[i + 1]);
            valid = !(b == 0xF0 && c1 < 0x90) && !(b == 0xF4 && c1 > 0x8F);
        }
        if (!valid) {
            out += hexEscape("\\x", b, 2);
            ++i;
            continue;
        }
        char32_t c = b & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (isTerminalControl(c)) {
            out += hexEscape("\\u", static_cast<unsigned>(c), 4);
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

std::string byteCountText(std::size_t bytes) {
    char buffer[32];
    if (bytes < 1000) {
        std::snprintf(buffer, sizeof buffer, "%zu B", bytes);
        return buffer;
    }
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1000;
    std::size_t unit = 0;
    // 999.96 KB would print as "1000.0 KB": such values move up a unit.
    while (value >= 999.95 && unit + 1 < std::size(kUnits)) {
        value /= 1000;
        ++unit;
    }
    std::snprintf(buffer, sizeof buffer, "%.1f %s", value, kUnits[unit]);
    return buffer;
}

std::string boundedText(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    std::string out(text.substr(0, cut));
    out += trFormat("…（省略 %1）", {byteCountText(text.size() - cut)});
    return out;
}

}  // namespace busdesk
