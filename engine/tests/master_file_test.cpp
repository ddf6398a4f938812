/*
 * Tests reading master files through the C interface on databases written by the test helpers or
 * laid out byte by byte. Each test opens its database with isisinitmst, reads records with
 * isisrecord or refrecord, and checks the return codes, the MFN and the field texts. A message
 * handler set with setMessageHandler records what the library reports when a file does not open,
 * and that test sets it back to null before it ends. Each test works in its own TempDir.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codepage.h"
#include "message.h"
#include "mst_layout.h"
#include "test_database.h"
#include "vesko32.h"

namespace {

using vesko::test::RawDatabase;
using vesko::test::TempDir;
using Entry = RawDatabase::Entry;

// Hold the last message reported through remember. The caption is converted from 1251 to UTF-8 so
// it can be compared with UTF-8 literals, while the text, a path, is kept as given.
std::string lastCaption, lastText;
void remember(const char* caption, const char* text) {
    lastCaption = vesko::win1251ToUtf8(caption);
    lastText = text;
}

using Handle = vesko::test::MstPtr;

// Reads a field by its directory index with no subfield codes (nullptr), and returns it as UTF-8
// for comparison.
std::string fieldText(MstHandle* h, int index) {
    return vesko::win1251ToUtf8(isisfield(h, index, nullptr));
}

TEST(MasterFile, ReadsRecordsWrittenByTheWriter) {
    TempDir dir;
    std::string db = dir.path("Catalogue");
    std::vector<vesko::Record> records;
    for (int i = 1; i <= 130; ++i)
        records.push_back(vesko::test::makeRecord({{10, "запись " + std::to_string(i)}, {20, "x"}}));
    vesko::test::writeDatabase(db, records);

    Handle h(isisinitmst(db.c_str(), 0));
    ASSERT_TRUE(h);
    // The maximum MFN is one past the last record: 130 records written, 131 returned.
    EXPECT_EQ(isismaxmfn(h.get()), 131);
    for (int mfn : {1, 127, 128, 130}) {  // 127 is the last slot of the first block, 128 the first of the next
        ASSERT_EQ(isisrecord(h.get(), mfn), 0) << mfn;
        EXPECT_EQ(isismfn(h.get()), mfn);
        EXPECT_EQ(fieldText(h.get(), 1), "запись " + std::to_string(mfn));
    }
    // Zero, negative MFNs and the maximum MFN itself all lie outside the records.
    for (int mfn : {0, -5, 131}) EXPECT_EQ(isisrecord(h.get(), mfn), VESKO_OUT_OF_RANGE) << mfn;
    EXPECT_EQ(isismfn(h.get()), 130);  // an MFN out of range leaves the record in place
}

TEST(MasterFile, StoresNameAndReportsFilesThatDoNotOpen) {
    TempDir dir;
    std::string db = dir.path("averylongdatabasename");
    vesko::test::writeDatabase(db, {});
    Handle h(isisinitmst(db.c_str(), 2));
    ASSERT_TRUE(h);
    // database_name is length-prefixed: byte 0 is the count. The name is stored upper-cased and
    // cut to ten characters, so "averylongdatabasename" becomes "AVERYLONGD".
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h->database_name + 1), h->database_name[0]), "AVERYLONGD");
    EXPECT_EQ(h->format_name[0], 0);

    vesko::setMessageHandler(&remember);
    // With no .mst at all, opening fails with null and the handler gets the caption and the full
    // path with ".mst" appended.
    EXPECT_EQ(isisinitmst(dir.path("absent").c_str(), 0), nullptr);
    EXPECT_EQ(lastCaption, "Ошибка при открытии файла .MST");
    EXPECT_EQ(lastText, dir.path("absent") + ".mst");
    // With the .mst present but its .xrf removed, opening fails on the second file instead, and
    // the caption names .XRF.
    std::filesystem::remove(db + ".xrf");
    EXPECT_EQ(isisinitmst(db.c_str(), 0), nullptr);
    EXPECT_EQ(lastCaption, "Ошибка при открытии файла .XRF");
    // Cleared so that later tests do not report into these globals.
    vesko::setMessageHandler(nullptr);
}

TEST(MasterFile, FindsFilesWithoutRegardToCase) {
    TempDir dir;
    vesko::test::writeDatabase(dir.path("UDC"), {vesko::test::makeRecord({{3, "53"}})});
    std::filesystem::rename(dir.path("UDC.mst"), dir.path("UDC.MST"));
    // A lower-case name behind a backslash separator still finds "UDC.MST".
    Handle h(isisinitmst((dir.path("") + "\\udc").c_str(), 0));
    ASSERT_TRUE(h);
    EXPECT_EQ(isisrecord(h.get(), 1), 0);
}

// Pointer decoding and record states, on hand-laid files: record A at block 1
// offset 64, record B at block 2 offset 100.
TEST(MasterFile, PointerAndLeaderRulesTable) {
    // Each record is an 18-byte leader, one 6-byte directory entry and its data, so record A is 18
    // + 6 + 2 = 26 bytes with its data starting at 24.
    const std::string dataA = "AB", dataB = "CDE";
    std::string recordA = RawDatabase::record(1, 18 + 6 + 2, 24, 1, {{10, 0, 2}}, dataA);
    std::string recordB = RawDatabase::record(2, 18 + 6 + 3, 24, 1, {{20, 0, 3}}, dataB);
    // A pointer is block × 2048 plus offset. Blocks count from 1 and take 512 bytes of the file,
    // so block 2 offset 100 is file byte 512 + 100 = 612, where the bytes for record 2 are put
    // below.
    const std::int32_t atA = 1 * 2048 + 64, atB = 2 * 2048 + 100;
    std::string lockedB = recordB;
    // Bytes 4 and 5 hold record_length low byte first: -27 is 0xFFE5, stored as E5 FF.
    lockedB[4] = static_cast<char>(-(18 + 6 + 3));  // record_length stored negative
    lockedB[5] = static_cast<char>(0xFF);

    // pointer is what the cross-reference slot of MFN 2 holds, and expected is isisrecord's return
    // code for MFN 2.
    struct Row {
        const char* what;
        std::int32_t pointer;
        std::string bytesAtB;
        int expected;
        const char* text;  // field 1 afterwards, "" for none read
    } rows[] = {
        {"active", atB, recordB, 0, "CDE"},
        {"logically deleted", -atB, recordB, 1, "CDE"},
        {"physically deleted", -2048, recordB, 2, ""},
        {"never stored", 0, recordB, 2, ""},
        {"flag 512 ignored", atB + 512, recordB, 0, "CDE"},
        {"flag 1024 ignored", atB + 1024, recordB, 0, "CDE"},
        {"flags 512+1024 ignored", atB + 1536, recordB, 0, "CDE"},
        {"locked record read", atB, lockedB, 0, "CDE"},
        {"block 0", 100, recordB, VESKO_DAMAGED, ""},
        {"past the file", 900 * 2048, recordB, VESKO_IO_ERROR, ""},
        {"too many fields", atB, RawDatabase::record(2, 18 + 6 * 248, 18 + 6 * 248, 248, {}, ""), VESKO_DAMAGED, ""},
        {"base contradicts count", atB, RawDatabase::record(2, 27, 30, 1, {{20, 0, 3}}, dataB), VESKO_DAMAGED, ""},
        {"length below base", atB, RawDatabase::record(2, 20, 24, 1, {{20, 0, 3}}, dataB), VESKO_DAMAGED, ""},
        {"field data too long", atB, RawDatabase::record(2, 24 + 6501, 24, 1, {{20, 0, 3}}, std::string(6501, 'x')),
         VESKO_DAMAGED, ""},
        {"entry past the data", atB, RawDatabase::record(2, 27, 24, 1, {{20, 2, 3}}, dataB), VESKO_DAMAGED, ""},
        {"negative field count", atB, RawDatabase::record(2, 18, 12, -1, {}, ""), VESKO_DAMAGED, ""},
        // The largest counts and lengths a leader or an entry can state: refused before
        // anything is read with them.
        {"field count 32767", atB, RawDatabase::record(2, 27, 24, 32767, {{20, 0, 3}}, dataB), VESKO_DAMAGED, ""},
        {"record length 32767", atB, RawDatabase::record(2, 32767, 24, 1, {{20, 0, 3}}, dataB), VESKO_DAMAGED, ""},
        {"entry length 32767", atB, RawDatabase::record(2, 27, 24, 1, {{20, 0, 32767}}, dataB), VESKO_DAMAGED, ""},
        {"truncated record", atB, RawDatabase::record(2, 18 + 6 + 300, 24, 1, {{20, 0, 300}}, "short"),
         VESKO_IO_ERROR, ""},
    };
    // Every row gets a fresh database, with record A at MFN 1 and the row's pointer and bytes for
    // MFN 2.
    for (const Row& row : rows) {
        TempDir dir;
        RawDatabase raw(3);
        raw.put(64, recordA);
        raw.put(512 + 100, row.bytesAtB);
        raw.setPointer(1, atA);
        raw.setPointer(2, row.pointer);
        raw.save(dir.path("db"));
        Handle h(isisinitmst(dir.path("db").c_str(), 0));
        ASSERT_TRUE(h);
        // Record 1 is read first, so a refused read of record 2 shows up as field 1 still reading
        // "AB".
        ASSERT_EQ(isisrecord(h.get(), 1), 0);
        EXPECT_EQ(isisrecord(h.get(), 2), row.expected) << row.what;
        std::string expectedText = row.text[0] ? row.text : "AB";  // else record 1 stays
        EXPECT_EQ(fieldText(h.get(), 1), expectedText) << row.what;
    }
}

// The record area refuses more field data than the reference area, which takes a whole record of
// up to 8000 bytes.
TEST(MasterFile, ReferenceAreaHoldsWhatFitsIn8000Bytes) {
    TempDir dir;
    RawDatabase raw(3);
    std::string big = RawDatabase::record(1, 24 + 6600, 24, 1, {{5, 0, 6600}}, std::string(6600, 'y'));
    // 24 + 7977 = 8001 bytes, one past the reference area.
    std::string tooBig = RawDatabase::record(2, 24 + 7977, 24, 1, {{5, 0, 7977}}, std::string(7977, 'z'));
    raw.put(64, big);
    raw.put(64 + 7 * 1024, tooBig);
    raw.setPointer(1, 1 * 2048 + 64);
    // Block 15 starts at file byte 14 × 512 = 7168, and offset 64 gives 7232, which is 64 + 7 ×
    // 1024, where tooBig was put.
    raw.setPointer(2, (14 + 1) * 2048 + 64);
    raw.save(dir.path("db"));
    Handle h(isisinitmst(dir.path("db").c_str(), 0));
    ASSERT_TRUE(h);
    EXPECT_EQ(isisrecord(h.get(), 1), VESKO_DAMAGED);  // more field data than the record area holds
    // The 24 + 6600 = 6624-byte record fits the reference area even though isisrecord refused it.
    EXPECT_EQ(refrecord(h.get(), 1), 0);
    // reffield selects by tag and occurrence, unlike isisfield, which selects by directory index.
    EXPECT_EQ(std::strlen(reffield(h.get(), 5, 1, nullptr)), 6600u);
    EXPECT_EQ(refrecord(h.get(), 2), VESKO_DAMAGED);  // 8001 bytes
    EXPECT_EQ(std::strlen(reffield(h.get(), 5, 1, nullptr)), 6600u);  // the area kept record 1
}

// Record 2 is appended by a second writer after the handle has opened. refrecord still checks MFNs
// against the maximum read earlier, and only isisrecord refreshes it.
TEST(MasterFile, RefrecordJudgesRangeByTheLastRefresh) {
    TempDir dir;
    std::string db = dir.path("db");
    vesko::test::writeDatabase(db, {vesko::test::makeRecord({{1, "one"}})});
    Handle h(isisinitmst(db.c_str(), 0));
    ASSERT_TRUE(h);
    {
        // The writer lives only in this block, so it is gone before the handle reads again.
        std::string error;
        vesko::DatabaseWriter writer;
        ASSERT_TRUE(writer.open(db, &error));
        ASSERT_TRUE(writer.begin(&error));
        ASSERT_TRUE(writer.append(vesko::test::makeRecord({{1, "two"}}), &error));
        ASSERT_TRUE(writer.commit(&error));
    }
    EXPECT_EQ(refrecord(h.get(), 2), VESKO_OUT_OF_RANGE);  // not seen yet
    EXPECT_EQ(isisrecord(h.get(), 2), 0);                  // isisrecord re-reads the control record
    EXPECT_EQ(refrecord(h.get(), 2), 0);
    EXPECT_STREQ(reffield(h.get(), 1, 1, nullptr), "two");
}

}  // namespace
