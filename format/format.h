// The format interpreter: turns one record into display text by a format program.
//
// Both libraries compile this interpreter in; a Dialect carries what differs between
// them. The interpreter keeps nothing between calls and allocates nothing per token,
// statement or character: its whole state lives on the stack of formatRecord.
//
// Choices this implementation makes where the language leaves a value open:
//  - Numbers are double precision: on the evaluation stack, when taken from field texts
//    (RSUM, RMIN, RMAX, RAVR, VAL) and when F writes them. F's digits are those of the
//    double nearest to the value, rounded to the nearest with halves to the even one:
//    F(-9E35,1,1) writes -899999999999999934876806823842676736.0, and decimals beyond
//    the 17th significant digit show the binary value (F(0.1,1,30)).
//  - A number taken from a text counts with its first 51 characters; one that is not a
//    whole decimal number ("-", "1.2.3", "5E") or lies beyond the range of a double
//    counts as 0. The numbers go onto the evaluation stack, so a text holding more
//    numbers than the stack has room for is error 101.
//  - F writes any number of decimals (they are cut to the line width like any literal).
//  - "S" as a statement writes its text whole, whatever its length, from a copy of its
//    own; its room check still applies: error 56 unless the room left beyond the
//    argument's text, as written, exceeds twice the text's length.
//  - The input of an external function ("&name") ends at a zero byte in the argument's
//    text; the binding may cut it further. The function receives the line width as the
//    caller of formatRecord gave it.
//  - A malformed number literal such as 1.2.3 has the value of its longest leading part
//    that is a decimal number (1.2); only the first 10 characters of a number count.
//  - "*", "/", "+" and "-" accept numbers only; texts or truth values are error 26.
//    ":" between numbers is error 26. "AND" accepts truth values only (error 26), like
//    "OR" and "NOT", so that the stack always matches the kind of each value.
//  - Division by zero gives 0; a result that is not a finite double (overflow, 0/0)
//    gives 0. Neither is an error: the call stays deterministic.
//  - A function of kind number or truth value whose name is not followed by "(" pushes 0
//    in an expression, so that the stack matches the kind.
//  - Numbers read from the format (tags, widths, indents, counts) saturate at 2^31-1.
//  - A line width below 1 counts as 1, one above the capacity as the capacity.
//  - A repeatable group ends after at most one pass more than its record has directory
//    entries: no field can have more occurrences, and a pass that keeps setting the found
//    flag without finding occurrences would otherwise never end.
//  - Nesting of groups, conditions, parenthesized expressions, function calls and REF
//    is capped at kMaxNesting levels: one more is error kErrorNestingTooDeep.
//  - Once an error has stopped the format, the characters of the statement under way
//    are no longer written: the output stays as it was when the error came.
//  - Every line break of the result gains its line feed, also the breaks that the added
//    line feeds push beyond the capacity, as long as the caller's buffer holds them.
//  - A call scans at most FormatLimits::maxTokens tokens (group passes and REF blocks
//    scan their text again): one more is error kErrorTooMuchWork. Groups nested through
//    REF multiply their passes, and this bound keeps every call finite.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "record_source.h"

