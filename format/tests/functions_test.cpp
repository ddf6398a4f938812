// The functions of the format language: each row formats one record and checks the
// text and the error code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format_test_support.h"
#include "functions.h"

namespace vesko::format::testing {
namespace {

// The fixture for the function tables; caseName names each instantiation's rows.
class FunctionCaseTest : public ::testing::TestWithParam<FormatCase> {};

// Checks the output text and the first error code of one formatted record, as the condition tables
// do.
TEST_P(FunctionCaseTest, FormatsTheRecord) {
    expectCase(GetParam());
}

// Concatenates n copies of s, giving an empty string when n is 0 or less. It builds field texts
// with many numbers or words.
std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The two occurrences hold the numbers 12 and 3. Traced through the rows, that gives sum 15, max
// 12, min 3 and average 7.5.
const Fields kPages{{30, "12 p"}, {30, "3 p"}};
// The same numbers followed by points. FinalPointCountsZero expects an average of 5 where kPages
// gives 7.5, so the trailing points change how many numbers are averaged.
const Fields kPagesWithPoints{{30, "12 p."}, {30, "3 p."}};
// Two occurrences of tag 10, so a group makes a pass for each and a third past them.
const Fields kAB{{10, "A"}, {10, "B"}};
// ^a appears only in the first occurrence and ^b only in the second, so a per-pass presence test
// differs between passes.
const Fields kSubfields{{40, "^aX"}, {40, "^bY"}};

// RSUM, RMAX, RMIN and RAVR read every number in every occurrence; VAL reads the first.
// "1999-2000" sums to 1999 + (-2000) = -1, so a minus right after digits starts a new number. An
// absent field gives 0, which F writes as nothing. In a group, VAL writes once per pass (" 12  3")
// but RSUM writes once, since it sets no found flag. A 1 followed by 55 zeros reads as 1E50, so 51
// characters count. 100 numbers fit; the 101st raises kErrorStackFull.
INSTANTIATE_TEST_SUITE_P(
    NumbersFromTexts, FunctionCaseTest,
    ::testing::Values(
        FormatCase{"RsumOfAllOccurrences", "F(RSUM(v30),5,0)", kPages, 80, "   15", 0},
        FormatCase{"RmaxOfAllOccurrences", "F(RMAX(v30),1,0)", kPages, 80, "12", 0},
        FormatCase{"RminOfAllOccurrences", "F(RMIN(v30),3,0)", kPages, 80, "  3", 0},
        FormatCase{"RavrOfAllOccurrences", "F(RAVR(v30),6,1)", kPages, 80, "   7.5", 0},
        FormatCase{"RsumOfAbsentFieldIsZero", "F(RSUM(v99),5,0)", kPages, 80, "", 0},
        FormatCase{"ValPerGroupPass", "(F(VAL(v30),3,0))", kPages, 80, " 12  3", 0},
        FormatCase{"RsumSetsNoFoundFlag", "(F(RSUM(v30),3,0))", kPages, 80, " 15", 0},
        FormatCase{"MinusBelongsToTheNumber", "F(RSUM(v10),2,0)", {{10, "1999-2000"}}, 80, "-1", 0},
        FormatCase{"FinalPointCountsZero", "F(RAVR(v30),1,0)", kPagesWithPoints, 80, "5", 0},
        FormatCase{"RminOfNegative", "F(RMIN(v10),2,0)", {{10, "5 -3 7"}}, 80, "-3", 0},
        FormatCase{"TextWithoutNumbersCountsZero",
                   "IF RSUM(v10) = 0 AND RAVR(v10) = 0 AND VAL(v10) = 0 THEN 'y' FI", {{10, "pages"}}, 80, "y", 0},
        FormatCase{"ValTakesTheFirst", "IF VAL(v10) + 1 > 1 THEN 'y' FI", {{10, "5 pages"}}, 80, "y", 0},
        FormatCase{"ValWithExponent", "IF VAL(v10) = 150 THEN 'y' FI", {{10, "ca. 1.5E2 m"}}, 80, "y", 0},
        FormatCase{"ValWithPlusSign", "IF VAL(v10) = 5 THEN 'y' FI", {{10, "x+5"}}, 80, "y", 0},
        FormatCase{"PointBeforeDigitsStartsNoNumber", "IF VAL(v10) = 5 THEN 'y' FI", {{10, "p.5"}}, 80, "y", 0},
        FormatCase{"MalformedNumberIsZero", "IF RSUM(v10) = 4 THEN 'y' FI", {{10, "1.2.3 4"}}, 80, "y", 0},
        FormatCase{"LoneSignIsZero", "IF RAVR(v10) = 2 THEN 'y' FI", {{10, "4 - x"}}, 80, "y", 0},
        FormatCase{"ExponentWithoutDigitsIsZero", "IF RSUM(v10) = 0 THEN 'y' FI", {{10, "5E"}}, 80, "y", 0},
        FormatCase{"NumberBeyondDoubleIsZero", "IF VAL(v10) = 0 THEN 'y' FI", {{10, "1E999"}}, 80, "y", 0},
        FormatCase{"OnlyFirst51CharactersCount", "IF VAL(v10) = 1E50 THEN 'y' FI", {{10, "1" + std::string(55, '0')}},
                   80, "y", 0},
        FormatCase{"NumbersFillTheStack", "F(RSUM(v10),3,0)", {{10, repeat("1 ", 100)}}, 80, "100", 0},
        FormatCase{"MoreNumbersThanTheStackHolds", "'a'F(RSUM(v10),3,0)", {{10, repeat("1 ", 101)}}, 80, "a",
                   kErrorStackFull},
        FormatCase{"NumberFunctionAsStatement", "'a'VAL(v10)", kAB, 80, "a", kErrorNotTextFunction},
        FormatCase{"NumberFunctionUnclosed", "'a'F(VAL(v10)", kAB, 80, "a", kErrorParenMissing}),
    caseName);

// Traced across these rows, exponent form shows the width minus 8 significant digits, kept between
// 2 and 18. Width 12 gives 4 digits (-1.235E+0003), 3 gives 2, and 30 gives 18 padded to 30. With
// no width there are 15. Fixed form rounds half to even (0.125→0.12, 0.375→0.38), and from 1E36 on
// switches to exponent form. With 0 decimals, 2147483647 prints but 2147483648 fills the width
// with stars; on the negative side -2147483645 prints while -2147483646 gives stars. Zero and F()
// write nothing.
INSTANTIATE_TEST_SUITE_P(
    NumbersAsText, FunctionCaseTest,
    ::testing::Values(
        FormatCase{"OneArgumentExponent", "F(1234.56)", {}, 80, " 1.23456000000000E+0003", 0},
        FormatCase{"WidthGivesDigits", "F(-1234.56,12)", {}, 80, "-1.235E+0003", 0},
        FormatCase{"AtLeastTwoDigits", "F(1234.56,3)", {}, 80, " 1.2E+0003", 0},
        FormatCase{"AtMostEighteenDigits", "F(1.5,30)", {}, 80, "     1.50000000000000000E+0000", 0},
        FormatCase{"NegativeExponent", "F(0.00123,12)", {}, 80, " 1.230E-0003", 0},
        FormatCase{"NegativeDecimalsAsWidthOnly", "F(1.5,12,-1)", {}, 80, " 1.500E+0000", 0},
        FormatCase{"Fixed", "F(3.14159,8,2)", {}, 80, "    3.14", 0},
        FormatCase{"FixedHalfToEvenDown", "F(0.125,1,2)", {}, 80, "0.12", 0},
        FormatCase{"FixedHalfToEvenUp", "F(0.375,1,2)", {}, 80, "0.38", 0},
        FormatCase{"FixedNegativeRoundingToZero", "F(-0.001,6,2)", {}, 80, " -0.00", 0},
        FormatCase{"FixedFromTenToThe36IsExponent", "F(1E36,12,2)", {}, 80, " 1.000E+0036", 0},
        // The digits are those of the double nearest to the value.
        FormatCase{"FixedJustBelowTenToThe36", "F(-9E35,1,1)", {}, 80, "-899999999999999934876806823842676736.0", 0},
        FormatCase{"IntegerHalfToEvenDown", "F(2.5,1,0)", {}, 80, "2", 0},
        FormatCase{"IntegerHalfToEvenUp", "F(3.5,1,0)", {}, 80, "4", 0},
        FormatCase{"IntegerNegativeHalf", "F(-2.5,3,0)", {}, 80, " -2", 0},
        FormatCase{"IntegerRoundedToZero", "F(0.4,2,0)", {}, 80, " 0", 0},
        FormatCase{"IntegerTooLarge", "F(2E10,5,0)", {}, 80, "*****", 0},
        FormatCase{"IntegerLimit", "F(2147483647,1,0)", {}, 80, "2147483647", 0},
        FormatCase{"IntegerJustBeyondLimit", "F(2147483648,3,0)", {}, 80, "***", 0},
        FormatCase{"IntegerNegativeLimit", "F(-2147483645,1,0)'|'F(-2147483646,2,0)", {}, 80, "-2147483645|**", 0},
        FormatCase{"ZeroIsEmpty", "'['F(0,5,2)']'", {}, 80, "[]", 0},
        FormatCase{"NoArgumentsIsEmpty", "'['F()']'", {}, 80, "[]", 0},
        FormatCase{"WidthFromAnExpression", "F(7,1+2,0)", {}, 80, "  7", 0},
        FormatCase{"CutToLineWidthOnNewLine", "'abcdef'F(1234.56)", {}, 10, "abcdef\r\n 1.2345600", 0},
        FormatCase{"NeverBrokenLikeALiteral", "'abc'F(12,3,0)", {}, 6, "abc 12", 0},
        FormatCase{"InExpression", "IF F(12,3,0) = ' 12' THEN 'y' FI", {}, 80, "y", 0},
        FormatCase{"TextArgument", "F('x')", {}, 80, "", kErrorFArgument},
        FormatCase{"TruthArgument", "F(1,1=1)", {}, 80, "", kErrorFArgument},
        FormatCase{"FourArguments", "F(1,2,3,4)", {}, 80, "1.000", kErrorParenMissing}),
    caseName);

// P and A check every occurrence outside a group but only the current occurrence inside one. For
// kSubfields the group gives "nyn": pass one has only ^a, pass two has ^b, and pass three lies
// past both occurrences. Subfield codes ignore case, ^* matches any subfield, and an empty
// occurrence counts as absent. A number or a dummy d-field as argument raises
// kErrorNotFieldArgument.
INSTANTIATE_TEST_SUITE_P(
    FieldPresence, FunctionCaseTest,
    ::testing::Values(
        FormatCase{"Present", "IF P(v30) THEN 'y' FI", kPages, 80, "y", 0},
        FormatCase{"Absent", "IF A(v31) THEN 'none' FI", kPages, 80, "none", 0},
        FormatCase{"SubfieldInAnyOccurrence", "IF P(v40^b) THEN 'y' FI", kSubfields, 80, "y", 0},
        FormatCase{"SubfieldCodeIgnoresCase", "IF P(v40^B) THEN 'y' FI", kSubfields, 80, "y", 0},
        FormatCase{"SubfieldAbsent", "IF A(v40^c) THEN 'none' FI", kSubfields, 80, "none", 0},
        FormatCase{"AnySubfieldCode", "IF P(v40^*) AND A(v41^*) THEN 'y' FI", kSubfields, 80, "y", 0},
        FormatCase{"SubfieldPerGroupPass", "(IF P(v40^b) THEN 'y' ELSE 'n' FI)", kSubfields, 80, "nyn", 0},
        FormatCase{"EmptyOccurrenceNotPresent", "IF A(v10) THEN 'none' FI", {{10, ""}}, 80, "none", 0},
        FormatCase{"NotAField", "IF P(40) THEN FI", kSubfields, 80, "", kErrorNotFieldArgument},
        FormatCase{"DummyFieldIsNotAField", "IF P(d40) THEN FI", kSubfields, 80, "", kErrorNotFieldArgument},
        FormatCase{"Unclosed", "IF P(v40 'x') THEN FI", kSubfields, 80, "", kErrorParenMissing}),
    caseName);

// The (first, rest) pair after S indents the first line only when output is at column one, and an
// indent not below the line width is dropped. The argument follows the mode (mhl) and the group's
// current occurrence. In "(S(v10),'|')" the third pass writes just '|', since an empty S sets no
// found flag. In an expression the indent pair is read but does not change the compared text.
INSTANTIATE_TEST_SUITE_P(
    TextsLaidOutAgain, FunctionCaseTest,
    ::testing::Values(
        FormatCase{"IndentsAndBreaks", "S(v10,' ',v20)(2,4)",
                   {{10, "alpha beta gamma"}, {20, "delta epsilon zeta"}}, 20,
                   "  alpha beta gamma\r\n    delta epsilon\r\n    zeta", 0},
        FormatCase{"FirstIndentOnlyAtColumnOne", "'x'S('aaa bbb ccc')(2,4)", {}, 10, "xaaa bbb\r\n    ccc", 0},
        FormatCase{"IndentNotBelowWidthIsDropped", "S('aaa bbb')(12,4)", {}, 10, "aaa bbb", 0},
        FormatCase{"ModeRulesApply", "mhl,S('^aX^bY')", {}, 80, "X, Y", 0},
        FormatCase{"ArgumentUsesTheSelector", "(S(v10),'|')", kAB, 80, "A|B||", 0},
        FormatCase{"EmptyTextSetsNoFoundFlag", "(v10,S(v99))", kAB, 80, "AB", 0},
        FormatCase{"InExpression", "IF S(v10,'x') = 'ABx' THEN 'y' FI", kAB, 80, "y", 0},
        FormatCase{"IndentInExpressionIsRead", "IF S('a')(3,4) = 'a' THEN 'y' FI", {}, 80, "y", 0},
        FormatCase{"IndentUnclosed", "S('a')(3,4 'b'", {}, 80, "", kErrorParenMissing},
        FormatCase{"WithoutParenthesis", "S v10", kAB, 80, "AB", 0},
        // "%" in the argument takes back a line break written before S: no text.
        FormatCase{"ArgumentRemovesEarlierLineBreak", "'x'#S(%)'y'", {}, 80, "x\r\ny", 0},
        // A group ends after one pass more than its record has entries, even when
        // S keeps setting the found flag.
        FormatCase{"GroupPassLimitWithFields", "(S('x'))", kAB, 80, "xxx", 0},
        FormatCase{"GroupPassLimitWithoutFields", "(S('x'))", {}, 80, "x", 0}),
    caseName);

TEST(TextFunctionTest, LongTextsAreWrittenWhole) {
    const std::string words = repeat("abc ", 150);  // 600 characters, more than a 512-byte copy buffer
    // At width 80, index 79 of "abc abc …" is a blank. So the first line holds 79 characters, and
    // that blank becomes the CRLF.
    Outcome o = runFormat("S(v10)", {{10, words}}, 80);
    EXPECT_EQ(o.error, 0);
    // Each line break stands where a blank was.
    EXPECT_EQ(o.output.substr(0, 81), words.substr(0, 79) + "\r\n");
    // Turning every CRLF back into a blank must give the 600 input characters exactly, so no
    // character was lost or repeated.
    std::string unbroken = o.output;
    for (std::size_t at; (at = unbroken.find("\r\n")) != std::string::npos;) unbroken.replace(at, 2, " ");
    EXPECT_EQ(unbroken, words);
}

TEST(TextFunctionTest, RoomForTheTextIsChecked) {
    // The room left beyond the text as written must exceed twice its length: after two
    // characters, 8000 - 2 - 2665 > 2 * 2665, but 8000 - 2 - 2666 is just 2 * 2666.
    Outcome fits = runFormat("'xy'S(v10)", {{10, std::string(2665, 'a')}}, 80);
    EXPECT_EQ(fits.error, 0);
    // The run of 'a' has no blanks, so line breaks fall between letters; erasing them must restore
    // the text.
    std::string unbroken = fits.output;
    for (std::size_t at; (at = unbroken.find("\r\n")) != std::string::npos;) unbroken.erase(at, 2);
    EXPECT_EQ(unbroken, "xy" + std::string(2665, 'a'));
    // One more letter leaves room of exactly twice the length, which is not enough, so
    // kErrorOutputFull is raised.
    Outcome full = runFormat("'xy'S(v10)", {{10, std::string(2666, 'a')}}, 80);
    EXPECT_EQ(full.error, kErrorOutputFull);
    EXPECT_EQ(full.output, "xy" + std::string(2666, 'a'));  // the argument's text stays as it was written
}

// Widths above 255 act as 255. 254 blanks plus "1" is 255 wide, the overflow writes 255 stars, and
// 229 blanks plus the 26-character exponent form also make 255. A line width of 300 keeps line
// breaks out of the way.
TEST(NumberTextTest, WidthAbove255Counts255) {
    EXPECT_EQ(runFormat("F(1,300,0)", {}, 300).output, std::string(254, ' ') + "1");
    EXPECT_EQ(runFormat("F(1E10,300,0)", {}, 300).output, std::string(255, '*'));
    EXPECT_EQ(runFormat("F(1.5,300)", {}, 300).output, std::string(229, ' ') + " 1.50000000000000000E+0000");
}

TEST(NumberTextTest, DigitsOfTheDoubleValue) {
    // Fixed decimals show the exact binary value of the double, then zeros.
    Outcome o = runFormat("F(0.1,1,30)", {}, 80);
    EXPECT_EQ(o.output, "0.100000000000000005551115123126");
    // A huge decimal count still yields "1.5" plus 77 zeros, 80 characters in all, which equals
    // the line width given.
    Outcome many = runFormat("F(1.5,1,2000000000)", {}, 80);
    EXPECT_EQ(many.output, "1.5" + std::string(77, '0'));
}

// ---- Functions that reach the record source: L, REF and &name ----

// Records in memory with two external functions: ECHO gives its input back, LONG fills
// the whole result buffer; every call is noted.
class FunctionSource final : public RecordSource {
public:
    // One external call as the source received it: the upper-cased name, the input, and the line
    // width and selector passed in.
    struct Call {
        std::string name, input;
        int lineWidth, selector;
    };

