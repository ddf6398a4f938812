// Function calls: the dispatch from a function name to its argument form, the argument
// formats run into the output area, and the functions themselves: numbers taken from
// texts (RSUM, RMIN, RMAX, RAVR, VAL), dictionary look-up (L), numbers as text (F),
// field presence (A, P), other records (REF), texts laid out again (S) and external
// functions (&name).
//
// Numbers are double precision throughout: on the evaluation stack, when taken from
// texts and when F writes them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "interpreter.h"

namespace vesko::format {

bool findFunction(std::string_view name, FunctionCode* code) {
    if (!name.empty() && name[0] == '&') {
        *code = FunctionCode::External;
        return true;
    }
    for (const FunctionInfo& f : kFunctions) {
        if (f.code != FunctionCode::External && f.name == name) {
            *code = f.code;
            return true;
        }
    }
    return false;
}

namespace {

// The text written from start to the output length; empty when the output is no
// longer beyond start ("%" removes line breaks written before it).
std::string_view writtenSince(const Interpreter& in, std::size_t start) {
    if (in.length <= start) return {};
    return {reinterpret_cast<const char*>(in.out) + start, in.length - start};
}

// ---- Numbers taken from a text: RSUM, RMIN, RMAX, RAVR, VAL ----

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }

// The value of a number as collected from a text, 0 when it is not a valid decimal
// number ("-", "1.2.3", "5E") or lies beyond the range of a double.
double collectedValue(std::string_view number) {
    if (number.size() > kNumberTextLimit) number = number.substr(0, kNumberTextLimit);
    if (!number.empty() && number[0] == '+') number.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != number.data() + number.size() || number.empty()) return 0;
    return value;
}

// Takes the numbers of a text onto the evaluation stack in the order found, only the
// first with firstOnly. A "-" or "+" right before digits belongs to the number
// ("1999-2000" gives 1999 and -2000); a text that ends before a number begins gives one
// more 0. Returns how many numbers were pushed; stops when the stack is full.
int takeNumbers(Interpreter& in, std::string_view text, bool firstOnly) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    int count = 0;
    for (;;) {
        while (i < n && !isSign(text[i]) && !isDigit(text[i])) ++i;
        if (i == n) {
            in.push(0);
            return in.failed() ? count : count + 1;
        }
        // number: [ sign ] { digit | "." } [ "E" [ sign ] { digit } ]
        const std::size_t start = i;
        if (isSign(text[i])) ++i;
        while (i < n && (isDigit(text[i]) || text[i] == '.')) ++i;
        if (i < n && (text[i] == 'E' || text[i] == 'e')) {
            ++i;
            if (i < n && isSign(text[i])) ++i;
            while (i < n && isDigit(text[i])) ++i;
        }
        in.push(collectedValue(text.substr(start, i - start)));
        if (in.failed()) return count;
        ++count;
        if (firstOnly) return count;
        while (i < n && !isSign(text[i]) && !isDigit(text[i]) && text[i] != '.') ++i;
        if (i == n) return count;
    }
}

// RSUM, RMIN, RMAX, RAVR, VAL and L: pushes the one number computed from the argument text.
void numberFunction(Interpreter& in, FunctionCode code, std::string_view argument) {
    if (argument.empty()) {
        in.push(0);
        return;
    }
    if (code == FunctionCode::L) {
        // The key: the first characters of the text, upper-cased.
        std::array<char, kTermKeyLimit> key{};
        const std::size_t n = std::min(argument.size(), key.size());
        for (std::size_t i = 0; i < n; ++i)
            key[i] = static_cast<char>(in.upperCase[static_cast<unsigned char>(argument[i])]);
        in.push(static_cast<double>(in.source.firstPostingMfn(std::string_view(key.data(), n))));
        return;
    }
    if (code == FunctionCode::Val) {
        takeNumbers(in, argument, true);  // the first number stays on the stack as the result
        return;
    }
    // The last number taken is combined with each of the others, popped in turn.
    const int count = takeNumbers(in, argument, false);
    if (in.failed()) return;
    double result = in.pop();
    for (int i = 1; i < count; ++i) {
        const double v = in.pop();
        switch (code) {
        case FunctionCode::Rmin: result = std::min(result, v); break;
        case FunctionCode::Rmax: result = std::max(result, v); break;
        default: result += v; break;
        }
    }
    if (code == FunctionCode::Ravr) result /= count;
    in.push(std::isfinite(result) ? result : 0);
}

// ---- F: numbers as text ----