namespace vesko::format {

// ---- Error codes (0: none). The first error of a call is its result. ----
inline constexpr int kErrorNestedGroup = 2;         // a group begins inside a group of the same record
inline constexpr int kErrorThenMissing = 8;         // "THEN" does not follow the condition of "IF"
inline constexpr int kErrorParenMissing = 19;       // ")" is missing
inline constexpr int kErrorNotPrimary = 20;         // a token that cannot start an expression primary
inline constexpr int kErrorKind = 26;               // operand kinds differ or do not suit the operator
inline constexpr int kErrorRefArgument = 28;        // first argument of REF not a number, or no ","
inline constexpr int kErrorPrefixList = 51;         // a prefix list would exceed 30 entries
inline constexpr int kErrorFiMissing = 53;          // "FI" missing at the end of a condition
inline constexpr int kErrorPlusWithoutLiteral = 54; // "+" after a field not followed by |literal|
inline constexpr int kErrorStrayFi = 55;            // "FI" without an open "IF" while skipping
inline constexpr int kErrorOutputFull = 56;         // the output area is full
inline constexpr int kErrorFArgument = 58;          // an argument of "F" is not a number
inline constexpr int kErrorNotTextFunction = 60;    // a function whose result is not text as a statement
inline constexpr int kErrorNotFieldArgument = 61;   // the argument of "A" or "P" is not a field command
inline constexpr int kErrorBadCharacter = 99;       // a character that starts no token, a token that starts no statement
inline constexpr int kErrorStackFull = 101;         // the evaluation stack already holds 100 values
inline constexpr int kErrorStackEmpty = 102;        // a value is taken from the empty evaluation stack
inline constexpr int kErrorNestingTooDeep = 103;    // more than kMaxNesting nested constructs
inline constexpr int kErrorTooMuchWork = 104;       // more than FormatLimits::maxTokens tokens scanned
inline constexpr int kErrorNoMemory = 105;          // memory ran out (set by the exports, which catch it)

struct ErrorInfo {
    int code;
    std::string_view meaning;
};
inline constexpr std::array<ErrorInfo, 20> kErrors{{
    {kErrorNestedGroup, "repeatable group inside a repeatable group"},
    {kErrorThenMissing, "THEN missing after the condition of IF"},
    {kErrorParenMissing, "closing parenthesis missing"},
    {kErrorNotPrimary, "token cannot start an expression"},
    {kErrorKind, "operand of the wrong kind"},
    {kErrorRefArgument, "first argument of REF is not a number followed by a comma"},
    {kErrorPrefixList, "more than 30 prefixes before a field"},
    {kErrorFiMissing, "FI missing at the end of a condition"},
    {kErrorPlusWithoutLiteral, "+ after a field not followed by a repeatable literal"},
    {kErrorStrayFi, "FI without an open IF"},
    {kErrorOutputFull, "output area full"},
    {kErrorFArgument, "argument of F is not a number"},
    {kErrorNotTextFunction, "function without a text result used as a statement"},
    {kErrorNotFieldArgument, "argument of A or P is not a field command"},
    {kErrorBadCharacter, "character or token out of place"},
    {kErrorStackFull, "evaluation stack full"},
    {kErrorStackEmpty, "evaluation stack empty"},
    {kErrorNestingTooDeep, "constructs nested too deeply"},
    {kErrorTooMuchWork, "format scans too many tokens"},
    {kErrorNoMemory, "memory ran out"},
}};
constexpr bool errorTableAscending() {
    for (std::size_t i = 1; i < kErrors.size(); ++i)
        if (kErrors[i - 1].code >= kErrors[i].code) return false;
    return true;
}
static_assert(errorTableAscending(), "kErrors lists each code once, in ascending order");
static_assert(kErrors.back().code == kErrorNoMemory, "every error code has its row in kErrors");

// The meaning of an error code, "" for an unknown code (and for 0).
std::string_view errorMeaning(int code);

inline constexpr int kMaxNesting = 256;
inline constexpr int kStackSize = 100;        // values on the evaluation stack
inline constexpr int kMaxPrefixes = 30;       // entries of a prefix list
inline constexpr int kTokenTextSize = 10;     // characters of a token kept as its text

// ---- What differs between the two libraries ----
struct Dialect {
    // Letter-case mapping of the record code page (byte -> upper-case byte).
    const unsigned char* upperCase;
    // Output capacity in characters, before line feeds and the zero byte are added.
    std::size_t capacity;
    // Drop every carriage return at the end of the output before the zero byte.
    bool dropFinalCarriageReturns;
};

// Case mappings: 866 maps a-z, 160-175 -> 128-143 and 224-239 -> 144-159; 1251 maps
// a-z and 224-255 -> 192-223. Every other byte stays (the 866 and 1251 letters
// outside these ranges, such as yo, keep their case in formats).
const unsigned char* upperCaseTable866();
const unsigned char* upperCaseTable1251();

// The library over the outside database library: code page 866, 8000 characters.
Dialect outsideLibraryDialect();
// The engine library: code page 1251, 16000 characters, final carriage returns dropped.
Dialect engineDialect();

struct FormatLimits {
    // Tokens one call may scan, all passes and references included.
    std::uint64_t maxTokens = 50'000'000;
};

struct FormatResult {
    int error = 0;                  // 0 or the first error code
    std::size_t outputLength = 0;   // bytes before the closing zero byte
    // Where the first error stopped the call: the offset in the format text of the token
    // at which it was found (for a character that starts no token, that character).
    // 0 when there is no error, and for an error at the format's first token.
    std::size_t errorPosition = 0;
};

// Formats the current record of `source` with the format `text` (arbitrary bytes; a
// zero byte ends it) into `output`, a buffer of `outputSize` bytes. Lines of at most
// `lineWidth` characters are broken with carriage return and line feed; the text is
// closed by a zero byte. Nothing is written at or beyond output[outputSize]: the
// characters themselves are held to min(capacity, outputSize - 1) (error 56 beyond),
// and line feeds that no longer fit cut the end of the text. A buffer of twice the
// capacity plus one byte always holds the whole result. With outputSize 0 nothing is
// written and the result is error 56.
FormatResult formatRecord(const Dialect& dialect, std::string_view text, RecordSource& source,
                          char* output, std::size_t outputSize, int lineWidth,
                          const FormatLimits& limits = {});

}  // namespace vesko::format
