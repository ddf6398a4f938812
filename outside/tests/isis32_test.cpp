// The outside library on real files made by the database writer and the inverted file
// builder.
#include "isis32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codepage.h"
#include "inverted_file_builder.h"
#include "inverted_fixture.h"
#include "test_database.h"

namespace {

using vesko::test::TempDir;

using vesko::test::dos;

// Four records; terms K=<word> of field 200 and U=<notation> of field 3.
class Isis32 : public ::testing::Test {
protected:
    // Record i+1 gets its notation in field 3 and its text in field 200, with postings {mfn, tag,
    // 1, 1} for U=<notation> and K=<text before '^'>. Records 1 and 3 therefore share K=ФИЗИКА.
    // The library opens the master and inverted files only after both writes have finished.
    void SetUp() override {
        const std::vector<std::pair<std::string, std::string>> records = {
            {"53", "физика^aтела"}, {"54", "химия"}, {"53.1", "физика^aмеханика"}, {"55", "геология"}};
        std::vector<vesko::Record> written;
        vesko::InvertedFileBuilder builder;
        std::string error;
        for (std::size_t i = 0; i < records.size(); ++i) {
            written.push_back(vesko::test::makeRecord({{3, records[i].first}, {200, records[i].second}}));
            std::int64_t mfn = static_cast<std::int64_t>(i + 1);
            ASSERT_TRUE(builder.add(dos("U=" + records[i].first), {mfn, 3, 1, 1}, &error)) << error;
            // For a text with no '^', find gives npos and substr keeps the whole text, so "химия"
            // yields K=химия.
            std::string word = records[i].second.substr(0, records[i].second.find('^'));
            ASSERT_TRUE(builder.add(dos("K=" + word), {mfn, 200, 1, 1}, &error)) << error;
        }
        vesko::test::writeDatabase(db, written);
        ASSERT_TRUE(builder.write(db, &error)) << error;

        app = IsisAppNew();
        space = IsisSpaNew(app);
        ASSERT_GT(space, 0);
        // Three shelves are asked for and granted: shelves 0 to 2 hold records, and shelf 3 is
        // refused in the handle test.
        ASSERT_EQ(IsisSpaRecShelves(space, 3), 3);
        ASSERT_EQ(IsisSpaMf(space, db.c_str()), 0);
        ASSERT_EQ(IsisSpaIf(space, db.c_str()), 0);
    }
    void TearDown() override { IsisAppDelete(app); }

    TempDir dir;
    // Members are initialised in declaration order, so dir must stay declared above db, whose path
    // it supplies.
    std::string db = dir.path("udc");
    int32_t app = 0, space = 0;
};

// Records 1 to 3 go onto shelves 0 to 2, and all text read back is in code page 866 (dos()), not
// 1251.
TEST_F(Isis32, RecordsOnThreeShelvesStayIn866) {
    ASSERT_EQ(IsisRecRead(space, 0, 1), 0);
    ASSERT_EQ(IsisRecRead(space, 1, 2), 0);
    ASSERT_EQ(IsisRecRead(space, 2, 3), 0);
    char buffer[64];
    EXPECT_EQ(IsisRecField(space, 0, 200, 1, buffer, sizeof buffer), static_cast<int32_t>(dos("физика^aтела").size()));
    EXPECT_EQ(std::string(buffer), dos("физика^aтела"));
    IsisRecField(space, 1, 200, 1, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), dos("химия"));
    // The subfield code matches regardless of case: "A" finds ^a. "механика" comes back without
    // its delimiter, and the absent ^b gives less than 1.
    EXPECT_GT(IsisRecSubField(space, 2, 200, 1, "A", buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), dos("механика"));
    EXPECT_LT(IsisRecSubField(space, 2, 200, 1, "b", buffer, sizeof buffer), 1);
    EXPECT_EQ(IsisRecField(space, 0, 999, 1, buffer, sizeof buffer), -1);
    // A four-byte buffer keeps three bytes and a terminating zero, and the call returns the three
    // bytes copied rather than the field's full length.
    EXPECT_EQ(IsisRecField(space, 0, 200, 1, buffer, 4), 3);  // cut to the size
    EXPECT_EQ(IsisRecFieldOcc(space, 0, 3), 1);

