// ISO 2709 exchange records (the record structure of MARC 21, UNIMARC and RUSMARC files)
// and how they map to database records; docs/iso2709.md describes the mapping.
//
// A record is a leader of 24 characters (record length, status, implementation codes,
// character coding, indicator count, subfield code count, base address, entry map), a
// directory of entries (a 3-character tag, the field's length and its start from the base
// address, 4 and 5 digits as the entry map "45" says), the field terminator 0x1E, the
// fields each ended by 0x1E, and the record terminator 0x1D. In data fields (tags from
// 010 on) the delimiter 0x1F begins each subfield.
//
// In the database a record keeps its leader in field kLeaderTag, and every directory
// entry becomes a field with its tag: control fields (001 to 009) keep their text, data
// fields keep their indicators as the first two characters and write "^" for 0x1F.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database_writer.h"
#include "text_encoding.h"

namespace vesko::iso2709 {

constexpr char kSubfieldDelimiter = '\x1F';
constexpr char kFieldTerminator = '\x1E';
constexpr char kRecordTerminator = '\x1D';
constexpr int kLeaderLength = 24;
// The field that keeps a record's leader: above every ISO 2709 tag, so that it never
// meets one, and not 1000, which starts records in tagged text.
constexpr int kLeaderTag = 2709;
constexpr int kHighestTag = 999;
// Leader position 9: "a" declares UTF-8.
constexpr int kCodingPosition = 9;

// One record of a file as the reader found it.
struct FileRecord {
    std::int64_t number = 0;  // 1 for the file's first record
    std::int64_t offset = 0;  // of the record's first byte in the file
    std::string_view bytes;   // the record without line breaks; valid until the next call
    std::string damage;       // why the record cannot be framed, or empty
};

// Splits a file into records. Records may follow each other directly or with line breaks
// between them, and may themselves be broken into lines (of 80 characters, as some
// systems write them): a record whose declared length does not end at a record
// terminator is read again without its CR and LF bytes. A record whose length is not a
// number, that lacks its terminator or that the file cuts short comes with its damage,
// and reading goes on at the next record: after the record's terminator, or where its
// declared length ends when a record begins there. Line breaks, blanks, zero bytes and
// 0x1A after the last record are passed over.
class FileReader {
public:
    explicit FileReader(std::string_view file) : file_(file) {}
    // The next record, sound or damaged; false at the end of the file.
    bool next(FileRecord* record);
    // How many bytes of the file lie behind the records returned so far.
    std::size_t position() const { return pos_; }

private:
    // Collects length bytes from start, leaving out CR and LF when joinLines; the raw end
    // is where the collected bytes end in the file. False when the file ends first.
    bool collect(std::size_t start, std::size_t length, bool joinLines, std::string_view* bytes, std::size_t* rawEnd);
    // Whether a sound record (or only filler) begins at at, line breaks passed over.
    bool looksLikeRecordStart(std::size_t at);

    std::string_view file_;
    std::size_t pos_ = 0;
    std::int64_t number_ = 0;
    std::string joined_;
};

// A field of a record: its tag and its bytes (in a file record, as they stand there).
struct FieldView {
    int tag = 0;
    std::string_view text;
};

// Takes a framed record apart without converting anything: its leader as a field
// kLeaderTag, then each directory entry's field in directory order, data fields with
// their indicators and 0x1F delimiters as they stand. False with why when the leader or
// the directory contradicts itself, a field runs past the record or holds a terminator,
// or a tag is not a number from 001 to 999.
bool readFields(std::string_view bytes, std::vector<FieldView>* fields, std::string* why);

// Takes a framed record apart into a database record (text in code page 866): its leader
// in field kLeaderTag, then a field for each directory entry in directory order. A record
// whose leader position 9 is "a" is read as UTF-8, any other in encoding. False with why
// when the leader or the directory contradicts itself, a field runs past the record, or a
// field cannot be stored: a tag that is not a number from 001 to 999, "^" in a data field,
// a character that code page 866 lacks, more than the database holds in a record.
bool decodeRecord(std::string_view bytes, Encoding encoding, Record* out, std::string* why);

struct EncodeOptions {
    Encoding encoding = Encoding::Utf8;
    bool skipLongTags = false;  // leave out fields whose tags are above 999
};

// Writes database records as ISO 2709 records, reusing its buffers from one to the next.
class RecordEncoder {
public:
    // Appends the record of fields to out. The leader comes from the first field
    // kLeaderTag (24 printable ASCII characters), with the record length, base address,
    // character coding and entry map set anew; a record without one gets a leader with
    // blank codes. False (out unchanged) with why when the record cannot be written: a tag
    // above 999 (unless skipLongTags, which leaves such fields out and counts them in
    // *skippedFields), a terminator byte in a field, a field or record too long for the
    // directory's digits. Subfields come from "^" in data fields.
    bool encode(const std::vector<FieldView>& fields, const EncodeOptions& options, std::string* out, int* skippedFields,
                std::string* why);
    // Whether the last refusal was for a tag above 999.
    bool refusedLongTag() const { return refusedLongTag_; }

private:
    struct Entry {
        int tag;
        std::size_t length, start;
    };
    std::string data_;
    std::vector<Entry> entries_;
    bool refusedLongTag_ = false;
};

std::vector<FieldView> fieldViews(const Record& record);

}  // namespace vesko::iso2709
