/*
 * Reads ISO 2709 files record by record, splits records into fields, converts them to database
 * records, and writes records back out. FileReader::next frames each record from its 5-digit
 * length, first as the bytes stand and then with line breaks left out, gathered by collect into
 * joined_. When neither frame ends with a record terminator, it describes the damage and picks
 * where reading resumes. readFields checks the leader and directory and returns views into the
 * record's bytes. decodeRecord turns those views into database text with '^' delimiters, and
 * RecordEncoder::encode does the reverse using byte tables built once and its reusable data_ and
 * entries_ buffers.
 */
#include "iso2709.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace vesko::iso2709 {
namespace {

// The leader, the field terminator that ends the directory and the record terminator.
constexpr std::size_t kShortestRecord = kLeaderLength + 2;
// The record length fills the first 5 bytes of the leader.
constexpr std::size_t kLengthDigits = 5;
// 3 digits of tag, 4 of field length and 5 of field start.
constexpr std::size_t kEntryLength = 12;  // what export writes: entry map "450"
// Tags 001 to 009 are control fields, which get no '^' check or delimiter translation.
constexpr int kLastControlTag = 9;
constexpr std::size_t kLongestField = 9999;     // 4 digits of field length
constexpr std::size_t kLongestRecord = 99999;   // 5 digits of record length and start

bool isBreak(char c) { return c == '\r' || c == '\n'; }
// Bytes allowed to trail the last record; a file holding only these from some point counts as
// ended there.
bool isFiller(char c) { return isBreak(c) || c == ' ' || c == '\0' || c == '\x1A'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of text when it is all digits, or -1.
long digitsValue(std::string_view text) {
    // "00123" gives 123, while "12a" and an empty text give -1, so callers test for a negative
    // value.
    if (text.empty()) return -1;
    long value = 0;
    for (char c : text) {
        if (!isDigit(c)) return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Text for a message: printable ASCII as it is, other bytes as \xHH.
std::string shown(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        // The quote and the backslash are written as \x22 and \x5C so the quotes placed around the
        // result stay unambiguous.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return "\"" + out + "\"";
}

// A tag from a directory: as it stands when printable, else as shown().
std::string shownTag(std::string_view tag) {
    // Unlike shown, a blank also counts as unprintable here, so a tag with a space is quoted and
    // escaped.
    bool plain = std::all_of(tag.begin(), tag.end(), [](char c) { return c > 0x20 && c < 0x7F && c != '"' && c != '\\'; });
    return plain ? std::string(tag) : shown(tag);
}

std::string tagName(int tag) {
    char name[12];
    // Zero-padded to 3 digits: 7 gives "007".
    std::snprintf(name, sizeof name, "%03d", tag);
    return name;
}

std::string number(std::size_t n) { return std::to_string(n); }

}  // namespace

// Without joinLines it returns a view of exactly length bytes of file_, or false when the file is
// too short. With joinLines it copies bytes into joined_ while skipping CR and LF, and rawEnd is
// the file offset just past the last byte taken. For length 10 over "12345\r\n67890" this gives
// "1234567890" with rawEnd 12. A joined view is overwritten by the next joining call, and start
// must not lie past the end of file_.
bool FileReader::collect(std::size_t start, std::size_t length, bool joinLines, std::string_view* bytes,
                         std::size_t* rawEnd) {
    if (!joinLines) {
        if (length > file_.size() - start) return false;
        *bytes = file_.substr(start, length);
        *rawEnd = start + length;
        return true;
    }
    joined_.clear();
    std::size_t at = start;
    while (joined_.size() < length && at < file_.size()) {
        // Copy up to the next line break at once.
        std::size_t want = length - joined_.size();
        std::size_t end = at;
        while (end < file_.size() && end - at < want && !isBreak(file_[end])) ++end;
        joined_.append(file_.data() + at, end - at);
        at = end;
        while (at < file_.size() && isBreak(file_[at]) && joined_.size() < length) ++at;
    }
    if (joined_.size() < length) return false;
    *bytes = joined_;
    *rawEnd = at;
    return true;
}

// True when only filler remains, or when a length written here, read either way, leads to a record
// terminator where that length ends. next uses it to place the start of the following record when
// a terminator is missing.
bool FileReader::looksLikeRecordStart(std::size_t at) {
    while (at < file_.size() && isBreak(file_[at])) ++at;
    std::size_t rest = at;
    while (rest < file_.size() && isFiller(file_[rest])) ++rest;
    if (rest == file_.size()) return true;
    // A length, and a record terminator where it says, as the file stands or in lines.
    std::string_view text, bytes;
    std::size_t end;
    for (bool joinLines : {false, true}) {
        if (!collect(at, kLengthDigits, joinLines, &text, &end)) continue;
        long length = digitsValue(text);
        if (length >= static_cast<long>(kShortestRecord) &&
            collect(at, static_cast<std::size_t>(length), joinLines, &bytes, &end) && bytes.back() == kRecordTerminator)
            return true;
    }
    return false;
}

// Returns false only when nothing but filler is left. A damaged record still returns true, with
// damage set and bytes empty, and pos_ moved to where the next record is looked for.
bool FileReader::next(FileRecord* record) {
    while (pos_ < file_.size() && isBreak(file_[pos_])) ++pos_;
    std::size_t rest = pos_;
    while (rest < file_.size() && isFiller(file_[rest])) ++rest;
    if (rest == file_.size()) {
        pos_ = rest;
        return false;
    }
    const std::size_t start = pos_;
    // Numbers run from 1 and count damaged records too.
    record->number = ++number_;
    record->offset = static_cast<std::int64_t>(start);
    record->bytes = {};
    record->damage.clear();

    // The record as its length declares it: first as it stands, then without line breaks.
    struct Frame {
        std::string lengthText;
        long length = -1;
        bool complete = false;  // the file holds the declared length
        std::string_view bytes;
        std::size_t rawEnd = 0;
    };
    auto frame = [&](bool joinLines) {
        Frame f;
        std::string_view text;
        std::size_t end;
        if (collect(start, kLengthDigits, joinLines, &text, &end)) {
            f.lengthText = std::string(text);
            f.length = digitsValue(text);
        } else {
            // With fewer than 5 bytes left, the rest of the file is kept so the damage message can
            // show it.
            f.lengthText = std::string(file_.substr(start));
        }
        // Lengths below the smallest record are never collected, so complete stays false for them.
        if (f.length >= static_cast<long>(kShortestRecord))
            f.complete = collect(start, static_cast<std::size_t>(f.length), joinLines, &f.bytes, &f.rawEnd);
        return f;
    };
    Frame asItStands = frame(false);
    // The plain reading is tried first, so a record that frames correctly is never joined, even if
    // it holds line breaks.
    if (asItStands.complete && asItStands.bytes.back() == kRecordTerminator) {
        record->bytes = asItStands.bytes;
        pos_ = asItStands.rawEnd;
        return true;
    }
    Frame joined = frame(true);
    if (joined.complete && joined.bytes.back() == kRecordTerminator) {
        record->bytes = joined.bytes;
        pos_ = joined.rawEnd;
        return true;
    }

    // Damaged. It is judged in lines when a line break comes before its terminator within
    // the first line's reach.
    const std::size_t terminator = file_.find(kRecordTerminator, start);
    // The check covers at most 81 bytes from the record start, cut short at the first terminator
    // or the end of the file.
    const std::size_t reach = std::min({file_.size(), start + 81, terminator});
    bool lines = std::any_of(file_.begin() + static_cast<std::ptrdiff_t>(start),
                             file_.begin() + static_cast<std::ptrdiff_t>(reach), isBreak);
    const Frame& f = lines ? joined : asItStands;
    // Reading resumes here in most damage cases, or at the end of the file when no terminator
    // follows.
    const std::size_t afterTerminator = terminator == std::string_view::npos ? file_.size() : terminator + 1;
    // Bytes of the record up to and including its first terminator, line breaks left out.
    std::size_t upToTerminator = 0;
    if (terminator != std::string_view::npos) {
        // A terminator at offset 99 of a record starting at 0 gives 100 bytes; in line mode with
        // two CRLF pairs before it, this becomes 96.
        upToTerminator = terminator - start + 1;
        if (lines)
            upToTerminator -= static_cast<std::size_t>(std::count_if(file_.begin() + static_cast<std::ptrdiff_t>(start),
                                                                     file_.begin() + static_cast<std::ptrdiff_t>(terminator), isBreak));
    }
    const std::string endsElsewhere = "the record ends at a record terminator after " + number(upToTerminator) +
                                      " bytes, not at the " + std::to_string(f.length) + " bytes its length gives";

    // The checks run in this order: no length, a length too small, a record cut short, a
    // terminator before the declared end, then a missing terminator.
    if (f.length < 0) {
        record->damage = "the record does not begin with a length of 5 digits (" + shown(f.lengthText) + ")";
        pos_ = afterTerminator;
    } else if (f.length < static_cast<long>(kShortestRecord)) {
        record->damage = "the record length " + std::to_string(f.length) + " is below the " + number(kShortestRecord) +
                         " bytes of the smallest record";
        pos_ = afterTerminator;
    } else if (!f.complete) {
        if (terminator == std::string_view::npos) {
            std::size_t available = file_.size() - start;
            if (lines)
                available -= static_cast<std::size_t>(
                    std::count_if(file_.begin() + static_cast<std::ptrdiff_t>(start), file_.end(), isBreak));
            record->damage = "the file ends " + number(available) + " bytes into the record of " +
                             std::to_string(f.length) + " bytes";
        } else {
            record->damage = endsElsewhere;
        }
        pos_ = afterTerminator;
    } else if (terminator != std::string_view::npos && upToTerminator < static_cast<std::size_t>(f.length)) {
        record->damage = endsElsewhere;
        pos_ = afterTerminator;
    } else if (looksLikeRecordStart(f.rawEnd) || looksLikeRecordStart(f.rawEnd - 1)) {
        // Its terminator is missing: the next record begins where its length ends, or one
        // byte short of that when the terminator was dropped.
        record->damage = "the record's " + std::to_string(f.length) + " bytes do not end with a record terminator";
        pos_ = looksLikeRecordStart(f.rawEnd) ? f.rawEnd : f.rawEnd - 1;
    } else {
        record->damage = terminator == std::string_view::npos
                             ? "the record's " + std::to_string(f.length) + " bytes do not end with a record terminator"
                             : endsElsewhere;
        pos_ = afterTerminator;
    }
    return true;
}

// On success, fields[0] is the leader under kLeaderTag, followed by one view per directory entry
// in directory order. Every view points into bytes, so bytes must outlive fields.
bool readFields(std::string_view bytes, std::vector<FieldView>* fields, std::string* why) {
    fields->clear();
    const std::size_t length = bytes.size();
    if (length < kShortestRecord || bytes.back() != kRecordTerminator) {
        *why = "the record is not framed by its length and record terminator";
        return false;
    }
    std::string_view leader = bytes.substr(0, kLeaderLength);
    for (std::size_t i = 0; i < leader.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(leader[i]);
        if (c < 0x20 || c >= 0x7F) {
            *why = "leader position " + number(i) + " holds the byte " + shown(leader.substr(i, 1)) +
                   ", not a printable ASCII character";
            return false;
        }
    }
    // Leader positions 12 to 16 hold the base address of the field data.
    long base = digitsValue(leader.substr(12, 5));
    if (base < 0) {
        *why = "the base address " + shown(leader.substr(12, 5)) + " is not a number";
        return false;
    }
    // Leader positions 20 to 22 give the digits of each entry's length, start and implementation
    // part. The first two need at least 1 digit, while the third may be 0.
    long lengthDigits = digitsValue(leader.substr(20, 1)), startDigits = digitsValue(leader.substr(21, 1)),
         extraDigits = digitsValue(leader.substr(22, 1));
    if (lengthDigits < 1 || startDigits < 1 || extraDigits < 0) {
        *why = "the entry map " + shown(leader.substr(20, 3)) +
               " (leader positions 20 to 22) does not give the lengths of a directory entry's parts";
        return false;
    }
    // The base must lie after the leader and no later than the record terminator's position,
    // leaving room for the directory's field terminator at base - 1.
    if (base <= static_cast<long>(kLeaderLength) || base > static_cast<long>(length) - 1) {
        *why = "the base address " + std::to_string(base) + " lies outside the directory and fields of the record's " +
               number(length) + " bytes";
        return false;
    }
    const std::size_t directoryEnd = static_cast<std::size_t>(base) - 1;  // its field terminator
    if (bytes[directoryEnd] != kFieldTerminator) {
        // Searches from the end of the leader only to tell which way the directory is wrong.
        std::size_t found = bytes.find(kFieldTerminator, kLeaderLength);
        if (found == std::string_view::npos || found == length - 1)
            *why = "the directory has no field terminator";
        else if (found > directoryEnd)
            *why = "the directory runs past the base address " + std::to_string(base) + " to byte " + number(found + 1);
        else
            *why = "the directory ends at byte " + number(found + 1) + ", short of the base address " + std::to_string(base);
        return false;
    }
    // The entry map "450" gives 3 + 4 + 5 + 0 = 12 bytes. The implementation part is counted in
    // the size but never read.
    const std::size_t entrySize = 3 + static_cast<std::size_t>(lengthDigits + startDigits + extraDigits);
    const std::size_t directorySize = directoryEnd - kLeaderLength;
    // For example, base 61 gives a directory of 60 - 24 = 36 bytes, which is 3 entries of 12
    // bytes.
    if (directorySize % entrySize != 0) {
        *why = "the directory's " + number(directorySize) + " bytes are not a whole number of " + number(entrySize) +
               "-byte entries";
        return false;
    }
    fields->reserve(directorySize / entrySize + 1);
    fields->push_back({kLeaderTag, leader});
    const std::size_t dataEnd = length - 1;  // the record terminator
    for (std::size_t at = kLeaderLength, entry = 1; at < directoryEnd; at += entrySize, ++entry) {
        std::string_view tagText = bytes.substr(at, 3);
        std::string_view lengthText = bytes.substr(at + 3, static_cast<std::size_t>(lengthDigits));
        std::string_view startText = bytes.substr(at + 3 + static_cast<std::size_t>(lengthDigits), static_cast<std::size_t>(startDigits));
        long fieldLength = digitsValue(lengthText), fieldStart = digitsValue(startText);
        auto field = [&] { return "field " + shownTag(tagText) + " (directory entry " + number(entry) + ")"; };
        if (fieldLength < 0 || fieldStart < 0) {
            *why = field() + " has a length " + shown(lengthText) + " or start " + shown(startText) + " that is not a number";
            return false;
        }
        // Starts are relative to the base: base 61, start 0 and length 5 give bytes 61 to 65, with
        // the terminator at 65.
        std::size_t begin = static_cast<std::size_t>(base) + static_cast<std::size_t>(fieldStart);
        std::size_t end = begin + static_cast<std::size_t>(fieldLength);
        if (end > dataEnd) {
            *why = field() + " runs past the record: it ends at byte " + number(end) + " of " + number(length);
            return false;
        }
        // Every field length includes its own terminator, so 0 is refused.
        if (fieldLength == 0 || bytes[end - 1] != kFieldTerminator) {
            *why = field() + " does not end with a field terminator";
            return false;
        }
        // The view leaves out the field terminator.
        std::string_view text = bytes.substr(begin, static_cast<std::size_t>(fieldLength) - 1);
        for (char c : text) {
            if (c == kFieldTerminator || c == kRecordTerminator || c == '\0') {
                *why = field() + " holds the byte " + shown(std::string_view(&c, 1)) + " within its text";
                return false;
            }
        }
        long tag = digitsValue(tagText);
        // The tag must be all digits and at least 1, so "000" and "0AB" are refused; 3 digits
        // cannot exceed 999.
        if (tag < 1) {
            *why = field() + ": the tag is not a number from 001 to 999";
            return false;
        }
        fields->push_back({static_cast<int>(tag), text});
    }
    return true;
}

// out->fields is cleared first and filled as decoding goes, so after a failure it may hold only
// some of the fields.
bool decodeRecord(std::string_view bytes, Encoding encoding, Record* out, std::string* why) {
    out->fields.clear();
    std::vector<FieldView> fields;
    if (!readFields(bytes, &fields, why)) return false;
    // An 'a' at the leader's coding position makes the fields UTF-8, whatever encoding the caller
    // passed.
    const bool utf8 = fields.front().text[kCodingPosition] == 'a';
    const Encoding fieldEncoding = utf8 ? Encoding::Utf8 : encoding;
    out->fields.reserve(fields.size());
    out->fields.push_back({kLeaderTag, std::string(fields.front().text)});
    for (std::size_t entry = 1; entry < fields.size(); ++entry) {
        const FieldView& view = fields[entry];
        bool control = view.tag <= kLastControlTag;
        auto field = [&] { return "field " + tagName(view.tag) + " (directory entry " + number(entry) + ")"; };
        // A literal '^' in a data field is refused before conversion, because after conversion the
        // delimiters become '^' and the two could not be told apart.
        if (!control && view.text.find('^') != std::string_view::npos) {
            *why = field() + " holds \"^\", which the database reads as a subfield delimiter";
            return false;
        }
        Field converted{view.tag, {}};
        if (!toDatabaseText(view.text, fieldEncoding, &converted.text)) {
            *why = field() + " holds " + whyNotDatabaseText(view.text);
            return false;
        }
        if (!control) std::replace(converted.text.begin(), converted.text.end(), kSubfieldDelimiter, '^');
        out->fields.push_back(std::move(converted));
    }
    // An empty string from checkRecordFits means the record fits.
    std::string fits = checkRecordFits(*out);
    if (!fits.empty()) {
        *why = "the record does not fit a database record: " + fits;
        return false;
    }
    return true;
}

namespace {

// What one code page 866 byte of a field becomes in the file: 1 to 3 bytes, or none for the
// terminators, which no field can hold.
struct ByteOut {
    // 0 marks a byte that cannot be written; the bytes beyond length are unused.
    unsigned char length;
    char bytes[3];
};
using ByteTable = std::array<ByteOut, 256>;

// The table for an encoding and a kind of field: in data fields "^" is the delimiter 0x1F.
const ByteTable& byteTable(Encoding encoding, bool dataField) {
    // The six tables are built once, on the first call, and indexed by encoding * 2, plus 1 for
    // data fields.
    static const std::array<ByteTable, 6> tables = [] {
        std::array<ByteTable, 6> all{};
        for (Encoding e : {Encoding::Utf8, Encoding::Cp1251, Encoding::Cp866}) {
            for (int data = 0; data < 2; ++data) {
                ByteTable& table = all[static_cast<std::size_t>(e) * 2 + static_cast<std::size_t>(data)];
                for (int b = 0; b < 256; ++b) {
                    std::string bytes;
                    appendFromDatabaseText(std::string(1, static_cast<char>(b)), e, &bytes);
                    if (data && b == '^') bytes = std::string(1, kSubfieldDelimiter);
                    // Applied last, so a terminator byte gets length 0 in every table, which
                    // encode reports as an error.
                    if (b == kFieldTerminator || b == kRecordTerminator) bytes.clear();
                    ByteOut& out = table[static_cast<std::size_t>(b)];
                    out.length = static_cast<unsigned char>(bytes.size());
                    std::memcpy(out.bytes, bytes.data(), bytes.size());
                }
            }
        }
        return all;
    }();
    return tables[static_cast<std::size_t>(encoding) * 2 + (dataField ? 1 : 0)];
}

// Writes value in width decimal digits, with leading zeros.
void putDigits(char* p, std::size_t value, int width) {
    // Writes digits from the right. Higher digits beyond width are dropped, so putDigits(p, 61, 5)
    // writes "00061".
    for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

}  // namespace

// Appends one record to out without clearing it. The first kLeaderTag field that holds 24
// printable ASCII characters supplies the leader; with no such field, the built-in default is
// used. Tags outside 1..kHighestTag are either counted and skipped, or refused with
// refusedLongTag_ set. skippedFields is increased only when the record is written.
bool RecordEncoder::encode(const std::vector<FieldView>& fields, const EncodeOptions& options, std::string* out,
                           int* skippedFields, std::string* why) {
    data_.clear();
    entries_.clear();
    refusedLongTag_ = false;
    std::string_view leader = "00000     2200000   4500";
    bool leaderFound = false;
    int skipped = 0;
    for (const FieldView& field : fields) {
        if (field.tag == kLeaderTag && !leaderFound) {
            leaderFound = true;
            bool ascii = field.text.size() == kLeaderLength &&
                         std::all_of(field.text.begin(), field.text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
            if (!ascii) {
                *why = "field " + std::to_string(kLeaderTag) + " does not hold a leader: 24 printable ASCII characters";
                return false;
            }
            leader = field.text;
            continue;
        }
        if (field.tag < 1 || field.tag > kHighestTag) {
            if (options.skipLongTags) {
                ++skipped;
                continue;
            }
            refusedLongTag_ = true;
            *why = "field " + std::to_string(field.tag) + ": ISO 2709 tags go up to 999";
            return false;
        }
        const ByteTable& table = byteTable(options.encoding, field.tag > kLastControlTag);
        const std::size_t start = data_.size();
        // Reserves 3 bytes per input byte plus the terminator, the most any table entry yields,
        // because each step copies the whole 3-byte slot.
        data_.resize(start + field.text.size() * 3 + 1);
        char* p = data_.data() + start;
        for (char c : field.text) {
            const ByteOut& converted = table[static_cast<unsigned char>(c)];
            if (converted.length == 0) {
                *why = "field " + tagName(field.tag) + " holds the byte " + shown(std::string_view(&c, 1)) +
                       ", which ends fields or records in ISO 2709";
                return false;
            }
            // The whole slot is copied, but p advances only by the real length, so the spare bytes
            // are overwritten or cut off by the resize.
            std::memcpy(p, converted.bytes, sizeof converted.bytes);
            p += converted.length;
        }
        *p++ = kFieldTerminator;
        data_.resize(static_cast<std::size_t>(p - data_.data()));
        const std::size_t fieldLength = data_.size() - start;
        // The length counts the field terminator.
        if (fieldLength > kLongestField) {
            *why = "field " + tagName(field.tag) + " takes " + number(fieldLength) +
                   " bytes, more than the 9999 that ISO 2709 directory entries give a field";
            return false;
        }
        // The start is relative to the data area, matching the base-relative starts that
        // readFields reads.
        entries_.push_back({field.tag, fieldLength, start});
    }
    // With 3 fields the base is 24 + 36 + 1 = 61, and the record length adds the data and one
    // record terminator.
    const std::size_t base = kLeaderLength + kEntryLength * entries_.size() + 1;
    const std::size_t length = base + data_.size() + 1;
    if (length > kLongestRecord) {
        *why = "the record takes " + number(length) + " bytes, more than the 99999 of an ISO 2709 record";
        return false;
    }
    const std::size_t at = out->size();
    out->resize(at + length);
    char* p = out->data() + at;
    std::memcpy(p, leader.data(), kLeaderLength);
    // The length, base and entry map "4500" replace whatever the supplied leader held at those
    // positions.
    putDigits(p, length, 5);
    // For other encodings an 'a' is cleared to a blank, so decodeRecord does not read the fields
    // back as UTF-8.
    if (options.encoding == Encoding::Utf8) p[kCodingPosition] = 'a';
    else if (p[kCodingPosition] == 'a') p[kCodingPosition] = ' ';
    putDigits(p + 12, base, 5);
    std::memcpy(p + 20, "4500", 4);
    p += kLeaderLength;
    for (const Entry& e : entries_) {
        putDigits(p, static_cast<std::size_t>(e.tag), 3);
        putDigits(p + 3, e.length, 4);
        putDigits(p + 7, e.start, 5);
        p += kEntryLength;
    }
    *p++ = kFieldTerminator;
    std::memcpy(p, data_.data(), data_.size());
    p += data_.size();
    *p = kRecordTerminator;
    if (skippedFields) *skippedFields += skipped;
    return true;
}

// The views point into record's strings, so the record must outlive them and stay unchanged while
// they are in use.
std::vector<FieldView> fieldViews(const Record& record) {
    std::vector<FieldView> views;
    views.reserve(record.fields.size());
    for (const Field& f : record.fields) views.push_back({f.tag, f.text});
    return views;
}

}  // namespace vesko::iso2709
