/*
 * Tests UNIFOR against an in-memory host whose record is a small map of fields, running the
 * selectors both copies share through each copy and the selectors that differ through one copy
 * only. The host's fieldText imitates subfield lookup and, when engineFolding is set, also tries
 * the other Latin case itself. The counter lives in the host, so calls made on one host see each
 * other's counter changes. The menu test writes its files into a directory named after the process
 * and removes them at the end.
 */
#include "unifor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "codepage.h"

namespace {

using vesko::format::UniforCopy;

// Field 200 "Title^aAlpha^bBeta" (stored with ^B as well in field 210), field 10 of ten
// characters, two occurrences of field 700.
class TestHost : public vesko::format::UniforHost {
public:
    // Keyed by (tag, occurrence). Field 210 stores its subfield as ^B, so only a lookup that tries
    // the upper case finds "Upper".
    std::map<std::pair<int, int>, std::string> fields = {
        {{200, 1}, "Title^aAlpha^bBeta"}, {{210, 1}, "x^BUpper"}, {{10, 1}, "0123456789"},
        {{700, 1}, "first"},              {{700, 2}, "second"},
    };
    std::string directory;
    std::uint32_t count = 0;
    bool engineFolding = false;  // the engine's field access tries both cases itself

    // A zero code returns the whole field. Otherwise the value runs from just after "^" and the
    // code up to the next '^' or the end.
    std::string fieldText(int tag, int occurrence, char code) override {
        auto it = fields.find({tag, occurrence});
        if (it == fields.end()) return {};
        if (code == '\0') return it->second;
        // Without folding, the same code is simply tried twice. With folding, XOR 0x20 flips Latin
        // case, so 'b' is tried as 'b' and then 'B'.
        for (char form : {code, engineFolding ? static_cast<char>(code ^ 0x20) : code}) {
            std::size_t at = it->second.find(std::string("^") + form);
            if (at == std::string::npos) continue;
            // Skips the caret and the code. For "x^BUpper" with 'B', at is 1 and value becomes
            // "Upper".
            std::string value = it->second.substr(at + 2);
            return value.substr(0, value.find('^'));
        }
        return {};
    }
    std::string masterFileDirectory() override { return directory; }
    std::uint32_t* counter() override { return &count; }
};

// Works on a copy of the argument, because unifor writes into it in place.
std::string call(UniforCopy copy, TestHost& host, const std::string& argument, int occurrence = 1) {
    std::string writable = argument;
    char result[vesko::format::kUniforResultSize];
    // Filling with '#' means the returned string shows only what unifor wrote up to its own
    // terminator.
    std::memset(result, '#', sizeof result);
    vesko::format::unifor(copy, host, occurrence, writable.data(), result);
    return result;
}

TEST(Unifor, SelectorsOfBothCopies) {
    struct { const char* argument; const char* expected; } rows[] = {
        {"9\"War\"", "War"},
        {"Av200^a*2.3#1", "pha"},
        {"av200^a", "Alpha"},  // a lower-case selector works
        {"Av10", "0123456789"},
        {"Av10.3", "012"},
        {"Av10*50", ""},
        {"Av10*4", "456789"},
        {"Av99", ""},
        {"Av700#2", "second"},
        {"AV^a", ""},        // no tag: refused
        {"Av200#1^a", ""},   // parts out of order: refused
        {"Bthe quick-brown fox", "TQBF"},
        {"B", ""},
        {"Ba b c d e f g h i j k l m n o", "ABCDEFGHIJKLMN"},
        {"C5-02-013850-9", "0"},
        {"C0317-8471", "0"},
        {"C0317-8472", "1"},
        {"C0-306-40615-2", "0"},
        {"C0-306-40615-3", "1"},
        {"C0306406", "1"},
        {"C0-8044-2957-x", "1"},
        {"C0-8044-2957-X", "0"},
        {"E2alpha beta gamma", "alpha beta"},
        {"F1alpha beta gamma", "beta gamma"},
        {"E5one two", "one two"},
        {"F5one two", ""},
        {"E0one two", "one two"},
        {"Q", ""},
        {"", ""},
    };
    for (UniforCopy copy : {UniforCopy::FormatLibrary, UniforCopy::Engine}) {
        for (auto& row : rows) {
            TestHost host;
            // Every row gets a fresh host, and folding is switched on only for the engine copy, as
            // the engine's field access would do.
            host.engineFolding = copy == UniforCopy::Engine;
            EXPECT_EQ(call(copy, host, row.argument), row.expected) << row.argument;
        }
    }
}

TEST(Unifor, DifferencesBetweenTheCopies) {
    TestHost host;
    EXPECT_EQ(call(UniforCopy::FormatLibrary, host, "Av210^b"), "Upper");  // asked as ^B, then ^b
    EXPECT_EQ(call(UniforCopy::FormatLibrary, host, "Av200"), "Title^aAlpha^bBeta");
    EXPECT_EQ(call(UniforCopy::Engine, host, "Av700", 0), "");  // occurrence 0 outside groups
    EXPECT_EQ(call(UniforCopy::FormatLibrary, host, "Eaone"), "one");  // n = 'a' - 48: fewer blanks
    EXPECT_EQ(call(UniforCopy::Engine, host, "Fatwo words"), "");       // n = 0 for a non-digit
    EXPECT_EQ(call(UniforCopy::Engine, host, "3"), "");
    // Selector 3 in the format library gives six two-digit fields, year to second, which is 12
    // characters.
    EXPECT_EQ(call(UniforCopy::FormatLibrary, host, "3").size(), 12u);
    EXPECT_EQ(call(UniforCopy::FormatLibrary, host, "S0A"), "");
    EXPECT_EQ(call(UniforCopy::FormatLibrary, host, "T abc"), "");
}

TEST(Unifor, CounterAndRomanNumerals) {
    TestHost host;
    struct { const char* argument; const char* expected; } steps[] = {
        {"S0A", "0"}, {"S012A", "3"}, {"S1X", "IV"}, {"s9X", "XIII"}, {"S2X", "XV"}, {"S1X", ""}, {"SA", "16"},
        {"S0", ""},   {"S0zA", "0"},
    };
    // The steps share one host, so the counter carries over. 0 resets it, 1 and 2 make 3, then 4
    // gives IV, 13 gives XIII and 15 gives XV. 16 is past the numerals and gives empty, and A
    // still reports 16. "S0" sets no result, and 'z' adds nothing.
    for (auto& step : steps) EXPECT_EQ(call(UniforCopy::Engine, host, step.argument), step.expected) << step.argument;
    // The largest 32-bit value plus 2 wraps to 1.
    host.count = 4294967295u;
    EXPECT_EQ(call(UniforCopy::Engine, host, "S2A"), "1");  // wraps like an unsigned number
}

TEST(Unifor, TransliterationOfEveryLetter) {
    TestHost host;
    std::string lower, upper;
    ASSERT_TRUE(vesko::utf8ToWin1251("абвгдеёжзийклмнопрстуфхцчшщъыьэюя", &lower));
    ASSERT_TRUE(vesko::utf8ToWin1251("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", &upper));
    std::string yo, YO;
    vesko::utf8ToWin1251("ё", &yo);
    vesko::utf8ToWin1251("Ё", &YO);
    EXPECT_EQ(call(UniforCopy::Engine, host, "T " + lower),
              "abvgde" + yo + "zhziiklmnoprstufkhtschshshch''y'eiuia");
    EXPECT_EQ(call(UniforCopy::Engine, host, "T " + upper),
              "ABVGDE" + YO + "ZhZIIKLMNOPRSTUFKhTsChShShch''Y'EIuIa");
    std::string name;
    vesko::utf8ToWin1251("Щукин \"1\"", &name);
    EXPECT_EQ(call(UniforCopy::Engine, host, "T " + name), "Shchukin 1");
    EXPECT_EQ(call(UniforCopy::Engine, host, "Tx"), "");  // the character after the selector is not part of it
}

TEST(Unifor, LongResultsAreCutToTheBuffer) {
    TestHost host;
    std::string letters(3000, '\xF9');  // щ: four Latin letters each
    // 3000 letters at four bytes each make 12000 bytes, so the result stops at kUniforResultSize -
    // 1 bytes before the terminator.
    EXPECT_EQ(call(UniforCopy::Engine, host, "T " + letters).size(), vesko::format::kUniforResultSize - 1);
}

TEST(Unifor, MenuLookups) {
    // The process id keeps parallel runs from sharing a directory.
    auto dir = std::filesystem::temp_directory_path() / ("vesko_menu_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(dir / "lang.mnu") << "rus\r\nRussian\r\neng\r\nEnglish\r\nest\r\nEstonian\r\n";
    // The file sits one level above the menu directory, so the traversal rows below would reach it
    // if the name check let them through.
    std::ofstream(dir.parent_path() / "SECRET.MNU") << "a\nleak\n";
    TestHost host;
    // masterFileDirectory must end with its separator, because the menu name is appended directly.
    host.directory = dir.string() + "/";
    struct { const char* argument; const char* expected; } rows[] = {
        {"NLANG.MNUeng", "English"},
        {"MLANG.MNUe", "est"},      // several pairs match: the last wins
        {"Nlang.mnuRUS", "Russian"},
        {"MLANG.MNUxyz", ""},
        {"MLANG.MNU", "est"},       // an empty key matches every pair
        {"MLANG", ""},              // no ".MNU"
        {"NABSENT.MNUa", ""},
        {"N../SECRET.MNUa", ""},    // a menu name may not leave the database's directory
        {"N/etc/SECRET.MNUa", ""},
    };
    for (auto& row : rows) EXPECT_EQ(call(UniforCopy::FormatLibrary, host, row.argument), row.expected) << row.argument;
    // 120 characters plus the separator and the name pass kMenuPathLimit, so the lookup finds
    // nothing even though the name is valid.
    host.directory = std::string(120, 'd') + "/";
    EXPECT_EQ(call(UniforCopy::FormatLibrary, host, "NLANG.MNUeng"), "");  // past the path limit
    // The engine copy lacks M and N, so it is empty regardless of the path.
    EXPECT_EQ(call(UniforCopy::Engine, host, "NLANG.MNUeng"), "");
    std::filesystem::remove_all(dir);
    std::filesystem::remove(dir.parent_path() / "SECRET.MNU");
}

}  // namespace
