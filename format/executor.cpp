// The executor: formatting a record, statements, field items with their prefix and
// suffix lists, the three modes, line breaking with indents, spacing, escape, page and
// MFN statements, repeatable groups, and the output primitives the other parts use.
#include <algorithm>
#include <cstring>

#include "interpreter.h"

namespace vesko::format {

namespace {

constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kEscape = 27;

// Punctuation written in modes H and D for a subfield code (and for "><"): the code
// upper-cased is looked up in kPunctuationCodes; any other code gets the last text.
constexpr std::string_view kPunctuationCodes = "ABCDEFGHI<";
constexpr std::array<std::string_view, 11> kPunctuationTexts{"; ", ", ", ", ", ", ", ", ", ", ",
                                                              ", ", ", ", ", ", "; ", ". "};
static_assert(kPunctuationTexts.size() == kPunctuationCodes.size() + 1);

constexpr unsigned char buildUpper(unsigned char c, bool dos) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if (dos) {
        if (c >= 160 && c <= 175) return static_cast<unsigned char>(c - 32);
        if (c >= 224 && c <= 239) return static_cast<unsigned char>(c - 80);
    } else if (c >= 224) {
        return static_cast<unsigned char>(c - 32);
    }
    return c;
}

constexpr std::array<unsigned char, 256> buildUpperTable(bool dos) {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = buildUpper(static_cast<unsigned char>(c), dos);
    return t;
}

constexpr std::array<unsigned char, 256> kUpper866 = buildUpperTable(true);
constexpr std::array<unsigned char, 256> kUpper1251 = buildUpperTable(false);

bool endsSentence(unsigned char c) {
    return c == ' ' || c == '!' || c == ',' || c == '.' || c == ':' || c == ';' || c == '?';
}

}  // namespace

const unsigned char* upperCaseTable866() { return kUpper866.data(); }
const unsigned char* upperCaseTable1251() { return kUpper1251.data(); }

Dialect outsideLibraryDialect() { return {upperCaseTable866(), 8000, false}; }
Dialect engineDialect() { return {upperCaseTable1251(), 16000, true}; }

std::string_view errorMeaning(int code) {
    for (const ErrorInfo& e : kErrors)
        if (e.code == code) return e.meaning;
    return {};
}

std::string_view RecordView::entryText(std::size_t i) const {
    if (i >= entryCount) return {};
    const DirectoryEntry& e = directory[i];
    if (e.pos < 0 || e.len <= 0 || static_cast<std::size_t>(e.pos) >= fieldDataLength) return {};
    std::size_t n = std::min(static_cast<std::size_t>(e.len), fieldDataLength - static_cast<std::size_t>(e.pos));
    return {reinterpret_cast<const char*>(fieldData) + e.pos, n};
}

Interpreter::Interpreter(const Dialect& d, std::string_view text, RecordSource& s, unsigned char* o,
                         std::size_t oSize, int width, const FormatLimits& limits)
    : dialect(d),
      scanner(text, d.upperCase, limits.maxTokens),
      source(s),
      upperCase(d.upperCase),
      out(o),
      outSize(oSize),
      capacity(std::min(d.capacity, oSize - 1)),
      lineWidth(std::clamp<std::int64_t>(width, 1, std::max<std::int64_t>(1, static_cast<std::int64_t>(capacity)))),
      callLineWidth(width) {}

FormatResult formatRecord(const Dialect& dialect, std::string_view text, RecordSource& source, char* output,
                          std::size_t outputSize, int lineWidth, const FormatLimits& limits) {
    if (output == nullptr || outputSize == 0) return {kErrorOutputFull, 0};
    Interpreter in(dialect, text, source, reinterpret_cast<unsigned char*>(output), outputSize, lineWidth, limits);
    in.maxMfn = source.maxMfn();

    in.scanner.advance();
    in.next();
    in.executeBlock(source.currentRecord(), '\0');
    in.applyUpperCasing();

    unsigned char* out = in.out;
    std::size_t length = in.length;
    if (dialect.dropFinalCarriageReturns)
        while (length > 0 && out[length - 1] == kCarriageReturn) --length;

    // Every carriage return gains a line feed. The text with its zero byte stays within
    // the buffer: when it is full, each line feed pushes the last character out.
    const std::size_t limit = outputSize - 1;  // the zero byte's last possible place
    for (std::size_t i = 0; i < length; ++i) {
        if (out[i] != kCarriageReturn) continue;
        if (i + 1 >= limit) break;
        std::size_t moved = length - (i + 1);
        if (length == limit) --moved;
        std::memmove(out + i + 2, out + i + 1, moved);
        out[i + 1] = kLineFeed;
        if (length < limit) ++length;
        ++i;
    }
    out[length] = 0;
    return {in.scanner.error(), length, in.errorPosition};
}

