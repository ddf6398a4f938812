// The workstation's shell without a display: settings, text helpers, catalogue and the
// opening of the databases.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "codepage.h"
#include "isis32.h"
#include "search/search_types.h"
#include "base/text_helpers.h"
#include "base/databases.h"
#include "base/messages.h"
#include "base/settings.h"
#include "test_database.h"

namespace veskoudc {
namespace {

using vesko::test::TempDir;

// Test texts are written in UTF-8 and converted to the code page 1251 bytes that the code under
// test works with.
std::string win(const std::string& utf8) { return vesko::win1251FromUtf8Literal(utf8); }

// Writes the bytes as given, in binary, so line ends such as "\r\n" reach the readers unchanged.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A working directory of the test's own, ending in "/".
class ShellTest : public ::testing::Test {
protected:
    std::string wd() const { return dir_.path(""); }
    std::string file(const std::string& name) const { return dir_.path(name); }
    // Each test gets a fresh temporary directory, which serves as the working directory.
    TempDir dir_;
};

TEST_F(ShellTest, SettingsTakeEveryKeyOrItsDefault) {
    struct Case {
        const char* name;
        const char* ini;  // nullptr: no configuration file
        std::string fontName, dataDirectory, upperCase, alphabet;
        bool conversion, scalable;
        int maxCont;
        std::string helpFile;
    };
    const std::string w = wd();
    // In "every key" the section is written "[main]" and is still found. Datapath ".\\DATA\\"
    // becomes w + "DATA/", an absolute UCTabpath stays as written, the relative ACTabpath gets the
    // working directory, and Scalable=2 reads as true.
    const Case cases[] = {
        {"no file", nullptr, "Arial", w, "", "", true, false, 5, w + "wrvesko.hlp"},
        {"empty [Main]", "[Main]\n", "Arial", w, "", "", true, false, 5, w + "wrvesko.hlp"},
        {"every key",
         "[main]\r\nFontName=Times\r\nDatapath=.\\DATA\\\r\nUCTabpath=/tabs/uc.tab\r\nACTabpath=ac\\x.tab\r\n"
         "BaseCodeDos=0\r\nScalable=2\r\nMaxCont=12\r\nHLPFILE=help.htm",
         "Times", w + "DATA/", "/tabs/uc.tab", w + "ac/x.tab", false, true, 12, w + "help.htm"},
        {"unreadable numbers take defaults", "[Main]\nBaseCodeDos=yes\nScalable=\nMaxCont=5x\n", "Arial", w, "", "",
         true, false, 5, w + "wrvesko.hlp"},
        {"short data path is the working directory", "[Main]\nDatapath=.\\\n", "Arial", w, "", "", true, false, 5,
         w + "wrvesko.hlp"},
        {"keys outside [Main] are not seen", "FontName=Times\n[Search]\nMaxCont=9\n", "Arial", w, "", "", true, false,
         5, w + "wrvesko.hlp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed before each case, so a case without a file does not see the previous
        // case's file.
        std::remove(file("veskor0.ini").c_str());
        if (c.ini) writeFile(file("veskor0.ini"), c.ini);
        // With no arguments the configuration is veskor0.ini in the working directory; with no
        // locale given, the language is Russian.
        Settings s = readSettings(w, {});
        EXPECT_EQ(s.configurationPath, w + "veskor0.ini");
        EXPECT_EQ(s.fontName, c.fontName);
        EXPECT_EQ(s.dataDirectory, c.dataDirectory);
        EXPECT_EQ(s.upperCaseTablePath, c.upperCase);
        EXPECT_EQ(s.alphabetTablePath, c.alphabet);
        EXPECT_EQ(s.conversionSwitch, c.conversion);
        EXPECT_EQ(s.scalable, c.scalable);
        EXPECT_EQ(s.maxCont, c.maxCont);
        EXPECT_EQ(s.helpFile, c.helpFile);
    }
}

TEST_F(ShellTest, TheFirstParameterNamesTheConfigurationAndMessageFile) {
    std::filesystem::create_directory(file("conf"));
    // VeskoMsg is taken relative to the working directory, not to the configuration file's
    // directory, hence the "conf/" in its value.
    writeFile(file("conf/my.ini"), "[Main]\nVeskoMsg=conf/texts.txt\nMaxCont=3\n");
    writeFile(file("conf/texts.txt"), "zero\r\none\r\ntwo");
    Settings s = readSettings(wd(), {"conf/my.ini"});
    EXPECT_EQ(s.configurationPath, wd() + "conf/my.ini");
    EXPECT_EQ(s.maxCont, 3);
    // Three lines with CR LF ends and no final break: the last line counts, and numbers 3 and -1
    // fall outside and give the empty text.
    ASSERT_EQ(s.messages.count(), 3);
    EXPECT_EQ(s.messages.text(1), "one");
    EXPECT_EQ(s.messages.text(2), "two");
    EXPECT_EQ(s.messages.text(3), "");
    EXPECT_EQ(s.messages.text(-1), "");
}

// The language of a start: the option wins over the configuration's key, which wins over
// the system's locale; a language without a translation gives Russian.
TEST(Language, OptionThenConfigurationThenLocaleThenRussian) {
    struct Case {
        const char *system, *configured, *option, *expected;
    };
    // An empty locale and "C" give Russian; configured and option values are read in any case, as
    // "EN" shows.
    const Case cases[] = {
        {"", "", "", "ru"},
        {"C", "", "", "ru"},
        {"en_US.UTF-8", "", "", "en"},
        {"en-GB", "", "", "en"},
        {"ru_RU.UTF-8", "", "", "ru"},
        {"en_US.UTF-8", "ru", "", "ru"},  // the configuration over the locale
        {"ru_RU", "EN", "", "en"},
        {"ru_RU", "en", "ru", "ru"},  // the option over both
        {"", "ru", "en", "en"},
        {"de_DE.UTF-8", "", "", "ru"},  // no translation: Russian
        {"en_US", "de", "", "ru"},      // the chosen language counts, even without a translation
        {"en_US", "", "fr", "ru"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " | " + c.configured + " | " + c.option);
        EXPECT_EQ(chooseLanguage(c.system, c.configured, c.option), c.expected);
    }
}

TEST(Language, TheOptionLeavesTheConfigurationParameterInPlace) {
    struct Case {
        std::vector<std::string> arguments;
        std::string configuration, language;
    };
    // A value-less "--lang" at the end is dropped. After "--", the text "--lang" becomes the
    // configuration file and "en" is ignored as a second plain argument.
    const Case cases[] = {
        {{}, "", ""},
        {{"my.ini"}, "my.ini", ""},
        {{"--lang", "en"}, "", "en"},
        {{"my.ini", "--lang", "en"}, "my.ini", "en"},
        {{"--lang=en", "my.ini", "other.ini"}, "my.ini", "en"},
        {{"--lang"}, "", ""},
        {{"--", "--lang", "en"}, "--lang", ""},  // after "--" nothing is an option
    };
    for (const Case& c : cases) {
        const StartArguments start = parseStartArguments(c.arguments);
        EXPECT_EQ(start.configurationFile, c.configuration);
        EXPECT_EQ(start.language, c.language);
    }
}

// The message, help and catalogue files of the language stand beside the Russian ones with
// ".en" before their extension; without the English message file the start is Russian.
TEST_F(ShellTest, TheLanguageTakesItsOwnFilesBesideTheRussianOnes) {
    // Datapath ".\\" makes the data directory the working directory, where the catalogue files are
    // written.
    writeFile(file("veskor0.ini"), "[Main]\nVeskoMsg=MSG.TXT\nHLPFILE=help.hlp\nDatapath=.\\\n");
    writeFile(file("MSG.TXT"), "\nfirst\n");
    // The English candidate is "MSG.en.TXT"; this file differs in case and is still found.
    writeFile(file("msg.EN.txt"), "\none\n");  // found without regard to case
    writeFile(file("help.en.hlp"), "<html></html>");
    // Only the English catalogue exists, and it holds nothing but a "*" line, so it reads as
    // empty.
    writeFile(file("dbnam3.en.mnu"), "*\n");

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* system;
        const char *language, *message, *help;
    };
    const Case cases[] = {
        {"the locale", {}, "en_US.UTF-8", "en", "one", "help.en.hlp"},
        {"the option over the locale", {"--lang", "ru"}, "en_US.UTF-8", "ru", "first", "help.hlp"},
        {"no choice at all", {}, "", "ru", "first", "help.hlp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Settings s = readSettings(wd(), c.arguments, c.system);
        EXPECT_EQ(s.language, c.language);
        EXPECT_EQ(s.messages.text(1), c.message);
        EXPECT_EQ(s.helpFile, wd() + c.help);
    }

    // The catalogue of the language: the English one is there (and empty), the Russian not.
    Databases databases;
    // English settings find dbnam3.en.mnu and stop at CatalogueEmpty. Russian settings look for
    // dbnam3.mnu, which is absent, and report that path.
    EXPECT_EQ(openDatabases(readSettings(wd(), {"--lang", "en"}), &databases).status, OpeningStatus::CatalogueEmpty);
    const OpeningResult russian = openDatabases(readSettings(wd(), {}), &databases);
    EXPECT_EQ(russian.status, OpeningStatus::CatalogueMissing);
    EXPECT_EQ(russian.path, wd() + "dbnam3.mnu");

    // The key in the configuration, and no English message file: Russian throughout, even
    // though the English help file is there.
    writeFile(file("veskor0.ini"), "[Main]\nVeskoMsg=MSG.TXT\nHLPFILE=help.hlp\nLanguage=en\n");
    // The configured language holds while the English message file exists.
    EXPECT_EQ(readSettings(wd(), {}).language, "en");
    std::remove(file("msg.EN.txt").c_str());
    // Once that file is removed, even the option "en" falls back to Russian, and the help file
    // follows although help.en.hlp exists.
    const Settings russianOnly = readSettings(wd(), {"--lang", "en"});
    EXPECT_EQ(russianOnly.language, "ru");
    EXPECT_EQ(russianOnly.messages.text(1), "first");
    EXPECT_EQ(russianOnly.helpFile, wd() + "help.hlp");
}

TEST_F(ShellTest, TheFileOfALanguageHasItsNameBeforeTheExtension) {
    std::filesystem::create_directory(file("dir.d"));
    // The file inside a directory with a dot in its name shows that only a dot in the last
    // component starts an extension.
    for (const char* name : {"a.en.txt", "dir.d/plain.en"}) writeFile(file(name), "");
    const std::pair<std::string, std::string> cases[] = {
        {"a.txt", "a.en.txt"},
        {"dir.d/plain", "dir.d/plain.en"},  // a point of the directory is no extension
        {"missing.txt", "missing.txt"},
    };
    for (const auto& [given, expected] : cases) EXPECT_EQ(languageFile(file(given), "en"), file(expected)) << given;
    // For Russian the path is returned as given, without any file lookup.
    EXPECT_EQ(languageFile(file("a.txt"), "ru"), file("a.txt"));
}

TEST(MessageList, LinesEndInLfCrLfOrCr) {
    // A final line end adds no empty line, while an empty line between two ends is kept.
    EXPECT_EQ(splitLines("a\nb\r\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(splitLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(splitLines("").empty());
    MessageList missing;
    EXPECT_FALSE(missing.load("/no/such/file"));
    EXPECT_EQ(missing.count(), 0);
}

TEST(NormalizePath, CompletesConfiguredDirectories) {
    const std::string w = "/home/reader/work/";
    // Backslashes become slashes, and a leading "." or a relative name is completed with the
    // working directory. A drive-letter path keeps its letter, and texts as short as "ab" give the
    // working directory.
    const std::pair<const char*, std::string> cases[] = {
        {"", w},
        {".\\", w},
        {"ab", w},
        {".\\DATA\\", w + "DATA/"},
        {"./DATA/", w + "DATA/"},
        {"\\DATA\\", "/DATA/"},
        {"/srv/data/", "/srv/data/"},
        {"C:\\DATA\\", "C:/DATA/"},
        {"DATA\\", w + "DATA/"},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(normalizePath(path, w), expected) << path;
}

TEST(TextHelpers, CompareTrimAndSubfieldMarks) {
    // compareBytes looks at no more than the given count of bytes, and the first differing byte
    // decides the sign.
    EXPECT_EQ(compareBytes("ABC", "ABD", 3), -1);
    EXPECT_EQ(compareBytes("ABD", "ABC", 3), 1);
    EXPECT_EQ(compareBytes("ABC", "ABD", 2), 0);
    EXPECT_EQ(compareBytes("K=", "K=DOG", 2), 0);
    EXPECT_EQ(compareBytes("A", "A\xA0", 2), -1);  // a shorter text reads as zero bytes
    EXPECT_EQ(compareBytes("\xE0", "z", 1), 1);    // bytes compare unsigned
    EXPECT_EQ(compareBytes(std::string("A\0B", 3), std::string("A\0C", 3), 3), -1);  // zero bytes included

    // Only spaces are trimmed from the right: a tab stops the trimming and keeps the space before
    // it.
    EXPECT_EQ(trimRightBlanks("term   "), "term");
    EXPECT_EQ(trimRightBlanks("term \t"), "term \t");
    EXPECT_EQ(trimRightBlanks("   "), "");

    // Each "^" and the code byte after it become the separator, except at the very start of the
    // text, where they vanish. A trailing "^" with no code still yields one separator.
    const std::pair<const char*, const char*> marks[] = {
        {"^aOne^bTwo", "One; Two"}, {"Text^", "Text; "}, {"A^bB^", "A; B; "}, {"plain", "plain"}, {"^a", ""}, {"", ""}};
    for (const auto& [text, expected] : marks) EXPECT_EQ(replaceSubfieldMarks(text, "; "), expected) << text;
}

TEST(TextHelpers, DatabaseTextIsConvertedOnlyWhenTheSwitchIsOn) {
    const std::string window = win("Ёлка №1");
    // With the switch on, window text goes to code page 866 and comes back unchanged; with it off,
    // both directions return the text as it is.
    std::string database = toDatabaseText(window, true);
    EXPECT_NE(database, window);
    EXPECT_EQ(database[0], '\xF0');  // Ё in code page 866
    EXPECT_EQ(fromDatabaseText(database, true), window);
    EXPECT_EQ(toDatabaseText(window, false), window);
    EXPECT_EQ(fromDatabaseText(database, false), database);
}

TEST_F(ShellTest, CatalogueOfPairsOfLines) {
    struct Case {
        const char* name;
        const char* text;
        CatalogueStatus status;
        std::vector<std::string> names;
    };
    // A name line starting with "*" ends the catalogue, a lone last name is kept, CR LF ends are
    // accepted, and names are upper-cased, Cyrillic letters included.
    const Case cases[] = {
        {"third line starts with *", "udc\nClassification\n*****\nMORPH\n", CatalogueStatus::Read, {"UDC"}},
        {"first line starts with *", "*\nUDC\n", CatalogueStatus::Empty, {}},
        {"empty file", "", CatalogueStatus::Empty, {}},
        {"a last name without description, no final break",
         "Udc\r\ndescr\r\nmorph",
         CatalogueStatus::Read,
         {"UDC", "MORPH"}},
        {"Cyrillic names are upper-cased", "\xEA\xED\xE8\xE3\xE8\n", CatalogueStatus::Read, {"\xCA\xCD\xC8\xC3\xC8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file("dbnam3.mnu"), c.text);
        std::vector<std::string> names;
        EXPECT_EQ(readCatalogue(file("dbnam3.mnu"), &names), c.status);
        EXPECT_EQ(names, c.names);
    }
    std::vector<std::string> names;
    // A file that does not exist is Missing, not Empty.
    EXPECT_EQ(readCatalogue(file("none.mnu"), &names), CatalogueStatus::Missing);
}

TEST_F(ShellTest, ParameterFileSetsTenDirectories) {
    const std::string data = wd() + "data/";
    std::filesystem::create_directory(file("data"));
    // The first four lines are all skipped: one has no "=", 11 and 0 are out of range, and X is
    // not a number. " 1 " is trimmed to 1, "3" appears twice, and "10=" sets an empty value.
    writeFile(file("data/UDC.PAR"),
              "comment line\n11=X\n0=Y\nX=Z\n2=.\\MST\\\n3=/srv/if/\n3=/srv/inverted/\n10=\r\n 1 =/one/\n");
    auto entries = readParameterFile(data, "UDC", wd());
    EXPECT_EQ(entries[0], "/one/");
    EXPECT_EQ(entries[1], wd() + "MST/");
    EXPECT_EQ(entries[2], "/srv/inverted/");  // a later line wins
    EXPECT_EQ(entries[9], wd());              // a text of fewer than three characters
    // Slots 4 to 9 are never set and keep the data directory, which is already absolute.
    for (int i : {3, 4, 5, 6, 7, 8}) EXPECT_EQ(entries[static_cast<size_t>(i)], data) << i;

    // Without MORPH.PAR, all ten slots hold the data directory as given.
    auto without = readParameterFile(data, "MORPH", wd());
    for (const std::string& entry : without) EXPECT_EQ(entry, data);
}

TEST(SearchTypes, DefaultsAndEveryKey) {
    // An empty configuration yields one search type with a generated name, no prefix and
    // dictionary kind 0, no qualifiers, and all three switches off.
    SearchTypeList defaults = readSearchTypes(vesko::IniFile::parse(""));
    ASSERT_EQ(defaults.types.size(), 1u);
    EXPECT_EQ(defaults.types[0].name, win("Термин0"));
    EXPECT_EQ(defaults.types[0].prefix, "");
    EXPECT_EQ(defaults.types[0].dictionaryKind, 0);
    EXPECT_TRUE(defaults.qualifiers.empty());
    EXPECT_FALSE(defaults.expandWordForms || defaults.complexSearch || defaults.sequentialSearch);

    // ItemNumb=2 gives two types; the second has no ItemName1 and gets the generated name.
    // CvalifNumb=2 gives two qualifiers though only some of their keys are set, and DeflexKW,
    // ComplSearch and SeqSearch turn on the three switches.
    SearchTypeList list = readSearchTypes(vesko::IniFile::parse(
        "[Search]\nItemNumb=2\nItemName0=Words\nItemPref0=K=\nItemDictionType0=1\nItemMenu0=M.MNU\n"
        "ItemF8For0=BRF\nItemPref1=U=\nSeqSearch=1\nComplSearch=1\nCvalifNumb=2\nCvalifName0=any\n"
        "CvalifValue1=/(2)\nDeflexKW=1\n"));
    ASSERT_EQ(list.types.size(), 2u);
    EXPECT_EQ(list.types[0].name, "Words");
    EXPECT_EQ(list.types[0].prefix, "K=");
    EXPECT_EQ(list.types[0].dictionaryKind, 1);
    EXPECT_EQ(list.types[0].menuFile, "M.MNU");
    EXPECT_EQ(list.types[0].fullDisplayFormat, "BRF");
    EXPECT_EQ(list.types[1].name, win("Термин1"));
    EXPECT_EQ(list.types[1].prefix, "U=");
    ASSERT_EQ(list.qualifiers.size(), 2u);
    EXPECT_EQ(list.qualifiers[0].name, "any");
    EXPECT_EQ(list.qualifiers[0].value, "");
    EXPECT_EQ(list.qualifiers[1].value, "/(2)");
    EXPECT_TRUE(list.expandWordForms && list.complexSearch && list.sequentialSearch);
}

// The sample databases of the build, opened as the workstation opens them.
class OpeningTest : public ShellTest {
protected:
    // Writes a fresh veskor0.ini with the given Datapath and any extra sections, then reads the
    // settings from it.
    Settings settingsFor(const std::string& dataDirectory, const char* search = "") {
        writeFile(file("veskor0.ini"), "[Main]\nDatapath=" + dataDirectory + "\n" + search);
        return readSettings(wd(), {});
    }
    // The key is copied into a zeroed buffer of the library's term size, leaving room for the
    // terminating zero; these tests read a positive result as terms found.
    static int32_t terms(int32_t space, const char* key) {
        char term[ISIS_TERM_SIZE] = {};
        std::strncpy(term, key, sizeof term - 1);
        return IsisTrmReadMap(space, 0, term);
    }
    Databases databases_;
    // Closing in TearDown runs after failed assertions too, and closeDatabases skips handles that
    // are still 0.
    void TearDown() override { closeDatabases(&databases_); }
};

TEST_F(OpeningTest, OpensTheFirstTwoCatalogueDatabases) {
    // VESKO_DATA_DIR is the build's sample data; its catalogue lists UDC first, and entry 1's
    // directories resolve to that same data directory.
    Settings settings = settingsFor(VESKO_DATA_DIR "/");
    OpeningResult result = openDatabases(settings, &databases_);
    ASSERT_EQ(result.status, OpeningStatus::Opened);
    ASSERT_EQ(databases_.catalogue.size(), 2u);
    EXPECT_EQ(databases_.currentName, "UDC");
    EXPECT_EQ(databases_.catalogue[0].databaseDirectory, VESKO_DATA_DIR "/");
    EXPECT_EQ(databases_.catalogue[0].invertedDirectory, VESKO_DATA_DIR "/");
    // Only entry 1 gets its directories filled.
    EXPECT_TRUE(databases_.catalogue[1].databaseDirectory.empty());
    EXPECT_GT(terms(databases_.space1, "U=."), 0);  // the classification's root
    char term[ISIS_TERM_SIZE] = {};
    EXPECT_GT(IsisTrmReadMap(databases_.space2, 0, term), 0);  // the morphology database has terms
    // UDC.ini beside the database gives the search types.
    EXPECT_EQ(readSearchTypes(databases_.searchTypeSource).types.size(), 6u);
}

TEST_F(OpeningTest, WithoutTheDatabaseIniTheConfigurationGivesTheSearchTypes) {
    std::filesystem::create_directory(file("data"));
    // A one-entry catalogue whose name is lower-case; it is stored upper-cased as UDC.
    writeFile(file("data/dbnam3.mnu"), "udc\nthe classification only\n");
    // Slots 2 and 3 point at the sample data, so the database opens from there, while slot 10
    // keeps data/, where no UDC.ini lies.
    writeFile(file("data/UDC.PAR"), "2=" VESKO_DATA_DIR "/\n3=" VESKO_DATA_DIR "/\n");
    Settings settings = settingsFor(".\\data\\", "[Search]\nItemNumb=2\n");
    ASSERT_EQ(openDatabases(settings, &databases_).status, OpeningStatus::Opened);
    ASSERT_EQ(databases_.catalogue.size(), 1u);
    // Slot 10 was not set, so the database directory is the data directory ".\\data\\" completed
    // to wd() + "data/".
    EXPECT_EQ(databases_.catalogue[0].databaseDirectory, wd() + "data/");
    EXPECT_GT(terms(databases_.space1, "U=."), 0);
    char term[ISIS_TERM_SIZE] = {};
    EXPECT_LE(IsisTrmReadMap(databases_.space2, 0, term), 0);  // one database: space 2 stays empty
    // With no UDC.ini in data/, the configuration's [Search] with ItemNumb=2 gives the two types.
    EXPECT_EQ(readSearchTypes(databases_.searchTypeSource).types.size(), 2u);
}

TEST_F(OpeningTest, CatalogueProblemsOpenNothing) {
    // Datapath ".\\" puts the catalogue in the working directory, where none has been written yet.
    Settings settings = settingsFor(".\\");
    OpeningResult missing = openDatabases(settings, &databases_);
    EXPECT_EQ(missing.status, OpeningStatus::CatalogueMissing);
    EXPECT_EQ(missing.path, wd() + "dbnam3.mnu");
    writeFile(file("dbnam3.mnu"), "*\n");
    EXPECT_EQ(openDatabases(settings, &databases_).status, OpeningStatus::CatalogueEmpty);
    // With no parameter file for this 5000-character name, every slot is the working directory,
    // and directory, name and ".ini" together reach past PATH_MAX.
    writeFile(file("dbnam3.mnu"), std::string(5000, 'X') + "\n");
    EXPECT_EQ(openDatabases(settings, &databases_).status, OpeningStatus::PathTooLong);
    // Every failure returns before IsisAppNew, so the application handle stays 0.
    EXPECT_EQ(databases_.application, 0);
}

}  // namespace
}  // namespace veskoudc
