// veskodb check and recover, run as a user runs them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "run_veskodb.h"
#include "vesko32.h"

namespace {

class CheckCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // Naming the directory by the process id keeps parallel runs of the test binary apart;
        // removing it first clears anything left by an earlier run that had the same id.
        dir = std::filesystem::temp_directory_path() / ("veskodb_check_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Three records, each opened by a <1000>0</1000> line; their U= terms come from field 675,
        // one per record, and the other postings from the words of the two fields 200.
        write("records.txt",
              "<1000>0</1000>\n<675>621.3</675>\n<200>Электротехника ^aучебник</200>\n"
              "<1000>0</1000>\n<675>621.39</675>\n<200>Учебник по электротехнике</200>\n"
              "<1000>0</1000>\n<675>53</675>\n");
        write("index.txt", "675 field U=\n200 words K=\n");
        // ASSERT in SetUp stops the test before its body runs, so no test meets a half-built
        // database.
        ASSERT_EQ(veskodb("create " + db()), 0);
        ASSERT_EQ(veskodb("import " + db() + " " + path("records.txt")), 0);
        ASSERT_EQ(veskodb("index " + db() + " " + path("index.txt")), 0);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const std::string& name) { return (dir / name).string(); }
    std::string db() { return path("cat"); }
    // The stream is a temporary, so the file is flushed and closed at the end of the statement;
    // binary mode writes the newlines unchanged.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
    std::filesystem::path dir;
};

TEST_F(CheckCommands, SoundDatabase) {
    std::string out;
    // With --deep and --index, the terms and postings are rebuilt from the records and compared
    // with the inverted file, which gives the closing "compared with the records".
    ASSERT_EQ(veskodb("check " + db() + " --deep --index " + path("index.txt"), &out, true), 0) << out;
    EXPECT_EQ(out, "checked " + db() +
                       ": 3 records (3 active, 0 logically deleted, 0 physically deleted, 0 never written), 0 "
                       "unreachable records (0 bytes), 7 terms, 8 postings, compared with the records; 0 faults\n");
    // The same check again, as JSON, without the deep comparison.
    ASSERT_EQ(veskodb("check " + db() + " --json", &out), 0);
    nlohmann::json report = nlohmann::json::parse(out);
    EXPECT_EQ(report["sound"], true);
    EXPECT_EQ(report["counts"]["postings"], 8);
    EXPECT_TRUE(report["faults"].empty());
}

// A freshly imported ISO 2709 file, indexed, checks sound, deeply too.
TEST_F(CheckCommands, ImportedIso2709IsSound) {
    // The ISO 2709 export goes into a fresh database, which is imported and then indexed with the
    // fixture's definition.
    ASSERT_EQ(veskodb("export " + db() + " " + path("out.iso") + " --iso2709"), 0);
    const std::string copy = path("copy");
    ASSERT_EQ(veskodb("create " + copy), 0);
    ASSERT_EQ(veskodb("import " + copy + " " + path("out.iso") + " --iso2709"), 0);
    // The definition is copied to copy.idx beside the database, where check --deep finds it
    // without --index (see the "index definition" failure below).
    std::filesystem::copy_file(path("index.txt"), copy + ".idx");
    ASSERT_EQ(veskodb("index " + copy + " " + copy + ".idx"), 0);
    std::string out;
    EXPECT_EQ(veskodb("check " + copy + " --deep", &out, true), 0) << out;
}

TEST_F(CheckCommands, FaultsAndFailures) {
    // The fixture's postings file is longer than 100 bytes, so its later terms point past the new
    // end.
    std::filesystem::resize_file(db() + ".ifp", 100);  // the postings cut short
    std::string out;
    // Status 4 means that the database opened and the check ran, but faults were found.
    EXPECT_EQ(veskodb("check " + db(), &out), 4);
    // Named at the leaf entries that send the terms past the file's end.
    EXPECT_NE(out.find(db() + ".l01 byte 94: segment: the term \"U=621.39\": its postings begin at block 1 position 44, "
                              "past the end of the postings file (100 bytes)\n"),
              std::string::npos)
        << out;
    // Starting the search at size()-2 skips the final newline, so rfind finds the newline before
    // the last line; with only one line it returns npos, and npos+1 wraps to 0.
    EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1, 8), "checked ");
    ASSERT_EQ(veskodb("check " + db() + " --json", &out), 4);
    nlohmann::json report = nlohmann::json::parse(out);
    EXPECT_EQ(report["sound"], false);
    EXPECT_EQ(report["faults"][0]["kind"], "segment");
    // The first fault in the JSON report lies in .l02, while the text check above looks for one in
    // .l01 anywhere in the output.
    EXPECT_EQ(report["faults"][0]["file"], db() + ".l02");
    EXPECT_EQ(report["faults"][0]["offset"], 80);
    EXPECT_EQ(report["faults"][0]["term"], "K=ЭЛЕКТРОТЕХНИКЕ");

    // A database that cannot be opened gives status 1, not 4.
    EXPECT_EQ(veskodb("check " + path("absent"), &out, true), 1);
    EXPECT_NE(out.find("cannot open"), std::string::npos);
    EXPECT_EQ(veskodb("check " + db() + " --deep", &out, true), 1);  // no cat.idx beside it
    EXPECT_NE(out.find("index definition"), std::string::npos);
    // --index without --deep is refused with status 2.
    EXPECT_EQ(veskodb("check " + db() + " --index " + path("index.txt")), 2);
}

