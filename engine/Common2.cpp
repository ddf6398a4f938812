// The engine's small text utilities, exported for callers and used by the engine.
#include <cstring>
#include <string>
#include <string_view>

#include "codepage.h"
#include "export_guard.h"
#include "vesko32.h"

namespace {

constexpr char kBlank = ' ';

// The length comes from vesko_text_length, not strlen; a null pointer gives a view that starts at
// an empty literal.
std::string_view viewOf(const char* sharedText) {
    return {sharedText ? sharedText : "", static_cast<std::size_t>(vesko_text_length(sharedText))};
}

char* newText(std::string_view bytes) {
    return vesko_text_new(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// Folds only ASCII letters, e.g. 'q' (113) becomes 'Q' (81); bytes above 127 and code-page letters
// pass unchanged.
unsigned char upperLatin(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }
unsigned char lowerLatin(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// The first "^" + code (tried with the code's Latin upper case, then its lower case),
// or null. Subfield codes here are folded for Latin letters only.
char* findSubfield(const char* field, char code) {
    // The upper form is searched through the whole field before the lower, so in "^ax^Ay" code 'a'
    // finds "^Ay". For a non-letter both forms are equal, and a '\0' code never matches.
    const char forms[2] = {static_cast<char>(upperLatin(static_cast<unsigned char>(code))),
                           static_cast<char>(lowerLatin(static_cast<unsigned char>(code)))};
    for (char form : forms) {
        for (const char* p = std::strchr(field, '^'); p; p = std::strchr(p + 1, '^'))
            if (p[1] == form && form != '\0') return const_cast<char*>(p);
    }
    return nullptr;
}

}  // namespace

extern "C" {

// Upper-cases in place over strlen(s) bytes and returns the same pointer.
char* ucdos(char* s) {
    vesko::upperDos(s, std::strlen(s));
    return s;
}

// Trims only ' ' bytes, in place: "ab  " becomes "ab" and an all-blank text becomes empty.
char* otrez(char* s) {
    std::size_t n = std::strlen(s);
    while (n > 0 && s[n - 1] == kBlank) --n;
    s[n] = '\0';
    return s;
}

// Leaves s untouched and returns a new text from vesko_text_new holding the trimmed bytes.
char* otrezp(const char* s) {
    std::string_view text = viewOf(s);
    while (!text.empty() && text.back() == kBlank) text.remove_suffix(1);
    return newText(text);
}

char* windos(char* s) {
    vesko::winToDos(s, std::strlen(s));
    return s;
}

char* doswin(char* s) {
    vesko::dosToWin(s, std::strlen(s));
    return s;
}

// Converts a fresh copy; if newText gives null, null is returned and nothing is converted.
char* windosp(const char* s) {
    char* copy = newText(viewOf(s));
    if (copy) vesko::winToDos(copy, static_cast<std::size_t>(vesko_text_length(copy)));
    return copy;
}

char* doswinp(const char* s) {
    char* copy = newText(viewOf(s));
    if (copy) vesko::dosToWin(copy, static_cast<std::size_t>(vesko_text_length(copy)));
    return copy;
}

char* repdelimp(const char* s, const char* separator) {
    return vesko::guarded(nullptr, [&] {
        std::string_view sep = viewOf(separator);
        // A separator holding "^" would bring back what it replaces, forever.
        if (sep.find('^') != std::string_view::npos) return newText(viewOf(s));
        // Example with separator "; ": "^aAB^bCD" loses its leading "^a", leaving "AB^bCD", then
        // "^b" becomes "; ", giving "AB; CD". Every delimiter at the very front is erased, so
        // "^a^bX" gives "X", and a final lone "^" is replaced alone.
        std::string text(viewOf(s));
        std::size_t from = 0;
        for (std::size_t at; (at = text.find('^', from)) != std::string::npos;) {
            std::size_t width = at + 1 < text.size() ? 2 : 1;  // "^" and its code, or a final lone "^"
            if (at == 0) {
                text.erase(0, width);
                from = 0;
            } else {
                text.replace(at, width, sep);
                // The search resumes after the inserted separator, so replaced text is never
                // scanned again.
                from = at + sep.size();
            }
        }
        return newText(text);
    });
}

// Reads at most n bytes and stops early at a zero byte. Leading blanks, one sign and a '$' hex
// prefix are accepted; any other byte, trailing blanks included, gives 0. Example: "  -$1F" gives
// -31. A valid "0" and bad input both return 0.
int32_t memtoint(const void* p, int32_t n) {
    const unsigned char* s = static_cast<const unsigned char*>(p);
    int32_t i = 0;
    auto ended = [&] { return i >= n || s[i] == 0; };
    while (!ended() && s[i] == kBlank) ++i;
    bool negative = false;
    if (!ended() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    bool hex = !ended() && s[i] == '$';
    if (hex) ++i;
    long long value = 0;
    int digits = 0;
    for (; !ended(); ++i, ++digits) {
        int digit;
        unsigned char c = s[i];
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return 0;
        value = value * (hex ? 16 : 10) + digit;
        // Stopping above 2^32 keeps the next multiplication far inside long long; "$FFFFFFFF"
        // passes here but fails the int32 range check below.
        if (value > 0x100000000LL) return 0;
    }
    if (digits == 0) return 0;
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return 0;
    return static_cast<int32_t>(value);
}

// Moves bytes 3 and 4 to the front, adds '-', then bytes 0 and 1, then everything from byte 5;
// byte 2 is dropped. Example: "ABCDEFGH" gives "DE-ABFGH", and "AB" gives "-AB".
char* convisisdate(const char* s) {
    return vesko::guarded(nullptr, [&] {
        std::string_view text = viewOf(s);
        auto part = [&](std::size_t from, std::size_t count) {
            return from < text.size() ? text.substr(from, count) : std::string_view();
        };
        std::string result;
        result += part(3, 2);
        result += '-';
        result += part(0, 2);
        result += part(5, std::string_view::npos);
        return newText(result);
    });
}

// Returns 1 on a match. '*' accepts the rest, '?' any one byte, and other bytes must be equal,
// case included. A text longer than the mask still matches, so "AB?" matches "ABCDE".
uint8_t maskcompare(const char* mask, const char* s) {
    std::string_view m = viewOf(mask), text = viewOf(s);
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (m[i] == '*') return 1;
        if (i >= text.size()) return 0;
        if (m[i] != '?' && m[i] != text[i]) return 0;
    }
    return 1;
}

// Returns 0 on a match and 1 otherwise; an empty mask matches. '+' is skipped before the length
// test, so it matches even past the text's end, and letters compare with Latin folding: "AB+"
// matches "ab".
uint8_t mycomparestr(const char* mask, const char* s) {
    std::string_view m = viewOf(mask), text = viewOf(s);
    if (m.empty()) return 0;
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (m[i] == '+') continue;
        if (i >= text.size()) return 1;
        if (upperLatin(static_cast<unsigned char>(m[i])) != upperLatin(static_cast<unsigned char>(text[i]))) return 1;
    }
    return 0;
}

// Removes the first subfield found, up to the next '^'; the memmove carries the terminator along.
// Example: code 'a' turns "^aX^bY" into "^bY", and a last subfield cuts the field at its '^'.
char* delsubfield(char* field, char code) {
    char* start = findSubfield(field, code);
    if (!start) return field;
    char* end = std::strchr(start + 2, '^');
    if (!end) *start = '\0';
    else std::memmove(start, end, std::strlen(end) + 1);
    return field;
}

// dest needs room for the subfield's text and a terminator; it is left empty when the code is
// absent.
char* getsubfield(const char* field, char code, char* dest) {
    dest[0] = '\0';
    const char* start = findSubfield(field, code);
    if (!start) return dest;
    start += 2;
    const char* end = std::strchr(start, '^');
    std::size_t n = end ? static_cast<std::size_t>(end - start) : std::strlen(start);
    std::memcpy(dest, start, n);
    dest[n] = '\0';
    return dest;
}

// Drops each CR LF pair in place, keeping a lone CR or LF. in[1] is at most the terminator,
// because in[0] is nonzero.
void deleol(char* s) {
    char* out = s;
    for (const char* in = s; *in;) {
        if (in[0] == 13 && in[1] == 10) {
            in += 2;
        } else {
            *out++ = *in++;
        }
    }
    *out = '\0';
}

}  // extern "C"
