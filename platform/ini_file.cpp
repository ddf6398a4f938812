/*
 * Parses an INI text into sections of keys, both looked up by name upper-cased through upper1251.
 * Parsing cuts the text line by line, trims blanks, and sends key lines to the current section,
 * keeping the first section and the first key of each name. The readers all go through value():
 * readString and readInteger supply a fallback, and readBool builds on readInteger.
 */
#include "ini_file.h"

#include "codepage.h"
#include "shared_file.h"

#include <limits>
#include <utility>

namespace vesko {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Only space and tab count as blanks; a trailing CR never reaches trim because nextLine removes
// line breaks.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The form in which names are stored and looked up.
std::string foldName(std::string_view name) {
    std::string folded(name);
    upper1251(folded.data(), folded.size());
    return folded;
}

// Cuts the next line off text; the line break (LF, CR LF or CR) belongs to neither.
std::string_view nextLine(std::string_view& text) {
    std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
        std::string_view line = text;
        text = {};
        return line;
    }
    std::string_view line = text.substr(0, end);
    std::size_t breakLength = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
    text.remove_prefix(end + breakLength);
    return line;
}

// "[+-]digits" within int32_t; nullopt for anything else.
std::optional<std::int32_t> parseInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // The magnitude is checked after every digit, so it never passes 2^31 by more than
    // one digit's worth and cannot overflow 64 bits.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                                        : std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace

std::optional<IniFile> IniFile::open(const std::string& path) {
    std::string text;
    if (!readWholeFile(path, &text)) return std::nullopt;
    return parse(text);
}

IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    // The byte-order mark is skipped only at the very start, not at the start of later lines.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    // The section that key lines go to: none before the first header and under a
    // repeated header.
    Keys* current = nullptr;
    while (!text.empty()) {
        std::string_view line = trim(nextLine(text));
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            std::string_view name = line.substr(1);
            // With no ']', find gives npos and the name runs to the end of the line.
            name = trim(name.substr(0, name.find(']')));
            auto [where, added] = ini.sections_.try_emplace(foldName(name));
            // A repeated header leaves current null so its keys are dropped. The pointer into
            // sections_ stays valid as later sections are added, since unordered_map keeps element
            // references across rehashing.
            current = added ? &where->second : nullptr;
            continue;
        }
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || current == nullptr) continue;
        // try_emplace keeps the first value of a key name; inner blanks and ';' stay in the value.
        current->try_emplace(foldName(trim(line.substr(0, equals))), trim(line.substr(equals + 1)));
    }
    return ini;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    auto where = sections_.find(foldName(section));
    if (where == sections_.end()) return std::nullopt;
    auto entry = where->second.find(foldName(key));
    if (entry == where->second.end()) return std::nullopt;
    return entry->second;
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view fallback) const {
    std::optional<std::string> found = value(section, key);
    return found ? std::move(*found) : std::string(fallback);
}

std::int32_t IniFile::readInteger(std::string_view section, std::string_view key, std::int32_t fallback) const {
    std::optional<std::string> found = value(section, key);
    if (!found) return fallback;
    // A value such as "12x" or one beyond int32_t gives the fallback, just as an absent key does.
    return parseInteger(*found).value_or(fallback);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool fallback) const {
    // "2" reads as true, while "yes" is not a number and gives the fallback.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

// A section counts as present from its header alone, even with no keys.
bool IniFile::hasSection(std::string_view section) const { return sections_.contains(foldName(section)); }

}  // namespace vesko
