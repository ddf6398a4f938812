// Code pages of the system: database text is code page 866, window text 1251.
//
// One pair of byte tables converts between the two. Characters that both pages
// have map to themselves; the few that only one page has are paired one to one,
// so the two conversions are exact inverses and a round trip never loses a byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vesko {

unsigned char dosToWin(unsigned char c);
unsigned char winToDos(unsigned char c);

// Letter case of code page 1251: Latin, Cyrillic (with Ё) and the other 1251 letters.
unsigned char upper1251(unsigned char c);
unsigned char lower1251(unsigned char c);

// In-place conversions over exactly n bytes (zero bytes included).
void dosToWin(char* s, std::size_t n);
void winToDos(char* s, std::size_t n);
void upper1251(char* s, std::size_t n);

// Upper-cases code page 866 text by way of 1251, the rule for every term of the system.
void upperDos(char* s, std::size_t n);

// UTF-8 at the edges of the system (tools, terminals, message lines).
std::string win1251ToUtf8(std::string_view text);
std::string dosToUtf8(std::string_view text);
// Returns false (leaving *out unspecified) when the text is not valid UTF-8 or holds
// a character that the target code page lacks.
bool utf8ToWin1251(std::string_view text, std::string* out);
bool utf8ToDos(std::string_view text, std::string* out);

}  // namespace vesko

namespace vesko {
// Converts a UTF-8 text that is known to hold only 1251 characters (the system's own
// Russian texts in the source code); a character outside 1251 becomes '?'.
std::string win1251FromUtf8Literal(std::string_view utf8);
}  // namespace vesko
