// The scanner: one token per row, with its kind, text and values.
#include "scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "functions.h"

namespace vesko::format {
namespace {

// A row holds the scanned text followed by the token it must produce.
struct TokenCase {
    const char* text;
    TokenKind kind;
    const char* tokenText;
    // For a field or spacing command this is its number, capped at 2147483647. For a literal it is
    // the offset of its content (2 when a blank precedes it). For a mode it is the mode letter,
    // and for a function its code.
    std::int64_t value1;
    // For a literal this is its content length; for a mode it is the case letter.
    std::int64_t value2;
    // For a number token this is its value: "12.5E+2" is 12.5 × 100 = 1250.
    double number;
};

// Shows a row by the text it scans in test listings (rather than as the bytes of the object).
void PrintTo(const TokenCase& row, std::ostream* out) { *out << '"' << row.text << '"'; }

class ScannerTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(ScannerTokenTest, ScansOneToken) {
    const TokenCase& c = GetParam();
    // Every scan here calls advance() once before the first nextToken(). The budget of 1000 tokens
    // is far above what any row uses.
    Scanner s(c.text, upperCaseTable866(), 1000);
    s.advance();
    s.nextToken();
    // Kinds are compared by name so a failure shows readable text rather than enum values.
    EXPECT_EQ(tokenKindName(s.kind()), tokenKindName(c.kind)) << c.text;
    EXPECT_EQ(s.text(), c.tokenText) << c.text;
    EXPECT_EQ(s.value1(), c.value1) << c.text;
    EXPECT_EQ(s.value2(), c.value2) << c.text;
    EXPECT_DOUBLE_EQ(s.number(), c.number) << c.text;
    EXPECT_EQ(s.error(), 0) << c.text;
}

// Function codes are widened to value1's type so rows can compare them directly.
constexpr auto kRsum = static_cast<std::int64_t>(FunctionCode::Rsum);
constexpr auto kExternal = static_cast<std::int64_t>(FunctionCode::External);
constexpr auto kRef = static_cast<std::int64_t>(FunctionCode::Ref);

// Long names keep ten letters ("REFERENCEX") and become words. A long number keeps ten digits
// (1234567890). "1.2.3" keeps its whole text but has value 1.2. "=>" yields only "=". Empty text
// yields End.
INSTANTIATE_TEST_SUITE_P(
    Tokens, ScannerTokenTest,
    ::testing::Values(
        TokenCase{"v10", TokenKind::FieldCommand, "V", 10, 0, 0},
        TokenCase{"  V200", TokenKind::FieldCommand, "V", 200, 0, 0},
        TokenCase{"d5", TokenKind::DummyFieldCommand, "D", 5, 0, 0},
        TokenCase{"N7", TokenKind::DummyFieldCommand, "N", 7, 0, 0},
        TokenCase{"x3", TokenKind::SpacingCommand, "X", 3, 0, 0},
        TokenCase{"C12", TokenKind::SpacingCommand, "C", 12, 0, 0},
        TokenCase{"v99999999999", TokenKind::FieldCommand, "V", 2147483647, 0, 0},
        TokenCase{"'abc'", TokenKind::UnconditionalLiteral, "'", 1, 3, 0},
        TokenCase{"`ab`", TokenKind::UnconditionalLiteral, "`", 1, 2, 0},
        TokenCase{" \"q\"", TokenKind::ConditionalLiteral, "\"", 2, 1, 0},
        TokenCase{"|; |", TokenKind::RepeatableLiteral, "|", 1, 2, 0},
        TokenCase{"'abc", TokenKind::UnconditionalLiteral, "'", 1, 3, 0},
        TokenCase{"''", TokenKind::UnconditionalLiteral, "'", 1, 0, 0},
        TokenCase{"!|esc|", TokenKind::EscapeLiteral, "!|", 2, 3, 0},
        TokenCase{"^a", TokenKind::Subfield, "^A", 0, 0, 0},
        TokenCase{"^*", TokenKind::Subfield, "^*", 0, 0, 0},
        TokenCase{"mhl", TokenKind::ModeCommand, "MHL", 'H', 'L', 0},
        TokenCase{"MDU", TokenKind::ModeCommand, "MDU", 'D', 'U', 0},
        TokenCase{"mfn(8)", TokenKind::Keyword, "MFN", 8, 0, 0},
        TokenCase{"Mfn", TokenKind::Keyword, "MFN", 0, 0, 0},
        TokenCase{"np(3)", TokenKind::PageCommand, "NP", 3, 0, 0},
        TokenCase{"NC", TokenKind::PageCommand, "NC", 0, 0, 0},
        TokenCase{"if", TokenKind::Keyword, "IF", 0, 0, 0},
        TokenCase{"Else", TokenKind::Keyword, "ELSE", 0, 0, 0},
        TokenCase{"rsum", TokenKind::FunctionName, "RSUM", kRsum, 0, 0},
        TokenCase{"Ref", TokenKind::FunctionName, "REF", kRef, 0, 0},
        TokenCase{"&unifor", TokenKind::FunctionName, "&UNIFOR", kExternal, 0, 0},
        TokenCase{"&", TokenKind::FunctionName, "&", kExternal, 0, 0},
        TokenCase{"REFERENCEXY", TokenKind::Word, "REFERENCEX", 0, 0, 0},
        TokenCase{"MDLX", TokenKind::Word, "MDLX", 0, 0, 0},
        TokenCase{"and", TokenKind::Word, "AND", 0, 0, 0},
        TokenCase{"v", TokenKind::Word, "V", 0, 0, 0},
        TokenCase{"12.5E+2", TokenKind::Number, "12.5E+2", 0, 0, 1250},
        TokenCase{"3e2", TokenKind::Number, "3E2", 0, 0, 300},
        TokenCase{"123456789012", TokenKind::Number, "1234567890", 0, 0, 1234567890},
        TokenCase{"1.2.3", TokenKind::Number, "1.2.3", 0, 0, 1.2},
        TokenCase{"7E", TokenKind::Number, "7E", 0, 0, 7},
        TokenCase{"/", TokenKind::SpacingCommand, "/", 0, 0, 0},
        TokenCase{"#", TokenKind::SpacingCommand, "#", 0, 0, 0},
        TokenCase{"%", TokenKind::SpacingCommand, "%", 0, 0, 0},
        TokenCase{"]", TokenKind::Punctuation, "]", 0, 0, 0},
        TokenCase{"<>", TokenKind::Relation, "<>", 0, 0, 0},
        TokenCase{"<=", TokenKind::Relation, "<=", 0, 0, 0},
        TokenCase{">=", TokenKind::Relation, ">=", 0, 0, 0},
        TokenCase{"=>", TokenKind::Relation, "=", 0, 0, 0},
        TokenCase{":", TokenKind::Relation, ":", 0, 0, 0},
        TokenCase{"", TokenKind::End, "", 0, 0, 0}));

// Uses the 1251 table and writes each token as "kind:text" until End. The scanner's error code is
// handed back through error.
std::vector<std::string> describeTokens(std::string_view text, int* error) {
    Scanner s(text, upperCaseTable1251(), 1000);
    s.advance();
    std::vector<std::string> out;
    // End is never added to the list, so an error that stops the scan shows as a shortened list.
    for (s.nextToken(); s.kind() != TokenKind::End; s.nextToken())
        out.push_back(std::string(tokenKindName(s.kind())) + ":" + std::string(s.text()));
    *error = s.error();
    return out;
}

TEST(ScannerTest, TokensFollowEachOtherWithoutBlanks) {
    int error = 0;
    // No blanks are needed between tokens; "(3)" after a subfield scans as punctuation, number,
    // punctuation.
    EXPECT_EQ(describeTokens("v10,'x'^a(3)", &error),
              (std::vector<std::string>{"field command:V", "punctuation:,", "unconditional literal:'", "subfield:^A",
                                        "punctuation:(", "number:3", "punctuation:)"}));
    EXPECT_EQ(error, 0);
}

TEST(ScannerTest, NamesEndAtLettersOfOtherAlphabets) {
    int error = 0;
    // The byte 0xE0 ends the name "AB" and is then reported as a bad character.
    EXPECT_EQ(describeTokens("ab\xE0", &error), (std::vector<std::string>{"word:AB"}));
    EXPECT_EQ(error, kErrorBadCharacter);
}

TEST(ScannerTest, ControlCharactersOutsideLiteralsAreErrors) {
    // A tab, CR LF and '~' outside a literal each stop the scan after the first literal.
    for (const char* text : {"'a'\t'b'", "'a'\r\n'b'", "'a'~"}) {
        int error = 0;
        EXPECT_EQ(describeTokens(text, &error), (std::vector<std::string>{"unconditional literal:'"})) << text;
        EXPECT_EQ(error, kErrorBadCharacter) << text;
    }
}

TEST(ScannerTest, MissingParenthesisAfterWidthIsError19) {
    int error = 0;
    // "MFN(8" without its closing parenthesis produces no token at all.
    EXPECT_TRUE(describeTokens("MFN(8", &error).empty());
    EXPECT_EQ(error, kErrorParenMissing);
}

TEST(ScannerTest, ZeroByteEndsTheText) {
    int error = 0;
    // The zero byte ends the text even though the view is 5 long, so the '~' after it is never
    // seen and no error is set.
    EXPECT_EQ(describeTokens(std::string_view("'a'\0~", 5), &error), (std::vector<std::string>{"unconditional literal:'"}));
    EXPECT_EQ(error, 0);
}

TEST(ScannerTest, FirstErrorStaysAndRewindingAfterItDoesNothing) {
    Scanner s("'a' ~ 'b'", upperCaseTable866(), 1000);
    s.advance();
    s.nextToken();
    ScanPosition start = s.savePosition();
    s.nextToken();
    EXPECT_EQ(s.error(), kErrorBadCharacter);
    // A later error does not replace the first one.
    s.reportError(kErrorParenMissing);
    EXPECT_EQ(s.error(), kErrorBadCharacter);
    // Rewinding after the error does not resume scanning; the next token is End.
    s.restorePosition(start);
    s.nextToken();
    EXPECT_EQ(s.kind(), TokenKind::End);
}

TEST(ScannerTest, TokenBudgetEndsTheScan) {
    // With a budget of 2, two literals are produced and the third request ends the scan with
    // kErrorTooMuchWork.
    Scanner s("'a''b''c'", upperCaseTable866(), 2);
    s.advance();
    s.nextToken();
    s.nextToken();
    EXPECT_EQ(s.kind(), TokenKind::UnconditionalLiteral);
    s.nextToken();
    EXPECT_EQ(s.kind(), TokenKind::End);
    EXPECT_EQ(s.error(), kErrorTooMuchWork);
}

TEST(ScannerTest, ReadNumberSkipsToDigits) {
    Scanner s("(v20,5)", upperCaseTable866(), 1000);
    s.advance();
    s.nextToken();  // "("
    // readNumber skips the non-digit "v" to read 20. This is how "v10(v20)" becomes an indent of
    // 20.
    EXPECT_EQ(s.readNumber(), 20);
    EXPECT_EQ(s.current(), ',');
    EXPECT_EQ(s.readNumber(), 5);
    EXPECT_EQ(s.current(), ')');
    EXPECT_EQ(s.readNumber(), 0);  // no digits before the end
    EXPECT_EQ(s.current(), 0);
}

TEST(FunctionTableTest, NamesAreFoundAndOthersAreNot) {
    FunctionCode code;
    for (const FunctionInfo& f : kFunctions) {
        ASSERT_TRUE(findFunction(f.name, &code)) << f.name;
        EXPECT_EQ(code, f.code) << f.name;
    }
    // Any name starting with '&' maps to External; "RSUMX" and "AND" are not functions.
    EXPECT_TRUE(findFunction("&X", &code));
    EXPECT_EQ(code, FunctionCode::External);
    EXPECT_FALSE(findFunction("RSUMX", &code));
    EXPECT_FALSE(findFunction("AND", &code));
}

}  // namespace
}  // namespace vesko::format
