// The interpreter's state for one formatting call, and the routines of its parts:
// the executor (executor.cpp: statements, field items, modes, groups, output), the
// expressions and conditions (expressions.cpp) and the function calls (functions.cpp).
// Private to the format library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format.h"
#include "functions.h"
#include "scanner.h"

namespace vesko::format {

// The record a block of statements works on: the call's record, or one opened by REF.
struct RecordContext {
    const RecordView* record;
    bool found = false;    // set during a group pass when something was found for it
    bool inGroup = false;
};

// What is saved around an expression or an argument format and restored after it.
struct SavedOutput {
    std::size_t length;
    std::int64_t column;
    std::int64_t lineWidth;
};

// The state of line breaking while one field, literal or text is output.
struct LineState {
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t segmentStart = 0;
    std::size_t breakPoint = kNone;
    std::int64_t firstIndent = 0;
    std::int64_t secondIndent = 0;
    bool firstIndentOwed = false;
    bool moreText = false;
};

// An entry of a field item's prefix or suffix list.
enum class ListEntryKind : std::uint8_t {
    ConditionalLiteral, RepeatableLiteral, RepeatablePlus, EscapeLiteral, Spacing, Mode
};
struct ListEntry {
    ListEntryKind kind;
    char sign;          // Spacing: the letter or sign (X C / # %); Mode: the mode letter
    std::int64_t a;     // literals: start in the format text; X, C: the number; Mode: the case letter
    std::int64_t b;     // literals: length
};

// A field item as parsed.
struct FieldItem {
    char command = 'V';      // V, D or N
    std::int64_t tag = 0;
    unsigned char subfield = ' ';
    std::int64_t offset = 0;
    std::int64_t length = 0;
    std::int64_t firstIndent = 0;
    std::int64_t secondIndent = 0;
    std::array<ListEntry, kMaxPrefixes> prefixes;  // entries [0, prefixCount) are set
    int prefixCount = 0;
    std::array<ListEntry, 2> suffixes;             // entries [0, suffixCount) are set
    int suffixCount = 0;
};

struct Interpreter {
    Interpreter(const Dialect& d, std::string_view text, RecordSource& s, unsigned char* out,
                std::size_t outSize, int lineWidth, const FormatLimits& limits);

    const Dialect& dialect;
    Scanner scanner;
    RecordSource& source;
    const unsigned char* upperCase;

    // Output area.
    unsigned char* out;
    std::size_t outSize;         // real size of the buffer
    std::size_t capacity;        // characters allowed: min(dialect capacity, outSize - 1)
    std::size_t length = 0;
    std::int64_t column = 1;
    std::int64_t lineWidth;
    const int callLineWidth;     // the line width as the caller gave it (external functions get it)

    // Mode.
    char modeLetter = 'P';
    char caseLetter = 'L';
    std::size_t modeSegmentStart = 0;

    // Evaluation stack.
    std::array<double, kStackSize> stack{};
    int stackSize = 0;

    int nesting = 0;
    std::int64_t maxMfn = 0;

    // Where the current token begins in the format text, and where the first error was
    // found: at the start of the token being read or handled then.
    std::size_t tokenStart = 0;
    std::size_t errorPosition = 0;

    // ---- scanner shortcuts ----
    void next();
    void fail(int code) {
        if (!failed()) errorPosition = tokenStart;
        scanner.reportError(code);
    }
    bool failed() const { return scanner.error() != 0; }
    bool atEnd() const { return scanner.kind() == TokenKind::End; }

    // ---- output (executor.cpp) ----
    void putChar(unsigned char c);
    void lineBreak();
    void breakLines(LineState& line);
    void writeItemChar(unsigned char c, LineState& line);
    // Writes a text through the mode rules (descriptors, subfield punctuation).
    void writeModeText(std::string_view text, LineState& line, bool clearMoreTextAtEnd);
    // Writes a text as one field occurrence with indents (used by S and &).
    void writeTextWithFieldRules(std::string_view text, std::int64_t firstIndent, std::int64_t secondIndent);
    void applyUpperCasing();
    SavedOutput saveOutput();
    void restoreOutput(const SavedOutput& saved);

    // ---- statements (executor.cpp) ----
    void executeBlock(const RecordView& record, char terminator);
    void executeStatements(RecordContext& ctx, int selector, bool untilParen);
    void executeStatement(RecordContext& ctx, int selector);
    void fieldItemStatement(RecordContext& ctx, int selector);
    // Parses the modifiers after a field command token (the current token).
    void parseFieldCommand(FieldItem& item);
    void outputFieldItem(RecordContext& ctx, const FieldItem& item, int selector);
    void literalStatement();
    void spacing(char sign, std::int64_t n);
    void escapeLiteral(std::int64_t start, std::int64_t len);
    void setMode(char mode, char caseLetter);
    void repeatableGroup(RecordContext& ctx);
    // Reads "(" n [, n] ")" at the character level after a "(" token; false after error 19.
    bool readIndents(std::int64_t* first, std::int64_t* second);

    // ---- expressions and conditions (expressions.cpp) ----
    void push(double v);
    double pop();
    void pushText(std::size_t start, std::size_t len) { push(static_cast<double>(start)), push(static_cast<double>(len)); }
    // Pops a text value, its bounds held to the output buffer.
    std::string_view popText();
    ResultKind expression(RecordContext& ctx, int selector);
    ResultKind andTerm(RecordContext& ctx, int selector);
    ResultKind relation(RecordContext& ctx, int selector);
    ResultKind sum(RecordContext& ctx, int selector);
    ResultKind term(RecordContext& ctx, int selector);
    ResultKind primary(RecordContext& ctx, int selector);
    void ifStatement(RecordContext& ctx, int selector);
    void skipBranch(int& depth, bool stopAtElse);

    // ---- functions (functions.cpp) ----
    // At a function name token; statement context leaves no value, expression context
    // leaves one value of the returned kind on the stack.
    ResultKind callFunction(RecordContext& ctx, int selector, bool asStatement);
    // Runs statements up to the ")" of a call into the output; returns their text's start.
    std::size_t runArgumentFormat(RecordContext& ctx, int selector, SavedOutput* saved);
};

// Counts one level of nesting for as long as it lives; ok() is false (and error 103
// reported) when the level is one too many.
class NestingGuard {
public:
    explicit NestingGuard(Interpreter& in) : in_(in) {
        if (++in_.nesting > kMaxNesting) in_.fail(kErrorNestingTooDeep);
    }
    ~NestingGuard() { --in_.nesting; }
    bool ok() const { return in_.nesting <= kMaxNesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    Interpreter& in_;
};

}  // namespace vesko::format
