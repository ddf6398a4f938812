// Conditions and expressions: each row formats one record and checks text and error.
#include <gtest/gtest.h>

#include <string>

#include "format_test_support.h"
#include "interpreter.h"

namespace vesko::format::testing {
namespace {

// A parameterized fixture whose parameter is one FormatCase row. The three instantiations below
// supply the rows, and caseName turns each row's name into the test name, so names must be unique
// within a suite and usable as identifiers.
class ConditionTableTest : public ::testing::TestWithParam<FormatCase> {};

// expectCase formats a fresh record holding the row's fields and checks the first error code as
// well as the text. For an error row, the expected text is what had been written before formatting
// stopped.
TEST_P(ConditionTableTest, EvaluatesTheCondition) {
    expectCase(GetParam());
}

// kAbc has one occurrence of tag 10 and no tag 20, so rows that test v20 test an absent field.
// kBoth adds tag 20 for the nested case where both fields are present.
const Fields kAbc{{10, "Abc"}};
const Fields kBoth{{10, "Abc"}, {20, "x"}};

// The rows pin down several comparison rules. Text '=' is case-sensitive, while ':' (contains)
// ignores case. An empty or longer search text is not contained. Ordering is byte by byte, with a
// proper prefix lower: 'Abc' < 'Abcd' and 'Abc' > 'Ab'. In the arithmetic, 7 / 2 gives 3.5, so
// division is not integral. 10 - 4 - 3 gives 3, so subtraction groups from the left. Division by
// zero and an overflowing product both give 0, not an error. MfnCompared relies on runFormat's
// default MFN of 1.
INSTANTIATE_TEST_SUITE_P(
    Relations, ConditionTableTest,
    ::testing::Values(
        FormatCase{"TextEqual", "IF v10 = 'Abc' THEN 'y' ELSE 'n' FI", kAbc, 80, "y", 0},
        FormatCase{"TextCaseMatters", "IF v10 = 'ABC' THEN 'y' ELSE 'n' FI", kAbc, 80, "n", 0},
        FormatCase{"ContainsIgnoringCase", "IF v10 : 'bC' THEN 'y' FI", kAbc, 80, "y", 0},
        FormatCase{"ContainsEmptyIsFalse", "IF v10 : '' THEN 'y' ELSE 'n' FI", kAbc, 80, "n", 0},
        FormatCase{"ContainsLongerIsFalse", "IF v10 : 'Abcd' THEN 'y' ELSE 'n' FI", kAbc, 80, "n", 0},
        FormatCase{"PrefixIsSmaller", "IF v10 < 'Abcd' THEN 'y' FI", kAbc, 80, "y", 0},
        FormatCase{"LongerIsGreater", "IF v10 > 'Ab' THEN 'y' FI", kAbc, 80, "y", 0},
        FormatCase{"BytesUnsigned", "IF v10 > 'z' THEN 'y' ELSE 'n' FI", {{10, "\xE0"}}, 80, "y", 0},
        FormatCase{"NotEqualAndOrdering", "IF 'b' <> 'a' AND 'a' <= 'a' AND 'b' >= 'a' THEN 'y' FI", {}, 80, "y", 0},
        FormatCase{"AbsentFieldIsEmptyText", "IF v20 = '' THEN 'y' FI", kAbc, 80, "y", 0},
        FormatCase{"ModePunctuationCompared", "mhl,IF v200 = 'Title, Sub' THEN 'y' FI", {{200, "^aTitle^bSub"}}, 80,
                   "y", 0},
        FormatCase{"ExpressionLeavesNoTrace", "'[' IF v10 = 'x' THEN FI ']'", kAbc, 80, "[]", 0},
        FormatCase{"ExpressionIgnoresLineWidth", "'ab' IF v10 = 'Abc' THEN 'y' FI", kAbc, 3, "aby", 0},
        FormatCase{"MfnCompared", "IF MFN > 0 THEN 'late' FI", {}, 80, "late", 0},
        FormatCase{"NumbersCompared", "IF 2 < 10 THEN 'y' FI", {}, 80, "y", 0},
        FormatCase{"LongNumberLiteral", "IF 123456789012 = 1234567890 THEN 'y' FI", {}, 80, "y", 0},
        FormatCase{"MalformedNumber", "IF 1.2.3 = 1.2 THEN 'y' FI", {}, 80, "y", 0},
        FormatCase{"ExponentNumber", "IF 1E3 = 1000 THEN 'y' FI", {}, 80, "y", 0},
        FormatCase{"Arithmetic", "IF 2 * 3 + 1 = 7 AND 7 / 2 = 3.5 AND 10 - 4 - 3 = 3 THEN 'y' FI", {}, 80, "y", 0},
        FormatCase{"SignedNumber", "IF -2 + 5 = 3 AND +1 = 1 THEN 'y' FI", {}, 80, "y", 0},
        FormatCase{"DivisionByZeroIsZero", "IF 1 / 0 = 0 THEN 'y' FI", {}, 80, "y", 0},
        FormatCase{"OverflowIsZero", "IF 1E300 * 1E300 = 0 THEN 'y' FI", {}, 80, "y", 0},
        FormatCase{"ParenthesesGroup", "IF (1 + 2) * 3 = 9 THEN 'y' FI", {}, 80, "y", 0},
        FormatCase{"ParenthesizedText", "IF (v10) = 'Abc' THEN 'y' FI", kAbc, 80, "y", 0}),
    caseName);

// With v10 present and v20 absent, NOT P(v10) OR P(v20) is false but NOT P(v10) AND P(v20) is
// true. So NOT negates a whole AND-term and stops at OR, and NotInsideAndTerm in Errors shows NOT
// is not accepted after AND. Skipped branches still match their nested IF…FI pairs, which is how
// the outer ELSE and FI are found ("de", "ae"). Inside a group a comparison sees the current
// pass's occurrence, so only the 'B' pass writes 'b'. StackStaysBalanced runs twelve conditions
// before a compound one, so a condition that left values on the evaluation stack would break it.
INSTANTIATE_TEST_SUITE_P(
    Logic, ConditionTableTest,
    ::testing::Values(
        FormatCase{"AndOfPresence", "IF P(v10) AND v10 = 'Abc' THEN 'y' FI", kAbc, 80, "y", 0},
        FormatCase{"NotCoversFirstTerm", "IF NOT P(v10) OR P(v20) THEN 'y' FI", kAbc, 80, "", 0},
        FormatCase{"NotAbsent", "IF not p(v20) THEN 'y' FI", kAbc, 80, "y", 0},
        FormatCase{"NotAppliesToAndTerm", "IF NOT P(v10) AND P(v20) THEN 'y' FI", kAbc, 80, "y", 0},
        FormatCase{"OrEitherTrue", "IF P(v20) OR P(v10) THEN 'y' FI", kAbc, 80, "y", 0},
        FormatCase{"AbsentWithA", "IF A(v31) THEN 'none' FI", kAbc, 80, "none", 0},
        FormatCase{"PresenceOfSubfield", "IF P(v40^b) THEN 'y' FI", {{40, "^aX"}, {40, "^bY"}}, 80, "y", 0},
        FormatCase{"AbsenceOfSubfield", "IF P(v40^c) THEN 'y' ELSE 'n' FI", {{40, "^aX"}, {40, "^bY"}}, 80, "n", 0},
        FormatCase{"PresenceNeedsFieldCommand", "IF P('x') THEN FI", kAbc, 80, "", kErrorNotFieldArgument},
        FormatCase{"NestedInnerElse", "IF P(v10) THEN IF P(v20) THEN 'a' ELSE 'b' FI ELSE 'c' FI", kAbc, 80, "b", 0},
        FormatCase{"NestedOuterElse", "IF P(v10) THEN IF P(v20) THEN 'a' ELSE 'b' FI ELSE 'c' FI", {{20, "x"}}, 80, "c", 0},
        FormatCase{"NestedBoth", "IF P(v10) THEN IF P(v20) THEN 'a' ELSE 'b' FI ELSE 'c' FI", kBoth, 80, "a", 0},
        FormatCase{"SkipsNestedConditions",
                   "IF P(v30) THEN IF 1=1 THEN 'a' ELSE IF 1=1 THEN 'b' FI FI 'c' ELSE 'd' FI 'e'", kAbc, 80, "de", 0},
        FormatCase{"SkippedElseBranch", "IF P(v10) THEN 'a' ELSE IF 1=1 THEN 'b' ELSE 'c' FI 'd' FI 'e'", kAbc, 80,
                   "ae", 0},
        FormatCase{"ConditionInGroupUsesPass", "(IF v10 = 'B' THEN 'b' FI)", {{10, "A"}, {10, "B"}}, 80, "b", 0},
        FormatCase{"PresenceInGroupKeepsPassing", "(IF P(v10) THEN '+' FI)", {{10, "A"}, {10, "B"}}, 80, "++", 0},
        FormatCase{"StackStaysBalanced",
                   "IF 1=1 THEN FI IF 1=1 THEN FI IF 1=1 THEN FI IF 1=1 THEN FI IF 1=1 THEN FI IF 1=1 THEN FI "
                   "IF 1=1 THEN FI IF 1=1 THEN FI IF 1=1 THEN FI IF 1=1 THEN FI IF 1=1 THEN FI IF 1=1 THEN FI "
                   "(IF v10 = 'Abc' AND A(v20) OR 1 = 2 THEN 'y' FI)",
                   kAbc, 80, "y", 0}),
    caseName);

// kErrorKind rows use a text, number or truth value where another kind is needed. Examples are a
// bare field as a condition, '=' applied to a truth value, a sign before a text, and AND, OR or
// NOT on numbers. Text written before the error is kept: "a" before a missing THEN. With FI
// missing, the chosen branch has already written its text. A bad character is still reported
// inside a skipped branch, and a lone ELSE or FI counts as a bad character.
INSTANTIATE_TEST_SUITE_P(
    Errors, ConditionTableTest,
    ::testing::Values(
        FormatCase{"TextIsNoCondition", "IF v10 THEN 'y' FI", kAbc, 80, "", kErrorKind},
        FormatCase{"TruthValuesNotCompared", "IF 1 = 1 = 1 THEN 'y' FI", {}, 80, "", kErrorKind},
        FormatCase{"TextAgainstNumber", "IF v10 = 1 THEN 'y' FI", kAbc, 80, "", kErrorKind},
        FormatCase{"SignBeforeText", "IF -'a' = 1 THEN FI", {}, 80, "", kErrorKind},
        FormatCase{"TextsNotAdded", "IF 'a' + 'b' = 'ab' THEN FI", {}, 80, "", kErrorKind},
        FormatCase{"TextsNotMultiplied", "IF 'a' * 'b' = 'ab' THEN FI", {}, 80, "", kErrorKind},
        FormatCase{"ContainsBetweenNumbers", "IF 12 : 1 THEN FI", {}, 80, "", kErrorKind},
        FormatCase{"NotOfNumber", "IF NOT 1 THEN FI", {}, 80, "", kErrorKind},
        FormatCase{"OrOfNumbers", "IF 1 OR 1 THEN FI", {}, 80, "", kErrorKind},
        FormatCase{"AndOfNumbers", "IF 1 AND 1 THEN FI", {}, 80, "", kErrorKind},
        FormatCase{"ThenMissing", "'a' IF 1 = 1 'y' FI", {}, 80, "a", kErrorThenMissing},
        FormatCase{"FiMissing", "IF 1 = 1 THEN 'y'", {}, 80, "y", kErrorFiMissing},
        FormatCase{"FiMissingAfterElse", "IF 1 = 2 THEN 'y' ELSE 'n'", {}, 80, "n", kErrorFiMissing},
        FormatCase{"FiMissingWhileSkipping", "IF 1 = 2 THEN 'y'", {}, 80, "", kErrorFiMissing},
        FormatCase{"NotAPrimary", "IF = 1 THEN FI", {}, 80, "", kErrorNotPrimary},
        FormatCase{"DummyFieldNotAPrimary", "IF d10 = 1 THEN FI", kAbc, 80, "", kErrorNotPrimary},
        FormatCase{"ParenMissing", "IF (1 = 1 THEN FI", {}, 80, "", kErrorParenMissing},
        FormatCase{"BadCharacterInSkippedBranch", "'a' IF 1 = 2 THEN 'b' ~ FI", {}, 80, "a", kErrorBadCharacter},
        FormatCase{"NotInsideAndTerm", "IF P(v10) AND NOT P(v20) THEN FI", kAbc, 80, "", kErrorNotPrimary},
        FormatCase{"ElseWithoutIf", "'a' ELSE", {}, 80, "a", kErrorBadCharacter},
        FormatCase{"FiWithoutIf", "'a' FI", {}, 80, "a", kErrorBadCharacter}),
    caseName);

// The stack's own limits, which a well-typed format never reaches.
TEST(EvaluationStackTest, OverflowAndUnderflow) {
    // One empty record is enough here, because the test drives the stack directly instead of
    // formatting anything.
    MemoryRecordSource source;
    source.addRecord({});
    char buffer[64];
    Dialect dialect = outsideLibraryDialect();
    // With an empty format, the interpreter serves only to reach push, pop and the scanner's error
    // code.
    Interpreter in(dialect, "", source, reinterpret_cast<unsigned char*>(buffer), sizeof buffer, 80, {});
    // Filling exactly kStackSize slots raises no error.
    for (int i = 0; i < kStackSize; ++i) in.push(i);
    EXPECT_EQ(in.scanner.error(), 0);
    in.push(1000);  // not pushed
    EXPECT_EQ(in.scanner.error(), kErrorStackFull);
    // The top is still the last value that fitted, kStackSize - 1, so the rejected push left the
    // stack unchanged.
    EXPECT_EQ(in.pop(), kStackSize - 1);
    while (in.stackSize > 0) in.pop();
    // Popping an empty stack gives 0.
    EXPECT_EQ(in.pop(), 0);
    EXPECT_EQ(in.scanner.error(), kErrorStackFull);  // the first error stays

    // A fresh interpreter has no earlier error, so popping its empty stack shows kErrorStackEmpty.
    Interpreter fresh(dialect, "", source, reinterpret_cast<unsigned char*>(buffer), sizeof buffer, 80, {});
    EXPECT_EQ(fresh.pop(), 0);
    EXPECT_EQ(fresh.scanner.error(), kErrorStackEmpty);
}

}  // namespace
}  // namespace vesko::format::testing
