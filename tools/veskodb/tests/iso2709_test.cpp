// ISO 2709 records: framing a file into records, taking records apart into database
// records and writing them back.
#include "iso2709.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "iso2709_fixture.h"

namespace {

using vesko::Encoding;
using vesko::Field;
using vesko::Record;
namespace iso = vesko::iso2709;
using namespace iso2709_test;

// Returns the encoded bytes, or "(refused)" when the encoder fails, so tests can compare either
// outcome as a single string; the count of skipped fields and the reason are copied out only when
// asked for.
std::string encode(const Record& record, Encoding encoding, bool skipLongTags = false, int* skipped = nullptr,
                   std::string* why = nullptr) {
    iso::RecordEncoder encoder;
    std::string out, error;
    int count = 0;
    // The options are given in order as the encoding and whether to skip fields whose tags cannot
    // be written.
    bool ok = encoder.encode(iso::fieldViews(record), {encoding, skipLongTags}, &out, &count, &error);
    if (skipped) *skipped = count;
    if (why) *why = error;
    return ok ? out : "(refused)";
}

// Joins every field as "tag=text|", so a failed comparison shows the whole record at once.
std::string fieldsText(const Record& record) {
    std::string text;
    for (const Field& f : record.fields) text += std::to_string(f.tag) + "=" + f.text + "|";
    return text;
}

// Base 49 is 24 leader bytes + two 12-byte entries + 1 terminator; length 59 is 49 + 3 ("x1" and
// its terminator) + 6 ("10", 0x1F, "aT" and its terminator) + 1 record terminator. Each entry is a
// 3-digit tag, a 4-digit length and a 5-digit start.
TEST(Iso2709, LaidOutRecordMatchesItsBytes) {
    // The test's layout helper, checked once against bytes counted by hand.
    EXPECT_EQ(isoRecord("00000nam a2200000 i 4500", {{"001", "x1"}, {"245", "10\x1F" "aT"}}),
              "00059nam a2200049 i 4500"
              "001000300000"
              "245000600003"
              "\x1E"
              "x1\x1E"
              "10\x1F" "aT\x1E"
              "\x1D");
}

struct RoundTrip {
    const char* name;
    std::string bytes;
    Encoding encoding;
    std::vector<Field> fields;  // after the leader's field, code page 866
};

// gtest prints a failing row by its name rather than by its bytes.
void PrintTo(const RoundTrip& row, std::ostream* os) { *os << row.name; }

class Iso2709RoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// The record reads as these fields, and the fields write as the record, byte for byte.
TEST_P(Iso2709RoundTrip, ReadsAsFieldsAndWritesBack) {
    const RoundTrip& row = GetParam();
    Record record;
    std::string why;
    // Decoding puts the leader first as field 2709, holding the record's first 24 bytes, followed
    // by the directory's fields in order.
    ASSERT_TRUE(iso::decodeRecord(row.bytes, row.encoding, &record, &why)) << why;
    Record expected{{{2709, row.bytes.substr(0, 24)}}};
    expected.fields.insert(expected.fields.end(), row.fields.begin(), row.fields.end());
    EXPECT_EQ(fieldsText(record), fieldsText(expected));
    // Encoding the decoded record must give back the same bytes, leader codes included.
    EXPECT_EQ(encode(record, row.encoding), row.bytes);
}

// The name generator uses each row's name as the test name, so names must stay unique and contain
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Records, Iso2709RoundTrip,
    ::testing::Values(
        RoundTrip{"ControlFields",
                  isoRecord(kUtf8Leader, {{"001", "cn-17"}, {"005", "20240131101500.0"}, {"008", "240131s2023    ru"}}),
                  Encoding::Utf8,
                  {{1, "cn-17"}, {5, "20240131101500.0"}, {8, "240131s2023    ru"}}},
        RoundTrip{"IndicatorsAndRepeatedSubfields",
                  isoRecord(kUtf8Leader, {{"245", "10\x1F" "aPhysics\x1F" "bbasics"},
                                          {"650", " 7\x1F" "aMechanics\x1F" "aOptics\x1F" "2local"},
                                          {"650", " 7\x1F" "aHeat"}}),
                  Encoding::Utf8,
                  {{245, "10^aPhysics^bbasics"},
                   {650, " 7^aMechanics^aOptics^2local"},
                   {650, " 7^aHeat"}}},
        RoundTrip{"EmptyFields",
                  isoRecord(kUtf8Leader, {{"001", ""}, {"245", ""}, {"246", "  "}, {"500", "1 \x1F" "a\x1F" "bx"}}),
                  Encoding::Utf8,
                  {{1, ""}, {245, ""}, {246, "  "}, {500, "1 ^a^bx"}}},
        RoundTrip{"NoFields", isoRecord(kUtf8Leader, {}), Encoding::Utf8, {}},
        RoundTrip{"CaretInControlFieldStays", isoRecord(kUtf8Leader, {{"001", "a^b"}}), Encoding::Utf8,
                  {{1, "a^b"}}},
        RoundTrip{"CyrillicUtf8",
                  isoRecord(kUtf8Leader, {{"245", "10\x1F" "aЁлка в лесу\x1F" "cПетров"}}),
                  Encoding::Utf8,
                  {{245, dos("10^aЁлка в лесу^cПетров")}}},
        RoundTrip{"Cyrillic1251",
                  isoRecord(kPlainLeader, {{"245", win("10\x1F" "aЁлка в лесу\x1F" "cПетров")}}),
                  Encoding::Cp1251,
                  {{245, dos("10^aЁлка в лесу^cПетров")}}},
        RoundTrip{"Cyrillic866",
                  isoRecord(kPlainLeader, {{"245", dos("10\x1F" "aЁлка в лесу\x1F" "cПетров")}}),
                  Encoding::Cp866,
                  {{245, dos("10^aЁлка в лесу^cПетров")}}},
        RoundTrip{"UnimarcCodesKept",
                  isoRecord("00000cam0 2200000   4500", {{"001", "UNI\\0001"}, {"200", "1 \x1F" "aTitle"}}),
                  Encoding::Cp1251,
                  {{1, "UNI\\0001"}, {200, "1 ^aTitle"}}}),
    [](const ::testing::TestParamInfo<RoundTrip>& row) { return std::string(row.param.name); });