TEST_F(CheckCommands, RecoverMendsALostCrossReferenceFile) {
    std::string dump;
    ASSERT_EQ(veskodb("dump " + db(), &dump), 0);
    // Record 2 is deleted logically before the cross-reference file loses its entries.
    ASSERT_EQ(veskodb("delete " + db() + " 2"), 0);
    std::filesystem::resize_file(db() + ".xrf", 8);  // the pointers of MFN 2 and 3 gone
    std::string out;
    EXPECT_EQ(veskodb("check " + db(), &out), 4);
    EXPECT_NE(out.find("xrf-pointer-lost"), std::string::npos) << out;

    // recover rebuilds the .xrf by reading the master file; the report counts 3 records placed and
    // none logically deleted, so the deletion was not carried over.
    ASSERT_EQ(veskodb("recover " + db(), &out, true), 0) << out;
    EXPECT_EQ(out, "veskodb: recovered " + db() +
                       ".xrf: 3 records placed (0 of them logically deleted), 0 physically deleted kept, 0 never "
                       "written, 0 lost; passed over: 0 older copies, 0 records of a batch never committed, 0 "
                       "unreadable bytes\n");
    EXPECT_EQ(veskodb("check " + db() + " --deep --index " + path("index.txt"), &out), 0) << out;
    std::string after;
    ASSERT_EQ(veskodb("dump " + db(), &after), 0);
    EXPECT_EQ(after, dump);  // the deletion went with the lost pointers

    EXPECT_EQ(veskodb("recover " + path("absent"), &out, true), 1);
    EXPECT_NE(out.find("cannot open"), std::string::npos);
}

// Locks kept in the files outlive a holder that ended without releasing them: check
// names each, and unlock clears the database-wide ones, with --records the records' too.
TEST_F(CheckCommands, LocksLeftSetAreNamedAndCleared) {
    // This opens the master file through the library directly, not through the command.
    MstHandle* h = isisinitmst(db().c_str(), 2);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(isisrlock(h, 1), 0);
    ASSERT_EQ(isisrlock(h, 3), 0);
    // Locking MFN 0 takes the database-wide lock, which check reports at .mst byte 24.
    ASSERT_EQ(isisrlock(h, 0), 0);
    // Closing without releasing leaves all three locks set in the files.
    isisclosemst(h);
    std::string out;
    EXPECT_EQ(veskodb("check " + db(), &out), 4);
    for (const char* fault : {".mst byte 24: database-lock", "MFN 1: record-lock", "MFN 3: record-lock"})
        EXPECT_NE(out.find(fault), std::string::npos) << fault << "\n" << out;

    // Without --records, unlock clears only the database-wide lock, so the check still fails with
    // 4 on the two record locks.
    ASSERT_EQ(veskodb("unlock " + db()), 0);
    EXPECT_EQ(veskodb("check " + db(), &out), 4);
    EXPECT_EQ(out.find("database-lock"), std::string::npos) << out;
    EXPECT_NE(out.find("record-lock"), std::string::npos) << out;

    ASSERT_EQ(veskodb("unlock " + db() + " --records", &out, true), 0);
    EXPECT_EQ(out, "veskodb: MFN 1: its record lock cleared\nveskodb: MFN 3: its record lock cleared\n"
                   "veskodb: 2 record locks cleared\n");
    // After both unlocks the database checks sound, deeply too.
    EXPECT_EQ(veskodb("check " + db() + " --deep --index " + path("index.txt"), &out), 0) << out;
}

}  // namespace
