// The scanner of the format language: one character of lookahead, one token at a time.
// It reads the format text from the start on every call; nothing is kept between calls
// and nothing is allocated.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format.h"

namespace vesko::format {

enum class TokenKind : std::uint8_t {
    End,
    FieldCommand,          // V followed by a digit; value1 the tag
    DummyFieldCommand,     // D or N followed by a digit; value1 the tag
    ConditionalLiteral,    // "text"; value1 start, value2 length of the text
    RepeatableLiteral,     // |text|
    UnconditionalLiteral,  // 'text' or `text`
    EscapeLiteral,         // !dtextd
    Subfield,              // ^x; text "^X"
    SpacingCommand,        // Xn, Cn (value1 n), "/", "#", "%"
    ModeCommand,           // MPL ... MDU; value1 the mode letter, value2 the case letter
    Keyword,               // IF THEN ELSE FI MFN; for MFN value1 the width
    PageCommand,           // NP, NC; value1 the number
    FunctionName,          // value1 the function's index in the function table
    Word,                  // any other name, AND, OR, NOT among them
    Number,                // value in `number`
    Punctuation,           // ( ) * + , - . ; [ ]
    Relation,              // = < > : <> <= >=
    Count
};

inline constexpr std::array<std::string_view, static_cast<std::size_t>(TokenKind::Count)> kTokenKindNames{
    "end",        "field command",  "dummy field command", "conditional literal", "repeatable literal",
    "unconditional literal", "escape literal", "subfield", "spacing command", "mode command",
    "keyword",    "page command",   "function name",       "word",   "number", "punctuation", "relation",
};
static_assert(kTokenKindNames.size() == static_cast<std::size_t>(TokenKind::Count));

inline std::string_view tokenKindName(TokenKind kind) { return kTokenKindNames[static_cast<std::size_t>(kind)]; }

// Where the scanner stands in the text: enough to rewind it (repeatable groups).
struct ScanPosition {
    unsigned char current;
    unsigned char next;
    std::size_t position;
};

class Scanner {
public:
    Scanner(std::string_view text, const unsigned char* upperCase, std::uint64_t maxTokens);

    // Moves the lookahead into the current character; stays at the terminating zero.
    void advance();
    // Skips blanks and scans one token.
    void nextToken();
    // Skips to a digit (or the end), reads the digits, leaves the scanner after them.
    std::int64_t readNumber();
    // Records the first error, stops the scanner at the end.
    void reportError(int code);

    ScanPosition savePosition() const { return {current_, next_, position_}; }
    // Rewinds to a saved position; after an error the scanner stays at the end.
    void restorePosition(const ScanPosition& p);

    unsigned char current() const { return current_; }
    int error() const { return error_; }

    TokenKind kind() const { return kind_; }
    std::string_view text() const { return {tokenText_.data(), tokenLength_}; }
    // First character of the token text, 0 when the text is empty.
    char firstChar() const { return tokenLength_ ? tokenText_[0] : '\0'; }
    bool isPunctuation(char c) const { return kind_ == TokenKind::Punctuation && tokenText_[0] == c; }
    bool isKeyword(std::string_view word) const { return kind_ == TokenKind::Keyword && text() == word; }
    // "AND", "OR" and "NOT" are words recognized by their text.
    bool isWord(std::string_view word) const { return kind_ == TokenKind::Word && text() == word; }
    std::int64_t value1() const { return value1_; }
    std::int64_t value2() const { return value2_; }
    double number() const { return number_; }

    // The bytes [start, start + length) of the format text (literal texts).
    std::string_view slice(std::int64_t start, std::int64_t length) const;
    unsigned char upper(unsigned char c) const { return upperCase_[c]; }

private:
    unsigned char charAt(std::size_t index) const { return index < text_.size() ? static_cast<unsigned char>(text_[index]) : 0; }
    void setText(char c);
    void appendText(unsigned char c);
    void scanName();
    void scanLiteral(TokenKind kind);
    void scanNumber();
    void scanEscape();
    void scanRelation();

    std::string_view text_;
    const unsigned char* upperCase_;
    std::uint64_t tokensLeft_;

    unsigned char current_ = ' ';
    unsigned char next_ = ' ';
    std::size_t position_ = 0;   // index of the character after the next one

    TokenKind kind_ = TokenKind::End;
    std::array<char, kTokenTextSize> tokenText_{};
    std::size_t tokenLength_ = 0;
    std::int64_t value1_ = 0;
    std::int64_t value2_ = 0;
    double number_ = 0;
    int error_ = 0;
};

}  // namespace vesko::format