// Leader position 9 set to "a" marks the record as UTF-8; the decoded text still comes out in code
// page 866.
TEST(Iso2709, LeaderPositionNineChoosesUtf8OverThePage) {
    // Declared UTF-8 wins over the page given for single-byte records...
    Record record;
    std::string why;
    ASSERT_TRUE(iso::decodeRecord(isoRecord(kUtf8Leader, {{"245", "10\x1F" "aЖ"}}), Encoding::Cp1251, &record, &why)) << why;
    EXPECT_EQ(record.fields[1].text, dos("10^aЖ"));
    // ...and a single-byte record read with no page chosen is taken as UTF-8, so 1251
    // Cyrillic is refused rather than misread.
    EXPECT_FALSE(iso::decodeRecord(isoRecord(kPlainLeader, {{"245", win("10\x1F" "aЖук")}}), Encoding::Utf8, &record, &why));
    // The 1251 bytes of "Жук" are not valid UTF-8, so the record is refused rather than read with
    // the wrong letters.
    EXPECT_EQ(why, "field 245 (directory entry 1) holds bytes that are not UTF-8 (at byte 5)");
}

TEST(Iso2709, ExportSetsCodingPositionForTheEncoding) {
    Record record{{{2709, "00000nam a2200000 i 4500"}, {245, dos("10^aЖ")}}};
    // Export writes position 9 for the chosen encoding: blank for a single-byte page, "a" for
    // UTF-8, whatever the stored leader holds.
    EXPECT_EQ(encode(record, Encoding::Cp1251), isoRecord(kPlainLeader, {{"245", win("10\x1F" "aЖ")}}));
    record.fields[0].text = kPlainLeader;
    EXPECT_EQ(encode(record, Encoding::Utf8), isoRecord(kUtf8Leader, {{"245", "10\x1F" "aЖ"}}));
    // A record of our own without a leader gets blank codes.
    Record own{{{1, "17"}, {200, "  ^aTitle"}}};
    EXPECT_EQ(encode(own, Encoding::Utf8), isoRecord("00000    a2200000   4500", {{"001", "17"}, {"200", "  \x1F" "aTitle"}}));
}

// Entry map 561 (positions 20 to 22) makes each directory entry 3 + 5 + 6 + 1 = 15 bytes, so base
// 55 is 24 + 2 × 15 + 1.
TEST(Iso2709, OtherEntryMapsAreReadAndWrittenWith4500) {
    // Lengths of 5 digits, starts of 6 and an implementation part of 1 in each entry.
    std::string bytes = "00065nam a2200055 i 5610"
                        "001000030000000"
                        "245000060000030"
                        "\x1E" "x1\x1E" "10\x1F" "aT\x1E" "\x1D";
    Record record;
    std::string why;
    ASSERT_TRUE(iso::decodeRecord(bytes, Encoding::Utf8, &record, &why)) << why;
    EXPECT_EQ(fieldsText(record), "2709=00065nam a2200055 i 5610|1=x1|245=10^aT|");
    // The stored leader keeps 5610, but export writes 12-byte entries and rewrites the map as
    // 4500, giving the same record as the standard layout.
    EXPECT_EQ(encode(record, Encoding::Utf8), isoRecord(kUtf8Leader, {{"001", "x1"}, {"245", "10\x1F" "aT"}}));
}

