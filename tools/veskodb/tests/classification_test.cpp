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
        int status = veskodb("classification " + path(name) + " " + file + " " + options, &text, true);
        if (out) *out = text;
        return status;
    }
    // The records of the database from MFN from to MFN to, as tagged text.
    std::string dump(const std::string& name, int from = 1, int to = 1 << 30) {
        std::string text;
        EXPECT_EQ(veskodb("dump " + path(name + "/UDC") + " --from " + std::to_string(from) + " --to " + std::to_string(to), &text), 0);
        return text;
    }
    // The records apart from the scheme's title (record 1 and the root's heading), which
    // MARC records have not.
    std::string dumpWithoutTitle(const std::string& name) {
        std::string root = recordOf(dump(name, 9, 9), ".");
        return dump(name, 2, 8) + root.substr(root.find("<12>")) + dump(name, 10);
    }
    // The record of a notation in a dump, up to the next record.
    static std::string recordOf(const std::string& dump, const std::string& notation) {
        std::size_t at = dump.find("<3>" + notation + "</3>");
        if (at == std::string::npos) return {};
        std::size_t end = dump.find("<1000>", at);
        return dump.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
    fs::path dir;
};

TEST_F(Classification, TheFiveFormsGiveTheSameDatabaseAndReportTheSameProblems) {
    const char* files[] = {"classification.ttl", "classification.rdf", "classification.mrc", "classification.xml"};
    std::string first;
    for (const char* file : files) {
        SCOPED_TRACE(file);
        std::string summary;
        EXPECT_EQ(import(file, (kFixtures / file).string(), "--lang ru", &summary), 3) << summary;
        for (const char* reported : {"1 concepts without a notation", "1 duplicate notations", "535: ",
                                     "1 notations longer than 28 characters", "1 hierarchy links that close a cycle",
                                     "from 941 down to 94", "1 links to notations or concepts that do not exist",
                                     "930: reference to ", "999", "1 texts that code page 866 cannot hold"})
            EXPECT_NE(summary.find(reported), std::string::npos) << reported << "\n" << summary;
        std::string records = dumpWithoutTitle(file);
        if (first.empty()) first = records;
        else EXPECT_EQ(records, first);
    }
    // N-Triples, as rapper writes the Turtle file, through --format.
    std::string triples;
    ASSERT_EQ(std::system(("rapper -q -i turtle -o ntriples " + (kFixtures / "classification.ttl").string() + " > " +
                           path("classification.nt"))
                              .c_str()),
              0);
    EXPECT_EQ(import("nt", path("classification.nt"), "--lang ru --format ntriples"), 3);
    EXPECT_EQ(dumpWithoutTitle("nt"), first);
    first = dump("classification.ttl");

    // The layout: the root lists the top classes and the class left under it by the cycle;
    // subordinates stand in notation order; references, notes and fallback labels.
    EXPECT_NE(first.find("<3>.</3>\n<2>"), std::string::npos);
    EXPECT_NE(recordOf(first, ".").find("<12>0</12>\n<12>5</12>\n<12>6</12>\n<12>9</12>\n<12>94</12>\n"), std::string::npos)
        << recordOf(first, ".");
    EXPECT_EQ(recordOf(first, "53"), "<3>53</3>\n<2>Физика</2>\n<6>5</6>\n<12>531</12>\n<12>535</12>\n");
    EXPECT_EQ(recordOf(first, "004"), "<3>004</3>\n<2>Информатика</2>\n<6>0</6>\n<12>004.4</12>\n<12>004.5</12>\n"
                                      "<10>^b681.3</10>\n");
    EXPECT_EQ(recordOf(first, "02"), "<3>02</3>\n<2>Библиотечное дело</2>\n<5> (включая «библиотековедение», архивы и musee)</5>\n"
                                     "<6>0</6>\n");
    EXPECT_EQ(recordOf(first, "622"), "<3>622</3>\n<2>Mining</2>\n<6>6</6>\n");
    EXPECT_EQ(recordOf(first, "941"), "<3>941</3>\n<2>История отдельных стран</2>\n<6>94</6>\n");
    EXPECT_EQ(recordOf(first, "930"), "<3>930</3>\n<2>Историческая наука</2>\n<6>9</6>\n");
    EXPECT_EQ(recordOf(first, "535"), "<3>535</3>\n<2>Оптика</2>\n<6>5</6>\n");

    // Everything the workstation needs beside the database.
    for (const char* file : {"UDC.mst", "UDC.xrf", "UDC.ifp", "UDC.cnt", "UDC.idx", "UDC.ini", "UDC.pft", "UDCBRF.pft",
                             "UDCREF.pft", "UDCCLASS.MNU", "UDC.PAR", "veskor0.ini", "dbnam3.mnu", "MORPH.PAR",
                             "VESKOMSG.TXT", "wrvesko.hlp"})
        EXPECT_TRUE(fs::is_regular_file(dir / "classification.ttl" / file)) << file;
    EXPECT_EQ(read(dir / "classification.ttl" / "dbnam3.mnu").substr(0, 4), "UDC\n");
    std::string terms;
    EXPECT_EQ(veskodb("postings " + path("classification.ttl/UDC") + " K=ОПТИКА", &terms), 0);
    EXPECT_EQ(terms.substr(0, terms.find('\t')), "26") << terms;  // 535 Оптика
}