    int32_t leader[ISIS_LEADER_WORDS];
    ASSERT_EQ(IsisRecLeaderMap(space, 2, leader), 0);
    // The record on shelf 2 is MFN 3; word 5 equals its two fields (tags 3 and 200).
    EXPECT_EQ(leader[0], 3);
    EXPECT_EQ(leader[5], 2);
    int32_t directory[6];
    // Entries from 1 to 5 are asked for but only two exist. Each is three words (tag, position,
    // length), so the second entry's tag is word 3 and its position, word 4, is 4.
    ASSERT_EQ(IsisRecDirMap(space, 2, 1, 5, directory), 2);
    EXPECT_EQ(directory[0], 3);
    EXPECT_EQ(directory[3], 200);
    EXPECT_EQ(directory[4], 4);  // "53.1" comes first in the field data
    ASSERT_EQ(IsisRecFieldN(space, 2, 1, buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "53.1");
    int32_t control[8];
    ASSERT_EQ(IsisRecControlMap(space, control), 0);
    // Four records were written, so word 1 is one past the last MFN.
    EXPECT_EQ(control[1], 5);
    char header[ISIS_HEADER_SIZE];
    ASSERT_EQ(IsisSpaHeaderMap(space, header), 0);
    // The header holds the master file's full path at byte 132.
    EXPECT_EQ(std::string(header + 132), db + ".mst");

    // A failed read of a missing MFN also leaves shelf 0 empty, as the following field read shows.
    EXPECT_EQ(IsisRecRead(space, 0, 9), -1);
    EXPECT_EQ(IsisRecField(space, 0, 200, 1, buffer, sizeof buffer), ISIS_NO_RECORD);
}

// Shelf 3 lies past the three granted shelves; space+100, -1 and app+50 were never issued.
TEST_F(Isis32, BadHandlesAndNumbersAreRefused) {
    char buffer[8];
    int32_t words[8];
    EXPECT_EQ(IsisRecRead(space, 3, 1), ISIS_BAD_HANDLE);
    EXPECT_EQ(IsisRecRead(space + 100, 0, 1), ISIS_BAD_HANDLE);
    EXPECT_EQ(IsisRecRead(-1, 0, 1), ISIS_BAD_HANDLE);
    EXPECT_EQ(IsisSpaNew(app + 50), ISIS_BAD_HANDLE);
    EXPECT_EQ(IsisTrmReadMap(space, 1, buffer), ISIS_BAD_HANDLE);
    // On an empty shelf the missing record is reported before the null buffer is examined; once a
    // record is read, the null buffer and the zero size are refused.
    EXPECT_EQ(IsisRecField(space, 0, 1, 1, nullptr, 8), ISIS_NO_RECORD);
    ASSERT_EQ(IsisRecRead(space, 0, 1), 0);
    EXPECT_EQ(IsisRecField(space, 0, 1, 1, nullptr, 8), ISIS_BAD_ARGUMENT);
    EXPECT_EQ(IsisRecField(space, 0, 1, 1, buffer, 0), ISIS_BAD_ARGUMENT);
    // Directory entries are counted from 1, so a start of 0 is refused.
    EXPECT_EQ(IsisRecDirMap(space, 0, 0, 1, words), ISIS_BAD_ARGUMENT);
    EXPECT_EQ(IsisSrcMfnMap(app + 50, 0, 0, 1, 1, words), ISIS_BAD_HANDLE);
    EXPECT_EQ(IsisSpaRecShelves(space, 4), ISIS_BAD_ARGUMENT);

    // A second space on the same application whose opens fail returns ISIS_NOT_OPEN without any
    // message. It can be deleted once; the second delete finds no such handle.
    int32_t other = IsisSpaNew(app);
    EXPECT_EQ(IsisSpaMf(other, dir.path("absent").c_str()), ISIS_NOT_OPEN);  // quietly
    EXPECT_EQ(IsisSpaIf(other, dir.path("absent").c_str()), ISIS_NOT_OPEN);
    EXPECT_EQ(IsisRecRead(other, 0, 1), ISIS_NOT_OPEN);
    EXPECT_EQ(IsisTrmReadMap(other, 0, buffer), ISIS_NOT_OPEN);
    EXPECT_EQ(IsisSpaDelete(other), 0);
    EXPECT_EQ(IsisSpaDelete(other), ISIS_BAD_HANDLE);
}

// "k=физ" is upper-cased and positioned on the first term at or above it, K=ФИЗИКА. The call
// returns its posting count, 2 (MFNs 1 and 3).
TEST_F(Isis32, TermSlotWalksTheDictionary) {
    char term[ISIS_TERM_SIZE] = {};
    std::strcpy(term, dos("k=физ").c_str());  // readers type lower case
    EXPECT_EQ(IsisTrmReadMap(space, 0, term), 2);
    EXPECT_EQ(std::string(term), dos("K=ФИЗИКА"));
    int32_t postings[2 * ISIS_POSTING_WORDS];
    // Each posting is ISIS_POSTING_WORDS words with the MFN in word 1 and the tag in word 2, so
    // the second posting's MFN sits one posting further on.
    ASSERT_EQ(IsisTrmPostingMap(space, 0, 1, 5, postings), 2);
    EXPECT_EQ(postings[1], 1);
    EXPECT_EQ(postings[2], 200);
    EXPECT_EQ(postings[ISIS_POSTING_WORDS + 1], 3);
    int32_t mfn = 0;
    ASSERT_EQ(IsisTrmMfnMap(space, 0, 2, 1, &mfn), 1);
    EXPECT_EQ(mfn, 3);
    EXPECT_EQ(IsisTrmReadNext(space, 0, term), 1);
    EXPECT_EQ(std::string(term), dos("K=ХИМИЯ"));
    std::strcpy(term, "U=53.1");
    // Terms run U=53, U=53.1, U=54, U=55, so the step after the exact U=53.1 lands on U=54.
    EXPECT_EQ(IsisTrmReadMap(space, 0, term), 1);
    EXPECT_STREQ(term, "U=53.1");
    EXPECT_EQ(IsisTrmReadNext(space, 0, term), 1);
    EXPECT_STREQ(term, "U=54");
    std::strcpy(term, "Z");
    // "Z" lies past every term: the count is 0 and the term buffer is emptied.
    EXPECT_EQ(IsisTrmReadMap(space, 0, term), 0);
    EXPECT_STREQ(term, "");
}

// K=ФИЗИКА {1,3} AND the prefix U=53 (U=53 on record 1, U=53.1 on record 3) gives {1,3}. The
// result is kept per application, so IsisSrcMfnMap takes app rather than space.
TEST_F(Isis32, SearchResultBelongsToTheApplication) {
    int32_t header[8];
    EXPECT_EQ(IsisSrcSearch(space, 0, dos("k=физика * u=53$").c_str(), header), 2);
    EXPECT_EQ(header[1], 2);
    EXPECT_EQ(header[2], 2);
    int32_t mfns[4] = {};
    ASSERT_EQ(IsisSrcMfnMap(app, 0, 0, 1, 4, mfns), 2);
    EXPECT_EQ(mfns[0], 1);
    EXPECT_EQ(mfns[1], 3);
    // Left to right, U=53 + U=55 is {1,4}; removing U=55 leaves {1}.
    EXPECT_EQ(IsisSrcSearch(space, 0, "U=53 + U=55 ^ U=55", header), 1);
    // An empty result replaces the stored one, so the following map yields no MFNs.
    EXPECT_EQ(IsisSrcSearch(space, 0, "U=99", header), 0);
    EXPECT_EQ(header[1], 0);
    EXPECT_EQ(IsisSrcMfnMap(app, 0, 0, 1, 4, mfns), 0);
    EXPECT_EQ(IsisSrcSearch(space, 0, "(U=53", header), ISIS_BAD_QUERY);
}

// A postings file whose counts say more than it holds is a damaged file: the term gives
// ISIS_READ_ERROR through every path, and nothing is allocated for the count (under the
// sanitizers an allocation of gigabytes would end the test; before the check, the
// postings map reserved room for 2^31 postings and aborted).
TEST(Isis32Damage, CountsAbovePostingsFileRoomAreReadErrors) {
    using vesko::test::HandInvertedFile;
    // The term's one segment holds these two postings (MFNs 1 and 2), while each row changes only
    // the total and count written in front of them.
    const std::vector<std::string> two = {HandInvertedFile::posting(1, 3, 1, 1), HandInvertedFile::posting(2, 3, 1, 1)};
    struct Row {
        const char* what;
        std::int32_t total, count;  // of the term's only segment, which holds two postings
        std::int32_t readMap;       // IsisTrmReadMap
        std::int32_t postingMap;    // IsisTrmPostingMap and IsisTrmMfnMap, IsisSrcSearch
    } rows[] = {
        {"sound", 2, 2, 2, 2},
        {"total 2^31 - 1", INT32_MAX, 2, ISIS_READ_ERROR, ISIS_READ_ERROR},
        {"total one above the one block's room", 64, 2, ISIS_READ_ERROR, ISIS_READ_ERROR},
        {"segment count 2^31 - 1", 2, INT32_MAX, ISIS_READ_ERROR, ISIS_READ_ERROR},
        {"chain ends before the total", 3, 2, 3, ISIS_READ_ERROR},
    };
    // Each row builds its own directory and application and deletes the application at the end, so
    // no row sees another's files.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        HandInvertedFile f(5, 5);
        f.setRoot(1, -f.leaf(1, 0, {{"U=53", 1, 0}}));
        f.segment(1, 0, 0, 0, row.total, row.count, two);
        f.save(dir.path("db"));
        const int32_t app = IsisAppNew(), space = IsisSpaNew(app);
        ASSERT_EQ(IsisSpaIf(space, dir.path("db").c_str()), 0);

        char term[ISIS_TERM_SIZE] = "U=53";
        EXPECT_EQ(IsisTrmReadMap(space, 0, term), row.readMap);
        EXPECT_STREQ(term, "U=53");
        int32_t postings[4 * ISIS_POSTING_WORDS] = {}, mfn = 0;
        EXPECT_EQ(IsisTrmPostingMap(space, 0, 1, 4, postings), row.postingMap);
        // IsisTrmMfnMap asks for one MFN, so it gives 1 on the sound file and the same read error
        // otherwise.
        EXPECT_EQ(IsisTrmMfnMap(space, 0, 1, 1, &mfn), std::min(row.postingMap, 1));
        int32_t header[ISIS_SEARCH_HEADER_SIZE / 4];
        EXPECT_EQ(IsisSrcSearch(space, 0, "U=53", header), row.postingMap);
        // U=53 is the only term, so the next step returns 0 and an empty term even after the read
        // errors.
        EXPECT_EQ(IsisTrmReadNext(space, 0, term), 0);  // the walk goes on to the end
        EXPECT_STREQ(term, "");
        IsisAppDelete(app);
    }
}

}  // namespace
