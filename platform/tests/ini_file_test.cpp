/*
 * Tests IniFile parsing and lookup, through parse() on text in memory and open() on files in a
 * temporary directory. Texts are written in UTF-8 and turned into code page 1251 bytes by win(),
 * since names are compared without regard to case in 1251, for Latin and Cyrillic letters alike.
 * The tables pin down the rules: where comments start, which duplicate wins, the forms of line
 * ends, trimming, that any byte but CR and LF is kept, and which texts readInteger accepts.
 */
#include "ini_file.h"

#include "codepage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// Code page 1251 bytes of a UTF-8 literal; null stays null (an absent value in a table).
std::optional<std::string> win(const char* utf8) {
    // A null expectation becomes nullopt, so one EXPECT_EQ covers both found and absent keys
    // against value().
    if (utf8 == nullptr) return std::nullopt;
    return vesko::win1251FromUtf8Literal(utf8);
}

TEST(IniFile, NamesIgnoreLetterCaseInLatinAndCyrillic) {
    // Each section has one key, asked for below in other letter cases, including Ё and letters
    // outside the Russian alphabet such as Ў and Ї.
    vesko::IniFile ini = vesko::IniFile::parse(*win(
        "[Main]\nFontName=Arial\n"
        "[Поиск]\nИмяПоля=книга\n"
        "[ёлка]\nКлюч=ель\n"
        "[Ўзор]\nїжак=ні\n"));
    struct {
        const char* section;
        const char* key;
        const char* expected;  // null: not found
    } rows[] = {
        {"Main", "FontName", "Arial"},
        {"MAIN", "FONTNAME", "Arial"},
        {"mAiN", "fOnTnAmE", "Arial"},
        {"ПОИСК", "имяполя", "книга"},
        {"поиск", "ИМЯПОЛЯ", "книга"},
        {"ЁЛКА", "КЛЮЧ", "ель"},
        {"ўзор", "ЇЖАК", "ні"},
        {"елка", "ключ", nullptr},  // Е is not Ё
        {"Mai", "FontName", nullptr},
        {"Main", "Font", nullptr},
        {"Main2", "FontName", nullptr},
        {"Поиск", "FontName", nullptr},  // a key of another section
    };
    for (const auto& row : rows) {
        // Both sides go through win(), so an absent key compares as nullopt and a found one as
        // 1251 bytes.
        EXPECT_EQ(ini.value(*win(row.section), *win(row.key)), win(row.expected))
            << "[" << row.section << "] " << row.key;
    }
    // ўЗОР mixes cases within one name.
    for (const char* section : {"main", "ПОИСК", "ЁЛКА", "ўЗОР"})
        EXPECT_TRUE(ini.hasSection(*win(section))) << section;
    // елка is not found because Е and Ё are distinct letters under case folding.
    for (const char* section : {"Mai", "Main2", "елка"}) EXPECT_FALSE(ini.hasSection(*win(section))) << section;
}

TEST(IniFile, SemicolonIsACommentOnlyAtTheStartOfALine) {
    // Blanks and tabs before ";" still make a comment line; a ";" later in a line belongs to the
    // value.
    vesko::IniFile ini = vesko::IniFile::parse(
        "[S]\n"
        "; a=1\n"
        "   ;b=2\n"
        "\t;c=3\n"
        ";[T]\n"
        "Url = http://host/a;b=c\n"
        "Note=text ; not a comment\n"
        "d=4\n");
    // Neither the text after ";" nor the whole commented line may be stored as a key.
    for (const char* key : {"a", "; a", "b", ";b", "c", ";c"}) EXPECT_EQ(ini.value("S", key), std::nullopt) << key;
    EXPECT_EQ(ini.value("S", "Url"), "http://host/a;b=c");
    EXPECT_EQ(ini.value("S", "Note"), "text ; not a comment");
    EXPECT_FALSE(ini.hasSection("T"));
    EXPECT_EQ(ini.value("S", "d"), "4");  // the commented header did not start a section
}

TEST(IniFile, FirstSectionAndFirstKeyOfANameWin) {
    // Holds duplicate keys within one section and a repeated section header in another case.
    vesko::IniFile ini = vesko::IniFile::parse(
        "[Main]\na=first\na=second\nA=third\n"
        "[Other]\nb=1\n"
        "[MAIN]\na=later\nc=only under the second header\n"
        "[Third]\nx=after the repeat\n");
    // a=second and A=third do not replace the first value.
    EXPECT_EQ(ini.value("Main", "a"), "first");
    // The repeated [MAIN] header does not reopen Main, so c is found nowhere.
    EXPECT_EQ(ini.value("Main", "c"), std::nullopt);
    EXPECT_EQ(ini.value("Other", "b"), "1");
    EXPECT_EQ(ini.value("Other", "c"), std::nullopt);  // the repeated header's keys go nowhere
    // A later header with a new name starts a section again as usual.
    EXPECT_EQ(ini.value("Third", "x"), "after the repeat");
}

