// The encodings that veskodb reads and writes, and the conversions between them and the
// database's code page 866.
#pragma once

#include <string>
#include <string_view>

namespace vesko {

// Chosen by --encoding: utf8 (default), cp1251 or cp866.
enum class Encoding { Utf8, Cp1251, Cp866 };

// text in encoding -> code page 866. False (out unspecified) when the text is not valid
// UTF-8 or holds a character that code page 866 lacks; the single-byte pages always convert.
bool toDatabaseText(std::string_view text, Encoding encoding, std::string* out);
// Code page 866 -> encoding, appended to out. Every 866 character has a place in each
// encoding, so nothing is lost.
void appendFromDatabaseText(std::string_view text866, Encoding encoding, std::string* out);
// Code page 1251 (the text of the engine's exports) -> encoding.
std::string fromWindowText(const std::string& text1251, Encoding encoding);

// UTF-8 -> code page 866 for texts that must be stored whatever they hold: a character
// that the page lacks loses its diacritical marks (e -> e for an accented e, combining marks
// dropped), typographic dashes, quotes, ellipsis and no-break space become their ASCII
// forms, and anything else (or a byte that is not UTF-8) becomes "?". Returns whether
// the text had to be changed so.
bool toDatabaseTextSimplified(std::string_view utf8, std::string* out);

// Why toDatabaseText refuses a UTF-8 text, for messages: "U+2014, which code page 866
// lacks" for the first such character, or "bytes that are not UTF-8 (at byte 3)".
std::string whyNotDatabaseText(std::string_view utf8);

}  // namespace vesko