constexpr int kDefaultExponentDigits = 15;   // F(x)
constexpr int kMinExponentDigits = 2;
constexpr int kMaxExponentDigits = 18;
constexpr double kFixedFormLimit = 1e36;     // from here on F(x, w, d) uses the exponent form
// A double's exact decimal expansion has at most 1074 digits after the point; further
// decimals of the fixed form are zeros and are counted rather than stored.
constexpr int kStoredDecimals = 1100;

// The text of F: blanks on the left, the digits, and zeros counted after them.
struct NumberText {
    std::int64_t blanks = 0;
    std::array<char, kStoredDecimals + 64> body{};
    std::size_t bodyLength = 0;
    std::int64_t zeros = 0;

    std::int64_t length() const { return blanks + static_cast<std::int64_t>(bodyLength) + zeros; }
    char at(std::int64_t i) const {
        if (i < blanks) return ' ';
        i -= blanks;
        return i < static_cast<std::int64_t>(bodyLength) ? body[static_cast<std::size_t>(i)] : '0';
    }
    void append(std::string_view s) {
        const std::size_t n = std::min(s.size(), body.size() - bodyLength);
        std::copy_n(s.data(), n, body.data() + bodyLength);
        bodyLength += n;
    }
    void padTo(std::int64_t width) { blanks = std::max<std::int64_t>(0, width - length()); }
    void fill(char c, std::int64_t count) {
        for (std::int64_t i = 0; i < count && bodyLength < body.size(); ++i) body[bodyLength++] = c;
    }
};