    // Every record operation forwards to records, so this source differs from MemoryRecordSource
    // only in external calls.
    const RecordView& currentRecord() const override { return records.currentRecord(); }
    std::int64_t maxMfn() const override { return records.maxMfn(); }
    const RecordView* openReference(std::int64_t mfn) override { return records.openReference(mfn); }
    void closeReference() override { records.closeReference(); }
    std::int64_t firstPostingMfn(std::string_view key) override { return records.firstPostingMfn(key); }
    std::string fieldText(std::int32_t tag, std::int32_t occurrence, char code) override {
        return records.fieldText(tag, occurrence, code);
    }
    std::string masterFileDirectory() const override { return {}; }
    // The call is noted before the name is checked, so unknown names are recorded too. They return
    // false, and the '&nosuch' row expects them to write nothing.
    bool callExternalFunction(std::string_view name, std::string_view input, char* output, std::size_t outputSize,
                              int lineWidth, int selector) override {
        calls.push_back({std::string(name), std::string(input), lineWidth, selector});
        std::string result;
        if (name == "ECHO")
            result = input;
        else if (name == "LONG")
            result.assign(outputSize - 1, 'x');
        else
            return false;
        // copy writes at most outputSize - 1 bytes and adds no zero, so the next line terminates
        // at the shorter of the result and the limit.
        result.copy(output, outputSize - 1);
        output[std::min(result.size(), outputSize - 1)] = '\0';
        return true;
    }