TEST(Iso2709, RecordsThatCannotBeWritten) {
    struct Row {
        const char* name;
        Record record;
        const char* why;
    } rows[] = {
        {"tag above 999", {{{245, "10^aT"}, {1001, "local"}}}, "field 1001: ISO 2709 tags go up to 999"},
        {"short leader", {{{2709, "00000nam a22"}, {245, "10^aT"}}},
         "field 2709 does not hold a leader: 24 printable ASCII characters"},
        {"field terminator in text", {{{245, "10^aT\x1Ex"}}},
         "field 245 holds the byte \"\\x1E\", which ends fields or records in ISO 2709"},
        {"record terminator in text", {{{1, "\x1D"}}},
         "field 001 holds the byte \"\\x1D\", which ends fields or records in ISO 2709"},
        // 5000 Cyrillic letters take 10000 bytes in UTF-8, and one more ends the field.
        {"field too long", {{{520, std::string(5000, '\xA0')}}},
         "field 520 takes 10001 bytes, more than the 9999 that ISO 2709 directory entries give a field"},
    };
    for (const Row& row : rows) {
        std::string why;
        EXPECT_EQ(encode(row.record, Encoding::Utf8, false, nullptr, &why), "(refused)") << row.name;
        EXPECT_EQ(why, row.why) << row.name;
    }
    // The same long field fits in a single-byte page.
    EXPECT_NE(encode(rows[4].record, Encoding::Cp1251), "(refused)");
}

TEST(Iso2709, SkippingLongTagsLeavesThoseFieldsOutAndCountsThem) {
    // The first 2709 field serves as the leader; tag 1001, the second 2709 and tag 30000 cannot be
    // written, which makes the three skipped fields.
    Record record{{{2709, kUtf8Leader}, {1001, "a"}, {245, "10^aT"}, {2709, "second leader"}, {30000, "b"}}};
    int skipped = 0;
    EXPECT_EQ(encode(record, Encoding::Utf8, true, &skipped), isoRecord(kUtf8Leader, {{"245", "10\x1F" "aT"}}));
    EXPECT_EQ(skipped, 3);
}