// The next token; notes where it begins (after the blanks before it), and, when the
// scanner itself finds an error in it, that this is where the error is.
void Interpreter::next() {
    std::size_t at = scanner.savePosition().position;
    at = at >= 2 ? at - 2 : 0;  // the current character; before the first token, the text's start
    while (scanner.slice(static_cast<std::int64_t>(at), 1) == " ") ++at;
    tokenStart = at;
    const bool hadError = failed();
    scanner.nextToken();
    if (!hadError && failed()) errorPosition = tokenStart;
}

// ---------------------------------------------------------------------------
// Output primitives

void Interpreter::putChar(unsigned char c) {
    out[length] = c;  // length <= capacity <= outSize - 1
    if (length < capacity)
        ++length;
    else
        fail(kErrorOutputFull);
}

void Interpreter::lineBreak() {
    putChar(kCarriageReturn);
    column = 1;
}

SavedOutput Interpreter::saveOutput() {
    SavedOutput saved{length, column, lineWidth};
    lineWidth = static_cast<std::int64_t>(std::max<std::size_t>(capacity, 1));
    return saved;
}

void Interpreter::restoreOutput(const SavedOutput& saved) {
    length = saved.length;
    column = saved.column;
    lineWidth = saved.lineWidth;
}

// Breaks the current line while the column is beyond the line width: at the last
// blank written for this text, or else before the text (cutting it every line width
// characters when it is longer than a line), then indents the new line.
void Interpreter::breakLines(LineState& line) {
    while (column > lineWidth) {
        // "%" and the prefix statements can move the output back under the saved places.
        if (line.segmentStart > length) line.segmentStart = length;
        if (line.breakPoint != LineState::kNone && line.breakPoint >= length) line.breakPoint = LineState::kNone;

        if (line.breakPoint == LineState::kNone) {
            if (length - line.segmentStart >= static_cast<std::size_t>(lineWidth))
                line.segmentStart += static_cast<std::size_t>(lineWidth);
            // Open a place at the segment start; when the area is full the last character drops out.
            std::size_t tail = length - line.segmentStart;
            if (length < capacity) {
                std::memmove(out + line.segmentStart + 1, out + line.segmentStart, tail);
                ++length;
            } else {
                if (tail > 0) std::memmove(out + line.segmentStart + 1, out + line.segmentStart, tail - 1);
                fail(kErrorOutputFull);
            }
            line.breakPoint = line.segmentStart;
        } else {
            line.firstIndentOwed = false;
        }
        out[line.breakPoint] = kCarriageReturn;
        column = static_cast<std::int64_t>(length - line.breakPoint);
        line.segmentStart = line.breakPoint + 1;
        line.breakPoint = LineState::kNone;

        std::int64_t indent = line.secondIndent;
        if (line.firstIndentOwed) {
            indent = line.firstIndent;
            line.firstIndentOwed = false;
        }
        if (indent > 0 && (length > line.segmentStart || line.moreText) &&
            static_cast<std::int64_t>(length) + indent < static_cast<std::int64_t>(capacity)) {
            std::size_t n = static_cast<std::size_t>(indent);
            std::memmove(out + line.segmentStart + n, out + line.segmentStart, length - line.segmentStart);
            std::memset(out + line.segmentStart, ' ', n);
            column += indent;
            length += n;
        }
    }
}

void Interpreter::writeItemChar(unsigned char c, LineState& line) {
    if (failed()) return;  // the output stays as it was when the format stopped
    if (c == ' ') line.breakPoint = length;
    putChar(c);
    ++column;
    breakLines(line);
}

