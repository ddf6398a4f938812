// The executor: each row formats one record and checks the text and the error code.
#include <gtest/gtest.h>

#include <string>

#include "format_test_support.h"

namespace vesko::format::testing {
namespace {

// Parameterized over FormatCase rows, each handed whole to expectCase. A row reads as name,
// format, record fields, line width, expected text and expected error code, with 0 meaning no
// error. A new behavior is covered by adding a row to one of the instantiations below rather than
// a new test body.
class FormatTableTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTableTest, FormatsTheRecord) {
    expectCase(GetParam());
}

// Two occurrences of tag 10. "v10" writes them with nothing between ("AB"), so any separator in an
// expected text comes from a literal in the format.
const Fields kAB{{10, "A"}, {10, "B"}};
// One occurrence of tag 200 with subfields a and b. Mode P writes the delimiters as stored
// ("^aTitle^bSub"), while mode H turns them into punctuation ("Title, Sub").
const Fields kTitle{{200, "^aTitle^bSub"}};

// Worked rows: a repeatable literal without + goes with each occurrence ("; A; B"), and with +
// only between them ("A; B"). A conditional literal appears once per field, and not at all when
// the field is absent. "v10*2.3" on "ABCDEF" skips 2 characters and keeps 3, giving "CDE". In
// "v10(v20)" the parenthesis after a field is read as an indent, so 20 blanks precede "A". Thirty
// conditional prefixes fit, and the thirty-first gives kErrorPrefixList.
INSTANTIATE_TEST_SUITE_P(
    FieldItems, FormatTableTest,
    ::testing::Values(
        FormatCase{"AllOccurrences", "v10", kAB, 80, "AB", 0},
        FormatCase{"UpperCaseCommand", "V10", kAB, 80, "AB", 0},
        FormatCase{"PlusSuffixBetweenOccurrences", "v10+|; |", kAB, 80, "A; B", 0},
        FormatCase{"PlusPrefixBetweenOccurrences", "|; |+v10", kAB, 80, "A; B", 0},
        FormatCase{"RepeatablePrefixBeforeEach", "|; |v10", kAB, 80, "; A; B", 0},
        FormatCase{"RepeatableSuffixAfterEach", "v10|; |", kAB, 80, "A; B; ", 0},
        FormatCase{"ConditionalLiteralsOnce", "\"Authors: \"v10\".\"", kAB, 80, "Authors: AB.", 0},
        FormatCase{"ConditionalPrefixWithoutField", "\"Title: \"v200", {}, 80, "", 0},
        FormatCase{"ConditionalLiteralAlone", "\"Title: \"", {}, 80, "", 0},
        FormatCase{"PrefixListWithSpacingAndCommas", "\"a\",x2,\"b\"v10", kAB, 80, "a  bAB", 0},
        FormatCase{"EmptyOccurrenceNotCounted", "v10", {{10, ""}, {10, "X"}}, 80, "X", 0},
        FormatCase{"GroupPassesOverEmptyOccurrence", "(v10,'-')", {{10, ""}, {10, "X"}}, 80, "X--", 0},
        FormatCase{"SubfieldA", "v200^a", kTitle, 80, "Title", 0},
        FormatCase{"SubfieldIgnoresCase", "v200^B", kTitle, 80, "Sub", 0},
        FormatCase{"SubfieldFirst", "v200^*", kTitle, 80, "Title", 0},
        FormatCase{"SubfieldAbsent", "v200^c", kTitle, 80, "", 0},
        FormatCase{"SubfieldFirstWithoutDelimiter", "v10^*", {{10, "plain^bx"}}, 80, "plain", 0},
        FormatCase{"ModePKeepsDelimiters", "v200", kTitle, 80, "^aTitle^bSub", 0},
        FormatCase{"ModeHPunctuation", "mhl,v200", kTitle, 80, "Title, Sub", 0},
        FormatCase{"ModeDFieldEnd", "mdl,v200", kTitle, 80, "Title, Sub.  ", 0},
        FormatCase{"ModeDNoPeriodAfterPeriod", "mdl v10", {{10, "Abc."}}, 80, "Abc.  ", 0},
        FormatCase{"ModeHDescriptors", "mhl v10", {{10, "<Peace><War>"}}, 80, "Peace; War", 0},
        FormatCase{"ModeHAlternativeDropped", "mhl v10", {{10, "<Main=alt> text"}}, 80, "Main text", 0},
        FormatCase{"ModeHEqualsOutside", "mhl v10", {{10, "<Peace>=<War>"}}, 80, "Peace=War", 0},
        FormatCase{"ModeHAtSign", "mhl v10", {{10, "a@xb"}}, 80, "ab", 0},
        FormatCase{"ModeHOtherSubfieldPeriod", "mhl v10", {{10, "^aOne^zTwo"}}, 80, "One. Two", 0},
        FormatCase{"ItemLiteralsUnchangedInModeH", "mhl v10|<^a>|", {{10, "x"}}, 80, "x<^a>", 0},
        FormatCase{"OffsetAndLength", "v10*2.3", {{10, "ABCDEF"}}, 80, "CDE", 0},
        FormatCase{"OffsetBeyondText", "v10*9", {{10, "ABCDEF"}}, 80, "", 0},
        FormatCase{"NWithoutField", "\"none\"n10", {}, 80, "none", 0},
        FormatCase{"NWithField", "\"none\"n10", {{10, "x"}}, 80, "", 0},
        FormatCase{"DWithField", "\"yes\"d10", {{10, "x"}}, 80, "yes", 0},
        FormatCase{"DWithoutField", "\"yes\"d10", {}, 80, "", 0},
        FormatCase{"NWithoutPrefix", "n10\"none\"", {}, 80, "", 0},
        FormatCase{"LiteralAfterDStartsNextItem", "d10\"x\"v20", {{10, "a"}, {20, "b"}}, 80, "xb", 0},
        FormatCase{"ConditionalSuffixAttaches", "v10 \"x\"", {{10, "a"}}, 80, "ax", 0},
        FormatCase{"CommaMakesPrefix", "v10,\"x\"v20", {{10, "a"}}, 80, "a", 0},
        FormatCase{"ParenAfterFieldIsIndent", "v10(v20)", {{10, "A"}}, 80, "                    A", 0},
        FormatCase{"ParenAfterCommaIsGroup", "v10,(v20)", {{10, "A"}, {20, "b"}}, 80, "Ab", 0},
        FormatCase{"PlusWithoutRepeatableLiteral", "v10+'x'", {{10, "a"}}, 80, "", kErrorPlusWithoutLiteral},
        FormatCase{"ThirtyOnePrefixes",
                   "\"1\"\"2\"\"3\"\"4\"\"5\"\"6\"\"7\"\"8\"\"9\"\"10\"\"11\"\"12\"\"13\"\"14\"\"15\"\"16\"\"17\"\"18\"\"19\"\"20\""
                   "\"21\"\"22\"\"23\"\"24\"\"25\"\"26\"\"27\"\"28\"\"29\"\"30\"\"31\"v10",
                   {{10, "a"}}, 80, "", kErrorPrefixList},
        FormatCase{"ThirtyPrefixesFit",
                   "\"1\"\"2\"\"3\"\"4\"\"5\"\"6\"\"7\"\"8\"\"9\"\"0\"\"1\"\"2\"\"3\"\"4\"\"5\"\"6\"\"7\"\"8\"\"9\"\"0\""
                   "\"1\"\"2\"\"3\"\"4\"\"5\"\"6\"\"7\"\"8\"\"9\"\"0\"v10",
                   {{10, "a"}}, 80, "123456789012345678901234567890a", 0}),
    caseName);

// Lines end in CR LF. At width 10, "aaa bbb" (7 characters) cannot take " ccc" (which would make
// 11), so the break falls at that blank. A word longer than the width is cut at exactly 10. In
// "(3,5)" the first number indents the first line and the second number the later lines. An indent
// of 12 at width 10 is dropped. MFN defaults to 6 digits ("000001"). In "MFN (6)" the blank is an
// error, yet the digits were already written.
INSTANTIATE_TEST_SUITE_P(
    Layout, FormatTableTest,
    ::testing::Values(
        FormatCase{"BreakAtBlank", "v10", {{10, "aaa bbb ccc ddd"}}, 10, "aaa bbb\r\nccc ddd", 0},
        FormatCase{"CutLongWord", "v10", {{10, "abcdefghijklmnop"}}, 10, "abcdefghij\r\nklmnop", 0},
        FormatCase{"CutLinesThenSecondIndent", "v10(0,2)", {{10, "abcdefghijklmnopqrstuvwxy"}}, 10,
                   "abcdefghij\r\nklmnopqrst\r\n  uvwxy", 0},
        FormatCase{"DataModeBlanksHeldToLineEnd", "mdl v10", {{10, "abc"}}, 5, "abc. ", 0},
        FormatCase{"BreakBeforeFieldWithFirstIndent", "'123456789012345678'v10(3,5)", {{10, "alpha"}}, 20,
                   "123456789012345678\r\n   alpha", 0},
        FormatCase{"BreakAtBlankWithSecondIndent", "'12345678901234'v10(3,5)", {{10, "alpha beta"}}, 20,
                   "12345678901234alpha\r\n     beta", 0},
        FormatCase{"FirstIndentAtColumnOne", "v10(2,4)", {{10, "aaa bbb ccc"}}, 10, "  aaa bbb\r\n    ccc", 0},
        FormatCase{"IndentNotBelowWidthIsDropped", "v10(12,4)", {{10, "aaa bbb"}}, 10, "aaa bbb", 0},
        FormatCase{"SuffixBreaksWithField", "v10\" (end)\"", {{10, "aaa"}}, 8, "aaa\r\n(end)", 0},
        FormatCase{"LiteralMovesToNewLine", "'abcdef''ghij'", {}, 8, "abcdef\r\nghij", 0},
        FormatCase{"LiteralCutToWidth", "'abcdefghij'", {}, 4, "abcd", 0},
        FormatCase{"PercentAfterHashes", "'x'#%'y'", {}, 80, "x\r\ny", 0},
        FormatCase{"TwoHashes", "'x'##'y'", {}, 80, "x\r\n\r\ny", 0},
        FormatCase{"SlashOnlyAfterText", "/'a'//'b'", {}, 80, "a\r\nb", 0},
        FormatCase{"HashAtEndKeepsLineBreak", "'a'#", {}, 80, "a\r\n", 0},
        FormatCase{"XAdvances", "'a'x3'b'", {}, 80, "a   b", 0},
        FormatCase{"XBeyondWidthBreaks",
                   "'12345678901234567890123456789012345678901234567890123456789012345678901234567'X5'z'", {}, 80,
                   "12345678901234567890123456789012345678901234567890123456789012345678901234567\r\nz", 0},
        FormatCase{"CToColumn", "'ab'C10'x'", {}, 80, "ab       x", 0},
        FormatCase{"CBehindColumnBreaks", "'abcdef'C3'x'", {}, 80, "abcdef\r\n  x", 0},
        FormatCase{"MfnDefaultWidth", "MFN", {}, 80, "000001", 0},
        FormatCase{"MfnWidthAnyCase", "mfn(8)", {}, 80, "00000001", 0},
        FormatCase{"MfnMissingParen", "'a'MFN(8", {}, 80, "a", kErrorParenMissing},
        FormatCase{"MfnBlankBeforeWidth", "MFN (6)", {}, 80, "000001", kErrorBadCharacter},
        FormatCase{"UpperCaseMode", "mpu'abc'mpl'def'", {}, 80, "ABCdef", 0},
        FormatCase{"UpperCaseField", "mhu v10", {{10, "^aab^bcd"}}, 80, "AB, CD", 0},
        FormatCase{"UpperCaseAppliedAtEnd", "'x'mpu'abc'", {}, 80, "xABC", 0}),
    caseName);

// A group makes one more pass after the last occurrence: "(v10,'-')" over A,B writes "A-", then
// "B-", then "-". The same happens with two fields ("a=1;b=2;=;"). A group with no fields at all
// runs once. "(d10'*')" over two occurrences makes three passes ("***"). A nested group is an
// error, but the text written before it is kept, and a later stray ')' does not replace the first
// error code.
INSTANTIATE_TEST_SUITE_P(
    Groups, FormatTableTest,
    ::testing::Values(
        FormatCase{"GroupLiteralsOnceMore", "(v10,'-')", kAB, 80, "A-B--", 0},
        FormatCase{"GroupPlusSuffix", "(v10+|, |)", kAB, 80, "A, B", 0},
        FormatCase{"GroupConditionalPrefixOnce", "(\"x\"v10)", kAB, 80, "xAB", 0},
        FormatCase{"GroupPairsTwoFields", "(v10,'=',v20,';')", {{10, "a"}, {20, "1"}, {10, "b"}, {20, "2"}}, 80,
                   "a=1;b=2;=;", 0},
        FormatCase{"GroupWithoutFields", "('x')", {}, 80, "x", 0},
        FormatCase{"EmptyGroup", "()'x'", {}, 80, "x", 0},
        FormatCase{"NestedGroup", "'a'(v10,(v20))", kAB, 80, "aA", kErrorNestedGroup},
        FormatCase{"NestedGroupKeepsFirstError", "(v10,(v20)))", kAB, 80, "A", kErrorNestedGroup},
        FormatCase{"GroupUnclosed", "(v10", kAB, 80, "A", kErrorParenMissing},
        FormatCase{"StrayParen", "'a')", {}, 80, "a", kErrorBadCharacter},
        FormatCase{"DummyInGroup", "(d10'*')", kAB, 80, "***", 0}),
    caseName);

// A blank inside "v 10" and a tab between statements are bad characters. Names longer than ten
// letters become plain words, not keywords. An unterminated literal runs to the end of the text
// without error. RSUM standing alone as a statement gives kErrorNotTextFunction. "S v10" without a
// parenthesis still writes the field.
INSTANTIATE_TEST_SUITE_P(
    Lexical, FormatTableTest,
    ::testing::Values(
        FormatCase{"BlankInsideFieldCommand", "v 10", kAB, 80, "", kErrorBadCharacter},
        FormatCase{"ModeNameWithExtraLetter", "MDLX", {}, 80, "", kErrorBadCharacter},
        FormatCase{"LongNameIsWord", "REFERENCEXY", {}, 80, "", kErrorBadCharacter},
        FormatCase{"UnterminatedLiteral", "'abc", {}, 80, "abc", 0},
        FormatCase{"LinesJoined", "'a''b'", {}, 80, "ab", 0},
        FormatCase{"TabBetweenStatements", "'a'\t'b'", {}, 80, "a", kErrorBadCharacter},
        FormatCase{"NumberAsStatement", "'a'5", {}, 80, "a", kErrorBadCharacter},
        FormatCase{"NotTextFunctionAsStatement", "'a'RSUM(v10)", {}, 80, "a", kErrorNotTextFunction},
        FormatCase{"FunctionWithoutParen", "S v10", {{10, "x"}}, 80, "x", 0}),
    caseName);

// ---- Output area limits ----

Outcome formatInto(std::string_view format, std::size_t bufferSize, const Fields& fields = {}) {
    // The source holds a single record built from the given fields.
    MemoryRecordSource source;
    source.addRecord(fields);
    // 16 bytes of 0x7f after the declared area act as a guard. Any write past bufferSize shows up
    // in the loop below.
    std::string buffer(bufferSize + 16, '\x7f');
    // The line width is fixed at 80, so limits seen here come from the buffer size and not from
    // line breaking.
    FormatResult r = formatRecord(outsideLibraryDialect(), format, source, buffer.data(), bufferSize, 80);
    for (std::size_t i = bufferSize; i < buffer.size(); ++i) {
        EXPECT_EQ(buffer[i], '\x7f') << "written at " << i;
    }
    // One byte is always kept for the terminating zero: a 10-byte area holds at most 9 characters.
    // The max with 1 makes a size of 0 demand an output length of 0.
    EXPECT_LT(r.outputLength, std::max<std::size_t>(bufferSize, 1));
    // With size 0 there is no byte for a terminator, so that check is skipped.
    if (bufferSize > 0) {
        EXPECT_EQ(buffer[r.outputLength], '\0');
    }
    return {buffer.substr(0, r.outputLength), r.error};
}

TEST(OutputAreaTest, CharactersBeyondTheBufferAreError56) {
    // The line width is held to the 9 characters that fit.
    Outcome o = formatInto("'abcdefgh''ijkl'", 10);
    // "abcdefgh" is 8 characters and "ijkl" does not fit after it, so a line break follows. Only
    // its CR fits as the ninth usable character; the LF and "ijkl" are lost.
    EXPECT_EQ(o.output, "abcdefgh\r");
    EXPECT_EQ(o.error, kErrorOutputFull);
}

TEST(OutputAreaTest, LineFeedsThatDoNotFitCutTheEnd) {
    // Five usable characters hold "ab", CR, LF and "c". The test expects error 0 here even though
    // "d" is dropped, unlike the error 56 case above.
    Outcome o = formatInto("'ab'#'cd'", 6);
    EXPECT_EQ(o.output, "ab\r\nc");
    EXPECT_EQ(o.error, 0);
}

TEST(OutputAreaTest, TinyBuffers) {
    // A zero-size area cannot even hold the terminator. A one-byte area holds only the terminator,
    // so "a" overflows and the text stays empty.
    EXPECT_EQ(formatInto("'a'", 0).error, kErrorOutputFull);
    Outcome o = formatInto("'a'", 1);
    EXPECT_EQ(o.output, "");
    EXPECT_EQ(o.error, kErrorOutputFull);
}

TEST(OutputAreaTest, LineBreakingAndIndentsStayInSmallBuffer) {
    // Every size from 1 to 39 is tried, so breaks and indents land at each possible cut point.
    // formatInto's guard checks run for each size.
    for (std::size_t size = 1; size < 40; ++size) {
        Outcome o = formatInto("'x'v10(3,5)#v10", size, {{10, "aaa bbb ccc ddd eee fff ggg"}});
        EXPECT_TRUE(o.error == 0 || o.error == kErrorOutputFull) << size;
    }
}

TEST(OutputAreaTest, CapacityOfTheLibrary) {
    Fields big{{10, std::string(9000, 'a')}};
    Outcome o = runFormat("v10", big, 80);
    EXPECT_EQ(o.error, kErrorOutputFull);
    // 8000 characters, line breaks among them, and a line feed after each line break.
    std::size_t breaks = 0;
    // Each CR must be followed by an LF. ASSERT stops the loop at the first failure.
    for (std::size_t i = 0; i < o.output.size(); ++i) {
        if (o.output[i] != '\r') continue;
        ++breaks;
        ASSERT_EQ(o.output[i + 1], '\n') << i;
    }
    // The 8000 count includes the CRs but not the LFs. Each full line is 80 letters plus a CR, so
    // there are 8000 / 81 = 98 breaks, and the output is 8000 + 98 = 8098 characters long.
    EXPECT_EQ(breaks, 8000u / 81);
    EXPECT_EQ(o.output.size(), 8000u + breaks);
    // The first line is exactly the 80-character width, then CR LF.
    EXPECT_EQ(o.output.substr(0, 82), std::string(80, 'a') + "\r\n");
}

// ---- What differs between the libraries ----

TEST(DialectTest, EngineDropsFinalCarriageReturns) {
    // runFormat's arguments here are format, fields, width, record number and dialect. The engine
    // dialect drops line breaks only at the very end; the break inside "a#b" stays.
    EXPECT_EQ(runFormat("'a'##", {}, 80, 1, engineDialect()).output, "a");
    EXPECT_EQ(runFormat("'a'##", {}, 80, 1, outsideLibraryDialect()).output, "a\r\n\r\n");
    EXPECT_EQ(runFormat("'a'#'b'", {}, 80, 1, engineDialect()).output, "a\r\nb");
}

TEST(DialectTest, UpperCaseMappings) {
    // 866: a0 (a) -> 80, af -> 8f, e0 -> 90, ef -> 9f, f1 (yo) unchanged.
    EXPECT_EQ(runFormat("mpu v10", {{10, "a\xA0\xAF\xE0\xEF\xF1"}}, 80, 1, outsideLibraryDialect()).output,
              "A\x80\x8F\x90\x9F\xF1");
    // 1251: e0 -> c0, ff -> df, b8 (yo) unchanged.
    EXPECT_EQ(runFormat("mpu v10", {{10, "a\xE0\xFF\xB8"}}, 80, 1, engineDialect()).output, "A\xC0\xDF\xB8");
}

TEST(DialectTest, SubfieldCodesMatchWithTheCodePageMapping) {
    // The subfield code in the format is matched against the data's code after the same uppercase
    // mapping, so a code written as 0x80 finds 0xA0.
    EXPECT_EQ(runFormat("v10^\x80", {{10, "^\xA0x"}}, 80, 1, outsideLibraryDialect()).output, "x");
}

// ---- Statements writing control bytes ----

TEST(ControlBytesTest, EscapeLiteralStaysInUpperCase) {
    Outcome o = runFormat("mpu'a'!|esc|'b'", {}, 80);
    // The explicit length 7 keeps the embedded zero byte. The escape literal writes ESC, its text
    // and a zero byte. Mode U raises "a" and "b" but leaves "esc" as written.
    EXPECT_EQ(o.output, std::string("A\x1b" "esc\0B", 7));
}

TEST(ControlBytesTest, EscapeInPrefixList) {
    Outcome o = runFormat("\"p\"!/e/v10", {{10, "x"}}, 80);
    // An escape literal in the prefix list is written before the field value, like a conditional
    // literal.
    EXPECT_EQ(o.output, std::string("p\x1b" "e\0x", 5));
}

TEST(ControlBytesTest, PageCommands) {
    // NP writes a form feed and its number as one byte, and NC writes a vertical tab and a zero
    // byte. 259 becomes 3, the low byte (259 - 256).
    EXPECT_EQ(runFormat("NP(3)NC", {}, 80).output, std::string("\x0c\x03\x0b\x00", 4));
    EXPECT_EQ(runFormat("np(259)", {}, 80).output, std::string("\x0c\x03", 2));
}

TEST(MfnTest, WidthsOfTheRecordNumber) {
    // The fourth argument is the record number. MFN(3) keeps the leading digits of 12345 ("123").
    // MFN(12) still gives 10 digits. At line width 4 the default six digits shrink to 4 ("0007").
    EXPECT_EQ(runFormat("MFN", {}, 80, 42).output, "000042");
    EXPECT_EQ(runFormat("MFN(3)", {}, 80, 12345).output, "123");
    EXPECT_EQ(runFormat("MFN(12)", {}, 80, 7).output, "0000000007");
    EXPECT_EQ(runFormat("MFN", {}, 4, 7).output, "0007");
}

// ---- REF: another record as a new record context ----

class ReferenceTest : public ::testing::Test {
protected:
    // Record 3 is marked unreadable and record 1 is the current record. Rows therefore show how a
    // REF to a missing record (0, 99) and to an unreadable one both write nothing.
    void SetUp() override {
        source.addRecord({{10, "A"}, {10, "B"}});
        source.addRecord({{200, "Other"}, {200, "Second"}});
        source.addRecord({{200, "Gone"}});
        source.setUnreadable(3);
        source.setCurrent(1);
    }
    Outcome run(std::string_view format) {
        std::string buffer(16001, '\0');
        FormatResult r = formatRecord(outsideLibraryDialect(), format, source, buffer.data(), buffer.size(), 80);
        // After every format, including those ending in an error, each REF must have closed the
        // record it opened.
        EXPECT_EQ(source.openReferenceCount(), 0) << format;
        return {buffer.substr(0, r.outputLength), r.error};
    }
    MemoryRecordSource source;
};

TEST_F(ReferenceTest, WritesTheReferencedRecord) {
    // Worked row: "REF(2,v200*1.2)" takes offset 1, length 2 from "Other" and "Second", giving
    // "th" and "ec", hence "thec". In "(v10,REF(2,...))" the outer group runs three passes (A, B,
    // then empty), and each pass repeats the whole inner group "Other.Second..".
    struct Row {
        const char* format;
        const char* output;
        int error;
    } rows[] = {
        {"REF(2,v200)", "OtherSecond", 0},
        {"REF(1+1,MFN(1),v200^*)", "2OtherSecond", 0},
        {"REF(0,v200)'|'REF(99,v200)", "|", 0},
        {"REF(3,v200)REF(2,v200*1.2)", "thec", 0},
        {"REF(2,(v200/))", "Other\r\nSecond\r\n", 0},
        {"(v10,REF(2,(v200,'.')))", "AOther.Second..BOther.Second..Other.Second..", 0},
        {"REF(2,REF(1,v10))", "AB", 0},
        {"REF(5,(v200,((x)))),'z'", "z", 0},
        {"REF('2',v200)", "", kErrorRefArgument},
        {"REF(2 v200)", "", kErrorRefArgument},
        {"REF(2,v200", "OtherSecond", kErrorParenMissing},
        {"IF REF(2,v200) = 'OtherSecond' THEN 'y' FI", "y", 0},
    };
    for (const Row& row : rows) {
        Outcome o = run(row.format);
        EXPECT_EQ(o.output, row.output) << row.format;
        EXPECT_EQ(o.error, row.error) << row.format;
    }
}

// ---- Bounds on nesting and work ----

std::string repeat(std::string_view s, int n) {
    // A string of n copies of s, used to build deeply nested formats.
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// 250 nested parentheses pass and 300 fail, so the cap lies between them. IF, REF, REF with groups
// and S all share it.
TEST(LimitsTest, NestingIsCapped) {
    struct Row {
        std::string format;
        int error;
    } rows[] = {
        {"IF " + repeat("(", 250) + "1" + repeat(")", 250) + " = 1 THEN 'y' FI", 0},
        {"IF " + repeat("(", 300) + "1" + repeat(")", 300) + " = 1 THEN 'y' FI", kErrorNestingTooDeep},
        {repeat("IF 1 = 1 THEN ", 300) + repeat("FI ", 300), kErrorNestingTooDeep},
        {repeat("REF(1,", 300) + "'x'" + repeat(")", 300), kErrorNestingTooDeep},
        {repeat("REF(1,(", 300) + "'x'" + repeat("))", 300), kErrorNestingTooDeep},
        {repeat("S(", 300) + "'x'" + repeat(")", 300), kErrorNestingTooDeep},
    };
    // Only the first 40 characters of a format go into a failure message, since the formats run to
    // thousands of characters.
    for (const Row& row : rows) EXPECT_EQ(runFormat(row.format, kAB).error, row.error) << row.format.substr(0, 40);
}

TEST(LimitsTest, StackOverflowIsError101) {
    // The expression is 1 plus 99 nested ones, which sums to 100. One more level, reaching 101,
    // fills the evaluation stack and gives kErrorStackFull.
    EXPECT_EQ(runFormat("IF " + repeat("1+(", 99) + "1" + repeat(")", 99) + " = 100 THEN 'y' FI", {}).output, "y");
    EXPECT_EQ(runFormat("IF " + repeat("1+(", 100) + "1" + repeat(")", 100) + " = 101 THEN 'y' FI", {}).error,
              kErrorStackFull);
}

TEST(LimitsTest, GroupsMultipliedThroughReferencesRunOutOfTokens) {
    // Each level repeats its inner part once per occurrence; the token budget ends it.
    Fields many;
    // REF(1) re-enters this same record, so every level again sees 50 occurrences and makes 51
    // passes.
    for (int i = 0; i < 50; ++i) many.push_back({10, "x"});
    MemoryRecordSource source;
    source.addRecord(many);
    // Eight levels multiply the work by about 51 eight times.
    std::string format = repeat("(v10,REF(1,", 8) + "'a'" + repeat("))", 8);
    std::string buffer(16001, '\0');
    FormatLimits limits;
    // The token budget is lowered so the run ends quickly. Whichever limit comes first, work or
    // output, is accepted.
    limits.maxTokens = 1'000'000;
    FormatResult r = formatRecord(outsideLibraryDialect(), format, source, buffer.data(), buffer.size(), 80, limits);
    EXPECT_TRUE(r.error == kErrorTooMuchWork || r.error == kErrorOutputFull) << r.error;
}

}  // namespace
}  // namespace vesko::format::testing
