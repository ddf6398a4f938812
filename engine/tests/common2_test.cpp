/*
 * Exercises the engine's text helpers through their C exports. They cover reference-counted texts
 * that keep zero bytes, in-place and copying trims and code-page conversions, delimiter
 * replacement, number parsing, date reordering, mask comparisons and subfield extraction. A
 * copying call returns a new shared text, and adopt() turns it into a std::string, so every check
 * compares plain strings. The table tests stream the row's input after each expectation, so a
 * failure names the row that broke.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codepage.h"
#include "shared_text_helpers.h"
#include "vesko32.h"

namespace {

using vesko::test::SharedText;

// Hands the text a copying export returned to SharedText::adopt and copies its bytes out, so the
// result can be compared as a std::string; a null result gives the empty string here.
std::string adopt(char* text) { return SharedText::adopt(text).str(); }

TEST(SharedTextTest, CountsReferencesAndKeepsZeroBytes) {
    // The length is given, so the zero byte in the middle is kept: 3 bytes, with a terminating
    // zero after them at text[3].
    char* text = vesko_text_new("a\0b", 3);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(vesko_text_length(text), 3);
    EXPECT_EQ(text[3], '\0');
    // addref returns the same pointer and adds a reference, so the first release below leaves the
    // text readable and the second ends it.
    EXPECT_EQ(vesko_text_addref(text), text);
    vesko_text_release(text);
    EXPECT_EQ(text[2], 'b');  // one reference left: still alive
    vesko_text_release(text);
    // A zero length gives null, and both length and release accept null.
    EXPECT_EQ(vesko_text_new("x", 0), nullptr);  // the empty text is null
    EXPECT_EQ(vesko_text_length(nullptr), 0);
    vesko_text_release(nullptr);
}

TEST(Common2, InPlaceTextFunctions) {
    char blanks[] = "   ";
    EXPECT_STREQ(otrez(blanks), "");
    char trailing[] = "a b  ";
    EXPECT_STREQ(otrez(trailing), "a b");
    // deleol removes only CR LF pairs: both pairs after "ab" go, while the lone CRs and the lone
    // LF stay.
    char crlf[] = "ab\r\n\r\ncd\r\re\nf";
    deleol(crlf);
    EXPECT_STREQ(crlf, "abcd\r\re\nf");

    std::string dos;
    // Converted to the DOS code page first, so ucdos upper-cases the Cyrillic letters and ё too;
    // each conversion after it must keep that upper-case text.
    ASSERT_TRUE(vesko::utf8ToDos("abc ёжик", &dos));
    ucdos(dos.data());
    EXPECT_EQ(vesko::dosToUtf8(dos), "ABC ЁЖИК");
    doswin(dos.data());
    EXPECT_EQ(vesko::win1251ToUtf8(dos), "ABC ЁЖИК");
    windos(dos.data());
    EXPECT_EQ(vesko::dosToUtf8(dos), "ABC ЁЖИК");
}

TEST(Common2, CopyingConversionsKeepZeroBytes) {
    std::string win;
    ASSERT_TRUE(vesko::utf8ToWin1251("я", &win));
    // A zero byte between the two letters: the copying conversions go by the text's length, not up
    // to the first zero, so 3 bytes come back.
    std::string withZero = win + std::string(1, '\0') + win;
    std::string dos = adopt(windosp(SharedText(withZero).get()));
    ASSERT_EQ(dos.size(), 3u);
    EXPECT_EQ(static_cast<unsigned char>(dos[0]), 0xEF);  // я in 866
    EXPECT_EQ(dos[1], '\0');
    EXPECT_EQ(adopt(doswinp(SharedText(dos).get())), withZero);
    EXPECT_EQ(adopt(otrezp(SharedText("ab  ").get())), "ab");
    EXPECT_EQ(adopt(otrezp(nullptr)), "");
}

// By the rows, each ^ with its code becomes the separator, but only once some text has been put
// out: "^a^b" leaves nothing while "x^a^b" gives "x--"; a final ^ with no code still adds the
// separator.
TEST(Common2, RepdelimpTable) {
    struct { const char* text; const char* separator; const char* expected; } rows[] = {
        {"^aTitle^bPart", ". ", "Title. Part"},
        {"^aAlpha", "; ", "Alpha"},
        {"x^by^cz", "; ", "x; y; z"},
        {"abc^", "; ", "abc; "},
        {"^", "; ", ""},
        {"^a^b", "-", ""},
        {"x^a^b", "-", "x--"},
        {"plain", "; ", "plain"},
        {"a^bc", "x^y", "a^bc"},  // a separator with "^" would never end: unchanged
    };
    for (auto& row : rows) {
        SharedText text(row.text), separator(row.separator);
        EXPECT_EQ(adopt(repdelimp(text.get(), separator.get())), row.expected) << row.text;
    }
}

// Leading blanks are skipped but trailing ones give 0; $ starts a hexadecimal number in either
// case; a zero byte ends the number; a value outside the int32 range, $FFFFFFFF among them, gives
// 0 rather than wrapping, while INT32_MIN itself is read.
TEST(Common2, MemtointTable) {
    struct { std::string bytes; int32_t expected; } rows[] = {
        {"  7", 7}, {"7  ", 0}, {"$1F", 31}, {"$1f", 31}, {"-12", -12}, {"+5", 5},
        {"12\0" "99", 12}, {"", 0}, {"-", 0}, {"$", 0}, {"1a", 0}, {"2147483647", 2147483647},
        {"2147483648", 0}, {"-2147483648", INT32_MIN}, {"$FFFFFFFF", 0}, {"99999999999999999999", 0},
    };
    for (auto& row : rows)
        EXPECT_EQ(memtoint(row.bytes.data(), static_cast<int32_t>(row.bytes.size())), row.expected) << row.bytes;
    EXPECT_EQ(memtoint("123", 2), 12);  // only n bytes are read
}

TEST(Common2, ConvisisdateTable) {
    struct { const char* in; const char* out; } rows[] = {
        {"12-31-1999", "31-12-1999"}, {"12-31", "31-12"}, {"12", "-12"}, {"", "-"}, {"1", "-1"},
    };
    // The empty row passes null; the rows show month-day-year turned into day-month-year, and a
    // short or null input gives a dash followed by what it has.
    for (auto& row : rows) EXPECT_EQ(adopt(convisisdate(row.in[0] ? SharedText(row.in).get() : nullptr)), row.out);
}

// maskcompare gives 1 for a match: ? takes any one character, * anything after it, a longer text
// still matches, an empty mask matches anything, and case counts.
TEST(Common2, MaskComparisonsTable) {
    struct { const char* mask; const char* text; int mask_result; } masks[] = {
        {"AB?D", "ABXDEF", 1}, {"AB*", "AB", 1}, {"ABC", "AB", 0}, {"", "X", 1}, {"ab", "AB", 0}, {"A?", "A", 0},
    };
    for (auto& row : masks) {
        SharedText mask(row.mask), text(row.text);
        EXPECT_EQ(maskcompare(mask.get(), text.get()), row.mask_result) << row.mask << " " << row.text;
    }
    struct { const char* mask; const char* text; int differs; } compares[] = {
        {"a+c", "ABC", 0}, {"ab+", "AB", 0}, {"abc", "AB", 1}, {"", "AB", 0}, {"abd", "ABC", 1}, {"ab", "ABCD", 0},
    };
    // mycomparestr has the other sense, 0 when they agree: a lower-case mask agrees with
    // upper-case text, + stands for any character, and the text may run on past the mask.
    for (auto& row : compares) {
        SharedText mask(row.mask), text(row.text);
        EXPECT_EQ(mycomparestr(mask.get(), text.get()), row.differs) << row.mask << " " << row.text;
    }
}

// getsubfield copies the subfield's data up to the next ^ into dest, and delsubfield cuts the
// delimiter and its data out in place; either case of the code is found, the upper-case one first,
// and a ^ with nothing after it is no subfield.
TEST(Common2, SubfieldsTable) {
    struct { const char* field; char code; const char* got; const char* afterDelete; } rows[] = {
        {"Title^aAuthor^bYear", 'A', "Author", "Title^bYear"},
        {"Title^aAuthor^bYear", 'c', "", "Title^aAuthor^bYear"},
        {"T^aX^bY", 'a', "X", "T^bY"},
        {"T^bY", 'b', "Y", "T"},
        {"T^AUp^aLow", 'a', "Up", "T^aLow"},  // the upper-case code is tried first
        {"T^", 'a', "", "T^"},
    };
    for (auto& row : rows) {
        char dest[64];
        EXPECT_STREQ(getsubfield(row.field, row.code, dest), row.got) << row.field;
        char field[64];
        std::strcpy(field, row.field);
        EXPECT_STREQ(delsubfield(field, row.code), row.afterDelete) << row.field;
    }
}

}  // namespace