TEST(IniFile, MissingKeysAndSectionsGiveFallbacks) {
    vesko::IniFile ini = vesko::IniFile::parse("before=1\n[S]\nk=v\n[Empty]\n");
    EXPECT_EQ(ini.value("", "before"), std::nullopt);  // keys before any header belong nowhere
    EXPECT_EQ(ini.value("S", "before"), std::nullopt);
    EXPECT_EQ(ini.value("S", "missing"), std::nullopt);
    EXPECT_EQ(ini.value("Absent", "k"), std::nullopt);
    EXPECT_TRUE(ini.hasSection("Empty"));
    EXPECT_TRUE(ini.hasSection("s"));
    EXPECT_FALSE(ini.hasSection("Absent"));
    // The empty name is never a section, even with keys before the first header.
    EXPECT_FALSE(ini.hasSection(""));

    EXPECT_EQ(ini.readString("S", "k", "fallback"), "v");
    EXPECT_EQ(ini.readString("S", "missing", "fallback"), "fallback");
    EXPECT_EQ(ini.readString("Absent", "k", "fallback"), "fallback");
    // The readers fall back on a missing key in an existing empty section just as on a missing
    // section.
    EXPECT_EQ(ini.readInteger("Empty", "n", 5), 5);
    EXPECT_EQ(ini.readInteger("Empty", "n", -12), -12);
    EXPECT_TRUE(ini.readBool("Empty", "flag", true));
    EXPECT_FALSE(ini.readBool("Empty", "flag", false));
}

TEST(IniFile, EmptyTextHasNoSections) {
    // Text of only a byte-order mark, or only line breaks and blanks, must parse to no sections.
    for (std::string_view text : {""sv, "\xEF\xBB\xBF"sv, "\n\r\n\r  \t\n"sv}) {
        vesko::IniFile ini = vesko::IniFile::parse(text);
        // The size labels the failing case, since the texts themselves print badly.
        EXPECT_FALSE(ini.hasSection("")) << text.size();
        EXPECT_EQ(ini.readString("Main", "k", "d"), "d");
    }
}

TEST(IniFile, LineEndsAndByteOrderMark) {
    struct {
        const char* name;
        const char* text;
    } rows[] = {
        {"LF", "[S]\na=1\nb = two words\nc=last\n"},
        {"CR LF", "[S]\r\na=1\r\nb = two words\r\nc=last\r\n"},
        {"CR", "[S]\ra=1\rb = two words\rc=last\r"},
        {"LF, no final break", "[S]\na=1\nb = two words\nc=last"},
        {"CR LF, no final break", "[S]\r\na=1\r\nb = two words\r\nc=last"},
        {"CR, no final break", "[S]\ra=1\rb = two words\rc=last"},
        {"mixed, blank lines", "\r\n[S]\r\n\r\ra=1\n\n\rb = two words\r\rc=last"},
        {"byte-order mark", "\xEF\xBB\xBF[S]\r\na=1\r\nb = two words\r\nc=last\r\n"},
    };
    // Every form must give the same three values, so a lone CR ends a line, CR LF is one break,
    // and blank lines between them are skipped.
    for (const auto& row : rows) {
        vesko::IniFile ini = vesko::IniFile::parse(row.text);
        EXPECT_EQ(ini.value("S", "a"), "1") << row.name;
        EXPECT_EQ(ini.value("S", "b"), "two words") << row.name;
        EXPECT_EQ(ini.value("S", "c"), "last") << row.name;
    }
}

TEST(IniFile, LinesWithoutEqualsAreIgnored) {
    // A line without "=" is skipped without ending the section, so second still belongs to S.
    vesko::IniFile ini = vesko::IniFile::parse("[S]\nfirst=1\njust some words\nFlag\n  \t \nsecond=2\n");
    EXPECT_EQ(ini.value("S", "first"), "1");
    EXPECT_EQ(ini.value("S", "second"), "2");
    EXPECT_EQ(ini.value("S", "just some words"), std::nullopt);
    EXPECT_EQ(ini.value("S", "Flag"), std::nullopt);
}

