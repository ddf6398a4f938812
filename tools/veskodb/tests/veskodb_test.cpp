/*
 * Tests the code page 866 fallback and the tagged-line parser as plain functions, then runs the
 * veskodb program through the veskodb() helper as a user would. The VeskodbTool fixture gives each
 * test an empty temporary directory named after the process, where the test writes its input files
 * and creates its own databases. The end-to-end tests check exit statuses and exact output. Where
 * an operation must leave database files unchanged or reproduce them, the tests compare those
 * files byte for byte.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "run_veskodb.h"
#include "codepage.h"
#include "tagged_text.h"
#include "text_encoding.h"

namespace {

// Texts that code page 866 cannot hold, as the classification import stores them.
TEST(TextEncoding, SimplifiedForCodePage866) {
    // changed is false where code page 866 holds every character, and stored is what dosToUtf8
    // gives back for the stored bytes. The literal "a\xFF" "b" is split because a b right after
    // \xFF would be read as part of the hex escape.
    struct { const char* utf8; bool changed; const char* stored; } rows[] = {
        {"Оптика «и» № 5", false, "Оптика «и» № 5"},
        {"musée Ångström, Łódź", true, "musee Angstrom, Lodz"},
        {"e\xCC\x81" "te", true, "ete"},  // a combining acute accent is dropped
        {"Æsop, Straße, œuvre", true, "AEsop, Strasse, oeuvre"},
        {"a—b “c” d…", false, "a—b “c” d…"},  // the page holds these
        {"a\u2012b \u201Fc\u201F \u201Bd", true, "a-b \"c\" 'd"},
        {"数 x", true, "? x"},
        {"a\xFF" "b", true, "a?b"},  // not UTF-8
    };
    for (const auto& row : rows) {
        std::string stored;
        // stored is in code page 866, so it is turned back into UTF-8 to compare it with the
        // readable expectation.
        EXPECT_EQ(vesko::toDatabaseTextSimplified(row.utf8, &stored), row.changed) << row.utf8;
        EXPECT_EQ(vesko::dosToUtf8(stored), row.stored) << row.utf8;
    }
}

TEST(TaggedText, LinesTable) {
    // A line parses only when its closing tag matches the opening one and ends the line. The text
    // is everything in between, so an inner <b> or a repeated closing tag stays in it, and tag
    // 1000 must hold a number.
    struct { const char* line; bool ok; int tag; const char* text; } rows[] = {
        {"<10>Title</10>", true, 10, "Title"},
        {"<10>a <b> c</10>", true, 10, "a <b> c"},
        {"<10></10>", true, 10, ""},
        {"<10>x</10></10>", true, 10, "x</10>"},
        {"<1000>5</1000>", true, 1000, "5"},
        {"<1000>x</1000>", false, 0, ""},
        {"<10>x</11>", false, 0, ""},
        {"<10>x", false, 0, ""},
        {"10>x</10>", false, 0, ""},
        {"<>x</>", false, 0, ""},
        {"<1a>x</1a>", false, 0, ""},
        {"<10</10>", false, 0, ""},
    };
    for (auto& row : rows) {
        std::string error;
        auto parsed = vesko::parseTaggedLine(row.line, &error);
        // An ASSERT here stops the test before parsed is dereferenced when no value came back.
        ASSERT_EQ(parsed.has_value(), row.ok) << row.line;
        if (!row.ok) {
            // Every refusal must come with a message.
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(parsed->tag, row.tag) << row.line;
        EXPECT_EQ(parsed->text, row.text) << row.line;
    }
}

// Reads a whole file as bytes, so database files can be compared exactly.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Unlike TermCommands, nothing is created in SetUp; each test makes the databases it needs.
class VeskodbTool : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("veskodb_test_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const std::string& name) { return (dir / name).string(); }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
    std::filesystem::path dir;
};

// The input mixes \n and \r\n line ends, a blank line and an empty last record. Record number 0
// takes the next free number, so the dump numbers the records 1, 2 and 3 and writes plain \n
// lines.
TEST_F(VeskodbTool, ImportDumpImportGivesIdenticalFiles) {
    write("in.txt",
          "<1000>0</1000>\n<10>Классификация</10>\n<12>a <b> ^aX^bY</12>\n"
          "<1000>2</1000>\r\n<3>53</3>\r\n<3>53.1</3>\r\n\n<1000>0</1000>\n");
    ASSERT_EQ(veskodb("create " + path("a")), 0);
    ASSERT_EQ(veskodb("import " + path("a") + " " + path("in.txt")), 0);
    std::string dumped;
    ASSERT_EQ(veskodb("dump " + path("a"), &dumped), 0);
    EXPECT_EQ(dumped,
              "<1000>1</1000>\n<10>Классификация</10>\n<12>a <b> ^aX^bY</12>\n"
              "<1000>2</1000>\n<3>53</3>\n<3>53.1</3>\n<1000>3</1000>\n");
    write("dump.txt", dumped);
    ASSERT_EQ(veskodb("create " + path("b")), 0);
    ASSERT_EQ(veskodb("import " + path("b") + " " + path("dump.txt")), 0);
    // Importing the dump into a second database must give identical .mst and .xrf files, which
    // shows that dump keeps everything import stores.
    EXPECT_EQ(fileBytes(dir / "a.mst"), fileBytes(dir / "b.mst"));
    EXPECT_EQ(fileBytes(dir / "a.xrf"), fileBytes(dir / "b.xrf"));

    std::string part;
    // --from and --to are inclusive.
    ASSERT_EQ(veskodb("dump " + path("a") + " --from 2 --to 2", &part), 0);
    EXPECT_EQ(part, "<1000>2</1000>\n<3>53</3>\n<3>53.1</3>\n");
    ASSERT_EQ(veskodb("dump " + path("a") + " --to 1 --encoding cp1251", &part), 0);
    // "<1000>1</1000>\n" is 15 bytes and "<10>" is 4 more, so byte 20 is the first letter of the
    // title, a single byte in code page 1251.
    EXPECT_EQ(part.substr(0, 20), "<1000>1</1000>\n<10>\xCA");  // К in 1251
}

// Each bad import must exit 1 and leave both files exactly as they were after the good import, so
// import rejects a file as a whole rather than stopping partway.
TEST_F(VeskodbTool, MalformedImportChangesNothing) {
    ASSERT_EQ(veskodb("create " + path("db")), 0);
    write("good.txt", "<1000>0</1000>\n<1>one</1>\n");
    ASSERT_EQ(veskodb("import " + path("db") + " " + path("good.txt")), 0);
    std::string mst = fileBytes(dir / "db.mst"), xrf = fileBytes(dir / "db.xrf");
    // In turn these are: an unclosed field, a field before any <1000> line, record 7 while the
    // database holds only record 1, tag 40000, and field bytes that are not UTF-8.
    const char* bad[] = {
        "<1000>0</1000>\n<1>x</1>\n<2>broken\n",
        "<1>field before a record</1>\n",
        "<1000>7</1000>\n<1>x</1>\n",
        "<1000>0</1000>\n<40000>x</40000>\n",
        "<1000>0</1000>\n<1>\xFF\xFE</1>\n",
    };
    for (const char* text : bad) {
        write("bad.txt", text);
        EXPECT_EQ(veskodb("import " + path("db") + " " + path("bad.txt")), 1) << text;
        EXPECT_EQ(fileBytes(dir / "db.mst"), mst) << text;
        EXPECT_EQ(fileBytes(dir / "db.xrf"), xrf) << text;
    }
    // A missing file argument, a record number or --from value that is not a number, and an
    // unknown command are all command-line errors with exit status 2.
    EXPECT_EQ(veskodb("import " + path("db")), 2);
    EXPECT_EQ(veskodb("delete " + path("db") + " x"), 2);
    EXPECT_EQ(veskodb("dump " + path("db") + " --from x"), 2);
    EXPECT_EQ(veskodb("nonsense"), 2);
    std::string help;
    EXPECT_EQ(veskodb("import --help", &help), 0);
    EXPECT_NE(help.find("SYNOPSIS"), std::string::npos);
}

// delete and undelete take several record numbers and carry on past one that fails, but report
// that failure in the exit status.
TEST_F(VeskodbTool, DeleteUndeleteAndLocks) {
    write("in.txt", "<1000>0</1000>\n<1>a</1>\n<1000>0</1000>\n<1>b</1>\n");
    ASSERT_EQ(veskodb("create " + path("db")), 0);
    ASSERT_EQ(veskodb("import " + path("db") + " " + path("in.txt")), 0);
    EXPECT_EQ(veskodb("delete " + path("db") + " 2"), 0);
    EXPECT_EQ(veskodb("delete " + path("db") + " 2 1"), 1);  // 2 is already deleted; 1 is still done
    EXPECT_EQ(veskodb("undelete " + path("db") + " 1 2"), 0);
    // There is no record 3.
    EXPECT_EQ(veskodb("undelete " + path("db") + " 3"), 1);
    std::string locks;
    ASSERT_EQ(veskodb("locks " + path("db"), &locks), 0);
    EXPECT_EQ(locks, "write_lock 0\nentry_locks 0\n");
    {
        // The fstream is scoped so that it is closed, and its bytes written, before the next run
        // reads the file.
        std::fstream mst(dir / "db.mst", std::ios::in | std::ios::out | std::ios::binary);
        // Eight bytes at offset 24 of db.mst are overwritten directly, so locks has set values to
        // report and unlock has something to clear.
        mst.seekp(24);
        mst.write("\x03\0\0\0\x01\0\0\0", 8);
    }
    ASSERT_EQ(veskodb("locks " + path("db"), &locks), 0);
    EXPECT_EQ(locks, "write_lock 1\nentry_locks 3\n");
    EXPECT_EQ(veskodb("unlock " + path("db")), 0);
    ASSERT_EQ(veskodb("locks " + path("db"), &locks), 0);
    EXPECT_EQ(locks, "write_lock 0\nentry_locks 0\n");
}

TEST_F(VeskodbTool, FormatAndSearch) {
    write("in.txt",
          "<1000>0</1000>\n<3>53</3>\n<200>Физика</200>\n"
          "<1000>0</1000>\n<3>54</3>\n<200>Химия и физика</200>\n"
          "<1000>0</1000>\n<3>55</3>\n<200>Геология</200>\n");
    write("def.idx", "3 field U=\n200 words K=\n");
    write("brief.pft", "'[',v3,'] ',v200\r\n");
    ASSERT_EQ(veskodb("create " + path("db")), 0);
    ASSERT_EQ(veskodb("import " + path("db") + " " + path("in.txt")), 0);
    ASSERT_EQ(veskodb("index " + path("db") + " " + path("def.idx")), 0);

    std::string out;
    // The format is quoted so that the shell passes it as one argument.
    ASSERT_EQ(veskodb("format " + path("db") + " \"v3,' ',v200\" --mfn 2", &out), 0);
    EXPECT_EQ(out, "54 Химия и физика\n");
    // @ names a format file by its path without extension. brief.pft ends in \r\n, yet each output
    // line ends in \n only.
    ASSERT_EQ(veskodb("format " + path("db") + " @" + path("brief") + " --from 2", &out), 0);
    EXPECT_EQ(out, "[54] Химия и физика\n[55] Геология\n");
    EXPECT_EQ(veskodb("format " + path("db") + " @" + path("absent")), 1);
    // A missing record 9 is a failure (1), while --mfn combined with --to is a wrong command line
    // (2).
    EXPECT_EQ(veskodb("format " + path("db") + " v3 --mfn 9"), 1);
    EXPECT_EQ(veskodb("format " + path("db") + " v3 --mfn 1 --to 2"), 2);
    EXPECT_EQ(veskodb("format " + path("db") + " \"v3 ?\" --mfn 1"), 1);  // a format error

    // Both records holding the word физика in field 200 are found, whatever the word's case.
    ASSERT_EQ(veskodb("search " + path("db") + " k=физика", &out), 0);
    EXPECT_EQ(out, "1\n2\n");
    ASSERT_EQ(veskodb("search " + path("db") + " \"k=физика ^ u=54 + u=55\"", &out), 0);
    EXPECT_EQ(out, "1\n3\n");
    // $ ends a prefix term. Only record 2 has both a U= term beginning with 5 and a K= word
    // beginning with Х, and --format prints its v3 instead of its number.
    ASSERT_EQ(veskodb("search " + path("db") + " \"U=5$ * K=Х$\" --format v3", &out), 0);
    EXPECT_EQ(out, "54\n");
    // An unbalanced parenthesis makes the search fail with status 1; it is not a command-line
    // error.
    EXPECT_EQ(veskodb("search " + path("db") + " \"(U=53\""), 1);
}

}  // namespace

namespace {

// Options give the same output whether written spaced or joined with =, and whether they come
// before or after the database argument.
TEST_F(VeskodbTool, CommandLineAsUnixToolsHaveIt) {
    write("in.txt", "<1000>0</1000>\n<1>a</1>\n<1000>0</1000>\n<1>b</1>\n<1000>0</1000>\n<1>c</1>\n");
    ASSERT_EQ(veskodb("create " + path("db")), 0);
    ASSERT_EQ(veskodb("import " + path("db") + " " + path("in.txt")), 0);
    std::string spaced, joined;
    ASSERT_EQ(veskodb("dump " + path("db") + " --from 2 --to 2 --encoding cp1251", &spaced), 0);
    ASSERT_EQ(veskodb("dump --from=2 " + path("db") + " --to=2 --encoding=cp1251", &joined), 0);
    EXPECT_EQ(spaced, "<1000>2</1000>\n<1>b</1>\n");
    EXPECT_EQ(joined, spaced);

    struct Row {
        const char* args;
        const char* message;  // what standard error says, before "Try 'veskodb COMMAND --help'."
    } rows[] = {
        {"dump DB --nope", "veskodb dump: The following argument was not expected: --nope\n"},
        {"dump DB extra", "veskodb dump: The following argument was not expected: extra\n"},
        {"dump", "veskodb dump: DB is required\n"},
        {"dump DB --from", "veskodb dump: --from: 1 required INT missing\n"},
        {"dump DB --encoding latin1", "veskodb dump: --encoding: latin1 not in {utf8,cp1251,cp866}\n"},
        {"import DB FILE --strict", "veskodb import: --strict requires --iso2709\n"},
        {"export DB FILE --skip-long-tags", "veskodb export: --skip-long-tags requires --iso2709\n"},
    };
    for (const Row& row : rows) {
        std::string args = row.args, out;
        // The DB and FILE placeholders are replaced with real paths, so only the options decide
        // each message.
        if (std::size_t at = args.find("DB"); at != std::string::npos) args.replace(at, 2, path("db"));
        if (std::size_t at = args.find("FILE"); at != std::string::npos) args.replace(at, 4, path("in.txt"));
        // The command name is the first word. For the lone "dump", find gives npos and substr
        // takes the whole string.
        std::string command = args.substr(0, args.find(' '));
        EXPECT_EQ(veskodb(args, &out, true), 2) << row.args;
        // Each usage error is its message followed by a hint naming the command's --help.
        EXPECT_EQ(out, std::string(row.message) + "Try 'veskodb " + command + " --help'.\n") << row.args;
    }
}

// A database that does not open is said once, in veskodb's own words: no message of the
// engine (whose texts are Russian) comes before it.
TEST_F(VeskodbTool, ADatabaseThatDoesNotOpenIsSaidInItsOwnWords) {
    // No database is created here, so every command meets a missing one.
    const std::string db = path("absent");
    const std::pair<std::string, std::string> rows[] = {
        {"dump " + db, "veskodb: cannot open " + db + "\n"},
        {"format " + db + " v3", "veskodb: cannot open " + db + "\n"},
        {"terms " + db, "veskodb: cannot open the inverted file of " + db + "\n"},
        {"postings " + db + " U=1", "veskodb: cannot open the inverted file of " + db + "\n"},
    };
    // Each command must exit 1 with exactly one line on standard error.
    for (const auto& [args, message] : rows) {
        std::string out;
        EXPECT_EQ(veskodb(args, &out, true), 1) << args;
        EXPECT_EQ(out, message) << args;
    }
}

TEST_F(VeskodbTool, EveryCommandPrintsItsHelp) {
    std::string overview;
    ASSERT_EQ(veskodb("--help", &overview), 0);
    // The 9 characters of "COMMANDS\n" are skipped. The command list runs from there to the first
    // empty line.
    std::istringstream lines(overview.substr(overview.find("COMMANDS\n") + 9));
    int listed = 0;
    for (std::string line; std::getline(lines, line) && !line.empty(); ++listed) {
        // Each line starts with four spaces, and the name runs from there to the next space.
        std::string name = line.substr(4, line.find(' ', 4) - 4);
        std::string help, shortHelp, helpAmongArguments;
        ASSERT_EQ(veskodb(name + " --help", &help), 0) << name;
        EXPECT_EQ(help.rfind("NAME\n    veskodb " + name + " - ", 0), 0u) << name;
        EXPECT_NE(help.find("\nSYNOPSIS\n    veskodb " + name), std::string::npos) << name;
        ASSERT_EQ(veskodb(name + " -h", &shortHelp), 0) << name;
        EXPECT_EQ(shortHelp, help) << name;
        // -h still prints the help when it comes among other arguments, even meaningless ones.
        ASSERT_EQ(veskodb(name + " DB -h ARG", &helpAmongArguments), 0) << name;
        EXPECT_EQ(helpAmongArguments, help) << name;
    }
    // The overview pads names with spaces, and export must be among them.
    EXPECT_NE(overview.find("    export     "), std::string::npos);
    // Ensures the loop did not pass with no command checked.
    EXPECT_GT(listed, 0);
}

}  // namespace