namespace {

// Writes an item literal (prefix or suffix): unchanged in every mode, with line breaking.
void writeItemLiteral(Interpreter& in, std::string_view text, LineState& line, bool isSuffix) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isSuffix && i + 1 == text.size()) line.moreText = false;
        in.writeItemChar(static_cast<unsigned char>(text[i]), line);
    }
}

void writePunctuation(Interpreter& in, unsigned char code, LineState& line) {
    std::size_t index = kPunctuationCodes.find(static_cast<char>(in.upperCase[code]));
    std::string_view text = kPunctuationTexts[index == std::string_view::npos ? kPunctuationCodes.size() : index];
    for (char c : text) {
        if (c == ' ' && in.column <= in.lineWidth) line.breakPoint = in.length;
        in.putChar(static_cast<unsigned char>(c));
        ++in.column;
    }
}

}  // namespace

// Writes a field text. In modes H and D descriptors, "@x" pairs and subfield delimiters
// are consumed, the delimiters (after the first character written) and "><" giving
// punctuation; in mode P every character is written.
void Interpreter::writeModeText(std::string_view text, LineState& line, bool clearMoreTextAtEnd) {
    const bool rules = modeLetter != 'P';
    bool descriptor = false;
    bool wroteAny = false;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        if (rules) {
            bool special = true;
            while (i < n && special) {
                switch (text[i]) {
                case '<':
                    descriptor = true;
                    ++i;
                    break;
                case '=':
                    if (!descriptor) {
                        special = false;
                    } else {
                        std::size_t close = text.find('>', i + 1);
                        i = close == std::string_view::npos ? n : close + 1;
                        descriptor = false;
                    }
                    break;
                case '>':
                    descriptor = false;
                    if (i + 1 < n && text[i + 1] == '<') {
                        writePunctuation(*this, '<', line);
                        wroteAny = true;
                        i += 2;
                    } else {
                        ++i;
                    }
                    break;
                case '@':
                    i = std::min(n, i + 2);
                    break;
                case '^':
                    if (wroteAny && i + 1 < n) {
                        writePunctuation(*this, static_cast<unsigned char>(text[i + 1]), line);
                    }
                    i = std::min(n, i + 2);
                    break;
                default:
                    special = false;
                }
            }
            if (i >= n) break;
        }
        if (clearMoreTextAtEnd && i + 1 == n) line.moreText = false;
        writeItemChar(static_cast<unsigned char>(text[i]), line);
        wroteAny = true;
        ++i;
    }
}

void Interpreter::writeTextWithFieldRules(std::string_view text, std::int64_t firstIndent, std::int64_t secondIndent) {
    LineState line;
    line.firstIndent = firstIndent;
    line.secondIndent = secondIndent;
    if (column == 1 && firstIndent > 0) {
        for (std::int64_t i = 0; i < firstIndent && !failed(); ++i) putChar(' ');
        column += firstIndent;
        line.firstIndentOwed = false;
    } else {
        line.firstIndentOwed = true;
    }
    line.segmentStart = length;
    line.moreText = true;
    writeModeText(text, line, true);
}

// Upper-cases the output since the mode took effect when the case letter is U; escape
// sequences (byte 27 through the next zero byte) stay as they are.
void Interpreter::applyUpperCasing() {
    if (caseLetter != 'U') return;
    for (std::size_t i = std::min(modeSegmentStart, length); i < length; ++i) {
        if (out[i] == kEscape) {
            while (i < length && out[i] != 0) ++i;
            continue;
        }
        out[i] = upperCase[out[i]];
    }
}

// ---------------------------------------------------------------------------
// Blocks and statements

// block: statement { statement }  -- up to the end, or to a token beginning with the terminator
void Interpreter::executeBlock(const RecordView& record, char terminator) {
    RecordContext ctx{&record};
    executeStatement(ctx, 0);
    while (!atEnd() && (terminator == '\0' || scanner.firstChar() != terminator)) executeStatement(ctx, 0);
}

void Interpreter::executeStatements(RecordContext& ctx, int selector, bool untilParen) {
    while (!atEnd() && !(untilParen && scanner.isPunctuation(')'))) executeStatement(ctx, selector);
}

