// The checker over a good database and over copies of it, each damaged by one small edit:
// every kind of fault must be named, with its place.
#include "database_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "index_definition.h"
#include "inverted_layout.h"
#include "mst_layout.h"
#include "test_database.h"

namespace vesko::test {
namespace {

// Two rules: the words of field 200 under K= and the whole of field 675 under U=. With the five
// records below they give the 14 terms that GoodDatabaseHasNoFault counts.
const char* const kDefinition = "200 words K=\n675 field U=\n";
// Every file copy() duplicates: master, cross-reference, the six files of the inverted file, and
// the index definition.
const char* const kFiles[] = {".mst", ".xrf", ".cnt", ".n01", ".l01", ".n02", ".l02", ".ifp", ".idx"};

// The file's bytes, changed by edit, written back.
void editFile(const std::string& path, const std::function<void(std::string&)>& edit) {
    // Reads the whole file, lets edit change the bytes (the length may change too), then truncates
    // the file and writes them all back.
    std::string bytes = fileBytes(path);
    edit(bytes);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Write or read a number at a byte offset of a file held in a string; the offset must leave room
// for the number's bytes.
void put32(std::string& s, std::size_t at, std::int32_t v) { putI32(reinterpret_cast<unsigned char*>(s.data()) + at, v); }
void put16(std::string& s, std::size_t at, std::int32_t v) { putI16(reinterpret_cast<unsigned char*>(s.data()) + at, v); }
std::int32_t get32(const std::string& s, std::size_t at) { return getI32(reinterpret_cast<const unsigned char*>(s.data()) + at); }

// A good database is built afresh for each test in its own temporary directory; the damage cases
// each take a copy of it, while the other tests edit it in place.
class DatabaseCheck : public ::testing::Test {
public:  // the damage table's edits use the helpers
    void SetUp() override {
        good = dir.path("good");
        std::vector<Record> records;
        // УЧЕБНИК occurs in records 1, 3 and 5 and ХИМИЯ in 4 and 5, so the 9 word terms and 5
        // notations hold 17 postings in all.
        const char* titles[] = {"Учебник электротехники", "Электротехника для всех", "Учебник физики",
                                "Физика и химия", "Химия учебник"};
        const char* notations[] = {"621.3", "621.31", "53", "54", "54.1"};
        for (int i = 0; i < 5; ++i) records.push_back(makeRecord({{675, notations[i]}, {200, titles[i]}}));
        writeDatabase(good, records);
        // Written beside the database, where a deep check reads it; CannotRun shows the deep check
        // failing once it is gone.
        std::ofstream(good + ".idx") << kDefinition;
        IndexDefinition definition;
        std::string error;
        ASSERT_TRUE(IndexDefinition::parse(kDefinition, &definition, &error)) << error;
        // Small orders: both trees get several leaves and nodes above them.
        InvertedFileOptions options;
        // nodeSize(1, 1) in the damage table relies on this order.
        options.shortOrder = 1;
        options.longOrder = 1;
        ASSERT_TRUE(buildInvertedFile(good, definition, options, nullptr, nullptr, &error)) << error;
    }

    // A copy of the good database under name.
    std::string copy(const std::string& name) {
        std::string db = dir.path(name);
        // copy_file fails when the target exists, so each call needs a new name; EachDamageIsNamed
        // numbers them.
        for (const char* extension : kFiles) std::filesystem::copy_file(good + extension, db + extension);
        return db;
    }

    CheckReport check(const std::string& db, bool deep = false) {
        CheckOptions options;
        options.deep = deep;
        CheckReport report;
        std::string error;
        // The result only says whether the checker could run at all; the faults it found come back
        // in the report.
        EXPECT_TRUE(checkDatabase(db, options, &report, &error)) << error;
        return report;
    }

    // The place of a record in the master file, from its pointer.
    std::int64_t recordAt(const std::string& db, std::int32_t mfn) {
        // Reads the .xrf afresh on each call, so it follows edits already made to the pointers.
        return recordPosition(get32(fileBytes(db + ".xrf"), static_cast<std::size_t>(xrfPointerOffset(mfn))));
    }
    // The byte where term's entry begins in its leaf file.
    std::size_t leafEntry(const std::string& db, const std::string& termUtf8) {
        // Up to 10 bytes in the DOS code page a term is in the short tree's .l01, blank-padded to
        // 10; a longer one is in .l02, padded to 30. K=ФИЗИКИ (8 bytes) is short, K=ЭЛЕКТРОТЕХНИКИ
        // (16) long. The first match of the padded key in the file is taken as the entry.
        std::string key = dos(termUtf8);
        const char* file = key.size() <= 10 ? ".l01" : ".l02";
        key.resize(key.size() <= 10 ? 10 : 30, ' ');
        std::size_t at = fileBytes(db + file).find(key);
        EXPECT_NE(at, std::string::npos) << termUtf8;
        return at;
    }
    // The byte where term's first segment begins in the postings file.
    std::size_t segmentOf(const std::string& db, const std::string& termUtf8) {
        const std::size_t width = dos(termUtf8).size() <= 10 ? 10 : 30;
        std::string leaves = fileBytes(db + (width == 10 ? ".l01" : ".l02"));
        std::size_t entry = leafEntry(db, termUtf8);
        // After the key the entry holds the block and position of the term's first segment;
        // placeOffset turns them into a byte offset in the .ifp.
        return static_cast<std::size_t>(inverted::placeOffset(get32(leaves, entry + width), get32(leaves, entry + width + 4)));
    }

    TempDir dir;
    std::string good;
};

TEST_F(DatabaseCheck, GoodDatabaseHasNoFault) {
    // Deep, so the postings are also compared with those the index definition gives for the
    // records; the counts must match the five records.
    CheckReport report = check(good, true);
    for (const CheckFault& f : report.faults) ADD_FAILURE() << f.kind << ": " << f.message;
    EXPECT_TRUE(report.sound());
    EXPECT_TRUE(report.invertedFile);
    EXPECT_TRUE(report.deep);
    EXPECT_EQ(report.counts.records, 5);
    EXPECT_EQ(report.counts.active, 5);
    EXPECT_EQ(report.counts.terms, 14);  // 9 words and 5 notations
    EXPECT_EQ(report.counts.postings, 17);
    EXPECT_EQ(report.counts.unreachableRecords, 0);
}

// Segments chained, and empty segments among them, as other builders lay them out.
TEST_F(DatabaseCheck, ChainedAndEmptySegmentsAreSound) {
    IndexDefinition definition;
    std::string error;
    ASSERT_TRUE(IndexDefinition::parse(kDefinition, &definition, &error));
    InvertedFileOptions options;
    // One posting per segment with empty segments among them: a term with several postings becomes
    // a chain, and the total must still be 17.
    options.segmentSize = 1;
    options.emptySegments = true;
    // Rebuilt in place over the good database, replacing the inverted file the fixture built.
    ASSERT_TRUE(buildInvertedFile(good, definition, options, nullptr, nullptr, &error)) << error;
    CheckReport report = check(good, true);
    for (const CheckFault& f : report.faults) ADD_FAILURE() << f.kind << ": " << f.message;
    EXPECT_EQ(report.counts.postings, 17);
}

TEST_F(DatabaseCheck, DeletedRecordsAndLostSpaceAreNoFaults) {
    // Taken before the edits: where record 5's old copy starts and where record 4 starts, for the
    // count of unreachable bytes below.
    const std::int64_t position = recordAt(good, 5), position4 = recordAt(good, 4);
    MstPtr h(isisinitmst(good.c_str(), 2));
    ASSERT_TRUE(h);
    ASSERT_EQ(isisdelete(h.get(), 2), 0);
    const std::int32_t mfn4 = 4;
    ASSERT_EQ(isisxrfdoctor(h.get(), &mfn4, 1), 0);
    // The handle is closed before the files are edited directly.
    h.reset();
    // Record 5 written anew at the end: its older copy, like the physically deleted
    // record 4, is reached by no pointer.
    std::string mst = fileBytes(good + ".mst");
    // Record 5 is the last, so the rest of the file from its position is exactly its bytes.
    std::string record = mst.substr(static_cast<std::size_t>(position));
    editFile(good + ".mst", [&](std::string& bytes) { bytes += record; });
    editFile(good + ".xrf", [&](std::string& bytes) {
        // The appended copy starts at the old file size, so 5's pointer is aimed there.
        put32(bytes, static_cast<std::size_t>(xrfPointerOffset(5)), pointerOf(static_cast<std::int64_t>(mst.size())));
    });

    CheckReport report = check(good);
    for (const CheckFault& f : report.faults) ADD_FAILURE() << f.kind << ": " << f.message;
    EXPECT_EQ(report.counts.active, 3);
    EXPECT_EQ(report.counts.logicallyDeleted, 1);
    EXPECT_EQ(report.counts.physicallyDeleted, 1);
    EXPECT_EQ(report.counts.unreachableRecords, 2);
    // Records 4 and 5 lie side by side at the end, so the bytes from where 4 starts to where the
    // old 5 ended are unreachable: position + record.size() - position4.
    EXPECT_EQ(report.counts.unreachableBytes, position + static_cast<std::int64_t>(record.size()) - position4);
}

// Records and postings that do not lie in the order of their MFNs and terms are sound: a
// record written anew at the end, a term's postings moved to a block of their own at the
// end. The check visits every one once all the same.
TEST_F(DatabaseCheck, RecordsAndPostingsOutOfOrderAreSound) {
    // Record 2's bytes run up to where record 3 begins.
    const std::int64_t position = recordAt(good, 2), next = recordAt(good, 3);
    std::string mst = fileBytes(good + ".mst");
    editFile(good + ".mst", [&](std::string& bytes) {
        bytes += mst.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(next - position));
    });
    editFile(good + ".xrf", [&](std::string& bytes) {
        put32(bytes, static_cast<std::size_t>(xrfPointerOffset(2)), pointerOf(static_cast<std::int64_t>(mst.size())));
    });
    const std::size_t segment = segmentOf(good, "K=УЧЕБНИК");
    std::int32_t block = 0;
    editFile(good + ".ifp", [&](std::string& bytes) {
        // The .ifp is whole blocks, so the block appended at the end has number size / block size
        // + 1: blocks count from 1.
        ASSERT_EQ(bytes.size() % inverted::kPostingsBlockSize, 0u);
        const std::int32_t count = get32(bytes, segment + inverted::kSegmentCount);
        ASSERT_EQ(count, 3);
        block = static_cast<std::int32_t>(bytes.size() / inverted::kPostingsBlockSize + 1);
        // A zeroed block with the segment header and its three postings copied after the block's
        // lead; the old copy stays where it was, reached by no entry.
        std::string moved(inverted::kPostingsBlockSize, '\0');
        moved.replace(inverted::kBlockLeadSize, inverted::kSegmentHeaderSize + 8 * count,
                      bytes.substr(segment, static_cast<std::size_t>(inverted::kSegmentHeaderSize + 8 * count)));
        bytes += moved;
    });
    const std::size_t entry = leafEntry(good, "K=УЧЕБНИК");
    editFile(good + ".l01", [&](std::string& bytes) {
        // The entry now gives the new block and position 0, where the copy was put just after the
        // lead.
        put32(bytes, entry + 10 + inverted::kLeafBlockOffset, block);
        put32(bytes, entry + 10 + inverted::kLeafPositionOffset, 0);
    });

    CheckReport report = check(good, true);
    for (const CheckFault& f : report.faults) ADD_FAILURE() << f.kind << ": " << f.message;
    EXPECT_TRUE(report.deep);
    EXPECT_EQ(report.counts.active, 5);
    // Only record 2's old copy is unreachable in the master file.
    EXPECT_EQ(report.counts.unreachableRecords, 1);
    EXPECT_EQ(report.counts.terms, 14);
    EXPECT_EQ(report.counts.postings, 17);
}

// Records 2 and 3 written anew at the end, one after the other: both are out of place
// together, and the rest stays in order around them.
TEST_F(DatabaseCheck, NeighboursWrittenAnewTogetherAreSound) {
    // Records 2 and 3 together, from where 2 begins up to where 4 begins.
    const std::int64_t second = recordAt(good, 2), fourth = recordAt(good, 4);
    std::string mst = fileBytes(good + ".mst");
    editFile(good + ".mst", [&](std::string& bytes) {
        bytes += mst.substr(static_cast<std::size_t>(second), static_cast<std::size_t>(fourth - second));
    });
    const std::int64_t third = recordAt(good, 3);
    editFile(good + ".xrf", [&](std::string& bytes) {
        put32(bytes, static_cast<std::size_t>(xrfPointerOffset(2)), pointerOf(static_cast<std::int64_t>(mst.size())));
        // 3's new place keeps its distance from 2: the appended offset plus third - second.
        put32(bytes, static_cast<std::size_t>(xrfPointerOffset(3)),
              pointerOf(static_cast<std::int64_t>(mst.size()) + third - second));
    });
    CheckReport report = check(good, true);
    for (const CheckFault& f : report.faults) ADD_FAILURE() << f.kind << ": " << f.message;
    EXPECT_EQ(report.counts.active, 5);
    EXPECT_EQ(report.counts.unreachableRecords, 2);
}

// A row of the damage table: the edit made to a fresh copy, and the fault that the check must then
// report among its faults.
struct Damage {
    const char* name;
    const char* kind;   // the fault that must be named
    const char* file;   // in this file
    std::int32_t mfn;   // with this MFN, when not 0
    // Set for the rows that change what the index definition would give, which only a deep check
    // compares.
    bool deep;
    std::function<void(DatabaseCheck&, const std::string& db)> edit;
};

TEST_F(DatabaseCheck, EachDamageIsNamed) {
    auto mst = [](const std::string& db) { return db + ".mst"; };
    auto at = [](std::int64_t v) { return static_cast<std::size_t>(v); };
    const std::vector<Damage> damages = {
        {"mst shorter than its control record", "control-record", ".mst", 0, false,
         [&](DatabaseCheck&, const std::string& db) { std::filesystem::resize_file(mst(db), 20); }},
        {"next_mfn below 1", "next-mfn", ".mst", 0, false,
         [&](DatabaseCheck&, const std::string& db) { editFile(mst(db), [](std::string& b) { put32(b, kControlNextMfn, 0); }); }},
        {"write lock left set", "database-lock", ".mst", 0, false,
         [&](DatabaseCheck&, const std::string& db) { editFile(mst(db), [](std::string& b) { put32(b, kControlWriteLock, 1); }); }},
        {"data-entry lock left set", "database-lock", ".mst", 0, false,
         [&](DatabaseCheck&, const std::string& db) { editFile(mst(db), [](std::string& b) { put32(b, kControlEntryLocks, 2); }); }},
        {"pointer past the master file", "xrf-pointer", ".xrf", 2, false,
         [&](DatabaseCheck&, const std::string& db) {
             // 1 << 20 bytes on is far beyond this small master file.
             editFile(db + ".xrf", [&](std::string& b) { put32(b, at(xrfPointerOffset(2)), pointerOf(1 << 20)); });
         }},
        {"pointer into block 0", "xrf-pointer", ".xrf", 3, false,
         [&](DatabaseCheck&, const std::string& db) {
             editFile(db + ".xrf", [&](std::string& b) { put32(b, at(xrfPointerOffset(3)), 100); });
         }},
        {"pointer to another MFN's record", "record-mfn", ".mst", 2, false,
         [&](DatabaseCheck&, const std::string& db) {
             // Pointer 2 set to record 3's pointer, so the record found there carries MFN 3.
             editFile(db + ".xrf", [&](std::string& b) { put32(b, at(xrfPointerOffset(2)), get32(b, at(xrfPointerOffset(3)))); });
         }},
        {"leader's base wrong", "record-leader", ".mst", 2, false,
         [&](DatabaseCheck& t, const std::string& db) {
             std::int64_t p = t.recordAt(db, 2);
             editFile(mst(db), [&](std::string& b) { put16(b, at(p + kLeaderBase), 17); });
         }},
        {"record longer than the readers hold", "record-leader", ".mst", 1, false,
         [&](DatabaseCheck& t, const std::string& db) {
             std::int64_t p = t.recordAt(db, 1);
             editFile(mst(db), [&](std::string& b) { put16(b, at(p + kLeaderRecordLength), 30000); });
         }},
        {"last record cut short", "record-beyond-file", ".mst", 5, false,
         [&](DatabaseCheck& t, const std::string& db) {
             // Only 30 bytes of record 5, the last one, are kept, so the record runs past the end
             // of the file.
             std::filesystem::resize_file(mst(db), static_cast<std::uintmax_t>(t.recordAt(db, 5) + 30));
         }},
        {"field outside the field data", "record-directory", ".mst", 3, false,
         [&](DatabaseCheck& t, const std::string& db) {
             std::int64_t p = t.recordAt(db, 3);
             // The first directory entry's length set to 500, beyond the field data of a record
             // this small.
             editFile(mst(db), [&](std::string& b) { put16(b, at(p + kLeaderSize + kEntrySize + kEntryLen), 500); });
         }},
        {"tag 0", "record-tag", ".mst", 4, false,
         [&](DatabaseCheck& t, const std::string& db) {
             std::int64_t p = t.recordAt(db, 4);
             editFile(mst(db), [&](std::string& b) { put16(b, at(p + kLeaderSize + kEntryTag), 0); });
         }},
        {"records sharing bytes", "record-overlap", ".mst", 3, false,
         [&](DatabaseCheck& t, const std::string& db) {
             // Record 3 moved to overlap the end of record 2, its bytes copied there.
             std::int64_t p3 = t.recordAt(db, 3);
             editFile(mst(db), [&](std::string& b) {
                 std::string three = b.substr(at(p3), at(t.recordAt(db, 4) - p3));
                 // Record 3's bytes written 4 bytes earlier, over the end of record 2, whose
                 // leader is unchanged, so both records claim those 4 bytes.
                 b.replace(at(p3 - 4), three.size(), three);
             });
             editFile(db + ".xrf", [&](std::string& b) { put32(b, at(xrfPointerOffset(3)), pointerOf(p3 - 4)); });
         }},
        {"record lock left set", "record-lock", ".mst", 2, false,
         [&](DatabaseCheck&, const std::string& db) {
             MstPtr h(isisinitmst(db.c_str(), 2));
             // The handle goes out of scope at the end of the edit without unlocking, so the lock
             // is still set when the check runs.
             ASSERT_EQ(isisrlock(h.get(), 2), 0);
         }},
        {"cross-reference file not whole blocks", "xrf-size", ".xrf", 0, false,
         [&](DatabaseCheck&, const std::string& db) { editFile(db + ".xrf", [](std::string& b) { b += "abc"; }); }},
        {"pointer lost, record still there", "xrf-pointer-lost", ".xrf", 4, false,
         [&](DatabaseCheck&, const std::string& db) {
             // Pointer 4 zeroed while the record's bytes stay in the master file, where the check
             // finds them reached by nothing.
             editFile(db + ".xrf", [&](std::string& b) { put32(b, at(xrfPointerOffset(4)), 0); });
         }},
        {"a file of the inverted file missing", "inverted-file-incomplete", ".cnt", 0, false,
         [&](DatabaseCheck&, const std::string& db) { std::filesystem::remove(db + ".n02"); }},
        {"control file cut short", "cnt-size", ".cnt", 0, false,
         [&](DatabaseCheck&, const std::string& db) { std::filesystem::resize_file(db + ".cnt", 40); }},
        {"order 0", "cnt-order", ".cnt", 0, false,
         [&](DatabaseCheck&, const std::string& db) {
             editFile(db + ".cnt", [](std::string& b) { put16(b, inverted::kControlOrder, 0); });
         }},
        {"root past the nodes", "cnt-root", ".cnt", 0, false,
         [&](DatabaseCheck&, const std::string& db) {
             editFile(db + ".cnt", [](std::string& b) { put32(b, inverted::kControlRoot, 999); });
         }},
        {"leaf count wrong", "cnt-counts", ".cnt", 0, false,
         [&](DatabaseCheck&, const std::string& db) {
             // The leaf count in the second control record, after kControlRecordSize, set to 99.
             editFile(db + ".cnt", [](std::string& b) { put32(b, inverted::kControlRecordSize + inverted::kControlLeafCount, 99); });
         }},
        {"node key above its subtree", "node", ".n01", 0, false,
         [&](DatabaseCheck&, const std::string& db) {
             // The root's last entry: its key raised above every key below it.
             editFile(db + ".n01", [&](std::string& b) {
                 // Node numbers count from 1: the root starts (root - 1) node sizes in, with the
                 // size of an order-1 node as the fixture built it.
                 const std::size_t node = static_cast<std::size_t>(get32(fileBytes(db + ".cnt"), inverted::kControlRoot) - 1) *
                                          static_cast<std::size_t>(inverted::nodeSize(1, 1));
                 const int used = getI16(reinterpret_cast<const unsigned char*>(b.data()) + node + inverted::kNodeUsed);
                 // The first byte of the root's last key set to 0xFF, which sorts above every key
                 // in the subtree under that entry.
                 b[node + inverted::kNodeHeaderSize + static_cast<std::size_t>((used - 1) * inverted::nodeEntrySize(1))] = '\xFF';
             });
         }},
        {"node pointing to itself", "node", ".n01", 0, false,
         [&](DatabaseCheck&, const std::string& db) {
             const std::int32_t root = get32(fileBytes(db + ".cnt"), inverted::kControlRoot);
             editFile(db + ".n01", [&](std::string& b) {
                 const std::size_t node = static_cast<std::size_t>(root - 1) * static_cast<std::size_t>(inverted::nodeSize(1, 1));
                 // Past the header and the first entry's 10-byte key lies that entry's pointer,
                 // now set to the root itself.
                 put32(b, node + inverted::kNodeHeaderSize + 10, root);
             });
         }},
        {"leaf keys out of order", "leaf", ".l01", 0, false,
         [&](DatabaseCheck& t, const std::string& db) {
             std::size_t e = t.leafEntry(db, "U=53");
             // The '5' of U=53 becomes '9': U=93 sorts after U=54, U=54.1 and the U=621 terms that
             // follow it.
             editFile(db + ".l01", [&](std::string& b) { b[e + 2] = '9'; });
         }},
        {"short term in the long-term tree", "leaf", ".l02", 0, false,
         [&](DatabaseCheck& t, const std::string& db) {
             std::size_t e = t.leafEntry(db, "K=ЭЛЕКТРОТЕХНИКИ");
             // 28 blanks after "K=": the entry's key becomes a 2-byte term padded to 30, which
             // belongs to the short tree.
             editFile(db + ".l02", [&](std::string& b) { b.replace(e + 2, 28, std::string(28, ' ')); });
         }},
        {"leaf chain broken", "leaf-chain", ".l01", 0, false,
         [&](DatabaseCheck&, const std::string& db) { editFile(db + ".l01", [](std::string& b) { put32(b, inverted::kLeafNext, 0); }); }},
        {"term's postings past the file", "segment", ".l01", 0, false,
         [&](DatabaseCheck& t, const std::string& db) {
             std::size_t e = t.leafEntry(db, "K=ФИЗИКИ");
             // Just past the 10-byte key is the block of K=ФИЗИКИ's first segment, now 99999, far
             // past the .ifp.
             editFile(db + ".l01", [&](std::string& b) { put32(b, e + 10, 99999); });
         }},
        {"segment counting past the file", "segment", ".ifp", 0, false,
         [&](DatabaseCheck& t, const std::string& db) {
             std::size_t s = t.segmentOf(db, "K=УЧЕБНИК");
             editFile(db + ".ifp", [&](std::string& b) {
                 // The segment's count and the term's total both set to 1 << 20, more postings
                 // than the file holds, and still equal to each other.
                 put32(b, s + inverted::kSegmentCount, 1 << 20);
                 put32(b, s + inverted::kSegmentTotal, 1 << 20);
             });
         }},
        {"segment chain looping", "segment", ".ifp", 0, false,
         [&](DatabaseCheck& t, const std::string& db) {
             std::size_t s = t.segmentOf(db, "K=УЧЕБНИК");
             editFile(db + ".ifp", [&](std::string& b) {
                 // The segment's next place set to the segment itself: 512-byte blocks counted
                 // from 1, a 4-byte lead and positions in 4-byte steps; s = 1040 gives block 3,
                 // position 3.
                 put32(b, s + inverted::kSegmentNextBlock, static_cast<std::int32_t>(s / 512 + 1));
                 put32(b, s + inverted::kSegmentNextPosition, static_cast<std::int32_t>((s % 512 - 4) / 4));
             });
         }},
        {"total against segments", "posting-count", ".ifp", 0, false,
         [&](DatabaseCheck& t, const std::string& db) {
             std::size_t s = t.segmentOf(db, "K=УЧЕБНИК");
             // A total of 2 against the 3 postings the segment holds.
             editFile(db + ".ifp", [&](std::string& b) { put32(b, s + inverted::kSegmentTotal, 2); });
         }},
        {"postings out of order", "posting-order", ".ifp", 0, false,
         [&](DatabaseCheck& t, const std::string& db) {
             // The first two postings swapped, so the MFNs go down.
             std::size_t s = t.segmentOf(db, "K=УЧЕБНИК") + inverted::kSegmentHeaderSize;
             editFile(db + ".ifp", [&](std::string& b) {
                 std::string first = b.substr(s, 8);
                 b.replace(s, 8, b.substr(s + 8, 8));
                 b.replace(s + 8, 8, first);
             });
         }},
        {"posting's MFN past next_mfn", "posting-mfn", ".ifp", 9, false,
         [&](DatabaseCheck& t, const std::string& db) {
             std::size_t s = t.segmentOf(db, "U=54.1") + inverted::kSegmentHeaderSize;
             // The third byte of a posting is the low byte of its MFN (mfnOf reads three bytes,
             // most significant first), so this posting of U=54.1 now names MFN 9, past the 5
             // records.
             editFile(db + ".ifp", [&](std::string& b) { b[s + 2] = 9; });
         }},
        {"a word changed in a record", "postings-differ", ".ifp", 5, true,
         [&](DatabaseCheck& t, const std::string& db) {
             // Record 5's "Химия" becomes "Химии": the term К=ХИМИЯ keeps record 4 only.
             std::int64_t p = t.recordAt(db, 5);
             editFile(mst(db), [&](std::string& b) {
                 // In the DOS code page each letter is one byte, so offset 4 is the last letter,
                 // and the record keeps its length.
                 std::size_t word = b.find(dos("Химия"), at(p));
                 b.replace(word + 4, 1, dos("и"));
             });
         }},
        {"a rule dropped from the index", "term-extra", ".ifp", 0, true,
         [&](DatabaseCheck&, const std::string& db) { std::ofstream(db + ".idx", std::ios::trunc) << "675 field U=\n"; }},
        {"a rule added to the index", "term-missing", ".ifp", 0, true,
         [&](DatabaseCheck&, const std::string& db) { std::ofstream(db + ".idx", std::ios::app) << "675 field V=\n"; }},
    };
    int n = 0;
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        // Each row gets a copy of its own, case0, case1 and so on, so copy_file never meets an
        // existing file.
        std::string db = copy("case" + std::to_string(n++));
        d.edit(*this, db);
        CheckReport report = check(db, d.deep);
        // A row passes when some fault has its kind, its file, its MFN unless that is 0, and a
        // message; other faults may come with it.
        bool named = false;
        for (const CheckFault& f : report.faults)
            named |= f.kind == d.kind && f.file == d.file && (d.mfn == 0 || f.mfn == d.mfn) && !f.message.empty();
        EXPECT_TRUE(named) << "expected " << d.kind << " in " << d.file;
        // Every damage must also leave the report unsound.
        EXPECT_FALSE(report.sound());
        // Lists what the checker named instead, so a failing row shows what it saw.
        if (!named)
            for (const CheckFault& f : report.faults) ADD_FAILURE() << "got " << f.kind << " in " << f.file << ": " << f.message;
    }
}

TEST_F(DatabaseCheck, CannotRun) {
    CheckReport report;
    std::string error;
    CheckOptions options;
    // A database that does not exist: the run itself fails, with the reason in error.
    EXPECT_FALSE(checkDatabase(dir.path("absent"), options, &report, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    std::filesystem::remove(good + ".idx");
    options.deep = true;
    // The deep check needs the index definition beside the database; with the .idx removed it
    // cannot run.
    EXPECT_FALSE(checkDatabase(good, options, &report, &error));
    EXPECT_NE(error.find("index definition"), std::string::npos);
}

}  // namespace
}  // namespace vesko::test
