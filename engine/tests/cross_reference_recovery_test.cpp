// Rebuilding the cross-reference file: every record found again at its newest copy,
// deletions kept, and the database checked sound afterwards.
#include "cross_reference_recovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "database_check.h"
#include "mst_layout.h"
#include "test_database.h"

namespace vesko::test {
namespace {

// Each record as a reader sees it: its result and its field data.
std::vector<std::string> readAll(const std::string& db, std::int32_t last) {
    MstPtr h(isisinitmst(db.c_str(), 0));
    std::vector<std::string> seen;
    for (std::int32_t mfn = 1; mfn <= last; ++mfn) {
        const std::int32_t result = isisrecord(h.get(), mfn);
        seen.push_back(std::to_string(result) + ":" +
                       (result < 0 || result == VESKO_PHYSICALLY_DELETED ? std::string()
                                                                          : std::string(h->field_data, static_cast<std::size_t>(h->field_data_length))));
    }
    return seen;
}

void expectSound(const std::string& db) {
    CheckReport report;
    std::string error;
    ASSERT_TRUE(checkDatabase(db, CheckOptions{}, &report, &error)) << error;
    for (const CheckFault& f : report.faults) ADD_FAILURE() << f.kind << ": " << f.message;
}

TEST(CrossReferenceRecovery, RebuildsWhatTheOldFileSaid) {
    TempDir dir;
    const std::string db = dir.path("db");
    std::vector<Record> records;
    for (int i = 1; i <= 300; ++i) records.push_back(makeRecord({{10, "запись " + std::to_string(i)}, {20, std::string(i % 7, 'x')}}));
    writeDatabase(db, records);
    {
        MstPtr h(isisinitmst(db.c_str(), 2));
        ASSERT_EQ(isisdelete(h.get(), 7), 0);
        const std::int32_t doomed = 200;
        ASSERT_EQ(isisxrfdoctor(h.get(), &doomed, 1), 0);
    }
    // Record 5 written anew at the end (its older copy stays where it was), and the rest
    // of a batch that never ended: a record of MFN 301 and half of the next.
    std::string mst = fileBytes(db + ".mst"), xrf = fileBytes(db + ".xrf");
    const std::int64_t five = recordPosition(getI32(reinterpret_cast<const unsigned char*>(xrf.data()) + xrfPointerOffset(5)));
    const std::int64_t six = recordPosition(getI32(reinterpret_cast<const unsigned char*>(xrf.data()) + xrfPointerOffset(6)));
    std::string copy = mst.substr(static_cast<std::size_t>(five), static_cast<std::size_t>(six - five));
    std::string newer = copy;
    newer[newer.size() - 1] = 'N';  // so that the newer copy can be told apart
    const std::int64_t seven = recordPosition(-getI32(reinterpret_cast<const unsigned char*>(xrf.data()) + xrfPointerOffset(7)));  // 7 is deleted
    std::string uncommitted = mst.substr(static_cast<std::size_t>(six), static_cast<std::size_t>(seven - six));
    putI32(reinterpret_cast<unsigned char*>(uncommitted.data()) + kLeaderMfn, 301);
    {
        std::ofstream out(db + ".mst", std::ios::binary | std::ios::app);
        out << newer << uncommitted << uncommitted.substr(0, 20);
    }
    const std::vector<std::string> before = readAll(db, 300);
    // The old file half lost: its pointers from MFN 128 on are gone, 5 points to the old copy.
    std::filesystem::resize_file(db + ".xrf", 512);

    RecoveryReport report;
    std::string error;
    ASSERT_TRUE(recoverCrossReference(db, nullptr, &report, &error)) << error;
    EXPECT_EQ(report.placed, 300);
    EXPECT_EQ(report.logicallyDeleted, 1);
    EXPECT_EQ(report.physicallyDeleted, 0);  // 200's mark was in the part lost: found again
    EXPECT_EQ(report.olderCopies, 1);
    EXPECT_EQ(report.uncommitted, 1);
    EXPECT_EQ(report.unreadableBytes, 20);
    EXPECT_TRUE(report.lost.empty());
    expectSound(db);

    // As before, but for the newer copy of 5, and 200 whose mark went with the lost part.
    std::vector<std::string> after = readAll(db, 300);
    EXPECT_EQ(after[4].back(), 'N');
    EXPECT_EQ(before[199], "2:");
    EXPECT_EQ(after[199].substr(0, 2), "0:");
    EXPECT_EQ(after[6].substr(0, 2), "1:");  // 7 stays logically deleted
    after[4] = before[4];
    after[199] = before[199];
    EXPECT_EQ(after, before);
    EXPECT_FALSE(std::filesystem::exists(db + ".xrf.new"));
}

TEST(CrossReferenceRecovery, KeepsMarksAndNamesWhatItCannotPlace) {
    TempDir dir;
    const std::string db = dir.path("db");
    writeDatabase(db, {makeRecord({{1, "a"}}), makeRecord({{1, "b"}}), makeRecord({{1, "c"}})});
    {
        MstPtr h(isisinitmst(db.c_str(), 2));
        const std::int32_t doomed = 1;
        ASSERT_EQ(isisxrfdoctor(h.get(), &doomed, 1), 0);
    }
    // Record 3 overwritten by garbage: its pointer leads nowhere now.
    std::string mst = fileBytes(db + ".mst");
    const std::int64_t three = recordPosition(getI32(reinterpret_cast<const unsigned char*>(fileBytes(db + ".xrf").data()) + xrfPointerOffset(3)));
    std::filesystem::resize_file(db + ".mst", static_cast<std::uintmax_t>(three));
    { std::ofstream(db + ".mst", std::ios::binary | std::ios::app) << std::string(40, '\x7F'); }

    RecoveryReport report;
    std::string error;
    ASSERT_TRUE(recoverCrossReference(db, nullptr, &report, &error)) << error;
    EXPECT_EQ(report.placed, 1);
    EXPECT_EQ(report.physicallyDeleted, 1);
    EXPECT_EQ(report.lost, std::vector<std::int32_t>{3});
    EXPECT_EQ(report.unreadableBytes, 40);
    expectSound(db);
    MstPtr h(isisinitmst(db.c_str(), 0));
    EXPECT_EQ(isisrecord(h.get(), 1), VESKO_PHYSICALLY_DELETED);
    EXPECT_EQ(isisrecord(h.get(), 2), VESKO_OK);
    EXPECT_EQ(isisrecord(h.get(), 3), VESKO_PHYSICALLY_DELETED);
}

}  // namespace
}  // namespace vesko::test