TEST(Iso2709, RecordsThatCannotBeRead) {
    const std::string sound = isoRecord(kUtf8Leader, {{"001", "x"}, {"245", "10\x1F" "aT"}});
    // sound: leader (0-23), directory 24-47, its terminator 48, "x" 49-50, 245 51-56, 0x1D 57.
    auto changed = [&](std::size_t at, const std::string& bytes) {
        std::string copy = sound;
        copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    struct Row {
        const char* name;
        std::string bytes;
        const char* why;
    } rows[] = {
        {"base address", changed(12, "00O49"), "the base address \"00O49\" is not a number"},
        {"base address outside", changed(12, "00058"),
         "the base address 58 lies outside the directory and fields of the record's 58 bytes"},
        {"entry map", changed(20, " 50"),
         "the entry map \" 50\" (leader positions 20 to 22) does not give the lengths of a directory entry's parts"},
        {"directory past the base address", changed(12, "00037"),
         "the directory runs past the base address 37 to byte 49"},
        {"directory short of the base address", changed(12, "00052"),
         "the directory ends at byte 49, short of the base address 52"},
        {"directory not whole entries", changed(12, "00051"),
         "the directory's 26 bytes are not a whole number of 12-byte entries"},
        {"directory without terminator", isoRecord(kUtf8Leader, {}).replace(24, 1, "X"),
         "the directory has no field terminator"},
        {"field past the record", changed(39, "0007"),
         "field 245 (directory entry 2) runs past the record: it ends at byte 58 of 58"},
        {"field without terminator", changed(39, "0005"),
         "field 245 (directory entry 2) does not end with a field terminator"},
        {"length not a number", changed(27, "x002"),
         "field 001 (directory entry 1) has a length \"x002\" or start \"00000\" that is not a number"},
        {"letters for a tag", changed(36, "CAT"), "field CAT (directory entry 2): the tag is not a number from 001 to 999"},
        {"tag 000", changed(24, "000"), "field 000 (directory entry 1): the tag is not a number from 001 to 999"},
        {"terminator inside a field", changed(52, "\x1D"),
         "field 245 (directory entry 2) holds the byte \"\\x1D\" within its text"},
        {"caret in a data field", changed(54, "^"),
         "field 245 (directory entry 2) holds \"^\", which the database reads as a subfield delimiter"},
        {"leader byte", changed(7, std::string(1, '\0')),
         "leader position 7 holds the byte \"\\x00\", not a printable ASCII character"},
        {"character 866 lacks", isoRecord(kUtf8Leader, {{"245", "10\x1F" "a中"}}),
         "field 245 (directory entry 1) holds U+4E2D, which code page 866 lacks"},
        {"too many fields", isoRecord(kUtf8Leader, std::vector<std::pair<std::string, std::string>>(247, {"500", ""})),
         "the record does not fit a database record: too many fields (248; limit is 247)"},
    };
    // Each damaged copy must be refused with its exact reason; the unchanged record decoding
    // afterwards shows that the change alone caused each refusal.
    for (const Row& row : rows) {
        Record record;
        std::string why;
        EXPECT_FALSE(iso::decodeRecord(row.bytes, Encoding::Utf8, &record, &why)) << row.name;
        EXPECT_EQ(why, row.why) << row.name;
    }
    Record record;
    std::string why;
    EXPECT_TRUE(iso::decodeRecord(sound, Encoding::Utf8, &record, &why)) << why;
}

// What a file reader makes of a file: for each record "offset:bytes" or "offset!damage".
std::vector<std::string> readAll(const std::string& file) {
    iso::FileReader reader(file);
    iso::FileRecord found;
    std::vector<std::string> out;
    std::int64_t number = 0;
    // next returns false once the file is used up; records are numbered from 1 in the order found,
    // damaged ones included.
    while (reader.next(&found)) {
        EXPECT_EQ(found.number, ++number);
        out.push_back(std::to_string(found.offset) + (found.damage.empty() ? ":" + std::string(found.bytes) : "!" + found.damage));
    }
    // The reader ends at the file's size, having also consumed filler and any damaged tail.
    EXPECT_EQ(reader.position(), file.size());
    return out;
}

TEST(Iso2709, FileFraming) {
    const std::string a = isoRecord(kUtf8Leader, {{"001", "a"}});
    // b is 153 bytes: base 49, then "b" and the 100 x's each with a terminator (2 + 101), then the
    // 0x1D.
    const std::string b = isoRecord(kUtf8Leader, {{"001", "b"}, {"245", std::string(100, 'x')}});
    ASSERT_EQ(a.size(), 40u);
    ASSERT_EQ(b.size(), 153u);
    std::string lyingLong = a;
    lyingLong.replace(0, 5, "00050");
    std::string lyingShort = b;
    lyingShort.replace(0, 5, "00100");
    std::string unterminated = a;
    unterminated.back() = 'z';

    struct Row {
        const char* name;
        std::string file;
        std::vector<std::string> found;
    } rows[] = {
        {"one after another", a + b + a, {"0:" + a, "40:" + b, "193:" + a}},
        {"line breaks between", a + "\n" + b + "\r\n" + a + "\r\n", {"0:" + a, "41:" + b, "196:" + a}},
        // b takes a line of 80 and one of 73.
        {"lines of 80, CR LF", inLines(b, "\r\n") + inLines(a, "\r\n"), {"0:" + b, "157:" + a}},
        {"lines of 80, LF", inLines(b, "\n") + inLines(b, "\n"), {"0:" + b, "155:" + b}},
        // Lines run on across records: a begins after one line break, the second b after two.
        {"lines of 80 across records", inLines(b + a + b, "\r\n"), {"0:" + b, "155:" + a, "197:" + b}},
        {"filler after the last record", a + "\r\n \x1A", {"0:" + a}},
        {"empty file", "", {}},
        {"length that lies, too long", lyingLong + b,
         {"0!the record ends at a record terminator after 40 bytes, not at the 50 bytes its length gives", "40:" + b}},
        {"length that lies, too short", lyingShort + a,
         {"0!the record ends at a record terminator after 153 bytes, not at the 100 bytes its length gives", "153:" + a}},
        {"missing record terminator", unterminated + b, {"0!the record's 40 bytes do not end with a record terminator", "40:" + b}},
        {"truncated last record", a + b.substr(0, 90), {"0:" + a, "40!the file ends 90 bytes into the record of 153 bytes"}},
        {"truncated record in lines", inLines(b.substr(0, 120), "\r\n"),
         {"0!the file ends 120 bytes into the record of 153 bytes"}},
        {"not a record", "garbage\x1D" + a, {"0!the record does not begin with a length of 5 digits (\"garba\")", "8:" + a}},
        {"length below a record", "00010\x1D" + a,
         {"0!the record length 10 is below the 26 bytes of the smallest record", "6:" + a}},
        {"a few bytes at the end", a + "12", {"0:" + a, "40!the record does not begin with a length of 5 digits (\"12\")"}},
    };
    for (const Row& row : rows) EXPECT_EQ(readAll(row.file), row.found) << row.name;
}

}  // namespace