    // Public so the fixture can add records and terms and read openReferenceCount directly.
    MemoryRecordSource records;
    std::vector<Call> calls;
};

// Record 1 is current, with v10 "A" and "B" and a three-word v20. Record 2 has v200 "Other" and v1
// "6", and record 3 is unreadable. Terms "XYZ" and a 30-letter K key post to record 2.
class SourceFunctionTest : public ::testing::Test {
protected:
    void SetUp() override {
        source.records.addRecord({{10, "A"}, {10, "B"}, {20, "alpha beta gamma"}});
        source.records.addRecord({{200, "Other"}, {1, "6"}});
        source.records.addRecord({{200, "Gone"}});
        source.records.setUnreadable(3);
        source.records.addTerm("XYZ", 2);
        source.records.addTerm(std::string(30, 'K'), 2);
        source.records.addTerm("\x80\x90", 1);  // upper-case Cyrillic letters of code page 866
        source.records.setCurrent(1);
    }
    // After every format, openReferenceCount must be 0, so each REF closes what it opened,
    // including on the error rows.
    Outcome run(std::string_view format, int lineWidth = 80) {
        std::string buffer(16001, '\0');
        FormatResult r = formatRecord(outsideLibraryDialect(), format, source, buffer.data(), buffer.size(), lineWidth);
        EXPECT_EQ(source.records.openReferenceCount(), 0) << format;
        return {buffer.substr(0, r.outputLength), r.error};
    }
    struct Row {
        const char* format;
        int lineWidth;
        std::string output;
        int error;
    };
    // All rows run against the same source, so source.calls keeps growing across rows.
    void check(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            Outcome o = run(row.format, row.lineWidth);
            EXPECT_EQ(o.output, row.output) << row.format;
            EXPECT_EQ(o.error, row.error) << row.format << " (" << errorMeaning(o.error) << ")";
        }
    }
    FunctionSource source;
};

// L gives the MFN of a term's first posting, or 0 when the term is absent. 'xyz' finds "XYZ", so
// the key is upper-cased. REF(L('nosuch'),…) becomes REF(0,…) and writes nothing. In the group,
// neither A nor B is a term, so each pass compares 0 = 0 and writes v10: "AB".
TEST_F(SourceFunctionTest, LooksTermsUp) {
    check({
        {"IF L('xyz') = 2 THEN 'found' FI", 80, "found", 0},
        {"IF L('abc') = 0 THEN 'absent' FI", 80, "absent", 0},
        {"IF L(v99) = 0 THEN 'empty' FI", 80, "empty", 0},
        {"REF(L('xyz'),v200)", 80, "Other", 0},
        {"REF(L('nosuch'),v200)'|'REF(2,v200)", 80, "|Other", 0},
        // Only the first 30 characters are the key; letters are upper-cased by the code page.
        {"IF L('kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkxyz') = 2 THEN 'cut' FI", 80, "cut", 0},
        {"IF L('\xA0\xE0') = 1 THEN 'cyrillic' FI", 80, "cyrillic", 0},
        {"(IF L(v10) = 0 THEN v10 FI)", 80, "AB", 0},
    });
}

// The MFN is truncated toward zero. Values of 0 or below, beyond the last record, or in the
// unreadable record 3 write nothing, and later REFs still work. Trace: REF(2,…) opens record 2,
// where v1 is "6", so VAL(v1) - 5 = 1 and the inner REF writes record 1's v20. The arguments of a
// REF to record 3 are passed over without raising errors, even a nested group that
// ErrorPositionTest shows is an error elsewhere.
TEST_F(SourceFunctionTest, ReferencesOtherRecords) {
    check({
        {"REF(2,v200)", 80, "Other", 0},
        {"REF(2.9,v200)", 80, "Other", 0},  // truncated toward zero
        {"REF(0,v200)'|'REF(-1,v200)'|'REF(999999,v200)'|'REF(1E10,v200)", 80, "|||", 0},
        {"REF(3,v200)'|'REF(2,v200)", 80, "|Other", 0},  // a record that cannot be read
        {"REF(2,REF(VAL(v1)-5,v20))", 80, "alpha beta gamma", 0},
        {"REF(2,v200,REF(1,v10),v200)", 80, "OtherABOther", 0},
        {"(v10,REF(2,v200),'|')", 80, "AOther|BOther|Other|", 0},
        {"REF(2,'x',REF(3,(v10,((y)))),'z')", 80, "xz", 0},
    });
}

// An unknown name writes nothing and raises no error. Results take indents, mode rules and
// comparisons like S. Record 1 has three entries, so "(&echo('9x'))" makes four passes, one more
// than its entries, writing "9x" each time.
TEST_F(SourceFunctionTest, CallsExternalFunctions) {
    check({
        {"&echo('abc')", 80, "abc", 0},
        {"'['&nosuch('x')']'", 80, "[]", 0},
        {"&long('x')", 8000, std::string(kExternalResultSize - 1, 'x'), 0},
        {"&echo(v20)(2,4)", 10, "  alpha\r\n    beta\r\n    gamma", 0},
        {"(&echo(v10),'|')", 80, "A|B||", 0},
        {"IF &echo('abc') = 'abc' THEN 'y' FI", 80, "y", 0},
        {"mhl,&echo('^aX^bY')", 80, "X, Y", 0},
        {"&echo('x')(2", 80, "", kErrorParenMissing},
        {"'x'#&echo(%)'y'", 80, "x\r\ny", 0},
        // Each pass writes the result, so the group runs to its pass limit.
        {"(&echo('9x'))", 80, "9x9x9x9x", 0},
    });
}

TEST_F(SourceFunctionTest, ExternalCallArguments) {
    // Six calls are expected. The first is outside any group, with selector 0. Three come from
    // group passes with selectors 1, 2 and 3, inputs A, B and empty. Then comes the literal with
    // an escape, and last the call inside IF.
    run("&echolonger12('x'),(&echo(v10)),&echo('a'!|esc|'b')(1,2),IF &echo('x') = 'x' THEN FI", 33);
    ASSERT_EQ(source.calls.size(), 6u);
    EXPECT_EQ(source.calls[0].name, "ECHOLONGE");  // upper case, at most 9 characters
    EXPECT_EQ(source.calls[0].lineWidth, 33);
    EXPECT_EQ(source.calls[0].selector, 0);
    EXPECT_EQ(source.calls[2].input, "B");
    EXPECT_EQ(source.calls[2].selector, 2);
    EXPECT_EQ(source.calls[3].selector, 3);
    EXPECT_EQ(source.calls[4].input, "a\x1b" "esc");  // the input ends at a zero byte
    EXPECT_EQ(source.calls[5].lineWidth, 33);  // the caller's line width in an expression too
    source.calls.clear();
    // An empty name still reaches the source.
    run("&('x')");
    ASSERT_EQ(source.calls.size(), 1u);
    EXPECT_EQ(source.calls[0].name, "");
}

// ---- Where the first error stopped the call ----

TEST(ErrorPositionTest, OffsetOfTheTokenWithTheFirstError) {
    // errorPosition is the offset where the first error's token starts, 0 with no error. "IF v10
    // THEN" is reported at THEN, offset 7, and "'a' F('x')" at the closing parenthesis, offset 9.
    // A missing parenthesis after MFN is reported at MFN, offset 4.
    struct Row {
        const char* format;
        int error;
        std::size_t position;
    } rows[] = {
        {"'abc' v10", 0, 0},
        {"'abc'  ~ 'd'", kErrorBadCharacter, 7},
        {"~", kErrorBadCharacter, 0},
        {"IF v10 THEN 'y' FI", kErrorKind, 7},
        {"'a' F('x')", kErrorFArgument, 9},
        {"'a' REF(2 v200)", kErrorRefArgument, 10},
        {"v10 v20 FI ~", kErrorBadCharacter, 8},  // the first error counts
        {"(v10,(v20))", kErrorNestedGroup, 5},
        {"'a' MFN(8 'b'", kErrorParenMissing, 4},
    };
    // Each row gets a fresh one-record source and a 100-byte buffer, so no state passes between
    // rows.
    for (const Row& row : rows) {
        MemoryRecordSource source;
        source.addRecord({{10, "x"}});
        std::string buffer(100, '\0');
        FormatResult r = formatRecord(outsideLibraryDialect(), row.format, source, buffer.data(), buffer.size(), 80);
        EXPECT_EQ(r.error, row.error) << row.format;
        EXPECT_EQ(r.errorPosition, row.position) << row.format;
    }
}

}  // namespace
}  // namespace vesko::format::testing