TEST(IniFile, SectionHeaderForms) {
    // Blanks inside the brackets are trimmed, text after "]" is dropped, and a header with no
    // closing bracket still names its section.
    for (const char* header : {"[Main]", "[ Main\t]", "  \t[Main]  ", "[Main] trailing=text", "[Main"}) {
        // The earlier [Other] with k=wrong shows that the header switched sections rather than k
        // leaking from before it.
        vesko::IniFile ini = vesko::IniFile::parse("[Other]\nk=wrong\n"s + header + "\nk=v\n");
        EXPECT_EQ(ini.value("Main", "k"), "v") << header;
        // The text after the header must not become a key.
        EXPECT_EQ(ini.value("Main", "trailing"), std::nullopt) << header;
    }
}

TEST(IniFile, NamesAndValuesAreTrimmedAndOtherwiseKept) {
    vesko::IniFile ini = vesko::IniFile::parse(
        "[S]\n"
        " \t key \t = \t value with  inner \t blanks \t \n"
        "quoted = \"x\"  \n"
        "single='y'\n"
        "equals=a=b=c\n"
        "empty=\n"
        "blank = \t \n"
        "backslashes=C:\\dir\\n\\\n"
        "commas=a, b,c\n");
    // Only the outer blanks and tabs are trimmed; inner runs stay as written.
    EXPECT_EQ(ini.value("S", "key"), "value with  inner \t blanks");
    // Quotes of either kind are kept, not stripped.
    EXPECT_EQ(ini.value("S", "quoted"), "\"x\"");
    EXPECT_EQ(ini.value("S", "single"), "'y'");
    // The value begins after the first "=", so later ones stay in it.
    EXPECT_EQ(ini.value("S", "equals"), "a=b=c");
    EXPECT_EQ(ini.value("S", "empty"), "");
    // An empty value is found and returned as is, not replaced by the fallback.
    EXPECT_EQ(ini.readString("S", "empty", "fallback"), "");
    EXPECT_EQ(ini.value("S", "blank"), "");
    // Backslashes are plain characters, not escapes.
    EXPECT_EQ(ini.value("S", "backslashes"), "C:\\dir\\n\\");
    EXPECT_EQ(ini.value("S", "commas"), "a, b,c");
}

TEST(IniFile, AnyByteIsKeptInNamesAndValues) {
    // Every byte but the two line-break bytes, in a value: none of them may end it,
    // cut it or change it (the first and last are not blanks, so trimming leaves them).
    std::string all;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n') all += static_cast<char>(b);
    // It also holds a key and value with embedded NUL bytes and a byte-order mark at the start of
    // a later line, so the parser must go by lengths, not C strings.
    std::string text = "[S]\nall=" + all + "\nk\0ey=va\0lue\x98\n\xEF\xBB\xBFmark=1\n"s;
    vesko::IniFile ini = vesko::IniFile::parse(text);
    EXPECT_EQ(ini.value("S", "all"), all);
    EXPECT_EQ(ini.value("S", "k\0ey"sv), "va\0lue\x98"s);
    // A lookup of "k" fails, showing that the NUL did not cut the key short.
    EXPECT_EQ(ini.value("S", "k"), std::nullopt);
    EXPECT_EQ(ini.value("S", "\xEF\xBB\xBFmark"), "1");  // a mark is skipped only at the start
    EXPECT_EQ(ini.value("S", "mark"), std::nullopt);
}

TEST(IniFile, IntegersAreWholeDecimalNumbersInRange) {
    // Differs from every accepted row's expectation, so a rejected text shows up as the fallback.
    constexpr std::int32_t kFallback = -7;
    // Accepted texts are an optional single sign and decimal digits within the int32 range;
    // -2147483648 is written as -2147483647 - 1 because 2147483648 alone overflows int as a
    // literal.
    struct {
        const char* text;
        std::int32_t expected;
    } rows[] = {
        {"0", 0},
        {"42", 42},
        {"-17", -17},
        {"+5", 5},
        {" \t12\t ", 12},
        {"007", 7},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", kFallback},
        {"-2147483649", kFallback},
        {"+2147483648", kFallback},
        {"99999999999999999999999999", kFallback},
        {"", kFallback},
        {"+", kFallback},
        {"-", kFallback},
        {"+-1", kFallback},
        {"--1", kFallback},
        {"12abc", kFallback},
        {"abc", kFallback},
        {"1.5", kFallback},
        {"1e3", kFallback},
        {"0x10", kFallback},
        {"1 2", kFallback},
        {"- 3", kFallback},
        {"5;", kFallback},
    };
    for (const auto& row : rows) {
        // Each text becomes the value of v in a fresh section; values are trimmed first, so "
        // \t12\t " reads as 12.
        vesko::IniFile ini = vesko::IniFile::parse("[N]\nv="s + row.text + "\n");
        EXPECT_EQ(ini.readInteger("N", "v", kFallback), row.expected) << '"' << row.text << '"';
    }
}

