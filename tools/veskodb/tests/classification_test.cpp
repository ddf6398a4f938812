// veskodb classification and classification-export, run as a user runs them, over the
// little classification of tests/classification/ (make_fixtures.py tells what it holds) in
// its five forms.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "run_veskodb.h"

namespace {

namespace fs = std::filesystem;

// The fixture directory comes from a preprocessor definition made by the build.
const fs::path kFixtures = VESKODB_CLASSIFICATION_FIXTURES;

class Classification : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("veskodb_classification_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) { return (dir / name).string(); }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
    std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Imports file into the directory name; the exit status, and the summary in *out.
    int import(const std::string& name, const std::string& file, const std::string& options = "--lang ru",
               std::string* out = nullptr) {
        std::string text;
        // The database goes into the directory name, by default as name/UDC; tests expect 0 for a
        // clean import, 3 when problems were reported, and 1 on a syntax error.
        int status = veskodb("classification " + path(name) + " " + file + " " + options, &text, true);
        if (out) *out = text;
        return status;
    }
    // The records of the database from MFN from to MFN to, as tagged text.
    std::string dump(const std::string& name, int from = 1, int to = 1 << 30) {
        std::string text;
        // EXPECT rather than ASSERT, since a helper returning a value cannot use ASSERT; a failed
        // dump is recorded and its text is still returned.
        EXPECT_EQ(veskodb("dump " + path(name + "/UDC") + " --from " + std::to_string(from) + " --to " + std::to_string(to), &text), 0);
        return text;
    }
    // The records apart from the scheme's title (record 1 and the root's heading), which
    // MARC records have not.
    std::string dumpWithoutTitle(const std::string& name) {
        // Record 9 holds the root "."; cutting it at its first field 12 drops the notation and
        // heading; record 1 is skipped, and records 2–8 and 10 onward are kept whole.
        std::string root = recordOf(dump(name, 9, 9), ".");
        return dump(name, 2, 8) + root.substr(root.find("<12>")) + dump(name, 10);
    }
    // The record of a notation in a dump, up to the next record.
    static std::string recordOf(const std::string& dump, const std::string& notation) {
        // The closing tag makes the match exact, so "." does not find "..", and the text starts at
        // field 3 rather than at the record's <1000> line.
        std::size_t at = dump.find("<3>" + notation + "</3>");
        if (at == std::string::npos) return {};
        // The next record's <1000> line ends this one; the last record in the dump runs to its
        // end.
        std::size_t end = dump.find("<1000>", at);
        return dump.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
    fs::path dir;
};

// Four files are read directly, and the fifth form, N-Triples, is made from the Turtle file below.
TEST_F(Classification, TheFiveFormsGiveTheSameDatabaseAndReportTheSameProblems) {
    const char* files[] = {"classification.ttl", "classification.rdf", "classification.mrc", "classification.xml"};
    std::string first;
    for (const char* file : files) {
        SCOPED_TRACE(file);
        std::string summary;
        // Status 3: the fixture carries one of each listed problem, and the import goes on past
        // them.
        EXPECT_EQ(import(file, (kFixtures / file).string(), "--lang ru", &summary), 3) << summary;
        for (const char* reported : {"1 concepts without a notation", "1 duplicate notations", "535: ",
                                     "1 notations longer than 28 characters", "1 hierarchy links that close a cycle",
                                     "from 941 down to 94", "1 links to notations or concepts that do not exist",
                                     "930: reference to ", "999", "1 texts that code page 866 cannot hold"})
            EXPECT_NE(summary.find(reported), std::string::npos) << reported << "\n" << summary;
        // The first form's records become the reference, and every later form must match it
        // exactly.
        std::string records = dumpWithoutTitle(file);
        if (first.empty()) first = records;
        else EXPECT_EQ(records, first);
    }
    // N-Triples, as rapper writes the Turtle file, through --format.
    std::string triples;
    // This needs the rapper program on the PATH; std::system returns 0 only when the shell command
    // succeeds.
    ASSERT_EQ(std::system(("rapper -q -i turtle -o ntriples " + (kFixtures / "classification.ttl").string() + " > " +
                           path("classification.nt"))
                              .c_str()),
              0);
    EXPECT_EQ(import("nt", path("classification.nt"), "--lang ru --format ntriples"), 3);
    EXPECT_EQ(dumpWithoutTitle("nt"), first);
    // From here on first holds the full dump with the title, for the layout checks.
    first = dump("classification.ttl");

    // The layout: the root lists the top classes and the class left under it by the cycle;
    // subordinates stand in notation order; references, notes and fallback labels.
    EXPECT_NE(first.find("<3>.</3>\n<2>"), std::string::npos);
    // 94 stands under the root because the cycle between 941 and 94 was broken by dropping the
    // link from 941 down to 94.
    EXPECT_NE(recordOf(first, ".").find("<12>0</12>\n<12>5</12>\n<12>6</12>\n<12>9</12>\n<12>94</12>\n"), std::string::npos)
        << recordOf(first, ".");
    // In the dumps, field 3 holds the notation, 2 the heading, 6 the broader class's notation, and
    // each field 12 one subordinate.
    EXPECT_EQ(recordOf(first, "53"), "<3>53</3>\n<2>Физика</2>\n<6>5</6>\n<12>531</12>\n<12>535</12>\n");
    // References are field 10, with the target notation in subfield ^b.
    EXPECT_EQ(recordOf(first, "004"), "<3>004</3>\n<2>Информатика</2>\n<6>0</6>\n<12>004.4</12>\n<12>004.5</12>\n"
                                      "<10>^b681.3</10>\n");
    EXPECT_EQ(recordOf(first, "02"), "<3>02</3>\n<2>Библиотечное дело</2>\n<5> (включая «библиотековедение», архивы и musee)</5>\n"
                                     "<6>0</6>\n");
    // 622 keeps an English heading, taken as a fallback for a class with no Russian label.
    EXPECT_EQ(recordOf(first, "622"), "<3>622</3>\n<2>Mining</2>\n<6>6</6>\n");
    EXPECT_EQ(recordOf(first, "941"), "<3>941</3>\n<2>История отдельных стран</2>\n<6>94</6>\n");
    EXPECT_EQ(recordOf(first, "930"), "<3>930</3>\n<2>Историческая наука</2>\n<6>9</6>\n");
    EXPECT_EQ(recordOf(first, "535"), "<3>535</3>\n<2>Оптика</2>\n<6>5</6>\n");

    // Everything the workstation needs beside the database.
    for (const char* file : {"UDC.mst", "UDC.xrf", "UDC.ifp", "UDC.cnt", "UDC.idx", "UDC.ini", "UDC.pft", "UDCBRF.pft",
                             "UDCREF.pft", "UDCCLASS.MNU", "UDC.PAR", "veskor0.ini", "dbnam3.mnu", "MORPH.PAR",
                             "VESKOMSG.TXT", "wrvesko.hlp"})
        EXPECT_TRUE(fs::is_regular_file(dir / "classification.ttl" / file)) << file;
    // dbnam3.mnu begins with the database name on its own line.
    EXPECT_EQ(read(dir / "classification.ttl" / "dbnam3.mnu").substr(0, 4), "UDC\n");
    std::string terms;
    EXPECT_EQ(veskodb("postings " + path("classification.ttl/UDC") + " K=ОПТИКА", &terms), 0);
    // The postings output puts the MFN before the first tab.
    EXPECT_EQ(terms.substr(0, terms.find('\t')), "26") << terms;  // 535 Оптика
}

TEST_F(Classification, LabelsInAnotherLanguageAndAnotherName) {
    std::string summary;
    // --name CLS renames every database file and workstation file from UDC to CLS.
    EXPECT_EQ(import("en", (kFixtures / "classification.ttl").string(), "--lang en --name CLS", &summary), 3);
    std::string records;
    ASSERT_EQ(veskodb("dump " + path("en/CLS"), &records), 0);
    // Field 900 holds the scheme's title in the chosen language.
    EXPECT_NE(records.find("<900>Teaching classification</900>"), std::string::npos);
    EXPECT_NE(records.find("<3>53</3>\n<2>Physics</2>"), std::string::npos);
    // The Russian note has no English counterpart, so it is not taken.
    EXPECT_EQ(recordOf(records, "02"), "<3>02</3>\n<2>Librarianship</2>\n<6>0</6>\n");
    // No such problem is reported when the labels are taken in English.
    EXPECT_EQ(summary.find("texts that code page 866 cannot hold"), std::string::npos) << summary;
    EXPECT_NE(read(dir / "en" / "CLS.ini").find("ItemMenu2=CLSCLASS.MNU"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(dir / "en" / "CLSBRF.pft"));
    EXPECT_EQ(read(dir / "en" / "dbnam3.mnu").substr(0, 4), "CLS\n");
}

TEST_F(Classification, ExportAndImportAgainGiveTheSameRecords) {
    ASSERT_EQ(import("one", (kFixtures / "classification.ttl").string()), 3);
    // Notations that a URI cannot hold as they stand.
    write("odd.ttl",
          "@prefix skos: <http://www.w3.org/2004/02/skos/core#> .\n"
          "<a> skos:notation \"62/69\" ; skos:prefLabel \"Разное\"@ru ; skos:related <b> .\n"
          "<b> skos:notation \"94(470)\\\"#?% x\" ; skos:prefLabel \"Россия\"@ru ; skos:broader <a> .\n"
          "<c> skos:notation \"..\" ; skos:prefLabel \"Точки\"@ru ; skos:scopeNote \"с пояснением\"@ru .\n");
    // Status 0: these notations are not reported as problems.
    ASSERT_EQ(import("odd", path("odd.ttl")), 0);
    for (const char* name : {"one", "odd"}) {
        SCOPED_TRACE(name);
        std::string file = path(std::string(name) + ".out.ttl");
        // Each exported concept IRI is the base followed by its notation, with the characters an
        // IRI cannot hold as they stand percent-encoded.
        ASSERT_EQ(veskodb("classification-export " + path(std::string(name) + "/UDC") + " " + file +
                          " --base http://example.org/x/ --lang ru"),
                  0);
        std::string again;
        EXPECT_EQ(import(std::string(name) + ".again", file, "--lang ru", &again), 0) << again;
        // Re-importing the export must give the same dump, record by record, as the first import.
        EXPECT_EQ(dump(std::string(name) + ".again"), dump(name));
    }
    std::string odd = read(dir / "odd.out.ttl");
    EXPECT_NE(odd.find("<http://example.org/x/62%2F69>"), std::string::npos) << odd;
    // The quote, hash, question mark, percent sign and space are encoded as %22, %23, %3F, %25 and
    // %20, while the parentheses are kept.
    EXPECT_NE(odd.find("<http://example.org/x/94(470)%22%23%3F%25%20x>"), std::string::npos) << odd;
    EXPECT_NE(odd.find("<http://example.org/x/%2E%2E>"), std::string::npos) << odd;
}

TEST_F(Classification, ProblemsAreReported) {
    std::string summary;
    // A damaged ISO 2709 record is skipped, the others are taken.
    std::string marc = read(kFixtures / "classification.mrc");
    // 0x1D ends each ISO 2709 record, so the byte after the first one begins record 2.
    std::size_t second = marc.find('\x1D') + 1;
    // The leader keeps the base address of data at positions 12–16, so a letter there makes record
    // 2 unreadable.
    marc[second + 12] = 'x';  // the base address of record 2
    write("damaged.mrc", marc);
    // Empty options leave every setting at its default.
    EXPECT_EQ(import("damaged", path("damaged.mrc"), "", &summary), 3);
    EXPECT_NE(summary.find("1 damaged ISO 2709 records, skipped:\n    record 2 at offset"), std::string::npos) << summary;
    // Its class (00) is gone, and so the links to it.
    EXPECT_EQ(recordOf(dump("damaged"), "00"), "");

    // Syntax errors stop everything, with the line and column.
    struct {
        const char* name;
        const char* text;
        const char* where;
    } errors[] = {
        {"bad.ttl", "@prefix skos: <http://www.w3.org/2004/02/skos/core#> .\n<a> skos:notation \"1\" .\n<b> skos:notation .\n",
         "bad.ttl:3"},
        {"bad.rdf", "<?xml version=\"1.0\"?>\n<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                    "<rdf:Description rdf:about=\"a\">\n</rdf:RDF>\n",
         "bad.rdf:4"},
        {"bad.xml", "<?xml version=\"1.0\"?>\n<collection xmlns=\"http://www.loc.gov/MARC21/slim\">\n<record>\n</collection>\n",
         "bad.xml:4"},
    };
    for (const auto& e : errors) {
        write(e.name, e.text);
        std::string out;
        EXPECT_EQ(import(std::string(e.name) + ".db", path(e.name), "", &out), 1) << e.name;
        EXPECT_NE(out.find(e.where), std::string::npos) << out;
        EXPECT_NE(out.find("syntax error"), std::string::npos) << out;
        // After a syntax error no master file is written at all.
        EXPECT_FALSE(fs::exists(dir / (std::string(e.name) + ".db") / "UDC.mst")) << e.name;
    }
    // So does one far into a long file, after the statements before it were taken.
    std::string lines = "@prefix skos: <http://www.w3.org/2004/02/skos/core#> .\n";
    for (int i = 0; i < 3000; ++i)
        lines += "<c" + std::to_string(i) + "> skos:notation \"" + std::to_string(i) + "\" ; skos:prefLabel \"Класс\"@ru .\n";
    write("late.ttl", lines + "<bad> skos:notation .\n");
    std::string out;
    EXPECT_EQ(import("late.db", path("late.ttl"), "", &out), 1);
    EXPECT_NE(out.find("late.ttl:3002"), std::string::npos) << out;
    // The 3000 statements parsed before the error still leave no master file.
    EXPECT_FALSE(fs::exists(dir / "late.db" / "UDC.mst"));
}

// The subordinates of a record and of the continuation records that its field 13 chains
// to, in a dump, following the chain as a reader does; each continuation must name the
// record it continues in field 14.
std::vector<std::string> subordinatesInDump(const std::string& dump, int mfn) {
    auto record = [&](int number) {
        // Each record in a dump opens with its MFN in a <1000> line.
        std::size_t at = dump.find("<1000>" + std::to_string(number) + "</1000>\n");
        if (at == std::string::npos) return std::string();
        // Searching from at+6 skips this record's own <1000>, so the next one is found.
        std::size_t end = dump.find("<1000>", at + 6);
        return dump.substr(at, end == std::string::npos ? std::string::npos : end - at);
    };
    auto fields = [](const std::string& text, int tag) {
        std::vector<std::string> out;
        std::string open = "<" + std::to_string(tag) + ">", close = "</" + std::to_string(tag) + ">";
        // Each opening tag ends with '>', so tag 1 does not match <12>; values are returned in the
        // order they appear.
        for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1))
            out.push_back(text.substr(at + open.size(), text.find(close, at) - at - open.size()));
        return out;
    };
    std::vector<std::string> all;
    for (int part = mfn;;) {
        std::string text = record(part);
        // Only continuation records must name the head record in field 14; the head itself is not
        // checked.
        if (part != mfn) {
            EXPECT_EQ(fields(text, 14), std::vector<std::string>{std::to_string(mfn)}) << text;
        }
        for (std::string& notation : fields(text, 12)) all.push_back(notation);
        std::vector<std::string> next = fields(text, 13);
        // A record without field 13, and a missing record whose text is empty, both end the walk.
        if (next.empty()) return all;
        EXPECT_EQ(next.size(), 1u);
        EXPECT_GT(std::stoi(next[0]), part);  // forward only, so the walk ends
        part = std::stoi(next[0]);
    }
}

TEST_F(Classification, AClassWiderThanItsRecordContinuesInRecordsOfItsOwn) {
    // 600 subordinates of class 1, which has see references too, and 300 classes under
    // the root beside it: both are wider than a record (247 fields, 6500 bytes of data).
    std::string wide = "@prefix skos: <http://www.w3.org/2004/02/skos/core#> .\n"
                       "<top> skos:notation \"1\" ; skos:prefLabel \"Все\" ; skos:related <c100>, <c699> .\n";
    // roots begins with "1", which sorts before 200–499 in notation order.
    std::vector<std::string> expected, roots{"1"};
    for (int i = 100; i < 700; ++i) {
        expected.push_back("1." + std::to_string(i));
        wide += "<c" + std::to_string(i) + "> skos:notation \"1." + std::to_string(i) + "\" ; skos:prefLabel \"Класс " +
                std::to_string(i) + "\" ; skos:broader <top> .\n";
    }
    for (int i = 200; i < 500; ++i) {
        roots.push_back(std::to_string(i));
        wide += "<r" + std::to_string(i) + "> skos:notation \"" + std::to_string(i) + "\" ; skos:prefLabel \"Корень\" .\n";
    }
    write("wide.ttl", wide);
    std::string summary;
    ASSERT_EQ(import("wide", path("wide.ttl"), "", &summary), 0) << summary;
    std::string records = dump("wide");
    // MFN 9 is the root and MFN 10 is class 1; each list, chained across its continuations, must
    // come out whole and in order.
    EXPECT_EQ(subordinatesInDump(records, 9), roots);
    EXPECT_EQ(subordinatesInDump(records, 10), expected);
    EXPECT_NE(recordOf(records, "1").find("<10>^b1.100</10>\n<10>^b1.699</10>\n<13>"), std::string::npos);

    // Searches find the class, never a continuation record: every term of a continuation
    // is posted under its class.
    for (const auto& [term, mfn] : std::vector<std::pair<std::string, std::string>>{
             {"D=1.100", "10"}, {"D=1.699", "10"}, {"D=499", "9"}, {"U=1.699", "610"}, {"R=1.699", "10"}}) {
        std::string postings;
        EXPECT_EQ(veskodb("postings " + path("wide/UDC") + " " + term, &postings), 0);
        EXPECT_EQ(postings.substr(0, postings.find('\t')), mfn) << term << "\n" << postings;
    }
    // veskodb index builds the same inverted file from the master file.
    std::string before = read(dir / "wide" / "UDC.ifp");
    ASSERT_EQ(veskodb("index " + path("wide/UDC") + " " + path("wide/UDC.idx")), 0);
    // The bytes must be identical, so the import and the index command post the terms in the same
    // way.
    EXPECT_EQ(read(dir / "wide" / "UDC.ifp"), before);

    // The round trip keeps the wide classes whole.
    ASSERT_EQ(veskodb("classification-export " + path("wide/UDC") + " " + path("wide.out.ttl")), 0);
    EXPECT_EQ(import("wide.again", path("wide.out.ttl"), "", &summary), 0) << summary;
    EXPECT_EQ(dump("wide.again"), records);
}

// Classifications as publishers give them, one shape a file, made by make_fixtures.py.
TEST_F(Classification, ShapesOfPublishedClassifications) {
    struct Case {
        const char* file;
        const char* options;
        // Each expected record is compared whole, from field 3 up to the next record.
        std::vector<std::pair<const char*, const char*>> records;  // notation, its record
        std::vector<const char*> reported;
    } cases[] = {
        {"top_and_broader.ttl", "", {{".", "<3>.</3>\n<2>Классификация</2>\n<12>1</12>\n"},
                                     {"1", "<3>1</3>\n<2>Один</2>\n<6>1</6>\n<12>1a</12>\n<12>1b</12>\n"}}, {}},
        {"blank_nodes.ttl", "", {{"2", "<3>2</3>\n<2>Два</2>\n<6>2</6>\n<12>2.1</12>\n<12>2.2</12>\n"}}, {}},
        {"udc_typed.ttl", "",
         {{".", "<3>.</3>\n<2>Классификация</2>\n<12>5</12>\n<12>7</12>\n<12>71.5</12>\n<12>94</12>\n"},
          {"53", "<3>53</3>\n<2>Физика</2>\n<6>5</6>\n<12>538.9</12>\n"},
          {"94(470)", "<3>94(470)</3>\n<2>История России</2>\n<6>94</6>\n<12>94(470)\"19\"</12>\n"}}, {}},
        // The same file read as all UDC: 71.5 goes under 7.
        {"udc_typed.ttl", "--notations udc", {{"7", "<3>7</3>\n<2>Семь</2>\n<6>7</6>\n<12>71.5</12>\n"}}, {}},
        // Only the links: 538.9 and 94(470) hang under the root.
        {"udc_typed.ttl", "--hierarchy skos",
         {{".", "<3>.</3>\n<2>Классификация</2>\n<12>5</12>\n<12>53</12>\n<12>538.9</12>\n<12>7</12>\n<12>71.5</12>\n"
                "<12>94</12>\n<12>94(470)</12>\n<12>94(470)\"19\"</12>\n"}}, {}},
        {"subtags.ttl", "--lang de",
         {{"3", "<3>3</3>\n<2>Drei</2>\n<6>3</6>\n<12>3.1</12>\n<12>3.2</12>\n"},
          {"3.1", "<3>3.1</3>\n<2>Drei eins</2>\n<6>3</6>\n"}, {"3.2", "<3>3.2</3>\n<2>Three two</2>\n<6>3</6>\n"}}, {}},
        {"subtags.ttl", "--lang de-DE", {{"3.1", "<3>3.1</3>\n<2>Drei eins</2>\n<6>3</6>\n"}}, {}},
        {"collections.ttl", "",
         {{"4/4.2", "<3>4/4.2</3>\n<2>Всё о четырех</2>\n<6>4</6>\n<10>^b4.1</10>\n<10>^b4.2</10>\n"}},
         {"1 collections without a notation, left out (their members keep their places):\n"
          "    http://example.org/coll/h (1 members)"}},
        {"conflict.ttl", "",
         {{"5", "<3>5</3>\n<2>Пять</2>\n<6>5</6>\n<12>62.1</12>\n"},
          {"62", "<3>62</3>\n<2>Шестьдесят два</2>\n<6>62</6>\n<12>62.2</12>\n"},
          {"62.2", "<3>62.2</3>\n<2>Шестьдесят два два</2>\n<6>62</6>\n<12>62.21</12>\n"}},
         {"1 notations that disagree with a broader or narrower link, the link kept:\n    62.1: by its notation under 62, "
          "by link under 5"}},
        {"conflict.ttl", "--hierarchy notation",
         {{"62", "<3>62</3>\n<2>Шестьдесят два</2>\n<6>62</6>\n<12>62.1</12>\n<12>62.2</12>\n<12>62.21</12>\n"}}, {}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.options);
        std::string name = "shape" + std::to_string(++number), summary;
        // A case that lists reported problems expects status 3; any other expects 0.
        EXPECT_EQ(import(name, (kFixtures / c.file).string(), c.options, &summary), c.reported.empty() ? 0 : 3) << summary;
        for (const char* reported : c.reported) EXPECT_NE(summary.find(reported), std::string::npos) << summary;
        // The dump starts at MFN 9, the root, so the title record is left out.
        std::string records = dump(name, 9);
        for (const auto& [notation, record] : c.records) EXPECT_EQ(recordOf(records, notation), record);
    }
}

// A flat file as published: 2,000 classes, all top concepts, no links, relative IRIs.
TEST_F(Classification, AFlatFileGetsItsTreeFromTheNotations) {
    std::string summary;
    ASSERT_EQ(import("flat", (kFixtures / "flat.ttl").string(), "--lang de", &summary), 0) << summary;
    // 40 main classes, 10–49, each with 49 classes under it, give 40 + 40 × 49 = 2000 classes.
    EXPECT_NE(summary.find("2000 classes, 40 under the root, 2 levels"), std::string::npos) << summary;
    std::string records = dump("flat");
    std::vector<std::string> mains, under15;
    for (int i = 10; i < 50; ++i) mains.push_back(std::to_string(i));
    // Subclasses below 10 are padded with a zero, as in 15.01, to match the fixture's notations.
    for (int i = 1; i < 50; ++i) under15.push_back("15." + std::string(i < 10 ? "0" : "") + std::to_string(i));
    EXPECT_EQ(subordinatesInDump(records, 9), mains);
    std::string fifteen = "<3>15</3>\n<2>Hauptklasse 15</2>\n<6>15</6>\n";
    for (const std::string& notation : under15) fifteen += "<12>" + notation + "</12>\n";
    EXPECT_EQ(recordOf(records, "15"), fifteen);
    EXPECT_EQ(recordOf(records, "15.49"), "<3>15.49</3>\n<2>Klasse 15.49</2>\n<6>15</6>\n");
    EXPECT_NE(records.find("<900>Flache Klassifikation</900>"), std::string::npos);
    // Every class is listed once, under the root or under its main class.
    std::size_t listed = 0;
    // Each class appears in exactly one field 12, either on the root or on its main class: 40 +
    // 1960 = 2000.
    for (std::size_t at = records.find("<12>"); at != std::string::npos; at = records.find("<12>", at + 1)) ++listed;
    EXPECT_EQ(listed, 2000u);
}

TEST_F(Classification, MarcTextsOfReferencesAndNotes) {
    write("refs.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<collection xmlns=\"http://www.loc.gov/MARC21/slim\">\n"
          "<record><leader>00000nw  a2200000n  4500</leader>\n"
          "<datafield tag=\"153\" ind1=\" \" ind2=\" \"><subfield code=\"a\">1</subfield><subfield code=\"j\">Один</subfield></datafield>\n"
          "<datafield tag=\"253\" ind1=\" \" ind2=\" \"><subfield code=\"i\">о двух</subfield><subfield code=\"a\">2</subfield>"
          "<subfield code=\"i\">там же</subfield></datafield>\n"
          "<datafield tag=\"353\" ind1=\" \" ind2=\" \"><subfield code=\"a\">2</subfield></datafield>\n"
          "<datafield tag=\"680\" ind1=\" \" ind2=\" \"><subfield code=\"i\">Сюда и</subfield><subfield code=\"a\">1</subfield></datafield>\n"
          "</record>\n"
          "<record><leader>00000nw  a2200000n  4500</leader>\n"
          "<datafield tag=\"153\" ind1=\" \" ind2=\" \"><subfield code=\"a\">2</subfield><subfield code=\"j\">Два</subfield>"
          "<subfield code=\"e\">1</subfield></datafield></record>\n"
          "<record><leader>00000nw  a2200000n  4500</leader>\n"
          "<datafield tag=\"084\" ind1=\" \" ind2=\" \"><subfield code=\"a\">udc</subfield></datafield></record>\n"
          "</collection>\n");
    std::string summary;
    EXPECT_EQ(import("refs", path("refs.xml"), "", &summary), 3);
    EXPECT_NE(summary.find("1 MARC records without a field 153, left out:\n    record 3"), std::string::npos) << summary;
    // The 680 note becomes field 5, and 253 becomes a field 10 with its $i texts as ^a and ^c
    // around ^b; a 353 gives a field 10 with ^b alone.
    EXPECT_EQ(recordOf(dump("refs"), "1"), "<3>1</3>\n<2>Один</2>\n<5> (Сюда и 1)</5>\n<6>1</6>\n<12>2</12>\n"
                                           "<10>^aо двух^b2^cтам же</10>\n<10>^b2</10>\n");
}

}  // namespace
