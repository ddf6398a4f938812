// Loading a format: a format argument is either the format itself or "@" and the
// name of a format file (".pft" is added). Both libraries load formats this way.
#pragma once

#include <cstddef>

namespace vesko::format {

// Characters of a format text, without its zero byte: the areas that hold formats have
// 16000 bytes.
constexpr std::size_t kFormatTextLimit = 15999;
// The longest file name part of a format argument ("@" + name + ".pft" in 256 bytes).
constexpr std::size_t kFormatNameLimit = 250;

enum class FormatSource { File, Literal, FileNotOpened };

// Puts the format text of formatOrFile into buffer (kFormatTextLimit + 1 bytes) and
// closes it with a zero byte. A format file, in code page 866, is read line by line: a
// line ends at a carriage return (with the line feed that follows it), a line feed
// alone is an ordinary character, character 26 ends the text, lines are joined with
// nothing between them, and reading stops at kFormatTextLimit characters (inside a line
// too). The file name is found without regard to case; "\" and "/" separate its parts.
// When the file does not open (or its name is too long), buffer is not touched.
FormatSource loadFormat(const char* formatOrFile, char* buffer);

}  // namespace vesko::format
