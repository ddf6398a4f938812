/*
 * Tests writing to a master file through the C API: logical delete and undelete, physical deletion
 * by isisxrfdoctor, moving the maximum MFN, and replacing a record in place. Each test starts from
 * the ten-record database built in SetUp. isisrecord's result tells a live record (0), a logically
 * deleted one (1) and a physically deleted one (2) apart, and -1 means beyond the maximum. Byte
 * comparisons of the files show what a write touched.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "mst_layout.h"
#include "test_database.h"
#include "vesko32.h"

namespace {

using vesko::test::RawDatabase;
using vesko::test::TempDir;

using Handle = vesko::test::MstPtr;

using vesko::test::fileBytes;

// Ten records: field 10 "record N", field 20 "second".
class RecordWriting : public ::testing::Test {
protected:
    // Ten records written from MFN 1 leave isismaxmfn at 11, one above the last.
    void SetUp() override {
        std::vector<vesko::Record> records;
        for (int i = 1; i <= 10; ++i)
            records.push_back(vesko::test::makeRecord({{10, "record " + std::to_string(i)}, {20, "second"}}));
        vesko::test::writeDatabase(db, records);
        h.reset(isisinitmst(db.c_str(), 2));
        ASSERT_TRUE(h);
        ASSERT_EQ(isismaxmfn(h.get()), 11);
    }
    TempDir dir;
    std::string db = dir.path("db");
    Handle h;
};

TEST_F(RecordWriting, DeleteAndUndelete) {
    EXPECT_EQ(isisdelete(h.get(), 3), 0);
    EXPECT_EQ(isisrecord(h.get(), 3), 1);  // still read in full
    EXPECT_STREQ(isisfield(h.get(), 1, nullptr), "record 3");
    // Deleting a record already deleted gives -2, as does undeleting a live one below.
    EXPECT_EQ(isisdelete(h.get(), 3), -2);
    EXPECT_EQ(isisundelete(h.get(), 3), 0);
    EXPECT_EQ(isisrecord(h.get(), 3), 0);
    EXPECT_EQ(isisundelete(h.get(), 3), -2);
    // MFN 0, the maximum MFN itself and negatives lie outside 1..10 and give -1.
    for (int mfn : {0, 11, -1}) {
        EXPECT_EQ(isisdelete(h.get(), mfn), -1) << mfn;
        EXPECT_EQ(isisundelete(h.get(), mfn), -1) << mfn;
    }

    // Only 5 and 9 are real records here; the other entries are out of range.
    const int32_t doomed[] = {5, 0, 9, 99, -7};
    EXPECT_EQ(isisxrfdoctor(h.get(), doomed, 5), 0);  // 0, 99 and -7 are passed over
    EXPECT_EQ(isisrecord(h.get(), 5), 2);
    EXPECT_EQ(isisrecord(h.get(), 9), 2);
    EXPECT_EQ(isisrecord(h.get(), 4), 0);
    // Once a record is physically deleted, neither delete nor undelete changes it.
    EXPECT_EQ(isisdelete(h.get(), 5), -2);
    EXPECT_EQ(isisundelete(h.get(), 5), -2);  // the mark of physical deletion stays
    EXPECT_EQ(isisrecord(h.get(), 5), 2);
}

TEST_F(RecordWriting, PointerZeroStaysZero) {
    TempDir other;
    RawDatabase raw(3);
    raw.setPointer(1, 0);
    raw.save(other.path("raw"));
    Handle r(isisinitmst(other.path("raw").c_str(), 2));
    ASSERT_TRUE(r);
    ASSERT_EQ(isismaxmfn(r.get()), 3);
    // With a zero pointer, delete and undelete still return 0, yet the record reads as physically
    // deleted afterwards.
    EXPECT_EQ(isisdelete(r.get(), 1), 0);
    EXPECT_EQ(isisundelete(r.get(), 1), 0);
    EXPECT_EQ(isisrecord(r.get(), 1), 2);
    EXPECT_EQ(isisrecord(r.get(), 2), 2);  // beyond the cross-reference file's end
}

TEST_F(RecordWriting, SetMaxMfn) {
    // Lowering the maximum to 1 hides records 1 to 10 without erasing them; raising it back to 11
    // makes record 10 readable again.
    EXPECT_EQ(isissetmaxmfn(h.get(), 1), 0);
    EXPECT_EQ(isismaxmfn(h.get()), 1);
    for (int mfn = 1; mfn <= 10; ++mfn) EXPECT_EQ(isisrecord(h.get(), mfn), -1);
    EXPECT_EQ(isissetmaxmfn(h.get(), 11), 0);
    EXPECT_EQ(isisrecord(h.get(), 10), 0);
}

// isisfldrep then isisrecreplace overwrite the stored record in place. The file size and every
// byte except the six letters of the field stay the same.
TEST_F(RecordWriting, ReplaceWritesExactlyTheChangedBytes) {
    std::string before = fileBytes(db + ".mst");
    ASSERT_EQ(isisrecord(h.get(), 4), 0);
    ASSERT_EQ(isisfldrep(h.get(), 2, "SECOND"), 0);
    ASSERT_EQ(isisrecreplace(h.get()), 0);
    std::string after = fileBytes(db + ".mst");
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
    EXPECT_EQ(changed, 6);  // "second" became "SECOND"
    ASSERT_EQ(isisrecord(h.get(), 4), 0);
    EXPECT_STREQ(isisfield(h.get(), 2, nullptr), "SECOND");

    ASSERT_EQ(isisdelete(h.get(), 4), 0);  // a logically deleted record is rewritten too
    ASSERT_EQ(isisrecord(h.get(), 4), 1);
    ASSERT_EQ(isisfldrep(h.get(), 2, "second"), 0);
    EXPECT_EQ(isisrecreplace(h.get()), 0);
}

// Any change to the record's stored length or field layout is refused with VESKO_LAYOUT_CHANGED,
// and an MFN outside 1..10 is refused with -1. The comparison at the end shows that none of these
// calls wrote a byte.
TEST_F(RecordWriting, ReplaceRefusesWhatWouldBreakTheStoredRecord) {
    std::string before = fileBytes(db + ".mst");
    ASSERT_EQ(isisrecord(h.get(), 2), 0);
    ASSERT_EQ(isisfldrep(h.get(), 2, "longer text"), 0);
    EXPECT_EQ(isisrecreplace(h.get()), VESKO_LAYOUT_CHANGED);
    ASSERT_EQ(isisrecord(h.get(), 2), 0);
    ASSERT_EQ(isisfldadd(h.get(), 30, 0, "new"), 0);
    EXPECT_EQ(isisrecreplace(h.get()), VESKO_LAYOUT_CHANGED);
    ASSERT_EQ(isisrecord(h.get(), 10), 0);
    changemfn(h.get(), 2);  // record 2 has another layout ("record 2" is shorter)
    EXPECT_EQ(isisrecreplace(h.get()), VESKO_LAYOUT_CHANGED);
    // A record begun by isisnewrec is refused as well.
    isisnewrec(h.get(), 3);
    EXPECT_EQ(isisrecreplace(h.get()), VESKO_LAYOUT_CHANGED);
    ASSERT_EQ(isisrecord(h.get(), 2), 0);
    changemfn(h.get(), 0);
    EXPECT_EQ(isisrecreplace(h.get()), -1);
    changemfn(h.get(), 11);
    EXPECT_EQ(isisrecreplace(h.get()), -1);
    EXPECT_EQ(fileBytes(db + ".mst"), before);

    // Physically deleting the record held in the buffer makes its replacement return 2, the same
    // code isisrecord gives such a record.
    const int32_t gone[] = {6};
    ASSERT_EQ(isisrecord(h.get(), 6), 0);
    ASSERT_EQ(isisxrfdoctor(h.get(), gone, 1), 0);
    EXPECT_EQ(isisrecreplace(h.get()), 2);
}

// A handle opened with 0 as the second argument turns every write, lock and unlock into
// VESKO_IO_ERROR. The .mst and .xrf files stay byte for byte as they were.
TEST_F(RecordWriting, WritesOnAReadOnlyHandleReportFailure) {
    Handle readOnly(isisinitmst(db.c_str(), 0));
    ASSERT_TRUE(readOnly);
    ASSERT_EQ(isisrecord(readOnly.get(), 1), 0);
    std::string before = fileBytes(db + ".mst") + fileBytes(db + ".xrf");
    EXPECT_EQ(isisrecreplace(readOnly.get()), VESKO_IO_ERROR);
    EXPECT_EQ(isisdelete(readOnly.get(), 1), VESKO_IO_ERROR);
    EXPECT_EQ(isissetmaxmfn(readOnly.get(), 3), VESKO_IO_ERROR);
    const int32_t one[] = {1};
    EXPECT_EQ(isisxrfdoctor(readOnly.get(), one, 1), VESKO_IO_ERROR);
    EXPECT_EQ(isisrlock(readOnly.get(), 1), VESKO_IO_ERROR);
    EXPECT_EQ(isisrlock(readOnly.get(), 0), VESKO_IO_ERROR);
    EXPECT_EQ(isisunlock(readOnly.get()), VESKO_IO_ERROR);
    EXPECT_EQ(fileBytes(db + ".mst") + fileBytes(db + ".xrf"), before);
}

}  // namespace
