/*
 * Converts between code pages 866 and 1251, changes 1251 letter case and translates 1251 to and
 * from UTF-8, all through the byte tables included below. The reverse map from Unicode back to
 * 1251 is built from kUnicodeOf1251 on first use. The 866 conversions to UTF-8 go through 1251.
 */
#include "codepage.h"

#include <array>

namespace vesko {
namespace {
#include "codepage_tables.inc"

// Unicode code point -> 1251 byte, built once from kUnicodeOf1251.
struct UnicodeTo1251 {
    std::array<unsigned char, 0x2200> byte{};  // every 1251 character lies below U+2200
    std::array<bool, 0x2200> present{};
    // Bytes mapped to U+FFFD are left absent, so UTF-8 input never converts back to them.
    UnicodeTo1251() {
        for (int b = 0; b < 256; ++b) {
            unsigned code = kUnicodeOf1251[b];
            if (code != 0xFFFD && code < byte.size()) {
                byte[code] = static_cast<unsigned char>(b);
                present[code] = true;
            }
        }
    }
};

// A function-local static, built once on the first call; C++ makes that first construction safe
// across threads.
const UnicodeTo1251& unicodeTo1251() {
    static const UnicodeTo1251 table;
    return table;
}

// Writes one to three bytes, enough because every 1251 character lies below U+2200. U+0410, for
// example, gives 0xC0|0x10 and 0x80|0x10, that is D0 90.
void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}
}  // namespace

unsigned char dosToWin(unsigned char c) { return kDosToWin[c]; }
unsigned char winToDos(unsigned char c) { return kWinToDos[c]; }
unsigned char upper1251(unsigned char c) { return kUpper1251[c]; }
unsigned char lower1251(unsigned char c) { return kLower1251[c]; }

void dosToWin(char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(kDosToWin[static_cast<unsigned char>(s[i])]);
}

void winToDos(char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(kWinToDos[static_cast<unsigned char>(s[i])]);
}

void upper1251(char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(kUpper1251[static_cast<unsigned char>(s[i])]);
}

// Runs 866 to 1251, upper-cases there, and converts back, so 866 text follows the 1251 case rules.
void upperDos(char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        s[i] = static_cast<char>(kWinToDos[kUpper1251[kDosToWin[c]]]);
    }
}

std::string win1251ToUtf8(std::string_view text) {
    std::string out;
    // Cyrillic takes two UTF-8 bytes; the few three-byte characters simply let the string grow.
    out.reserve(text.size() * 2);
    for (unsigned char c : text) appendUtf8(out, kUnicodeOf1251[c]);
    return out;
}

std::string dosToUtf8(std::string_view text) {
    std::string win(text);
    dosToWin(win.data(), win.size());
    return win1251ToUtf8(win);
}

bool utf8ToWin1251(std::string_view text, std::string* out) {
    const UnicodeTo1251& table = unicodeTo1251();
    out->clear();
    out->reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        unsigned code;
        std::size_t extra;
        if (lead < 0x80) { code = lead; extra = 0; }
        else if ((lead & 0xE0) == 0xC0) { code = lead & 0x1F; extra = 1; }
        else if ((lead & 0xF0) == 0xE0) { code = lead & 0x0F; extra = 2; }
        else return false;  // 4-byte sequences hold nothing that 1251 has
        // The lead byte must be followed by all its continuation bytes: a lone D0 at the end has
        // i+1 equal to the size and fails.
        if (extra > 0 && i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        i += extra + 1;
        // C1 81 decodes to 0x41, below 0x80, and is refused as an overlong form.
        if ((extra == 1 && code < 0x80) || (extra == 2 && code < 0x800)) return false;  // overlong
        // On any failure out keeps whatever was appended so far.
        if (code >= table.byte.size() || !table.present[code]) return false;
        *out += static_cast<char>(table.byte[code]);
    }
    return true;
}

bool utf8ToDos(std::string_view text, std::string* out) {
    if (!utf8ToWin1251(text, out)) return false;
    winToDos(out->data(), out->size());
    return true;
}

}  // namespace vesko

namespace vesko {
// When the whole text converts, it is returned as is. Otherwise it is rebuilt from its ASCII
// bytes, with one '?' for each lead byte of a multi-byte sequence and the continuation bytes
// dropped.
std::string win1251FromUtf8Literal(std::string_view utf8) {
    std::string out;
    if (utf8ToWin1251(utf8, &out)) return out;
    out.clear();
    for (unsigned char c : utf8) {
        if (c < 0x80) out += static_cast<char>(c);
        else if ((c & 0xC0) != 0x80) out += '?';
    }
    return out;
}
}  // namespace vesko