// statement: field-item | literal | spacing | escape | mode | page | MFN | group | condition | call | ","
void Interpreter::executeStatement(RecordContext& ctx, int selector) {
    switch (scanner.kind()) {
    case TokenKind::ConditionalLiteral:
    case TokenKind::RepeatableLiteral:
    case TokenKind::FieldCommand:
    case TokenKind::DummyFieldCommand:
        fieldItemStatement(ctx, selector);
        return;
    case TokenKind::UnconditionalLiteral:
        literalStatement();
        return;
    case TokenKind::FunctionName:
        callFunction(ctx, selector, true);
        return;
    case TokenKind::SpacingCommand: {
        char sign = scanner.firstChar();
        std::int64_t n = scanner.value1();
        spacing(sign, n);
        next();
        return;
    }
    case TokenKind::EscapeLiteral:
        escapeLiteral(scanner.value1(), scanner.value2());
        next();
        return;
    case TokenKind::ModeCommand:
        setMode(static_cast<char>(scanner.value1()), static_cast<char>(scanner.value2()));
        next();
        return;
    case TokenKind::PageCommand:
        putChar(scanner.text() == "NP" ? 12 : 11);
        putChar(static_cast<unsigned char>(scanner.value1() & 0xFF));
        next();
        return;
    case TokenKind::Keyword:
        if (scanner.text() == "IF") {
            ifStatement(ctx, selector);
            return;
        }
        if (scanner.text() == "MFN") {
            // MFN: right-aligned in its width with leading zeros, cut to its first digits.
            std::int64_t width = scanner.value1() == 0 ? 6 : scanner.value1();
            width = std::min<std::int64_t>({width, 10, lineWidth});
            char digits[24];
            std::int64_t mfn = std::max<std::int64_t>(ctx.record->mfn, 0);
            int count = 0;
            do {
                digits[count++] = static_cast<char>('0' + mfn % 10);
                mfn /= 10;
            } while (mfn > 0);
            const std::int64_t shift = count < width ? count - width : 0;  // negative: leading zeros
            for (std::int64_t i = 0; i < width; ++i) {
                std::int64_t fromLeft = shift + i;  // index into the digits, most significant first
                putChar(fromLeft < 0 ? '0' : static_cast<unsigned char>(digits[count - 1 - fromLeft]));
            }
            column += width;
            next();
            return;
        }
        break;
    case TokenKind::Punctuation:
        if (scanner.isPunctuation(',')) {
            next();
            return;
        }
        if (scanner.isPunctuation('(')) {
            repeatableGroup(ctx);
            return;
        }
        break;
    case TokenKind::End:
        return;
    default:
        break;
    }
    fail(kErrorBadCharacter);
    next();
}

// literal-statement: 'text' | `text`
void Interpreter::literalStatement() {
    std::string_view text = scanner.slice(scanner.value1(), scanner.value2());
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(lineWidth));
    if (column + static_cast<std::int64_t>(n) - 1 > lineWidth) lineBreak();
    for (std::size_t i = 0; i < n; ++i) putChar(static_cast<unsigned char>(text[i]));
    column += static_cast<std::int64_t>(n);
    next();
}

// spacing: "X" n | "C" n | "/" | "#" | "%"
void Interpreter::spacing(char sign, std::int64_t n) {
    switch (sign) {
    case 'X':
        if (column + n > lineWidth) {
            lineBreak();
        } else {
            for (std::int64_t i = 0; i < n; ++i) putChar(' ');
            column += n;
        }
        break;
    case 'C':
        if (n > lineWidth) n = 1;
        if (n < column) lineBreak();
        spacing('X', n - column);
        break;
    case '/':
        if (column > 1) lineBreak();
        break;
    case '#':
        lineBreak();
        break;
    case '%':
        while (length > 0 && out[length - 1] == kCarriageReturn) --length;
        column = lineWidth + 1;
        break;
    default:
        break;
    }
}

// escape: "!" d text d -- written as ESC, text, zero byte; the column stays.
void Interpreter::escapeLiteral(std::int64_t start, std::int64_t len) {
    putChar(kEscape);
    for (char c : scanner.slice(start, len)) putChar(static_cast<unsigned char>(c));
    putChar(0);
}