// A value as an integer, truncated toward zero and held within 32 bits.
std::int64_t truncated(double v) {
    return static_cast<std::int64_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// Exponent form: a sign place ("-" or a blank), the first digit, ".", the other digits,
// "E", the exponent's sign and the exponent in 4 digits: " 1.2346E+0003".
void exponentForm(double x, int digits, NumberText& t) {
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.*e", digits - 1, std::fabs(x));
    std::string_view s(printed);
    const std::size_t e = s.find('e');
    const int exponent = std::atoi(printed + e + 1);
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
    t.append(x < 0 ? "-" : " ");
    t.append(s.substr(0, e));
    t.append(exponentText);
}

// Fixed form: "-" for a negative value, the integer digits, ".", d decimals.
void fixedForm(double x, std::int64_t decimals, NumberText& t) {
    const int stored = static_cast<int>(std::min<std::int64_t>(decimals, kStoredDecimals));
    char printed[kStoredDecimals + 64];
    std::snprintf(printed, sizeof printed, "%.*f", stored, x);
    t.append(printed);
    t.zeros = decimals - stored;
}

// F(x [, w [, d]]): the text for count arguments (1 to 3). Digits are rounded to the
// nearest, halves to the even one (the C library's rounding of the exact binary value).
void makeNumberText(const double* values, int count, NumberText& t) {
    const double x = values[0];
    if (x == 0 || !std::isfinite(x)) return;
    const std::int64_t width = std::min<std::int64_t>(count >= 2 ? truncated(values[1]) : 0, kMaxNumberWidth);
    const std::int64_t decimals = count >= 3 ? truncated(values[2]) : 0;
    const int widthDigits =
        static_cast<int>(std::clamp<std::int64_t>(width - 8, kMinExponentDigits, kMaxExponentDigits));
    if (count == 1) {
        exponentForm(x, kDefaultExponentDigits, t);
        return;
    }
    if (count == 2 || decimals < 0 || (decimals > 0 && std::fabs(x) >= kFixedFormLimit)) {
        exponentForm(x, widthDigits, t);
    } else if (decimals > 0) {
        fixedForm(x, decimals, t);
    } else if (std::fabs(x - 1) < 2147483647.0) {
        char printed[24];
        std::snprintf(printed, sizeof printed, "%lld", static_cast<long long>(std::nearbyint(x)));
        t.append(printed);
    } else {
        t.fill('*', width);
        return;
    }
    t.padTo(width);
}

// F: writes the text of the numbers like an unconditional literal: cut to the line
// width, on a new line when it does not fit on this one, never broken.
void formatNumbers(Interpreter& in, const double* values, int count) {
    if (in.failed()) return;  // an argument stopped the format: nothing more is written
    NumberText text;
    if (count > 0) makeNumberText(values, count, text);
    const std::int64_t n = std::min(text.length(), in.lineWidth);
    if (in.column + n - 1 > in.lineWidth) in.lineBreak();
    for (std::int64_t i = 0; i < n && !in.failed(); ++i) in.putChar(static_cast<unsigned char>(text.at(i)));
    in.column += n;
}

// ---- S and &name: texts laid out again with the field rules ----

// Writes a function's text as a field occurrence with the indents; a text written in a
// group pass keeps the group going.
void writeFunctionText(Interpreter& in, RecordContext& ctx, std::string_view text, int selector,
                       std::int64_t firstIndent, std::int64_t secondIndent) {
    if (text.empty()) return;
    in.writeTextWithFieldRules(text, firstIndent, secondIndent);
    if (selector >= 1) ctx.found = true;
}

// S as a statement: the argument text, written at [start, length), is taken back out of
// the output and written again with the field rules and the indents. It moves as it is
// indented and broken, so it is written from a copy of its own, whatever its length.
void textFunction(Interpreter& in, RecordContext& ctx, std::size_t start, const SavedOutput& saved, int selector,
                  std::int64_t firstIndent, std::int64_t secondIndent) {
    if (in.failed()) {
        in.restoreOutput(saved);
        return;
    }
    // "%" in the argument can take the output back below its start: the text is then empty.
    const std::size_t textLength = in.length > start ? in.length - start : 0;
    // The room check: the room left beyond the text as written must exceed twice its
    // length (capacity - text > output length + text).
    if (in.capacity - textLength <= in.length + textLength) {
        in.fail(kErrorOutputFull);
        return;
    }
    const std::string copy(reinterpret_cast<const char*>(in.out) + start, textLength);
    in.restoreOutput(saved);
    writeFunctionText(in, ctx, copy, selector, firstIndent, secondIndent);
}

// &name: the argument text at [start, length), up to a zero byte in it, is the external
// function's input; it is taken back out of the output, and the function's result is
// written with the field rules. A function that cannot be reached writes nothing.
void externalFunction(Interpreter& in, RecordContext& ctx, std::string_view name, std::size_t start,
                      const SavedOutput& saved, int selector, std::int64_t firstIndent, std::int64_t secondIndent) {
    std::string_view input = writtenSince(in, start);
    input = input.substr(0, input.find('\0'));
    in.restoreOutput(saved);
    if (in.failed()) return;
    // The input stays readable beyond the output length: nothing is written until the
    // function has returned.
    std::vector<char> result(kExternalResultSize, '\0');
    if (!in.source.callExternalFunction(name, input, result.data(), result.size(), in.callLineWidth, selector))
        return;
    result.back() = '\0';
    writeFunctionText(in, ctx, result.data(), selector, firstIndent, secondIndent);
}

// ---- A and P ----

// Whether the tag has an occurrence (the selector-th one when the selector is 1 or
// more) that holds the subfield code (any occurrence counts when the code is " " or
// "*"). The found flag is set when the selected occurrence exists.
bool fieldPresent(Interpreter& in, RecordContext& ctx, std::int64_t tag, unsigned char code, int selector) {
    const RecordView& record = *ctx.record;
    std::int64_t count = 0;
    for (std::size_t i = 0; i < record.entryCount; ++i) {
        const DirectoryEntry& e = record.directory[i];
        if (e.tag != tag || e.len == 0) continue;
        ++count;
        if (selector >= 1 && count != selector) continue;
        if (selector >= 1) ctx.found = true;
        bool counts = code == ' ' || code == '*';
        if (!counts) {
            std::string_view text = record.entryText(i);
            for (std::size_t j = 0; j + 1 < text.size() && !counts; ++j)
                counts = text[j] == '^' && in.upperCase[static_cast<unsigned char>(text[j + 1])] == code;
        }
        if (counts) return true;
        if (selector >= 1) return false;
    }
    return false;
}

}  // namespace

std::size_t Interpreter::runArgumentFormat(RecordContext& ctx, int selector, SavedOutput* saved) {
    *saved = saveOutput();
    std::size_t start = length;
    executeStatements(ctx, selector, true);
    return start;
}

namespace {

void expectClosingParen(Interpreter& in) {
    if (!in.scanner.isPunctuation(')'))
        in.fail(kErrorParenMissing);
    else
        in.next();
}

// Passes over an argument format without executing it, to the ")" that closes the call.
void skipArgumentFormat(Interpreter& in) {
    int depth = 0;
    while (!in.atEnd()) {
        if (in.scanner.isPunctuation('(')) {
            ++depth;
        } else if (in.scanner.isPunctuation(')')) {
            if (depth == 0) return;
            --depth;
        }
        in.next();
    }
}


}  // namespace

