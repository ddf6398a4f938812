#include "unifor.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string_view>

#include "codepage.h"
#include "shared_file.h"

namespace vesko::format {
namespace {

unsigned char upperLatin(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }
unsigned char lowerLatin(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Parses a whole decimal number (at most 9 digits); false for anything else.
bool parseNumber(std::string_view text, int* value) {
    if (text.empty() || text.size() > 9) return false;
    int n = 0;
    for (char c : text) {
        if (!isDigit(c)) return false;
        n = n * 10 + (c - '0');
    }
    *value = n;
    return true;
}

// A: 'A' V tag [^code] [*offset] [.length] [#occurrence]. Each part starts at the first
// occurrence of its sign and ends where the next part in that order starts. A part that
// is not a number (an empty tag, parts in another order) gives the empty result.
std::string fieldAccess(UniforCopy copy, UniforHost& host, int occurrence, std::string_view arg) {
    if (arg.size() < 3) return {};
    auto find = [&](char sign) { return std::min(arg.find(sign), arg.size()); };
    const std::size_t hash = find('#'), dot = find('.'), star = find('*'), caret = find('^');
    int length = 0, offset = 0, tag = 0;
    if (hash < arg.size() && !parseNumber(arg.substr(hash + 1), &occurrence)) return {};
    if (dot < arg.size() && !parseNumber(arg.substr(dot + 1, hash - std::min(hash, dot + 1)), &length)) return {};
    const std::size_t afterOffset = std::min(dot, hash);
    if (star < arg.size() && !parseNumber(arg.substr(star + 1, afterOffset - std::min(afterOffset, star + 1)), &offset))
        return {};
    char code = caret + 1 < arg.size() ? arg[caret + 1] : '\0';
    const std::size_t tagEnd = std::min({hash, dot, star, caret});
    if (tagEnd < 2 || !parseNumber(arg.substr(2, tagEnd - 2), &tag)) return {};

    std::string text;
    if (code == '\0') {
        text = host.fieldText(tag, occurrence, '\0');
    } else if (copy == UniforCopy::Engine) {
        text = host.fieldText(tag, occurrence, code);  // the engine tries both cases itself
    } else {
        text = host.fieldText(tag, occurrence, static_cast<char>(upperLatin(static_cast<unsigned char>(code))));
        if (text.empty())
            text = host.fieldText(tag, occurrence, static_cast<char>(lowerLatin(static_cast<unsigned char>(code))));
    }
    if (text.empty()) return {};
    std::size_t from = std::min(static_cast<std::size_t>(offset), text.size());
    text.erase(0, from);
    if (length > 0 && text.size() > static_cast<std::size_t>(length)) text.resize(static_cast<std::size_t>(length));
    return text;
}

bool isWordCharacter(unsigned char c) {
    return c == '#' || c == '$' || c == '%' || c == '&' || c == '@' || isDigit(static_cast<char>(c)) ||
           (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 127;
}

// B: the first character of each word, at most 14, Latin letters upper-cased.
std::string initials(std::string_view text) {
    constexpr std::size_t kMaxInitials = 14;
    std::string out;
    std::size_t i = 0;
    while (out.size() < kMaxInitials) {
        while (i < text.size() && !isWordCharacter(static_cast<unsigned char>(text[i]))) ++i;
        if (i >= text.size()) break;
        out += static_cast<char>(upperLatin(static_cast<unsigned char>(text[i])));
        while (i < text.size() && isWordCharacter(static_cast<unsigned char>(text[i]))) ++i;
    }
    return out;
}

// C: "0" when the text carries a correct ISBN (ten weighted digits) or ISSN (eight)
// check digit, else "1".
std::string checkDigit(std::string_view text) {
    int weight = text.size() > 9 ? 10 : 8;
    long sum = 0;
    std::size_t i = 0;
    while (weight >= 1) {
        if (i >= text.size()) return "1";  // the text ended while weights remain
        char c = text[i++];
        if (c == '-') continue;
        if (c == 'X') sum += 10L * weight;
        else if (isDigit(c)) sum += static_cast<long>(c - '0') * weight;
        else return "1";
        --weight;
    }
    return sum > 0 && sum % 11 == 0 ? "0" : "1";
}

// E and F: the text before (E) or after (F) its n-th blank.
std::string words(bool before, int n, std::string_view text) {
    std::size_t at = std::string_view::npos;
    if (n > 0) {
        at = 0;
        for (int blanks = 0; blanks < n; ++blanks) {
            at = text.find(' ', blanks == 0 ? 0 : at + 1);
            if (at == std::string_view::npos) break;
        }
    }
    if (at == std::string_view::npos) return before ? std::string(text) : std::string();
    return std::string(before ? text.substr(0, at) : text.substr(at + 1));
}

std::string localDateTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02d", local.tm_year % 100, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// A menu name must stay inside the database's directory: no absolute path and no "..".
bool menuNameStaysInside(std::string_view name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// M and N: the code line (M) or text line (N) of the last pair of the menu file whose
// code line, cut to the key's length, equals the key without regard to Latin case.
std::string menuLookup(bool codeLine, UniforHost& host, char* argument) {
    upper1251(argument, std::strlen(argument));
    std::string_view arg(argument);
    std::size_t mnu = arg.find(".MNU");
    if (mnu == std::string_view::npos) return {};
    std::string_view name = arg.substr(1, mnu + 4 - 1), key = arg.substr(mnu + 4);
    if (!menuNameStaysInside(name)) return {};
    std::string path = host.masterFileDirectory() + std::string(name);
    if (path.size() > kMenuPathLimit) return {};
    std::string actual = findFileIgnoringCase(path);
    std::ifstream in(actual.empty() ? path : actual, std::ios::binary);
    if (!in) return {};
    std::string result, code, text;
    auto sameIgnoringLatinCase = [&](std::string_view line) {
        if (line.size() < key.size()) return false;
        for (std::size_t i = 0; i < key.size(); ++i)
            if (upperLatin(static_cast<unsigned char>(line[i])) != upperLatin(static_cast<unsigned char>(key[i])))
                return false;
        return true;
    };
    auto readLine = [&](std::string& line) {
        if (!std::getline(in, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    };
    while (readLine(code)) {
        if (!readLine(text)) text.clear();
        if (sameIgnoringLatinCase(code)) result = codeLine ? code : text;
    }
    return result;
}

// S: the counter in the database handle, worked by the characters of the argument.
std::string counterSteps(UniforHost& host, char* argument) {
    static const char* const kRoman[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII",
                                         "IX", "X", "XI", "XII", "XIII", "XIV", "XV"};
    std::uint32_t* counter = host.counter();
    if (!counter) return {};
    upper1251(argument, std::strlen(argument));
    std::string result;
    for (const char* p = argument + 1; *p; ++p) {
        if (*p == '0') *counter = 0;
        else if (*p == 'A') result = std::to_string(*counter);
        else if (*p == 'X') result = (*counter >= 1 && *counter <= 15) ? kRoman[*counter - 1] : "";
        else *counter += isDigit(*p) ? static_cast<std::uint32_t>(*p - '0') : 0;  // wraps like unsigned
    }
    return result;
}

// T: Cyrillic letters of code page 1251 in Latin letters.
std::string transliterate(std::string_view text) {
    static const char* const kLatin[32] = {"a",  "b", "v", "g", "d",  "e",  "zh",   "z",  "i", "i", "k",
                                           "l",  "m", "n", "o", "p",  "r",  "s",    "t",  "u", "f", "kh",
                                           "ts", "ch", "sh", "shch", "''", "y", "'", "e", "iu", "ia"};
    std::string out;
    for (unsigned char c : text) {
        if (c >= 224) {
            out += kLatin[c - 224];
        } else if (c >= 192) {
            std::string latin = kLatin[c - 192];
            latin[0] = static_cast<char>(upperLatin(static_cast<unsigned char>(latin[0])));
            out += latin;
        } else if (c != '"') {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string run(UniforCopy copy, UniforHost& host, int occurrence, char* argument) {
    const bool engine = copy == UniforCopy::Engine;
    argument[0] = static_cast<char>(upper1251(static_cast<unsigned char>(argument[0])));
    std::string_view arg(argument);
    std::string_view text = arg.size() > 1 ? arg.substr(1) : std::string_view();
    switch (arg.empty() ? '\0' : arg[0]) {
    case '3': return engine ? std::string() : localDateTime();
    case '9': {
        std::string out;
        for (char c : text)
            if (c != '"') out += c;
        return out;
    }
    case 'A': return fieldAccess(copy, host, occurrence, arg);
    case 'B': return initials(text);
    case 'C': return checkDigit(text);
    case 'E':
    case 'F': {
        if (arg.size() < 2) return {};
        int n = engine ? (isDigit(arg[1]) ? arg[1] - '0' : 0) : static_cast<unsigned char>(arg[1]) - 48;
        return words(arg[0] == 'E', n, arg.substr(2));
    }
    case 'M': return engine ? std::string() : menuLookup(true, host, argument);
    case 'N': return engine ? std::string() : menuLookup(false, host, argument);
    case 'S': return engine ? counterSteps(host, argument) : std::string();
    case 'T': return engine ? transliterate(arg.size() > 2 ? arg.substr(2) : std::string_view()) : std::string();
    default: return {};
    }
}

}  // namespace

void unifor(UniforCopy copy, UniforHost& host, int occurrence, char* argument, char* result) {
    result[0] = '\0';
    if (!argument || argument[0] == '\0') return;
    std::string out = run(copy, host, occurrence, argument);
    std::size_t n = std::min(out.size(), kUniforResultSize - 1);
    std::memcpy(result, out.data(), n);
    result[n] = '\0';
}

}  // namespace vesko::format
