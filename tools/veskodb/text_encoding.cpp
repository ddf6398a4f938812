/*
 * Converts text between the database's code page 866 and the encodings users read and write, built
 * on the single-character conversions of codepage.h. Strict conversion either succeeds or fails as
 * a whole. toDatabaseTextSimplified instead walks UTF-8 one sequence at a time, converting what
 * the page holds and replacing the rest. whyNotDatabaseText walks the same way to name the first
 * sequence that stops a strict conversion. A table of the UTF-8 form of each code page 866 byte,
 * built on first use, serves output to UTF-8.
 */
#include "text_encoding.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "codepage.h"

namespace vesko {
namespace {

// The UTF-8 bytes of each code page 866 byte.
struct DosUtf8Table {
    std::array<std::string, 256> utf8;
    DosUtf8Table() {
        // Filled once, so output to UTF-8 costs one lookup per byte rather than one conversion
        // call per byte.
        for (int b = 0; b < 256; ++b) utf8[static_cast<std::size_t>(b)] = dosToUtf8(std::string(1, static_cast<char>(b)));
    }
};

const DosUtf8Table& dosUtf8() {
    // A function-local static, so the table is built on the first call only.
    static const DosUtf8Table table;
    return table;
}

// The length of the UTF-8 sequence that lead begins (1 for a byte that begins none).
std::size_t sequenceLength(unsigned char lead) {
    // Continuation bytes, and bytes from 0xF8 up, give 1. Callers then check whether a one-byte
    // sequence is ASCII to tell a stray byte from a character.
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// The code point of a whole, well-formed sequence.
unsigned codePoint(std::string_view sequence) {
    unsigned char lead = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1) return lead;
    // The mask keeps the lead byte's payload bits: 0x1F for 2 bytes, 0x0F for 3 and 0x07 for 4.
    // For é, bytes C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 is 0xE9.
    unsigned code = lead & (0x7F >> sequence.size());
    for (std::size_t k = 1; k < sequence.size(); ++k) code = (code << 6) | (static_cast<unsigned char>(sequence[k]) & 0x3F);
    return code;
}

// The base letters of U+00C0 to U+017F; "?" where a character has none.
constexpr std::string_view kLatinBaseLetters =
    "AAAAAAACEEEEIIII" "DNOOOOO?OUUUUY?s" "aaaaaaaceeeeiiii" "dnooooo?ouuuuy?y"
    "AaAaAaCcCcCcCcDd" "DdEeEeEeEeEeGgGg" "GgGgHhHhIiIiIiIi" "IiJjJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOo" "OoOoRrRrRrSsSsSs" "SsTtTtTtUuUuUuUu" "UuUuWwYyYZzZzZzs";

// What a character that code page 866 lacks is stored as.
std::string_view simplified(unsigned code) {
    // The explicit cases are checked before the ranges, so they take precedence.
    switch (code) {
    case 0x00C6: return "AE";
    case 0x00E6: return "ae";
    case 0x00DF: return "ss";
    case 0x0152: return "OE";
    case 0x0153: return "oe";
    case 0x00A0: return " ";
    case 0x00AB: case 0x00BB: case 0x201C: case 0x201D: case 0x201E: case 0x201F: return "\"";
    case 0x2018: case 0x2019: case 0x201A: case 0x201B: return "'";
    case 0x2026: return "...";
    default: break;
    }
    if (code >= 0x0300 && code <= 0x036F) return "";  // combining diacritical marks
    if (code >= 0x2010 && code <= 0x2015) return "-";
    // A letter in range takes the character at offset code - 0x00C0, for example offset 5 for
    // U+00C5.
    if (code >= 0x00C0 && code <= 0x017F) return kLatinBaseLetters.substr(code - 0x00C0, 1);
    return "?";
}

}  // namespace

bool toDatabaseTextSimplified(std::string_view utf8, std::string* out) {
    // A text that converts whole is stored as converted and reported as not changed.
    if (utf8ToDos(utf8, out)) return false;
    out->clear();
    std::string one;
    for (std::size_t i = 0; i < utf8.size();) {
        // The length is clipped at the end of the text, so a sequence that is cut short does not
        // read past it.
        std::size_t length = std::min(sequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        std::string_view sequence = utf8.substr(i, length);
        // Each sequence is tried on its own, so the characters the page holds keep their code page
        // 866 form.
        if (utf8ToDos(sequence, &one)) {
            *out += one;
        } else {
            bool wellFormed = length > 1 || static_cast<unsigned char>(sequence[0]) < 0x80;
            for (std::size_t k = 1; wellFormed && k < length; ++k)
                wellFormed = (static_cast<unsigned char>(sequence[k]) & 0xC0) == 0x80;
            // A byte that starts no well-formed sequence counts as one byte and becomes "?", and
            // the scan resumes at the next byte; "a\xFF" "b" gives "a?b".
            if (!wellFormed) length = 1;
            *out += wellFormed ? simplified(codePoint(sequence)) : "?";
        }
        i += length;
    }
    return true;
}

bool toDatabaseText(std::string_view text, Encoding encoding, std::string* out) {
    switch (encoding) {
    case Encoding::Utf8: return utf8ToDos(text, out);
    case Encoding::Cp1251:
        out->assign(text);
        winToDos(out->data(), out->size());
        return true;
    case Encoding::Cp866: out->assign(text); return true;
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

void appendFromDatabaseText(std::string_view text866, Encoding encoding, std::string* out) {
    switch (encoding) {
    case Encoding::Utf8: {
        const DosUtf8Table& table = dosUtf8();
        for (unsigned char c : text866) {
            // ASCII bytes are copied as they are; every other byte goes through the table.
            if (c < 0x80) *out += static_cast<char>(c);
            else *out += table.utf8[c];
        }
        return;
    }
    case Encoding::Cp1251:
        for (unsigned char c : text866) *out += static_cast<char>(dosToWin(c));
        return;
    case Encoding::Cp866: out->append(text866); return;
    }
}

std::string fromWindowText(const std::string& text1251, Encoding encoding) {
    if (encoding == Encoding::Utf8) return win1251ToUtf8(text1251);
    std::string out = text1251;
    // For code page 866 the text is copied and converted in place; for 1251 it is returned as
    // copied.
    if (encoding == Encoding::Cp866) winToDos(out.data(), out.size());
    return out;
}

std::string whyNotDatabaseText(std::string_view utf8) {
    std::string converted;
    for (std::size_t i = 0; i < utf8.size();) {
        // Unlike the simplified walk, the length is not clipped here. substr shortens a sequence
        // that is cut off at the end, and the size comparison below catches that.
        std::size_t length = sequenceLength(static_cast<unsigned char>(utf8[i]));
        std::string_view sequence = utf8.substr(i, length);
        // converted is scratch space, reused for each sequence.
        if (!utf8ToDos(sequence, &converted)) {
            // Well-formed but missing from the page, or not UTF-8 at all.
            bool wellFormed = sequence.size() == length && (length == 1 ? static_cast<unsigned char>(sequence[0]) < 0x80 : true);
            for (std::size_t k = 1; wellFormed && k < sequence.size(); ++k)
                wellFormed = (static_cast<unsigned char>(sequence[k]) & 0xC0) == 0x80;
            unsigned code = wellFormed ? codePoint(sequence) : 0;
            // Overlong forms, surrogates and values above U+10FFFF count as malformed even when
            // the bytes have the right shape. The reported position counts from 1, so a bad byte
            // at index 2 is reported as byte 3.
            bool overlong = (length == 2 && code < 0x80) || (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
            if (!wellFormed || overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return "bytes that are not UTF-8 (at byte " + std::to_string(i + 1) + ")";
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", code);
            return std::string(name) + ", which code page 866 lacks";
        }
        i += length;
    }
    // Reached when every sequence converts on its own although the whole text did not.
    return "text that code page 866 cannot hold";
}

}  // namespace vesko
