// Scanning the format text into tokens.
#include "scanner.h"

#include <charconv>

#include "functions.h"

namespace vesko::format {

namespace {

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isLatinUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool isLiteralMark(unsigned char c) { return c == '"' || c == '\'' || c == '`' || c == '|'; }

// Since value never exceeds this before the multiply, value * 10 + 9 stays within int64;
// "V99999999999" reads as 2147483647.
constexpr std::int64_t kNumberCeiling = 2147483647;  // numbers read from the text saturate here

}  // namespace

Scanner::Scanner(std::string_view text, const unsigned char* upperCase, std::uint64_t maxTokens)
    : text_(text), upperCase_(upperCase), tokensLeft_(maxTokens) {}

void Scanner::advance() {
    // Past the end, charAt gives 0, and a zero byte inside the text also reads as 0; from then on
    // the scanner stays put.
    if (current_ == 0) return;
    current_ = next_;
    next_ = charAt(position_);
    ++position_;
}

void Scanner::reportError(int code) {
    if (error_ == 0) error_ = code;
    // With current_ at 0, every later nextToken yields End, so one error ends the scan.
    current_ = 0;
    kind_ = TokenKind::End;
    tokenLength_ = 0;
}

void Scanner::restorePosition(const ScanPosition& p) {
    if (error_ != 0) return;  // an error has stopped the format for good
    current_ = p.current;
    next_ = p.next;
    position_ = p.position;
}

std::string_view Scanner::slice(std::int64_t start, std::int64_t length) const {
    // Bounds are clamped: with 10 bytes of text, slice(8, 5) gives 2 bytes and slice(10, 1) gives
    // none.
    if (start < 0 || length <= 0 || static_cast<std::size_t>(start) >= text_.size()) return {};
    std::size_t s = static_cast<std::size_t>(start);
    std::size_t n = static_cast<std::size_t>(length);
    if (n > text_.size() - s) n = text_.size() - s;
    return text_.substr(s, n);
}

void Scanner::setText(char c) {
    tokenText_[0] = c;
    tokenLength_ = 1;
}

void Scanner::appendText(unsigned char c) {
    // Characters beyond kTokenTextSize are dropped while the scan still consumes them, so text()
    // holds at most that prefix.
    if (tokenLength_ < tokenText_.size()) tokenText_[tokenLength_++] = static_cast<char>(c);
}

std::int64_t Scanner::readNumber() {
    while (current_ != 0 && !isDigit(current_)) advance();
    std::int64_t value = 0;
    while (isDigit(current_)) {
        value = value * 10 + (current_ - '0');
        if (value > kNumberCeiling) value = kNumberCeiling;
        advance();
    }
    return value;
}

// name: ("&" | letter) { letter | digit }
void Scanner::scanName() {
    appendText(upper(current_));
    advance();
    while (isDigit(upper(current_)) || isLatinUpper(upper(current_))) {
        appendText(upper(current_));
        advance();
    }
    std::string_view name = text();
    // Mode commands are checked first; "MPL" gives value1 'P' and value2 'L'.
    if (name == "MPL" || name == "MPU" || name == "MHL" || name == "MHU" || name == "MDL" || name == "MDU") {
        kind_ = TokenKind::ModeCommand;
        value1_ = name[1];
        value2_ = name[2];
        return;
    }
    if (name == "MFN" || name == "NP" || name == "NC") {
        kind_ = name == "MFN" ? TokenKind::Keyword : TokenKind::PageCommand;
        // The width is read only when "(" follows with no blank; otherwise value1 stays at the 0
        // set by nextToken.
        if (current_ == '(') {
            value1_ = readNumber();
            if (current_ != ')') {
                reportError(kErrorParenMissing);
                return;
            }
            advance();
        }
        return;
    }
    if (name == "IF" || name == "THEN" || name == "ELSE" || name == "FI") {
        kind_ = TokenKind::Keyword;
        return;
    }
    FunctionCode code;
    if (findFunction(name, &code)) {
        kind_ = TokenKind::FunctionName;
        value1_ = static_cast<std::int64_t>(code);
        return;
    }
    kind_ = TokenKind::Word;
}

// literal: mark { character } mark
void Scanner::scanLiteral(TokenKind kind) {
    unsigned char mark = current_;
    setText(static_cast<char>(mark));
    kind_ = kind;
    // position_ is two past current_, so value1 is the index just after the opening mark. For
    // "'ab'" at 0, value1 is 1 and the closing mark leaves value2 at 2.
    value1_ = static_cast<std::int64_t>(position_) - 1;
    advance();
    while (current_ != mark && current_ != 0) advance();
    value2_ = static_cast<std::int64_t>(position_) - 2 - value1_;
    advance();
}

// escape: "!" delimiter { character } delimiter
void Scanner::scanEscape() {
    setText('!');
    kind_ = TokenKind::EscapeLiteral;
    advance();
    unsigned char delimiter = current_;
    appendText(delimiter);
    // Any character after "!" is the delimiter, a blank included: "!*ab*" gives text "ab".
    value1_ = static_cast<std::int64_t>(position_) - 1;
    advance();
    while (current_ != delimiter && current_ != 0) advance();
    value2_ = static_cast<std::int64_t>(position_) - 2 - value1_;
    if (value2_ < 0) value2_ = 0;  // "!" at the very end: no delimiter, no text
    advance();
}

// number: digit { digit | "." } [ "E" [ "+" | "-" ] { digit } ]
void Scanner::scanNumber() {
    kind_ = TokenKind::Number;
    // Digits and dots are taken in any count, so "1.2.3" is one token. An "e" is stored as "E".
    while (isDigit(current_) || current_ == '.') {
        appendText(current_);
        advance();
    }
    if (upper(current_) == 'E') {
        appendText('E');
        advance();
        if (current_ == '+' || current_ == '-') {
            appendText(current_);
            advance();
        }
        while (isDigit(current_)) {
            appendText(current_);
            advance();
        }
    }
    // The value of the longest leading part of the text that is a decimal number.
    std::string_view t = text();
    number_ = 0;
    // On "1.2.3", from_chars reads 1.2. A value out of double's range leaves number_ unmodified,
    // so it stays 0.
    std::from_chars(t.data(), t.data() + t.size(), number_, std::chars_format::general);
}

// relation: "=" | "<" | ">" | ":" | "<>" | "<=" | ">="
void Scanner::scanRelation() {
    kind_ = TokenKind::Relation;
    unsigned char first = current_;
    setText(static_cast<char>(first));
    advance();
    // Only "<>", "<=" and ">=" join. "=<" is two tokens.
    if ((first == '<' && (current_ == '>' || current_ == '=')) || (first == '>' && current_ == '=')) {
        appendText(current_);
        advance();
    }
}

void Scanner::nextToken() {
    // With maxTokens N, the first N calls pass and call N+1 reports the error. After any error the
    // counter is no longer decremented.
    if (error_ == 0 && tokensLeft_-- == 0) reportError(kErrorTooMuchWork);
    while (current_ == ' ') advance();
    tokenLength_ = 0;
    value1_ = 0;
    value2_ = 0;
    number_ = 0;
    unsigned char c = current_;
    unsigned char letter = upper(c);

    // The digit lookahead separates commands from names: "V10" is a field command, while "VAL"
    // goes to scanName as a function name.
    if ((letter == 'C' || letter == 'D' || letter == 'N' || letter == 'V' || letter == 'X') && isDigit(next_)) {
        setText(static_cast<char>(letter));
        value1_ = readNumber();
        kind_ = letter == 'V'                     ? TokenKind::FieldCommand
                : (letter == 'D' || letter == 'N') ? TokenKind::DummyFieldCommand
                                                   : TokenKind::SpacingCommand;
    } else if (c == '&' || isLatinUpper(letter)) {
        scanName();
    } else if (isLiteralMark(c)) {
        scanLiteral(c == '"'   ? TokenKind::ConditionalLiteral
                    : c == '|' ? TokenKind::RepeatableLiteral
                               : TokenKind::UnconditionalLiteral);
    } else if (c == '^') {
        kind_ = TokenKind::Subfield;
        setText('^');
        advance();
        // Whatever character follows "^" is taken as the code, upper-cased through the dialect
        // table.
        appendText(upper(current_));
        advance();
    } else if (isDigit(c)) {
        scanNumber();
    } else if (c == '!') {
        scanEscape();
    } else if (c == '#' || c == '%' || c == '/') {
        // These spacing commands carry no number; value1 stays 0.
        kind_ = TokenKind::SpacingCommand;
        setText(static_cast<char>(c));
        advance();
    } else if (c == '(' || c == ')' || c == '*' || c == '+' || c == ',' || c == '-' || c == '.' || c == ';' ||
               c == '[' || c == ']') {
        kind_ = TokenKind::Punctuation;
        setText(static_cast<char>(c));
        advance();
    } else if (c == ':' || c == '<' || c == '=' || c == '>') {
        scanRelation();
    } else if (c == 0) {
        // This is reached at the end of the text, after an error, or at a zero byte.
        kind_ = TokenKind::End;
    } else {
        reportError(kErrorBadCharacter);
    }
}

}  // namespace vesko::format