// call: name "(" arguments ")"   -- a name without "(" is not called
ResultKind Interpreter::callFunction(RecordContext& ctx, int selector, bool asStatement) {
    NestingGuard guard(*this);
    const FunctionInfo& info = functionInfo(static_cast<FunctionCode>(scanner.value1()));
    if (!guard.ok()) return info.kind;
    if (asStatement && info.kind != ResultKind::Text) {
        fail(kErrorNotTextFunction);
        return info.kind;
    }
    // The external function's name: the token text after "&", at most 9 characters.
    std::array<char, kTokenTextSize> nameBuffer{};
    std::string_view token = scanner.text();
    std::size_t nameLength = token.size() > 0 ? token.size() - 1 : 0;
    std::copy(token.begin() + (token.empty() ? 0 : 1), token.end(), nameBuffer.begin());
    const std::string_view name(nameBuffer.data(), nameLength);

    const std::size_t start = length;  // a text result is what the call writes from here
    auto finishText = [&] {
        if (!asStatement) pushText(start, length >= start ? length - start : 0);
        return ResultKind::Text;
    };

    next();
    if (!scanner.isPunctuation('(')) {
        if (asStatement) return info.kind;
        if (info.kind == ResultKind::Text) return finishText();
        push(0);
        return info.kind;
    }
    next();

    switch (info.form) {
    case ArgumentForm::Format: {
        // RSUM, RMIN, RMAX and RAVR look at every occurrence; VAL and L at the selected one.
        bool allOccurrences = info.code == FunctionCode::Rsum || info.code == FunctionCode::Rmin ||
                              info.code == FunctionCode::Rmax || info.code == FunctionCode::Ravr;
        SavedOutput saved;
        std::size_t textStart = runArgumentFormat(ctx, allOccurrences ? 0 : selector, &saved);
        numberFunction(*this, info.code, writtenSince(*this, textStart));
        restoreOutput(saved);
        expectClosingParen(*this);
        return info.kind;
    }
    case ArgumentForm::Expressions: {
        double values[3] = {0, 0, 0};
        int count = 0;
        while (count < 3 && !atEnd() && !scanner.isPunctuation(')')) {
            if (expression(ctx, selector) != ResultKind::Number) fail(kErrorFArgument);
            values[count++] = pop();
            if (!scanner.isPunctuation(',')) break;
            next();
        }
        formatNumbers(*this, values, count);
        expectClosingParen(*this);
        return finishText();
    }
    case ArgumentForm::Field: {
        if (scanner.kind() != TokenKind::FieldCommand) {
            fail(kErrorNotFieldArgument);
            return info.kind;
        }
        std::int64_t tag = scanner.value1();
        unsigned char code = ' ';
        next();
        if (scanner.kind() == TokenKind::Subfield) {
            code = static_cast<unsigned char>(scanner.text()[1]);
            next();
        }
        bool present = fieldPresent(*this, ctx, tag, code, selector);
        push((info.code == FunctionCode::P) == present ? 1 : 0);
        expectClosingParen(*this);
        return info.kind;
    }
    case ArgumentForm::NumberAndFormat: {
        // REF: the format runs for record mfn as a new record context.
        ResultKind kind = expression(ctx, selector);
        if (kind != ResultKind::Number || !scanner.isPunctuation(',')) {
            fail(kErrorRefArgument);
            return finishText();
        }
        next();
        double v = pop();
        std::int64_t mfn = std::fabs(v - 1) < 2147483647.0 ? static_cast<std::int64_t>(v) : 0;
        const RecordView* record = mfn >= 1 && mfn <= maxMfn ? source.openReference(mfn) : nullptr;
        if (record != nullptr) {
            executeBlock(*record, ')');
            source.closeReference();
        } else {
            skipArgumentFormat(*this);
        }
        expectClosingParen(*this);
        return finishText();
    }
    case ArgumentForm::FormatAndIndent: {
        SavedOutput saved;
        std::size_t textStart = runArgumentFormat(ctx, selector, &saved);
        next();  // the ")" of the arguments, whatever the token is
        std::int64_t first = 0, second = 0;
        if (info.code == FunctionCode::S) {
            if (scanner.isPunctuation('(') && readIndents(&first, &second)) {
                if (first >= saved.lineWidth) first = 0;
                if (second >= saved.lineWidth) second = 0;
            }
            if (asStatement) {
                textFunction(*this, ctx, textStart, saved, selector, first, second);
            } else {
                // In an expression the text stays where it was written and is the value.
                column = saved.column;
                lineWidth = saved.lineWidth;
            }
        } else {
            if (scanner.isPunctuation('(')) readIndents(&first, &second);
            externalFunction(*this, ctx, name, textStart, saved, selector, first, second);
        }
        return finishText();
    }
    }
    return info.kind;
}

}  // namespace vesko::format
