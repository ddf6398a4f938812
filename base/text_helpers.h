// Text helpers of the workstation. All texts are bytes: database text in code page 866,
// window text in 1251.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veskoudc {

// Window text to database text: every byte from 1251 to 866 when convert is on (the
// conversion switch of the settings), else unchanged. FromDatabaseText is the reverse.
std::string toDatabaseText(std::string_view text, bool convert);
std::string fromDatabaseText(std::string_view text, bool convert);

// Compares the first n bytes of a and b as unsigned values (a text shorter than n reads
// as if zero bytes followed it): -1 when a is below b, 1 when above, 0 when equal.
int compareBytes(std::string_view a, std::string_view b, size_t n);

// The value of a text of decimal digits only, at most maxDigits of them (no sign, no
// blanks); nullopt for any other text, the empty one included.
std::optional<int> decimalNumber(std::string_view digits, size_t maxDigits);

// The text without blanks and tabs at either end.
std::string_view trimBlanks(std::string_view text);

// The text without its trailing spaces (other white space stays).
std::string trimRightBlanks(std::string_view text);

// Every subfield mark "^" together with the character after it (its code) replaced by
// separator; a mark at the very beginning is removed without a separator, and a lone
// "^" at the end becomes the separator: "^aOne^bTwo" gives "One; Two".
std::string replaceSubfieldMarks(std::string_view text, std::string_view separator);

// Completes a configured directory. Our configuration files come from machines with
// drive letters and "\" separators; on Linux there is no drive, so:
// - a text of fewer than 3 characters is the working directory;
// - "\" separators become "/";
// - a text starting with "./" (or ".\") is the working directory followed by the rest;
// - a text starting with "/" is absolute and stays;
// - a text with a drive ("C:\DATA\") stays as it is: it names nothing here;
// - any other text is relative to the working directory and gets it in front.
// workingDirectory ends with "/".
std::string normalizePath(std::string_view directory, const std::string& workingDirectory);

}  // namespace veskoudc