TEST_F(Classification, LabelsInAnotherLanguageAndAnotherName) {
    std::string summary;
    EXPECT_EQ(import("en", (kFixtures / "classification.ttl").string(), "--lang en --name CLS", &summary), 3);
    std::string records;
    ASSERT_EQ(veskodb("dump " + path("en/CLS"), &records), 0);
    EXPECT_NE(records.find("<900>Teaching classification</900>"), std::string::npos);
    EXPECT_NE(records.find("<3>53</3>\n<2>Physics</2>"), std::string::npos);
    // The Russian note has no English counterpart, so it is not taken.
    EXPECT_EQ(recordOf(records, "02"), "<3>02</3>\n<2>Librarianship</2>\n<6>0</6>\n");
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
    ASSERT_EQ(import("odd", path("odd.ttl")), 0);
    for (const char* name : {"one", "odd"}) {
        SCOPED_TRACE(name);
        std::string file = path(std::string(name) + ".out.ttl");
        ASSERT_EQ(veskodb("classification-export " + path(std::string(name) + "/UDC") + " " + file +
                          " --base http://example.org/x/ --lang ru"),
                  0);
        std::string again;
        EXPECT_EQ(import(std::string(name) + ".again", file, "--lang ru", &again), 0) << again;
        EXPECT_EQ(dump(std::string(name) + ".again"), dump(name));
    }
    std::string odd = read(dir / "odd.out.ttl");
    EXPECT_NE(odd.find("<http://example.org/x/62%2F69>"), std::string::npos) << odd;
    EXPECT_NE(odd.find("<http://example.org/x/94(470)%22%23%3F%25%20x>"), std::string::npos) << odd;
    EXPECT_NE(odd.find("<http://example.org/x/%2E%2E>"), std::string::npos) << odd;
}

TEST_F(Classification, ProblemsAreReported) {
    // A class with more subordinates than its record holds: 247 fields in all.
    std::string many = "@prefix skos: <http://www.w3.org/2004/02/skos/core#> .\n"
                       "<top> skos:notation \"1\" ; skos:prefLabel \"Все\" .\n";
    for (int i = 100; i < 400; ++i)
        many += "<c" + std::to_string(i) + "> skos:notation \"1." + std::to_string(i) + "\" ; skos:prefLabel \"Класс\" ; "
                "skos:broader <top> .\n";
    write("many.ttl", many);
    std::string summary;
    EXPECT_EQ(import("many", path("many.ttl"), "", &summary), 3);
    EXPECT_NE(summary.find("56 subordinates and references that do not fit their record"), std::string::npos) << summary;
    EXPECT_NE(summary.find("1: subordinate 1.344"), std::string::npos) << summary;
    std::string full = recordOf(dump("many"), "1");
    EXPECT_EQ(full.substr(full.size() - 15), "<12>1.343</12>\n");

    // A damaged ISO 2709 record is skipped, the others are taken.
    std::string marc = read(kFixtures / "classification.mrc");
    std::size_t second = marc.find('\x1D') + 1;
    marc[second + 12] = 'x';  // the base address of record 2
    write("damaged.mrc", marc);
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
        EXPECT_FALSE(fs::exists(dir / (std::string(e.name) + ".db") / "UDC.mst")) << e.name;
    }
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
    EXPECT_EQ(recordOf(dump("refs"), "1"), "<3>1</3>\n<2>Один</2>\n<5> (Сюда и 1)</5>\n<6>1</6>\n<12>2</12>\n"
                                           "<10>^aо двух^b2^cтам же</10>\n<10>^b2</10>\n");
}

}  // namespace
