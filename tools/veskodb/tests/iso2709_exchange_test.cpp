// veskodb import --iso2709 and export --iso2709 as a user runs them, and files exchanged
// with yaz-marcdump, the toolkit that libraries use.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "iso2709_fixture.h"
#include "run_veskodb.h"

namespace {

using namespace iso2709_test;

// Runs a shell command; returns its exit status and fills out with its standard output
// and standard error.
int shell(const std::string& command, std::string* out) {
    // Appending 2>&1 sends standard error into the same pipe, so the caller sees yaz-marcdump's
    // warnings alongside its output.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    out->clear();
    char buffer[4096];
    // fread returns 0 at end of output or on error; either way the loop stops and pclose waits for
    // the command.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out->append(buffer, n);
    int status = pclose(pipe);
    // A command ended by a signal returns -1, the same as a failed popen, so callers cannot tell
    // these apart from the status alone.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Iso2709Exchange : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory name carries the process id; it is removed before being created so files
        // left by an earlier run with the same id cannot leak into this test.
        dir = std::filesystem::temp_directory_path() / ("veskodb_iso2709_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const std::string& name) { return (dir / name).string(); }
    // Binary mode keeps CR LF and the control bytes of ISO 2709 exactly as given.
    void write(const std::string& name, const std::string& bytes) { std::ofstream(dir / name, std::ios::binary) << bytes; }
    std::string read(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A new database made of the tagged text.
    void makeDatabase(const std::string& name, const std::string& tagged) {
        write(name + ".txt", tagged);
        // An ASSERT inside this helper returns only from the helper, so a failed create or import
        // does not stop the calling test on its own.
        ASSERT_EQ(veskodb("create " + path(name)), 0);
        ASSERT_EQ(veskodb("import " + path(name) + " " + path(name + ".txt")), 0);
    }
    static void requireYaz() {
        std::string out;
        // command -v exits with a nonzero status when the program is not on PATH, so the yaz tests
        // fail with the install hint rather than being skipped.
        ASSERT_EQ(shell("command -v yaz-marcdump", &out), 0)
            << "yaz-marcdump is missing: scripts/install-deps.sh installs Debian's yaz package";
    }
    std::filesystem::path dir;
};

// Three records in UTF-8: control fields, indicators and repeated subfields, empty fields.
std::string utf8File() {
    return isoRecord(kUtf8Leader, {{"001", "r-1"}, {"008", "240131s2023    ru"},
                                   {"245", "10\x1F" "aФизика\x1F" "bучебник\x1F" "cИ. Петров"}}) +
           isoRecord("00000cam a2200000 a 4500", {{"001", "r-2"}, {"650", " 7\x1F" "aМеханика\x1F" "aОптика"},
                                                  {"650", " 7\x1F" "aТеплота"}}) +
           isoRecord(kUtf8Leader, {{"001", ""}, {"500", "  "}, {"505", "0 \x1F" "a\x1F" "tЧасть 1"}});
}

// Each row is imported and then exported in the same encoding, and the export must equal the row's
// expected bytes; the last row shows that line breaks of 80-character lines are read past and not
// written back.
TEST_F(Iso2709Exchange, ImportThenExportGivesTheSameBytes) {
    struct Row {
        const char* name;
        std::string file;  // as imported
        const char* encoding;
        int records;
        std::string exported;
    } rows[] = {
        {"UTF-8", utf8File(), "utf8", 3, utf8File()},
        {"code page 1251", isoRecord(kPlainLeader, {{"001", "w"}, {"245", win("10\x1F" "aЁлка\x1F" "bв лесу")}}), "cp1251", 1,
         isoRecord(kPlainLeader, {{"001", "w"}, {"245", win("10\x1F" "aЁлка\x1F" "bв лесу")}})},
        {"code page 866", isoRecord(kPlainLeader, {{"001", "d"}, {"245", dos("10\x1F" "aЁлка\x1F" "bв лесу")}}), "cp866", 1,
         isoRecord(kPlainLeader, {{"001", "d"}, {"245", dos("10\x1F" "aЁлка\x1F" "bв лесу")}})},
        {"lines of 80", inLines(utf8File(), "\r\n"), "utf8", 3, utf8File()},
    };
    for (const Row& row : rows) {
        write("in.iso", row.file);
        // Removing the master file makes create start a new database, so each row counts only its
        // own records.
        std::filesystem::remove(path("db.mst"));
        ASSERT_EQ(veskodb("create " + path("db")), 0);
        std::string out;
        std::string encoding = std::string(" --encoding ") + row.encoding;
        EXPECT_EQ(veskodb("import " + path("db") + " " + path("in.iso") + " --iso2709" + encoding, &out, true), 0) << row.name;
        EXPECT_EQ(out, "veskodb: imported " + std::to_string(row.records) + " records into " + path("db") + ", skipped 0\n")
            << row.name;
        EXPECT_EQ(veskodb("export " + path("db") + " " + path("out.iso") + " --iso2709" + encoding, &out, true), 0) << row.name;
        EXPECT_EQ(out, "veskodb: exported " + std::to_string(row.records) + " records to " + path("out.iso") + "\n") << row.name;
        EXPECT_EQ(read("out.iso"), row.exported) << row.name;
    }
}

// The dump shows the MFN in field 1000, the leader in 2709 with length and base filled in, tags
// without leading zeros and 0x1F as "^"; base 61 is 24 leader bytes plus three 12-byte entries
// plus the directory terminator.
TEST_F(Iso2709Exchange, RecordsMapToFieldsAsDocumented) {
    write("in.iso", utf8File());
    ASSERT_EQ(veskodb("create " + path("db")), 0);
    ASSERT_EQ(veskodb("import " + path("db") + " " + path("in.iso") + " --iso2709"), 0);
    std::string out;
    ASSERT_EQ(veskodb("dump " + path("db") + " --to 1", &out), 0);
    EXPECT_EQ(out,
              "<1000>1</1000>\n"
              "<2709>00135nam a2200061 i 4500</2709>\n"
              "<1>r-1</1>\n"
              "<8>240131s2023    ru</8>\n"
              "<245>10^aФизика^bучебник^cИ. Петров</245>\n");
}

// Five damaged records sit among three good ones; each is reported by its number and byte offset,
// and reading goes on with the next record.
TEST_F(Iso2709Exchange, DamagedRecordsAreNamedAndSkipped) {
    const std::string good1 = isoRecord(kUtf8Leader, {{"001", "1"}});
    std::string lying = isoRecord(kUtf8Leader, {{"001", "2"}});
    // The length now claims 99 bytes, but the record ends at its terminator after 40; the next
    // record is still found at offset 40.
    lying.replace(0, 5, "00099");
    std::string pastBase = isoRecord(kUtf8Leader, {{"001", "3"}, {"245", "10\x1F" "aT"}});
    // Two directory entries end at byte 49 (24 + 24 + 1), past the claimed base address of 37.
    pastBase.replace(12, 5, "00037");
    const std::string good2 = isoRecord(kUtf8Leader, {{"001", "4"}, {"245", "10\x1F" "aШ"}});
    std::string noTerminator = isoRecord(kUtf8Leader, {{"001", "5"}});
    // Without its terminator this record is 39 bytes, so the 40 that its length claims take in the
    // first byte of record 6; record 6 is still found at offset 236, 39 bytes on.
    noTerminator.pop_back();
    // The record is well formed, but one of its characters cannot be stored in the database's code
    // page 866, so it is skipped as well.
    const std::string strange = isoRecord(kUtf8Leader, {{"001", "6"}, {"245", "10\x1F" "a€ 中"}});
    const std::string good3 = isoRecord(kUtf8Leader, {{"001", "7"}});
    // Cut at 50 bytes, this record ends the file short of the 61 that its length gives.
    const std::string truncated = isoRecord(kUtf8Leader, {{"001", "8"}, {"245", "10\x1F" "aLast"}}).substr(0, 50);
    const std::string file = good1 + lying + pastBase + good2 + noTerminator + strange + good3 + truncated;
    write("in.iso", file);
    ASSERT_EQ(veskodb("create " + path("db")), 0);
    // The master file of the empty database is kept to show that the --strict import writes
    // nothing.
    const std::string mst = read("db.mst");

    std::string out;
    // Status 3 means some records were skipped while the others were imported; the --strict run
    // below gives 1.
    EXPECT_EQ(veskodb("import " + path("db") + " " + path("in.iso") + " --iso2709", &out, true), 3);
    const std::string at = "veskodb: " + path("in.iso") + ": record ";
    EXPECT_EQ(out, at + "2 at offset 40: the record ends at a record terminator after 40 bytes, not at the 99 bytes its length gives; skipped\n" +
                       at + "3 at offset 80: the directory runs past the base address 37 to byte 49; skipped\n" +
                       at + "5 at offset 197: the record's 40 bytes do not end with a record terminator; skipped\n" +
                       at + "6 at offset 236: field 245 (directory entry 2) holds U+4E2D, which code page 866 lacks; skipped\n" +
                       at + "8 at offset 340: the file ends 50 bytes into the record of 61 bytes; skipped\n" +
                       "veskodb: imported 3 records into " + path("db") + ", skipped 5\n");
    ASSERT_EQ(veskodb("dump " + path("db"), &out), 0);
    // The three good records get MFNs 1 to 3 in file order, each leader carrying that record's own
    // length and base.
    EXPECT_EQ(out,
              "<1000>1</1000>\n<2709>00040nam a2200037 i 4500</2709>\n<1>1</1>\n"
              "<1000>2</1000>\n<2709>00059nam a2200049 i 4500</2709>\n<1>4</1>\n<245>10^aШ</245>\n"
              "<1000>3</1000>\n<2709>00040nam a2200037 i 4500</2709>\n<1>7</1>\n");

    // --strict stops at the first and imports nothing.
    ASSERT_EQ(veskodb("create " + path("db")), 0);
    EXPECT_EQ(veskodb("import " + path("db") + " " + path("in.iso") + " --iso2709 --strict", &out, true), 1);
    EXPECT_EQ(out, at + "2 at offset 40: the record ends at a record terminator after 40 bytes, not at the 99 bytes its "
                        "length gives; nothing was imported\n");
    // This equals the master file read right after the first create, so create has emptied the
    // database and the failed --strict import added nothing.
    EXPECT_EQ(read("db.mst"), mst);
}

TEST_F(Iso2709Exchange, ExportLeavesOutWhatIsoCannotHold) {
    // Records a and c hold fields with tags above 999, and record 4 is deleted next, giving one
    // record of each kind the export must handle.
    makeDatabase("db",
                 "<1000>0</1000>\n<1>a</1>\n<1001>local</1001>\n"
                 "<1000>0</1000>\n<1>b</1>\n"
                 "<1000>0</1000>\n<1>c</1>\n<1001>x</1001>\n<1002>y</1002>\n"
                 "<1000>0</1000>\n<1>d</1>\n");
    ASSERT_EQ(veskodb("delete " + path("db") + " 4"), 0);
    std::string out;
    // Without --skip-long-tags each record holding such a field is left out whole, so only b is
    // written, and the status is 3.
    EXPECT_EQ(veskodb("export " + path("db") + " " + path("out.iso") + " --iso2709", &out, true), 3);
    EXPECT_EQ(out,
              "veskodb export: MFN 1: field 1001: ISO 2709 tags go up to 999 (--skip-long-tags leaves such fields out); left out\n"
              "veskodb export: MFN 3: field 1001: ISO 2709 tags go up to 999 (--skip-long-tags leaves such fields out); left out\n"
              "veskodb: exported 1 records to " + path("out.iso") + ", passed over 1 deleted, left out 2\n");
    // Records without a 2709 field get a leader with blank codes; length and base are filled in
    // per record.
    const std::string ownLeader = "00000    a2200000   4500";
    EXPECT_EQ(read("out.iso"), isoRecord(ownLeader, {{"001", "b"}}));

    // With --skip-long-tags only the fields go: 1001 from a, 1001 and 1002 from c, three in all;
    // --to 3 keeps the deleted record 4 out of range, so no deleted count is printed.
    EXPECT_EQ(veskodb("export " + path("db") + " " + path("out.iso") + " --iso2709 --skip-long-tags --to 3", &out, true), 0);
    EXPECT_EQ(out, "veskodb: exported 3 records to " + path("out.iso") + ", left out 3 fields with tags above 999\n");
    EXPECT_EQ(read("out.iso"), isoRecord(ownLeader, {{"001", "a"}}) + isoRecord(ownLeader, {{"001", "b"}}) +
                                   isoRecord(ownLeader, {{"001", "c"}}));
    EXPECT_EQ(veskodb("export " + path("db") + " " + path("out.iso") + " --iso2709 --from 2 --to 2", &out, true), 0);
    EXPECT_EQ(read("out.iso"), isoRecord(ownLeader, {{"001", "b"}}));
}

TEST_F(Iso2709Exchange, TaggedTextExportImportsIntoAnotherDatabase) {
    // Record a holds an empty field 10 and a field of text with a subfield; record b holds only
    // field 1.
    makeDatabase("a", "<1000>0</1000>\n<1>a</1>\n<10></10>\n<200>Физика ^aучебник</200>\n<1000>0</1000>\n<1>b</1>\n");
    std::string out;
    // --from 2 exports only b, and the tagged text writes 0 in field 1000 rather than the MFN.
    ASSERT_EQ(veskodb("export " + path("a") + " " + path("a.out") + " --from 2", &out, true), 0);
    EXPECT_EQ(out, "veskodb: exported 1 records to " + path("a.out") + "\n");
    EXPECT_EQ(read("a.out"), "<1000>0</1000>\n<1>b</1>\n");
    // The whole tagged text, tags included, is converted to code page 1251.
    ASSERT_EQ(veskodb("export " + path("a") + " " + path("a.out") + " --encoding cp1251"), 0);
    EXPECT_EQ(read("a.out"), win("<1000>0</1000>\n<1>a</1>\n<10></10>\n<200>Физика ^aучебник</200>\n<1000>0</1000>\n<1>b</1>\n"));
    makeDatabase("b", "<1000>0</1000>\n<1>first</1>\n");
    // Imported records are appended after the existing record 1, so a and b become MFNs 2 and 3.
    ASSERT_EQ(veskodb("import " + path("b") + " " + path("a.out") + " --encoding cp1251"), 0);
    ASSERT_EQ(veskodb("dump " + path("b"), &out), 0);
    EXPECT_EQ(out, "<1000>1</1000>\n<1>first</1>\n<1000>2</1000>\n<1>a</1>\n<200>Физика ^aучебник</200>\n"
                   "<1000>3</1000>\n<1>b</1>\n");  // dump leaves out the empty field
}

// Records of our own format, with indicators written as the first two characters.
const char* const kOwnRecords =
    "<1000>0</1000>\n<1>v-1</1>\n<5>20240131101500.0</5>\n"
    "<245>10^aЁлка^bв лесу^cсост. И. Петров</245>\n"
    "<650> 7^aЛес^aЗима^2local</650>\n<650> 7^aДеревья</650>\n"
    "<1000>0</1000>\n<2709>00000cam a2200000 a 4500</2709>\n<1>v-2</1>\n<500>  </500>\n<505>0 ^a^tЧасть 1</505>\n";

// yaz-marcdump line output for the UTF-8 export: the leader, then tag, the two indicators and each
// subfield as "$code value". Base 85 is 24 + five 12-byte entries + 1, and base 61 is 24 + three
// entries + 1.
const char* const kOwnRecordsAsYazLines =
    "00208    a2200085   4500\n"
    "001 v-1\n"
    "005 20240131101500.0\n"
    "245 10 $a Ёлка $b в лесу $c сост. И. Петров\n"
    "650  7 $a Лес $a Зима $2 local\n"
    "650  7 $a Деревья\n"
    "\n"
    "00088cam a2200061 a 4500\n"
    "001 v-2\n"
    "500   \n"
    "505 0  $a  $t Часть 1\n"
    "\n";

// yaz-marcdump is told each file's page and converts to UTF-8, so one expected text serves all
// three encodings.
TEST_F(Iso2709Exchange, YazReadsWhatExportWrites) {
    requireYaz();
    makeDatabase("db", kOwnRecords);
    struct Row {
        const char* encoding;
        const char* yazFrom;
    } rows[] = {{"utf8", ""}, {"cp1251", " -f cp1251 -t utf-8"}, {"cp866", " -f cp866 -t utf-8"}};
    for (const Row& row : rows) {
        ASSERT_EQ(veskodb("export " + path("db") + " " + path("out.iso") + " --iso2709 --encoding " + row.encoding), 0);
        std::string out;
        EXPECT_EQ(shell(std::string("yaz-marcdump -i marc -o line") + row.yazFrom + " " + path("out.iso"), &out), 0);
        std::string expected = kOwnRecordsAsYazLines;
        if (std::string(row.encoding) != "utf8") {
            // Position 9 is blank in a single-byte file; the lengths are counted in its bytes.
            expected.replace(expected.find("00208    a"), 10, "00174     ");
            expected.replace(expected.find("00088cam a"), 10, "00083cam  ");
        }
        EXPECT_EQ(out, expected) << row.encoding;
        // Written again by yaz-marcdump, the file keeps every byte.
        EXPECT_EQ(shell("yaz-marcdump -i marc -o marc " + path("out.iso") + " > " + path("yaz.iso"), &out), 0);
        // The record output goes into the file, so an empty captured stream means yaz-marcdump
        // printed no warnings.
        EXPECT_EQ(out, "");
        EXPECT_EQ(read("yaz.iso"), read("out.iso")) << row.encoding;
    }
}

// yaz-marcdump turns this MARCXML into ISO 2709 for import; the second record repeats $t and has
// no 008.
const char* const kMarcXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<collection xmlns="http://www.loc.gov/MARC21/slim">
<record>
  <leader>00000nam a2200000 i 4500</leader>
  <controlfield tag="001">x-1</controlfield>
  <controlfield tag="008">240131s2023    ru</controlfield>
  <datafield tag="100" ind1="1" ind2=" "><subfield code="a">Петров, И.</subfield></datafield>
  <datafield tag="245" ind1="1" ind2="0"><subfield code="a">Ёлка</subfield><subfield code="b">в лесу</subfield></datafield>
  <datafield tag="650" ind1=" " ind2="7"><subfield code="a">Лес</subfield><subfield code="a">Зима</subfield></datafield>
</record>
<record>
  <leader>00000cam a2200000 a 4500</leader>
  <controlfield tag="001">x-2</controlfield>
  <datafield tag="505" ind1="0" ind2=" "><subfield code="t">Часть 1</subfield><subfield code="t">Часть 2</subfield></datafield>
</record>
</collection>
)";

TEST_F(Iso2709Exchange, ImportsWhatYazWrites) {
    requireYaz();
    struct Row {
        const char* encoding;
        const char* yazTo;
        char coding;  // leader position 9
    } rows[] = {{"utf8", "", 'a'}, {"cp1251", " -f utf-8 -t cp1251", ' '}, {"cp866", " -f utf-8 -t cp866", ' '}};
    for (const Row& row : rows) {
        std::string xml = kMarcXml;
        // at + 8 skips "<leader>", and + 9 reaches leader position 9, the character coding; the
        // search then goes on past this tag to the next record's leader.
        for (std::size_t at = 0; (at = xml.find("<leader>", at)) != std::string::npos; at += 8) xml[at + 8 + 9] = row.coding;
        write("in.xml", xml);
        std::string out;
        // -f utf-8 -t with a page has yaz-marcdump write the records in that single-byte page.
        ASSERT_EQ(shell(std::string("yaz-marcdump -i marcxml -o marc") + row.yazTo + " " + path("in.xml") + " > " +
                            path("yaz.iso"),
                        &out),
                  0);
        EXPECT_EQ(out, "");
        std::filesystem::remove(path("db.mst"));
        ASSERT_EQ(veskodb("create " + path("db")), 0);
        EXPECT_EQ(veskodb("import " + path("db") + " " + path("yaz.iso") + " --iso2709 --encoding " + row.encoding, &out, true), 0);
        EXPECT_EQ(out, "veskodb: imported 2 records into " + path("db") + ", skipped 0\n");
        ASSERT_EQ(veskodb("dump " + path("db"), &out), 0);
        const std::string yazIso = read("yaz.iso");
        // The expected 2709 fields are the leaders yaz-marcdump wrote: the first at byte 0, the
        // second right after the first record's 0x1D.
        std::string expected =
            "<1000>1</1000>\n<2709>" + yazIso.substr(0, 24) + "</2709>\n<1>x-1</1>\n<8>240131s2023    ru</8>\n"
            "<100>1 ^aПетров, И.</100>\n<245>10^aЁлка^bв лесу</245>\n<650> 7^aЛес^aЗима</650>\n"
            "<1000>2</1000>\n<2709>" + yazIso.substr(yazIso.find('\x1D') + 1, 24) + "</2709>\n<1>x-2</1>\n"
            "<505>0 ^tЧасть 1^tЧасть 2</505>\n";
        EXPECT_EQ(out, expected) << row.encoding;
        // yaz-marcdump kept the position 9 code written into the XML.
        EXPECT_EQ(yazIso[9], row.coding);
        // And back out in the same encoding: what yaz-marcdump wrote, byte for byte.
        ASSERT_EQ(veskodb("export " + path("db") + " " + path("out.iso") + " --iso2709 --encoding " + row.encoding), 0);
        // Export keeps each record's leader from field 2709, so the file comes back equal to the
        // one yaz-marcdump wrote.
        EXPECT_EQ(read("out.iso"), yazIso) << row.encoding;
    }
}

}  // namespace
