/*
 * Copies a literal format, or reads the "@name" file's text, into the caller's buffer with a
 * closing zero byte, and reports which source was used.
 */
#include "format_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "shared_file.h"

namespace vesko::format {

FormatSource loadFormat(const char* formatOrFile, char* buffer) {
    if (formatOrFile[0] != '@') {
        // A literal longer than kFormatTextLimit is cut there silently, so buffer[n] always lies
        // within its kFormatTextLimit + 1 bytes.
        std::size_t n = strnlen(formatOrFile, kFormatTextLimit);
        std::memcpy(buffer, formatOrFile, n);
        buffer[n] = '\0';
        return FormatSource::Literal;
    }
    std::string name = formatOrFile + 1;
    if (name.size() > kFormatNameLimit) return FormatSource::FileNotOpened;
    std::string path = findFileIgnoringCase(name + ".pft");
    FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!file) return FormatSource::FileNotOpened;

    constexpr int kEndOfText = 26;
    std::size_t length = 0;
    bool afterCarriageReturn = false;
    // The length test comes first, so no character is read past the limit; "A\r\nB" yields "AB",
    // while "A\nB" keeps its line feed.
    for (int c; length < kFormatTextLimit && (c = std::fgetc(file)) != EOF && c != kEndOfText;) {
        if (c == '\r') {
            afterCarriageReturn = true;  // the line ends; lines join with nothing between
            continue;
        }
        if (c == '\n' && afterCarriageReturn) {
            afterCarriageReturn = false;  // part of the line end
            continue;
        }
        afterCarriageReturn = false;
        buffer[length++] = static_cast<char>(c);
    }
    std::fclose(file);
    buffer[length] = '\0';
    return FormatSource::File;
}

}  // namespace vesko::format
