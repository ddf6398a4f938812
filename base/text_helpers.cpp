/*
 * Byte-level text helpers: each takes a string_view and returns a fresh string or a view into the
 * input, never changing the caller's text. The code page conversions run in place on a copy,
 * through the codepage library.
 */
#include "base/text_helpers.h"

#include <charconv>

#include "codepage.h"

namespace veskoudc {

std::string toDatabaseText(std::string_view text, bool convert) {
    std::string result(text);
    if (convert) vesko::winToDos(result.data(), result.size());
    return result;
}

std::string fromDatabaseText(std::string_view text, bool convert) {
    std::string result(text);
    if (convert) vesko::dosToWin(result.data(), result.size());
    return result;
}

std::optional<int> decimalNumber(std::string_view digits, size_t maxDigits) {
    // Checking the first character here rejects a leading sign, which from_chars would accept for
    // '-', so "-5" gives nullopt. The length limit also applies before any parsing.
    if (digits.empty() || digits.size() > maxDigits || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A value beyond int range fails with an error code, and a stop before the end rejects
    // trailing non-digits such as "12a".
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::string_view trimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // A non-blank exists here, so find_last_not_of cannot return npos.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

int compareBytes(std::string_view a, std::string_view b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

std::string trimRightBlanks(std::string_view text) {
    size_t end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

std::string replaceSubfieldMarks(std::string_view text, std::string_view separator) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '^') {
            result += text[i];
            continue;
        }
        if (i > 0) result += separator;
        ++i;  // the subfield code goes with its mark
    }
    return result;
}

std::string normalizePath(std::string_view directory, const std::string& workingDirectory) {
    if (directory.size() < 3) return workingDirectory;
    std::string path(directory);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    // The size check above guarantees that path[1] exists. The "./" test runs after the separator
    // conversion, so ".\" matches too.
    if (path.compare(0, 2, "./") == 0) return workingDirectory + path.substr(2);
    if (path[0] == '/' || path[1] == ':') return path;
    return workingDirectory + path;
}

}  // namespace veskoudc
