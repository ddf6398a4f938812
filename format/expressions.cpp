// Expressions and conditions: the evaluation stack, the expression grammar with its
// three result kinds, relations on numbers and texts, and the IF statement.
//
// Texts are written into the output area and referred to by start and length on the
// stack; each of the expression, relation and sum levels saves the output and restores
// it when it ends, so that nothing written while evaluating stays in the output.
#include <algorithm>
#include <cmath>

#include "interpreter.h"

namespace vesko::format {

namespace {

// Any NaN or infinity becomes 0, so sums, differences, products and quotients never leave a
// non-finite value on the stack; for example 1e308 * 10 overflows to infinity and is pushed as 0.
double finiteOrZero(double v) { return std::isfinite(v) ? v : 0; }

// A stack value used as a place in the output area, held within [0, limit].
std::size_t toIndex(double v, std::size_t limit) {
    // The negated test also catches NaN as well as zero and negatives. Other values are truncated:
    // with limit 10, -3 gives 0, 4.9 gives 4 and 12.7 gives 10.
    if (!(v > 0)) return 0;
    if (v >= static_cast<double>(limit)) return limit;
    return static_cast<std::size_t>(v);
}

// -1, 0 or 1: bytes compared as unsigned over the shorter length, then the shorter is smaller.
int compareTexts(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter one orders first; for example "AB"
    // against "ABC" gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// ":" -- whether `part` occurs in `whole`, both upper-cased; false for an empty part.
bool containsIgnoringCase(std::string_view whole, std::string_view part, const unsigned char* upper) {
    // A part longer than the whole cannot occur in it, so the scan is skipped.
    if (part.empty() || part.size() > whole.size()) return false;
    for (std::size_t i = 0; i + part.size() <= whole.size(); ++i) {
        std::size_t j = 0;
        while (j < part.size() && upper[static_cast<unsigned char>(whole[i + j])] == upper[static_cast<unsigned char>(part[j])]) ++j;
        if (j == part.size()) return true;
    }
    return false;
}

bool relationHolds(std::string_view relation, int order) {
    if (relation == "=") return order == 0;
    if (relation == "<>") return order != 0;
    if (relation == "<") return order < 0;
    if (relation == ">") return order > 0;
    if (relation == "<=") return order <= 0;
    // Any relation text not matched above is treated as ">="; ":" never reaches here because
    // relation() tests it first.
    return order >= 0;  // ">="
}

}  // namespace

void Interpreter::push(double v) {
    // On a full stack the value is dropped and the failure recorded; callers carry on and check
    // failed() later.
    if (stackSize == kStackSize) {
        fail(kErrorStackFull);
        return;
    }
    stack[static_cast<std::size_t>(stackSize++)] = v;
}

double Interpreter::pop() {
    // An empty stack records a failure and yields 0, which later tests read as false.
    if (stackSize == 0) {
        fail(kErrorStackEmpty);
        return 0;
    }
    return stack[static_cast<std::size_t>(--stackSize)];
}

std::string_view Interpreter::popText() {
    // A text takes two slots, with the start pushed first and the length on top, so the length
    // comes off first. The length is limited to what remains after the start. For example, start
    // 90 and length 20 with capacity 100 give a 10-byte view.
    double len = pop();
    double start = pop();
    std::size_t s = toIndex(start, capacity);
    std::size_t n = toIndex(len, capacity - s);
    return {reinterpret_cast<const char*>(out) + s, n};
}

// expression: [ "NOT" ] and-term { "OR" and-term }
ResultKind Interpreter::expression(RecordContext& ctx, int selector) {
    // If the nesting limit is reached, nothing is pushed and Number is returned.
    NestingGuard guard(*this);
    if (!guard.ok()) return ResultKind::Number;
    SavedOutput saved = saveOutput();
    ResultKind kind;
    if (scanner.isWord("NOT")) {
        next();
        if (andTerm(ctx, selector) != ResultKind::Truth) fail(kErrorKind);
        // NOT turns 0 into 1 and any other value into 0.
        push(pop() == 0 ? 1 : 0);
        kind = ResultKind::Truth;
    } else {
        kind = andTerm(ctx, selector);
    }
    while (scanner.isWord("OR") && !failed()) {
        next();
        ResultKind right = andTerm(ctx, selector);
        // OR is allowed only between two truth values; a number or text on either side fails.
        if (kind != ResultKind::Truth || right != ResultKind::Truth) {
            fail(kErrorKind);
            break;
        }
        double b = pop(), a = pop();
        // Truth values are 0 or 1, so a sum above 0 means at least one side holds.
        push(a + b > 0 ? 1 : 0);
    }
    restoreOutput(saved);
    return kind;
}

// and-term: relation { "AND" relation }
ResultKind Interpreter::andTerm(RecordContext& ctx, int selector) {
    ResultKind kind = relation(ctx, selector);
    while (scanner.isWord("AND") && !failed()) {
        next();
        ResultKind right = relation(ctx, selector);
        if (kind != ResultKind::Truth || right != ResultKind::Truth) {
            fail(kErrorKind);
            break;
        }
        double b = pop(), a = pop();
        // The sum is 2 only when both sides are 1.
        push(a + b == 2 ? 1 : 0);
    }
    return kind;
}

// relation: sum { ("=" | "<>" | "<" | ">" | "<=" | ">=" | ":") sum }
ResultKind Interpreter::relation(RecordContext& ctx, int selector) {
    SavedOutput saved = saveOutput();
    ResultKind kind = sum(ctx, selector);
    // length is moved to the end of the left text, so a right-hand text is written after it
    // instead of over it. For example, a left text at start 5 with length 3 sets length to 8.
    if (kind == ResultKind::Text && stackSize >= 2) {
        // A text on the right is written after the one on the left.
        std::size_t start = toIndex(stack[static_cast<std::size_t>(stackSize - 2)], capacity);
        length = start + toIndex(stack[static_cast<std::size_t>(stackSize - 1)], capacity - start);
    }
    while (scanner.kind() == TokenKind::Relation && !failed()) {
        // The operator is copied into a local buffer so it stays usable after next() moves the
        // scanner on.
        std::array<char, 2> op{};
        std::string_view text = scanner.text();
        std::copy(text.begin(), text.end(), op.begin());
        std::string_view relationText(op.data(), text.size());
        next();
        ResultKind right = sum(ctx, selector);
        // Both sides must have the same kind, truth values cannot be compared, and ":" applies
        // only to texts.
        if (right != kind || kind == ResultKind::Truth || (kind == ResultKind::Number && relationText == ":")) {
            fail(kErrorKind);
            break;
        }
        bool holds;
        if (kind == ResultKind::Number) {
            double b = pop(), a = pop();
            holds = relationHolds(relationText, a < b ? -1 : (a > b ? 1 : 0));
        } else {
            // The right text was pushed last, so it is popped first.
            std::string_view b = popText();
            std::string_view a = popText();
            holds = relationText == ":" ? containsIgnoringCase(a, b, upperCase)
                                        : relationHolds(relationText, compareTexts(a, b));
        }
        push(holds ? 1 : 0);
        // The result becomes a truth value, so a chain such as 1 < 2 < 3 fails at the kind check
        // on its second operator.
        kind = ResultKind::Truth;
    }
    restoreOutput(saved);
    return kind;
}

// sum: [ "+" | "-" ] term { ("+" | "-") term }
ResultKind Interpreter::sum(RecordContext& ctx, int selector) {
    SavedOutput saved = saveOutput();
    ResultKind kind;
    // A leading sign is allowed only before a number; "+" leaves the value unchanged.
    if (scanner.isPunctuation('+') || scanner.isPunctuation('-')) {
        bool negate = scanner.isPunctuation('-');
        next();
        kind = term(ctx, selector);
        if (kind != ResultKind::Number)
            fail(kErrorKind);
        else if (negate)
            push(-pop());
    } else {
        kind = term(ctx, selector);
    }
    while ((scanner.isPunctuation('+') || scanner.isPunctuation('-')) && !failed()) {
        bool add = scanner.isPunctuation('+');
        next();
        ResultKind right = term(ctx, selector);
        if (kind != ResultKind::Number || right != ResultKind::Number) {
            fail(kErrorKind);
            break;
        }
        double b = pop(), a = pop();
        push(finiteOrZero(add ? a + b : a - b));
    }
    restoreOutput(saved);
    return kind;
}

// term: primary { ("*" | "/") primary }
ResultKind Interpreter::term(RecordContext& ctx, int selector) {
    // "/" is scanned as a spacing command; between primaries it divides.
    auto isDivide = [&] { return scanner.kind() == TokenKind::SpacingCommand && scanner.firstChar() == '/'; };
    // Only numbers take part in "*" and "/"; a lone text or truth primary is passed up unchanged.
    ResultKind kind = primary(ctx, selector);
    while ((scanner.isPunctuation('*') || isDivide()) && !failed()) {
        bool multiply = scanner.isPunctuation('*');
        next();
        ResultKind right = primary(ctx, selector);
        if (kind != ResultKind::Number || right != ResultKind::Number) {
            fail(kErrorKind);
            break;
        }
        double b = pop(), a = pop();
        // Division by zero yields 0 rather than infinity, so 5 / 0 pushes 0.
        push(multiply ? finiteOrZero(a * b) : (b == 0 ? 0 : finiteOrZero(a / b)));
    }
    return kind;
}

// primary: number | 'literal' | field-command | call | "MFN" | "(" expression ")"
ResultKind Interpreter::primary(RecordContext& ctx, int selector) {
    switch (scanner.kind()) {
    case TokenKind::Number:
        push(scanner.number());
        next();
        return ResultKind::Number;
    case TokenKind::UnconditionalLiteral: {
        // The literal's bytes are written at the current end of the output, and that span is
        // pushed as a text.
        std::size_t start = length;
        for (char c : scanner.slice(scanner.value1(), scanner.value2())) putChar(static_cast<unsigned char>(c));
        pushText(start, length - start);
        next();
        return ResultKind::Text;
    }
    case TokenKind::FieldCommand: {
        std::size_t start = length;
        FieldItem item;
        parseFieldCommand(item);
        if (!failed()) outputFieldItem(ctx, item, selector);
        // If length ends below the start, an empty text is pushed instead of a negative length.
        pushText(start, length >= start ? length - start : 0);
        return ResultKind::Text;
    }
    case TokenKind::FunctionName:
        return callFunction(ctx, selector, false);
    case TokenKind::Keyword:
        if (scanner.text() != "MFN") break;
        // The master file number of the record being formatted.
        push(static_cast<double>(ctx.record->mfn));
        next();
        return ResultKind::Number;
    case TokenKind::Punctuation: {
        if (!scanner.isPunctuation('(')) break;
        next();
        ResultKind kind = expression(ctx, selector);
        // A missing ")" records a failure, but the inner expression's kind is still returned.
        if (!scanner.isPunctuation(')'))
            fail(kErrorParenMissing);
        else
            next();
        return kind;
    }
    default:
        break;
    }
    // No other token can begin a primary.
    fail(kErrorNotPrimary);
    return ResultKind::Number;
}

// condition: "IF" expression "THEN" { statement } [ "ELSE" { statement } ] "FI"
void Interpreter::ifStatement(RecordContext& ctx, int selector) {
    NestingGuard guard(*this);
    if (!guard.ok()) return;
    next();
    if (expression(ctx, selector) != ResultKind::Truth) fail(kErrorKind);
    // Only exactly 1 counts as true. After a failure, the pop from an empty stack yields 0, so the
    // THEN part is skipped.
    const bool holds = pop() == 1;
    // depth counts this condition's own FI as 1, and skipBranch() updates it.
    int depth = 1;
    if (!scanner.isKeyword("THEN")) {
        fail(kErrorThenMissing);
    } else {
        // A true condition runs statements up to this condition's ELSE or FI; a false one passes
        // over them without running them.
        if (holds) {
            next();
            while (!atEnd() && !scanner.isKeyword("ELSE") && !scanner.isKeyword("FI")) executeStatement(ctx, selector);
        } else {
            skipBranch(depth, true);
        }
        if (scanner.isKeyword("ELSE")) {
            if (holds) {
                // depth is still 1, so skipBranch() stops only at the FI that closes this
                // condition.
                skipBranch(depth, false);
            } else {
                next();
                while (!atEnd() && !scanner.isKeyword("FI")) executeStatement(ctx, selector);
            }
        }
    }
    // Every path is expected to end on the closing FI, which is consumed here.
    if (!scanner.isKeyword("FI"))
        fail(kErrorFiMissing);
    else
        next();
}

// Passes over tokens, executing nothing, to the "ELSE" (when stopAtElse) or "FI" that
// belongs to the condition, counting the conditions nested in between.
void Interpreter::skipBranch(int& depth, bool stopAtElse) {
    for (;;) {
        // Advancing first passes over the THEN or ELSE the scanner is currently on.
        next();
        // At the end of input it returns, and ifStatement() then reports the missing FI.
        if (atEnd()) return;
        if (scanner.isKeyword("IF")) {
            ++depth;
        } else if (scanner.isKeyword("FI")) {
            // A FI found at depth 0 closes no open condition.
            if (depth == 0) {
                fail(kErrorStrayFi);
                return;
            }
            // The scanner is left on the FI that brings depth to 0, so the caller can consume it.
            if (--depth > 0) continue;
            return;
        } else if (stopAtElse && scanner.isKeyword("ELSE") && depth <= 1) {
            return;
        }
    }
}

}  // namespace vesko::format
