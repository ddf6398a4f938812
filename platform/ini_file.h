// Configuration files of the desktop program: "NAME=value" lines grouped under
// "[Section]" headers, code page 1251. The reader works on bytes and never fails on
// what a file holds; only a file that cannot be read at all is an error.
//
// The rules our configuration files follow:
// - Lines end in LF, CR LF or a lone CR; a last line without a line break counts.
//   A UTF-8 byte-order mark (EF BB BF) at the very start of the text is skipped.
// - Blanks are spaces and tabs. Every line is trimmed of blanks at both ends; blank
//   lines are ignored.
// - A line whose first byte after the leading blanks is ';' is a comment. A ';'
//   anywhere else is an ordinary byte: "Url = a;b" has the value "a;b".
// - A line whose first byte after the leading blanks is '[' is a section header. The
//   name runs to the first ']' (to the end of the line when there is none) and is
//   trimmed of blanks; whatever follows the ']' is ignored. "[ Main ] x" names Main.
// - Any other line that holds '=' is a key: the name is the text before the first '=',
//   the value the text after it, both trimmed of blanks. Nothing else is done to the
//   value: no length limit, no escapes, no comments after it, no splitting at commas,
//   quotes kept. "K=" has the empty value. Other lines are ignored.
// - Section and key names are compared without regard to letter case, byte by byte
//   through vesko::upper1251 (Latin and code page 1251 letters; Е and Ё stay apart).
// - The first section of a name is the only one searched: the keys under a later
//   header of the same name are not seen. Within a section the first key of a name
//   wins. Keys before the first header belong to no section and are never found.
// - Any byte may appear (zero bytes and bytes that code page 1251 lacks included);
//   such bytes are kept as they are in names and values.
//
// An IniFile is a plain value: it holds the parsed text and never touches the file
// again. Its const members may be called from several threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vesko {

class IniFile {
public:
    // Reads the whole file. The name is found as findFileIgnoringCase (shared_file.h)
    // finds it, so its case need not match. nullopt when there is no such file or it
    // cannot be read; an empty file gives an IniFile without sections.
    static std::optional<IniFile> open(const std::string& path);
    // Parses text held in memory.
    static IniFile parse(std::string_view text);

    // The value of key in section; nullopt when either is absent.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // The value, or fallback when the key is absent. A present key with an empty
    // value gives the empty value.
    std::string readString(std::string_view section, std::string_view key, std::string_view fallback) const;
    // The value as a whole decimal number: an optional '+' or '-' followed by digits
    // only, within the range of int32_t. Anything else, and an absent key, gives fallback.
    std::int32_t readInteger(std::string_view section, std::string_view key, std::int32_t fallback) const;
    // Read as readInteger with fallback 1 for true and 0 for false; 0 is false and any
    // other number true.
    bool readBool(std::string_view section, std::string_view key, bool fallback) const;
    // True when the text has a header of that name, even one without keys.
    bool hasSection(std::string_view section) const;

private:
    // Keys of one section, by upper-cased name.
    using Keys = std::unordered_map<std::string, std::string>;
    // Sections by upper-cased name.
    std::unordered_map<std::string, Keys> sections_;
};

}  // namespace vesko