TEST(IniFile, BooleansAreReadAsIntegers) {
    struct {
        const char* text;  // null: the key is absent
        bool fallback;
        bool expected;
    } rows[] = {
        {"0", true, false},   {"1", false, true},     {"-3", false, true},      {"+0", true, false},
        {"yes", true, true},  {"yes", false, false},  {"true", false, false},   {"", true, true},
        {"", false, false},   {nullptr, true, true},  {nullptr, false, false},
    };
    // readBool takes any nonzero integer as true and zero as false; text that is no integer, such
    // as yes, true or empty, gives the fallback.
    for (const auto& row : rows) {
        // A null text writes another key, so flag is absent rather than empty.
        std::string text = row.text ? "[B]\nflag="s + row.text + "\n" : "[B]\nother=0\n";
        vesko::IniFile ini = vesko::IniFile::parse(text);
        EXPECT_EQ(ini.readBool("B", "flag", row.fallback), row.expected)
            << (row.text ? row.text : "(absent)") << " fallback " << row.fallback;
    }
}

class IniFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep the directory apart from other tests and parallel test
        // runs.
        dir_ = std::filesystem::temp_directory_path() /
               ("vesko_ini_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& bytes) const {
        // Binary mode keeps CR LF and 1251 bytes as given; the temporary stream is flushed and
        // closed at the end of the statement, before the path is returned.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return (dir_ / name).string();
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

TEST_F(IniFileOnDisk, OpensByNameWithoutRegardToCase) {
    // The name is upper case on disk and asked for in lower case, so open must find it without
    // regard to case.
    write("VESKOR0.INI", *win("[Main]\r\nFontName=Arial\r\n[Поиск]\r\nItemName0=Термин\r\n"));
    std::optional<vesko::IniFile> ini = vesko::IniFile::open(path("veskor0.ini"));
    ASSERT_TRUE(ini.has_value());
    EXPECT_EQ(ini->readString("MAIN", "fontname", ""), "Arial");
    // A Cyrillic section name looked up in another case, from a file read off disk.
    EXPECT_EQ(ini->value(*win("поиск"), "ITEMNAME0"), win("Термин"));
}

TEST_F(IniFileOnDisk, MissingOrUnreadableFilesGiveNothing) {
    EXPECT_FALSE(vesko::IniFile::open(path("absent.ini")).has_value());
    EXPECT_FALSE(vesko::IniFile::open(path("no_such_dir/absent.ini")).has_value());
    // A directory named like an ini file must not open as one.
    std::filesystem::create_directories(dir_ / "folder.ini");
    EXPECT_FALSE(vesko::IniFile::open(path("folder.ini")).has_value());
}

TEST_F(IniFileOnDisk, EmptyFileOpensWithoutSections) {
    std::optional<vesko::IniFile> ini = vesko::IniFile::open(write("empty.ini", ""));
    ASSERT_TRUE(ini.has_value());
    EXPECT_FALSE(ini->hasSection("Main"));
    EXPECT_EQ(ini->readInteger("Main", "MaxCont", 5), 5);
}

TEST_F(IniFileOnDisk, LongValueIsReadWhole) {
    std::string longValue;
    // Counters separated by ";" give a text with no repeating stretch, so a dropped or doubled
    // piece changes it.
    for (int i = 0; longValue.size() < 100'000; ++i) longValue += std::to_string(i) + ";";  // no stretch repeats
    longValue.resize(100'000);
    std::optional<vesko::IniFile> ini =
        vesko::IniFile::open(write("long.ini", "[Main]\r\nbefore=1\r\nLong=" + longValue + "\r\nafter=2"));
    ASSERT_TRUE(ini.has_value());
    std::optional<std::string> found = ini->value("Main", "Long");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->size(), longValue.size());
    EXPECT_TRUE(*found == longValue);  // not EXPECT_EQ: a failure would print 100 000 bytes twice
    // The keys around the long value must still be read, so the value did not swallow its
    // neighbours.
    EXPECT_EQ(ini->value("Main", "before"), "1");
    EXPECT_EQ(ini->value("Main", "after"), "2");
}

}  // namespace