// mode: "MPL" | "MPU" | "MHL" | "MHU" | "MDL" | "MDU"
void Interpreter::setMode(char mode, char caseLetterOfMode) {
    applyUpperCasing();
    modeLetter = mode;
    caseLetter = caseLetterOfMode;
    modeSegmentStart = length;
}

// indent: "(" n [ "," n ] ")"  -- read at the character level: blanks and letters before
// a number are passed over, as in v10(v20)
bool Interpreter::readIndents(std::int64_t* first, std::int64_t* second) {
    *first = scanner.readNumber();
    if (scanner.current() == ',') *second = scanner.readNumber();
    if (scanner.current() != ')') {
        fail(kErrorParenMissing);
        return false;
    }
    scanner.advance();
    next();
    return true;
}

// ---------------------------------------------------------------------------
// Field items

namespace {

ListEntry literalEntry(ListEntryKind kind, const Scanner& s) { return {kind, 0, s.value1(), s.value2()}; }

// The prefix-list entry of the current token; false when the token cannot be one.
bool prefixEntry(const Scanner& s, ListEntry* entry) {
    switch (s.kind()) {
    case TokenKind::ConditionalLiteral:
        *entry = literalEntry(ListEntryKind::ConditionalLiteral, s);
        return true;
    case TokenKind::EscapeLiteral:
        *entry = literalEntry(ListEntryKind::EscapeLiteral, s);
        return true;
    case TokenKind::SpacingCommand:
        *entry = {ListEntryKind::Spacing, s.firstChar(), s.value1(), 0};
        return true;
    case TokenKind::ModeCommand:
        *entry = {ListEntryKind::Mode, static_cast<char>(s.value1()), s.value2(), 0};
        return true;
    default:
        return false;
    }
}

}  // namespace

// field-item: [ prefix-list ] [ |literal| [ "+" ] ] field-command
// prefix-list: "literal" { ( "literal" | spacing | escape | mode ) { "," } }
void Interpreter::fieldItemStatement(RecordContext& ctx, int selector) {
    FieldItem item;
    auto addPrefix = [&](const ListEntry& entry) {
        if (item.prefixCount == kMaxPrefixes) {
            fail(kErrorPrefixList);
            return false;
        }
        item.prefixes[static_cast<std::size_t>(item.prefixCount++)] = entry;
        return true;
    };
    auto skipCommas = [&] {
        while (scanner.isPunctuation(',')) next();
    };

    if (scanner.kind() == TokenKind::ConditionalLiteral) {
        ListEntry entry{};
        while (prefixEntry(scanner, &entry)) {
            if (!addPrefix(entry)) return;
            next();
            skipCommas();
        }
    }
    if (scanner.kind() == TokenKind::RepeatableLiteral) {
        if (!addPrefix(literalEntry(ListEntryKind::RepeatableLiteral, scanner))) return;
        next();
        if (scanner.isPunctuation('+')) {
            item.prefixes[static_cast<std::size_t>(item.prefixCount - 1)].kind = ListEntryKind::RepeatablePlus;
            next();
        }
        skipCommas();
    }
    if (scanner.kind() != TokenKind::FieldCommand && scanner.kind() != TokenKind::DummyFieldCommand) return;
    parseFieldCommand(item);
    if (failed()) return;
    outputFieldItem(ctx, item, selector);
}

