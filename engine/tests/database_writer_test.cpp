/*
 * Checks the master and cross-reference files that DatabaseWriter produces, and the records it
 * refuses, by reading bytes back directly and through the isis* reader calls. Each test builds a
 * database in a TempDir, either with DatabaseWriter::create or with the writeDatabase helper. The
 * batch tests then open a writer and call begin, then append, then commit or rollback, in that
 * order. Byte checks use getI32 and getI16, and recordPosition turns a cross-reference pointer
 * into a byte offset in the master file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "database_writer.h"
#include "mst_layout.h"
#include "test_database.h"
#include "vesko32.h"

namespace {

using vesko::test::TempDir;

using vesko::test::fileBytes;

TEST(DatabaseWriter, CreatesAnEmptyDatabase) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(vesko::DatabaseWriter::create(dir.path("db"), &error)) << error;
    std::string mst = fileBytes(dir.path("db.mst"));
    // An empty database is a 32-byte master file whose 32-bit value at offset 4 is 1, with no
    // cross-reference blocks at all.
    ASSERT_EQ(mst.size(), 32u);
    EXPECT_EQ(vesko::getI32(reinterpret_cast<const unsigned char*>(mst.data()) + 4), 1);
    EXPECT_EQ(fileBytes(dir.path("db.xrf")), "");
    MstHandle* h = isisinitmst(dir.path("db").c_str(), 0);
    ASSERT_NE(h, nullptr);
    // isismaxmfn reports one past the highest MFN, so an empty database gives 1 while reading MFN
    // 1 is out of range.
    EXPECT_EQ(isismaxmfn(h), 1);
    EXPECT_EQ(isisrecord(h, 1), VESKO_OUT_OF_RANGE);
    isisclosemst(h);
}

TEST(DatabaseWriter, LaysOutRecordsAsTheTablesSay) {
    TempDir dir;
    vesko::test::writeDatabase(dir.path("db"), {vesko::test::makeRecord({{10, "ab"}, {7, "c"}})});
    std::string xrf = fileBytes(dir.path("db.xrf"));
    std::string mst = fileBytes(dir.path("db.mst"));
    // One record fills a single 512-byte cross-reference block, and the pointer for MFN 1 sits at
    // offset 4 of it.
    ASSERT_EQ(xrf.size(), 512u);
    auto* x = reinterpret_cast<const unsigned char*>(xrf.data());
    std::int32_t pointer = vesko::getI32(x + 4);
    std::int64_t position = vesko::recordPosition(pointer);
    // The record must lie after the 32-byte header that opens the master file.
    ASSERT_GE(position, 32);
    auto* r = reinterpret_cast<const unsigned char*>(mst.data()) + position;
    EXPECT_EQ(vesko::getI32(r), 1);          // mfn
    // An 18-byte leader, two 6-byte directory entries and 3 data bytes make 18 + 12 + 3 = 33.
    EXPECT_EQ(vesko::getI16(r + 4), 18 + 12 + 3);  // record_length
    // Data start after the leader and the directory: 18 + 2 * 6 = 30.
    EXPECT_EQ(vesko::getI16(r + 12), 30);   // base
    EXPECT_EQ(vesko::getI16(r + 14), 2);    // field_count
    EXPECT_EQ(vesko::getI16(r + 18), 10);   // first entry: tag, pos, len
    EXPECT_EQ(vesko::getI16(r + 20), 0);
    EXPECT_EQ(vesko::getI16(r + 22), 2);
    // The second entry starts at 18 + 6 = 24, so its pos is at 26. It is 2 because field data
    // follow each other in the order given rather than by tag, so tag 7's "c" comes after "ab".
    EXPECT_EQ(vesko::getI16(r + 26), 2);    // second entry's pos
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r) + 30, 3), "abc");
}

TEST(DatabaseWriter, RefusesRecordsTheReadersCannotHold) {
    vesko::Record tooMany;
    // 247 fields is the most a record may hold, so 248 is refused. A single 6501-byte field is
    // refused, and tags must lie from 1 to 32767.
    tooMany.fields.assign(248, vesko::Field{1, "x"});
    vesko::Record tooLong{{vesko::Field{1, std::string(6501, 'x')}}};
    vesko::Record badTag{{vesko::Field{0, "x"}}};
    vesko::Record bigTag{{vesko::Field{32768, "x"}}};
    for (const auto* record : {&tooMany, &tooLong, &badTag, &bigTag})
        EXPECT_NE(vesko::checkRecordFits(*record), "");
    // Every limit at once: 247 fields with the largest tag and 6422 data bytes in all, which
    // checkRecordFits accepts with an empty message.
    vesko::Record largest;
    largest.fields.assign(247, vesko::Field{32767, std::string(26, 'y')});
    EXPECT_EQ(vesko::checkRecordFits(largest), "");
}

TEST(DatabaseWriter, RollbackLeavesTheFilesAsTheyWere) {
    TempDir dir;
    std::string db = dir.path("db");
    std::vector<vesko::Record> first(3, vesko::test::makeRecord({{1, "keep"}}));
    vesko::test::writeDatabase(db, first);
    std::string mstBefore = fileBytes(db + ".mst"), xrfBefore = fileBytes(db + ".xrf");
    {
        std::string error;
        vesko::DatabaseWriter writer;
        ASSERT_TRUE(writer.open(db, &error));
        ASSERT_TRUE(writer.begin(&error));
        // 300 records go in before the failing one, so the rollback must undo real appends rather
        // than an empty batch.
        for (int i = 0; i < 300; ++i) ASSERT_TRUE(writer.append(vesko::test::makeRecord({{1, "gone"}}), &error));
        vesko::Record bad{{vesko::Field{1, std::string(7000, 'x')}}};
        EXPECT_FALSE(writer.append(bad, &error));
        // The 7000-byte field breaks the 6500-byte limit, and the message names that limit.
        EXPECT_NE(error.find("6500"), std::string::npos) << error;
        writer.rollback();
    }
    // Rollback restores both files byte for byte, although the batch had made them grow.
    EXPECT_EQ(fileBytes(db + ".mst"), mstBefore);
    EXPECT_EQ(fileBytes(db + ".xrf"), xrfBefore);
}

// Deletions of committed records while a batch appends stay, whether the batch commits
// (with flushes in between) or is rolled back.
TEST(DatabaseWriter, BatchesKeepDeletionsDoneMeanwhile) {
    for (bool commit : {true, false}) {
        TempDir dir;
        std::string db = dir.path("db");
        vesko::test::writeDatabase(db, std::vector<vesko::Record>(3, vesko::test::makeRecord({{1, "keep"}})));
        std::string error;
        vesko::DatabaseWriter writer;
        ASSERT_TRUE(writer.open(db, &error));
        ASSERT_TRUE(writer.begin(&error));
        // A second handle deletes committed records while the writer's batch is still open.
        vesko::test::MstPtr h(isisinitmst(db.c_str(), 2));
        for (int i = 0; i < 20000; ++i) {
            ASSERT_TRUE(writer.append(vesko::test::makeRecord({{1, "new record of some length"}}), &error));
            if (i == 10) {
                ASSERT_EQ(isisdelete(h.get(), 2), 0);
            }
            if (i == 15000) {
                ASSERT_EQ(isisdelete(h.get(), 3), 0);  // after a flush
            }
        }
        if (commit)
            ASSERT_TRUE(writer.commit(&error)) << error;
        else
            writer.rollback();
        EXPECT_EQ(isisrecord(h.get(), 1), VESKO_OK);
        EXPECT_EQ(isisrecord(h.get(), 2), VESKO_LOGICALLY_DELETED);
        EXPECT_EQ(isisrecord(h.get(), 3), VESKO_LOGICALLY_DELETED);
        // A commit adds 20000 records to the three earlier ones, so one past the highest MFN is
        // 20004. A rollback returns it to 4.
        EXPECT_EQ(isismaxmfn(h.get()), commit ? 20004 : 4);
    }
}

TEST(DatabaseWriter, RefusesRecordsBeyondWhatPointersAddress) {
    TempDir dir;
    std::string db = dir.path("db");
    vesko::test::writeDatabase(db, {});
    // A master file that already reaches the last addressable block.
    std::filesystem::resize_file(db + ".mst", vesko::kMaxAddressableBlock * 512);
    std::string error;
    vesko::DatabaseWriter writer;
    ASSERT_TRUE(writer.open(db, &error));
    ASSERT_TRUE(writer.begin(&error));
    // Even a one-field record is refused once the master file reaches the last block that pointers
    // can address, and the error gives that limit as 512 MiB.
    EXPECT_FALSE(writer.append(vesko::test::makeRecord({{1, "x"}}), &error));
    EXPECT_NE(error.find("512 MiB"), std::string::npos) << error;
}

}  // namespace
