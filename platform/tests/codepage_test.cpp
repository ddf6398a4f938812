/*
 * Checks the 1251 and 866 byte conversions against iconv, then case mapping and UTF-8 conversion.
 * viaIconv decodes one byte under a named code page; the first test pairs each 1251 byte with
 * every 866 byte that iconv decodes to the same character and requires the library to map them
 * both ways.
 */
#include "codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

// The character of one byte in a code page according to iconv, as UTF-8; empty when
// iconv knows no character for it.
std::string viaIconv(const char* page, unsigned char byte) {
    iconv_t cd = iconv_open("UTF-8", page);
    // If iconv lacks either page every lookup comes back empty, and the final count check then
    // fails instead of the test passing vacuously.
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 1, outLeft = sizeof out;
    size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // A byte with no character in the page makes iconv fail; the empty result tells the caller to
    // skip that byte.
    if (rc == static_cast<size_t>(-1)) return {};
    return std::string(out, outPtr);
}

TEST(CodePage, SharedCharactersMatchIconvBothWays) {
    int shared = 0;
    for (int b = 0; b < 256; ++b) {
        std::string win = viaIconv("CP1251", static_cast<unsigned char>(b));
        if (win.empty()) continue;
        for (int d = 0; d < 256; ++d) {
            if (viaIconv("CP866", static_cast<unsigned char>(d)) == win) {
                EXPECT_EQ(vesko::winToDos(static_cast<unsigned char>(b)), d) << "1251 byte " << b;
                EXPECT_EQ(vesko::dosToWin(static_cast<unsigned char>(d)), b) << "866 byte " << d;
                ++shared;
            }
        }
    }
    EXPECT_GE(shared, 128 + 66 + 2);  // ASCII, the Russian alphabet with Ё/ё, and more
}

// Beyond the shared characters, the two tables must be inverse permutations: every byte, with or
// without a common character, survives both round trips.
TEST(CodePage, RoundTripsAreExactForEveryByte) {
    for (int b = 0; b < 256; ++b) {
        unsigned char c = static_cast<unsigned char>(b);
        EXPECT_EQ(vesko::dosToWin(vesko::winToDos(c)), c);
        EXPECT_EQ(vesko::winToDos(vesko::dosToWin(c)), c);
    }
}

TEST(CodePage, UpperAndLowerCase1251) {
    struct { const char* lower; const char* upper; } rows[] = {
        {"abcxyz", "ABCXYZ"}, {"абвэюя", "АБВЭЮЯ"}, {"ёЁ", "ЁЁ"}, {"ўїєі", "ЎЇЄІ"}, {"1-^_", "1-^_"},
    };
    for (auto& row : rows) {
        std::string win, expected;
        ASSERT_TRUE(vesko::utf8ToWin1251(row.lower, &win));
        ASSERT_TRUE(vesko::utf8ToWin1251(row.upper, &expected));
        vesko::upper1251(win.data(), win.size());
        EXPECT_EQ(win, expected) << row.lower;
    }
    // lower1251 must undo upper1251 on a single byte as well as on a buffer.
    EXPECT_EQ(vesko::lower1251(vesko::upper1251(0xE9)), 0xE9);  // й
}

TEST(CodePage, UpperDosGoesThrough1251) {
    std::string dos;
    ASSERT_TRUE(vesko::utf8ToDos("u=книга ё", &dos));
    vesko::upperDos(dos.data(), dos.size());
    // The expected text shows Cyrillic letters and ё raised to capitals in code page 866 as well
    // as the ASCII letter.
    EXPECT_EQ(vesko::dosToUtf8(dos), "U=КНИГА Ё");
}

TEST(CodePage, Utf8ConversionRefusesWhatThePageLacks) {
    std::string out;
    EXPECT_TRUE(vesko::utf8ToWin1251("Привет, №5", &out));
    EXPECT_EQ(vesko::win1251ToUtf8(out), "Привет, №5");
    EXPECT_FALSE(vesko::utf8ToWin1251("中", &out));
    EXPECT_FALSE(vesko::utf8ToWin1251("\xD0", &out));      // cut sequence
    // Both malformed inputs must be refused rather than passed through as bytes.
    EXPECT_FALSE(vesko::utf8ToWin1251("\xC0\x80", &out));  // overlong zero
}

}  // namespace
