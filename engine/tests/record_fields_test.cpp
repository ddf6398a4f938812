/*
 * Tests the field functions on an open master file: directory lookups by tag and index, subfield
 * selection, adding and replacing fields, and the tagged-text dump. Before each test the fixture
 * writes two records, opens the database and reads record 1 into the record area. Record 2 goes
 * into the reference area through refrecord where a test needs it. Field texts are in code page
 * 1251, so the helpers convert them to and from UTF-8 around each call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "codepage.h"
#include "mst_layout.h"
#include "shared_text_helpers.h"
#include "test_database.h"
#include "vesko32.h"

namespace {

using vesko::test::SharedText;
using vesko::test::TempDir;

using Handle = vesko::test::MstPtr;

// A database with one record of fields 200, 700, 700, 910 and a subfielded field 300,
// opened and read into the record area.
class RecordFields : public ::testing::Test {
protected:
    void SetUp() override {
        vesko::test::writeDatabase(dir.path("db"), {
            vesko::test::makeRecord({{200, "Заглавие"}, {700, "first"}, {700, "second"}, {910, "x"},
                                     {300, "Intro^aAlpha^bBeta^яЮникод"}}),
            vesko::test::makeRecord({{5, "ref"}, {300, "Intro^aAlpha^bBeta"}}),
        });
        h.reset(isisinitmst(dir.path("db").c_str(), 0));
        ASSERT_TRUE(h);
        ASSERT_EQ(isisrecord(h.get(), 1), 0);
    }
    // No codes means an empty code string, which selects the whole field.
    std::string field(int index, const char* subfields = nullptr) {
        SharedText codes(subfields ? subfields : "");
        return vesko::win1251ToUtf8(isisfield(h.get(), index, codes.get()));
    }
    // Directory entries are 6 bytes each after the 18-byte leader, and a field's data position is
    // the 16-bit value 2 bytes into its entry. Field 2, for example, is read at byte 18 + 6 + 2 =
    // 26.
    int pos(int index) { return vesko::getI16(h->record_area + 18 + (index - 1) * 6 + 2); }

    TempDir dir;
    Handle h;
};

TEST_F(RecordFields, DirectoryLookups) {
    EXPECT_EQ(isisnfields(h.get()), 5);
    // isisfieldn turns a tag and occurrence into a directory index: the second 700 is field 3. An
    // absent occurrence, or occurrence 0, gives 0.
    EXPECT_EQ(isisfieldn(h.get(), 700, 2), 3);
    EXPECT_EQ(isisfieldn(h.get(), 700, 3), 0);
    EXPECT_EQ(isisfieldn(h.get(), 700, 0), 0);
    EXPECT_EQ(isisnocc(h.get(), 700), 2);
    EXPECT_EQ(isisfldtag(h.get(), 4), 910);
    // An index past the field count, or 0, gives tag 0.
    EXPECT_EQ(isisfldtag(h.get(), 6), 0);
    EXPECT_EQ(isisfldtag(h.get(), 0), 0);
    EXPECT_EQ(field(1), "Заглавие");
}

TEST_F(RecordFields, SubfieldSelectionTable) {
    // "*" gives the text before the first subfield, and "" gives the whole field. Codes are taken
    // in the order given and joined, letters fold case, and a repeated code repeats its text.
    struct { const char* codes; const char* field; const char* reference; } rows[] = {
        {"*", "Intro", "Intro^aAlpha^bBeta"},
        {"", "Intro^aAlpha^bBeta^яЮникод", "Intro^aAlpha^bBeta"},
        {"a", "Alpha", "Alpha"},
        {"ba", "BetaAlpha", "BetaAlpha"},
        {"A", "Alpha", "Alpha"},
        {"x", "", ""},
        {"aa", "AlphaAlpha", "AlphaAlpha"},
        {"Я", "Юникод", ""},  // Cyrillic codes fold by the 1251 rules
    };
    // Record 2 goes to the reference area, and record 1 stays in the record area for isisfield.
    ASSERT_EQ(refrecord(h.get(), 2), 0);
    for (auto& row : rows) {
        std::string codes1251;
        ASSERT_TRUE(vesko::utf8ToWin1251(row.codes, &codes1251));
        SharedText codes(codes1251);
        EXPECT_EQ(vesko::win1251ToUtf8(isisfield(h.get(), 5, codes.get())), row.field) << row.codes;
        EXPECT_EQ(vesko::win1251ToUtf8(reffield(h.get(), 300, 1, codes.get())), row.reference) << row.codes;
    }
    EXPECT_EQ(field(0), "");
    EXPECT_EQ(field(6), "");  // past field_count: refused, nothing read
    EXPECT_EQ(field(-3), "");
    // Record 2 has only one field 300, so occurrence 2 reads as empty.
    EXPECT_STREQ(reffield(h.get(), 300, 2, nullptr), "");
}

TEST_F(RecordFields, AddingFields) {
    int dataLength = h->field_data_length;
    // Position 1 puts the entry first in the directory, while its text goes after the existing
    // data, so its pos equals the old field_data_length.
    ASSERT_EQ(isisfldadd(h.get(), 100, 1, "new"), 0);  // first in the directory, text at the end
    EXPECT_EQ(isisfldtag(h.get(), 1), 100);
    EXPECT_EQ(pos(1), dataLength);
    EXPECT_EQ(field(1), "new");
    EXPECT_EQ(field(2), "Заглавие");
    // Position 0, or one past the field count, appends the entry: tags 101 and 102 become fields 7
    // and 8.
    ASSERT_EQ(isisfldadd(h.get(), 101, 0, "end"), 0);
    ASSERT_EQ(isisfldadd(h.get(), 102, 99, "end2"), 0);
    EXPECT_EQ(isisfldtag(h.get(), 7), 101);
    EXPECT_EQ(isisfldtag(h.get(), 8), 102);

    while (isisnfields(h.get()) < 247) ASSERT_EQ(isisfldadd(h.get(), 1, 0, ""), 0);
    // At 247 fields a further add returns 1 and the count stays.
    EXPECT_EQ(isisfldadd(h.get(), 1, 0, ""), 1);
    EXPECT_EQ(isisnfields(h.get()), 247);

    // isisnewrec empties the record area and gives it the new MFN.
    isisnewrec(h.get(), 12);
    EXPECT_EQ(isismfn(h.get()), 12);
    EXPECT_EQ(isisnfields(h.get()), 0);
    std::string big(6500, 'z');
    // 6500 bytes of field data fit an empty record, and one more byte is refused with 1.
    EXPECT_EQ(isisfldadd(h.get(), 1, 0, big.c_str()), 0);
    EXPECT_EQ(isisfldadd(h.get(), 2, 0, "z"), 1);  // field data full
}

TEST_F(RecordFields, ReplacingFields) {
    int oldPos2 = pos(2), dataLength = h->field_data_length;
    ASSERT_EQ(isisfldrep(h.get(), 2, "FIRST"), 0);  // same length: in place, no pos moves
    EXPECT_EQ(pos(2), oldPos2);
    EXPECT_EQ(field(2), "FIRST");

    int oldPos3 = pos(3);
    // The longer text is written after the data, and the old 5-byte "first" is taken out, so every
    // field behind it moves 5 bytes up.
    ASSERT_EQ(isisfldrep(h.get(), 2, "a longer first"), 0);
    EXPECT_EQ(pos(2), dataLength - 5);  // old data length minus the old field length
    EXPECT_EQ(pos(3), oldPos3 - 5);     // fields behind it moved up
    EXPECT_EQ(field(2), "a longer first");
    EXPECT_EQ(field(3), "second");
    EXPECT_EQ(field(5), "Intro^aAlpha^bBeta^яЮникод");
    // An index past the field count, or 0, returns 2.
    EXPECT_EQ(isisfldrep(h.get(), 6, "x"), 2);
    EXPECT_EQ(isisfldrep(h.get(), 0, "x"), 2);
    std::string big(6500, 'q');
    // Text that would overflow the field data returns 1 and leaves the field as it was.
    EXPECT_EQ(isisfldrep(h.get(), 1, big.c_str()), 1);
    EXPECT_EQ(field(1), "Заглавие");  // unchanged
}

TEST_F(RecordFields, DumpAsTaggedText) {
    isisnewrec(h.get(), 5);
    char out[VESKO_DUMP_SIZE];
    isisrecdump(h.get(), out);
    // The dump starts with the MFN as tag 1000, and every line ends in CR LF.
    EXPECT_STREQ(out, "<1000>5</1000>\r\n");
    ASSERT_EQ(isisfldadd(h.get(), 10, 0, "X"), 0);
    ASSERT_EQ(isisfldadd(h.get(), 11, 0, ""), 0);  // empty fields are left out
    ASSERT_EQ(isisfldadd(h.get(), 12, 0, "<a>"), 0);
    isisrecdump(h.get(), out);
    // Field text is written unchanged, so "<a>" appears as is.
    EXPECT_STREQ(out, "<1000>5</1000>\r\n<10>X</10>\r\n<12><a></12>\r\n");
    changemfn(h.get(), 77);
    EXPECT_EQ(isismfn(h.get()), 77);
}

TEST_F(RecordFields, DumpOfTheLargestRecordFitsItsBuffer) {
    // This builds the longest dump possible. The most digits an MFN takes, 247 fields (the most a
    // record holds) with the six-character tag -32768, and 26 bytes each, since 247 × 26 = 6422
    // fits the 6500 bytes of data. That is 26 + 247 × 45 = 11141 characters.
    isisnewrec(h.get(), -2147483647);
    std::string text(26, 'w');
    while (isisnfields(h.get()) < 247) ASSERT_EQ(isisfldadd(h.get(), -32768, 0, text.c_str()), 0);
    // The string reaches 64 bytes past the buffer size, filled with '#', so a write past
    // VESKO_DUMP_SIZE would change out[VESKO_DUMP_SIZE].
    std::string out(VESKO_DUMP_SIZE + 64, '#');
    isisrecdump(h.get(), out.data());
    EXPECT_LT(std::strlen(out.c_str()), static_cast<std::size_t>(VESKO_DUMP_SIZE));
    EXPECT_EQ(out[VESKO_DUMP_SIZE], '#');
}

}  // namespace