// field-command: ("V"|"D"|"N") tag [ ^x ] and, for V:
//   [ "*" n ] [ "." n ] [ "(" n [ "," n ] ")" ] [ [ "+" ] |literal| ] [ "literal" ]
void Interpreter::parseFieldCommand(FieldItem& item) {
    item.command = scanner.firstChar();
    item.tag = scanner.value1();
    next();
    if (scanner.kind() == TokenKind::Subfield) {
        item.subfield = static_cast<unsigned char>(scanner.text()[1]);
        next();
    }
    if (item.command != 'V') return;
    if (scanner.isPunctuation('*')) {
        item.offset = scanner.readNumber();
        next();
    }
    if (scanner.isPunctuation('.')) {
        item.length = scanner.readNumber();
        next();
    }
    if (scanner.isPunctuation('(')) {
        if (!readIndents(&item.firstIndent, &item.secondIndent)) return;
        if (item.firstIndent >= lineWidth) item.firstIndent = 0;
        if (item.secondIndent >= lineWidth) item.secondIndent = 0;
    }
    if (scanner.isPunctuation('+')) {
        next();
        if (scanner.kind() != TokenKind::RepeatableLiteral) {
            fail(kErrorPlusWithoutLiteral);
            return;
        }
        item.suffixes[static_cast<std::size_t>(item.suffixCount++)] = literalEntry(ListEntryKind::RepeatablePlus, scanner);
        next();
    } else if (scanner.kind() == TokenKind::RepeatableLiteral) {
        item.suffixes[static_cast<std::size_t>(item.suffixCount++)] = literalEntry(ListEntryKind::RepeatableLiteral, scanner);
        next();
    }
    if (scanner.kind() == TokenKind::ConditionalLiteral) {
        item.suffixes[static_cast<std::size_t>(item.suffixCount++)] = literalEntry(ListEntryKind::ConditionalLiteral, scanner);
        next();
    }
}

namespace {

enum class Phase { Before, Each };

void runPrefixes(Interpreter& in, const FieldItem& item, Phase phase, std::int64_t found, LineState& line) {
    if (phase == Phase::Before && found > 1) return;
    for (int i = 0; i < item.prefixCount; ++i) {
        const ListEntry& e = item.prefixes[static_cast<std::size_t>(i)];
        std::string_view text = in.scanner.slice(e.a, e.b);
        if (phase == Phase::Each) {
            if (e.kind == ListEntryKind::RepeatableLiteral || (e.kind == ListEntryKind::RepeatablePlus && found > 1))
                writeItemLiteral(in, text, line, false);
            continue;
        }
        switch (e.kind) {
        case ListEntryKind::ConditionalLiteral:
            writeItemLiteral(in, text, line, false);
            break;
        case ListEntryKind::EscapeLiteral:
            in.escapeLiteral(e.a, e.b);
            break;
        case ListEntryKind::Spacing:
            in.spacing(e.sign, e.a);
            break;
        case ListEntryKind::Mode:
            in.setMode(e.sign, static_cast<char>(e.a));
            break;
        default:
            break;
        }
    }
}

void runSuffixes(Interpreter& in, const FieldItem& item, bool last, LineState& line) {
    for (int i = 0; i < item.suffixCount; ++i) {
        const ListEntry& e = item.suffixes[static_cast<std::size_t>(i)];
        bool write = e.kind == ListEntryKind::RepeatableLiteral || (e.kind == ListEntryKind::RepeatablePlus && !last) ||
                     (e.kind == ListEntryKind::ConditionalLiteral && last);
        if (write) writeItemLiteral(in, in.scanner.slice(e.a, e.b), line, true);
    }
}

// Ends a field in mode D: a period unless the text already ends a sentence, then up to
// two blanks (no break point, no line breaking).
void dataModeFieldEnd(Interpreter& in, LineState& line) {
    line.moreText = false;
    unsigned char last = in.length > 0 ? in.out[in.length - 1] : 0;
    if (!endsSentence(last)) in.writeItemChar('.', line);
    if (in.column > 1) {
        std::int64_t n = std::min<std::int64_t>(2, in.lineWidth - in.column + 1);
        for (std::int64_t i = 0; i < n; ++i) in.putChar(' ');
        if (n > 0) in.column += n;
    }
}

// The occurrence's text after subfield selection: with "*" the text after a leading
// "^x"; with a code, the text after the first "^code"; in both cases up to the next "^".
std::string_view selectSubfield(std::string_view text, unsigned char code, const unsigned char* upper) {
    if (code == ' ') return text;
    std::size_t a = 0;
    if (code == '*') {
        if (!text.empty() && text[0] == '^') a = std::min<std::size_t>(2, text.size());
    } else {
        a = text.size();
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] == '^' && upper[static_cast<unsigned char>(text[i + 1])] == code) {
                a = i + 2;
                break;
            }
        }
    }
    text.remove_prefix(a);
    std::size_t end = text.find('^');
    return end == std::string_view::npos ? text : text.substr(0, end);
}

}  // namespace

void Interpreter::outputFieldItem(RecordContext& ctx, const FieldItem& item, int selector) {
    const RecordView& record = *ctx.record;
    auto isOccurrence = [&](std::size_t i) {
        return record.directory[i].tag == item.tag && record.directory[i].len != 0;
    };
    auto nextOccurrence = [&](std::size_t from) {
        while (from < record.entryCount && !isOccurrence(from)) ++from;
        return from;
    };

    LineState line;
    line.segmentStart = length;
    line.firstIndent = item.firstIndent;
    line.secondIndent = item.secondIndent;
    std::int64_t found = 0;
    bool selectedFound = false;
    std::size_t position = 0;

    for (;;) {
        std::size_t entry = nextOccurrence(position);
        if (entry >= record.entryCount) {
            if (found == 0 && item.command == 'N') runPrefixes(*this, item, Phase::Before, found, line);
            break;
        }
        position = entry + 1;
        ++found;
        if (selector >= 1 && found != selector) continue;
        if (selector >= 1) selectedFound = true;

        std::string_view text = selectSubfield(record.entryText(entry), item.subfield, upperCase);
        if (column > lineWidth) lineBreak();
        if (static_cast<std::size_t>(item.offset) >= text.size()) {
            text = {};
        } else {
            text.remove_prefix(static_cast<std::size_t>(item.offset));
            if (item.length > 0 && static_cast<std::size_t>(item.length) < text.size())
                text = text.substr(0, static_cast<std::size_t>(item.length));
        }
        const bool hasText = !text.empty();
        const bool runsPrefixes = hasText != (item.command == 'N');

        if (runsPrefixes) runPrefixes(*this, item, Phase::Before, found, line);
        if (column == 1 && item.firstIndent > 0 && hasText) {
            for (std::int64_t i = 0; i < item.firstIndent; ++i) putChar(' ');
            column += item.firstIndent;
            line.breakPoint = length - 1;
            line.firstIndentOwed = false;
        } else {
            line.breakPoint = LineState::kNone;
            line.firstIndentOwed = true;
        }
        line.segmentStart = length;
        line.moreText = true;
        bool suffixOwed = true;
        if (runsPrefixes) runPrefixes(*this, item, Phase::Each, found, line);
        if (item.command != 'V') break;

        const bool last = nextOccurrence(position) >= record.entryCount;
        if (item.suffixCount == 0) {
            suffixOwed = false;
        } else if (last) {
            if (item.suffixCount == 1 && item.suffixes[0].kind == ListEntryKind::RepeatablePlus) suffixOwed = false;
        } else if (item.suffixCount == 1 && item.suffixes[0].kind == ListEntryKind::ConditionalLiteral) {
            suffixOwed = false;
        }
        if (hasText) {
            writeModeText(text, line, !suffixOwed && modeLetter != 'D');
            if (suffixOwed)
                runSuffixes(*this, item, last, line);
            else if (modeLetter == 'D')
                dataModeFieldEnd(*this, line);
        }
        line.segmentStart = length;
        if (last || selector >= 1) break;
    }
    if (selectedFound) ctx.found = true;
}

// ---------------------------------------------------------------------------
// Repeatable groups

// group: "(" { statement } ")"
void Interpreter::repeatableGroup(RecordContext& ctx) {
    NestingGuard guard(*this);
    if (!guard.ok()) return;
    if (ctx.inGroup) {
        fail(kErrorNestedGroup);
        next();
        return;
    }
    const ScanPosition start = scanner.savePosition();
    // No field has more occurrences than the record has entries: one pass more than
    // that finds nothing, so a group that keeps setting the found flag still ends.
    const std::size_t maxPasses = ctx.record->entryCount + 1;
    ctx.inGroup = true;
    ctx.found = true;
    std::size_t pass = 0;
    while (ctx.found && pass < maxPasses && !failed()) {
        scanner.restorePosition(start);
        next();
        ++pass;
        ctx.found = false;
        executeStatements(ctx, static_cast<int>(std::min<std::size_t>(pass, 0x7fffffff)), true);
        if (!scanner.isPunctuation(')')) fail(kErrorParenMissing);
    }
    ctx.inGroup = false;
    if (scanner.isPunctuation(')')) next();
}

}  // namespace vesko::format
