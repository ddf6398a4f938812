/*
 * Walks a master file front to back through one reusable buffer and checks each stored record's
 * leader and directory. ForwardReader serves byte ranges from its window, moving it on only when a
 * range falls outside it, and examineRecord judges the record at a pointer that such a view
 * returns.
 */
#include "sequential_scan.h"

#include <algorithm>
#include <cstring>

#include "shared_file.h"

namespace vesko {

namespace {
// The highest tag accepted; tag 0 and any tag above this give BadTag.
constexpr int kMaxTag = 32767;
}

ForwardReader::ForwardReader(int fd, std::int64_t fileSize, std::size_t windowBytes)
    : fd_(fd),
      fileSize_(fileSize),
      bufferSize_(static_cast<std::size_t>(std::clamp<std::int64_t>(fileSize, 1, static_cast<std::int64_t>(windowBytes)))) {
    buffer_.reset(new unsigned char[bufferSize_]);
}

const unsigned char* ForwardReader::view(std::int64_t offset, std::size_t n) {
    const auto size = static_cast<std::int64_t>(n);
    // The end of the file is tested by subtraction: with fileSize 1000 and n 8, offset 993 fails
    // because 993 > 992.
    if (offset < 0 || n > bufferSize_ || offset > fileSize_ - size) return nullptr;
    if (offset >= start_ && offset + size <= start_ + length_) return buffer_.get() + (offset - start_);
    // The part of the window at and after offset stays; the rest is read behind it.
    std::int64_t keep = 0;
    // A range that begins inside the window but runs past its end keeps that tail. For example,
    // with start 0, length 262144 and offset 262140, 4 bytes move to the front and only the rest
    // is read.
    if (offset >= start_ && offset < start_ + length_) {
        keep = start_ + length_ - offset;
        std::memmove(buffer_.get(), buffer_.get() + (offset - start_), static_cast<std::size_t>(keep));
    }
    const std::int64_t want = std::min<std::int64_t>(static_cast<std::int64_t>(bufferSize_), fileSize_ - offset);
    const std::int64_t got =
        readAt(fd_, buffer_.get() + keep, static_cast<std::size_t>(want - keep), offset + keep);
    if (got < 0) {
        // The window is emptied, so no later call serves bytes left from before the failure.
        failed_ = true;
        start_ = length_ = 0;
        return nullptr;
    }
    bytesRead_ += got;
    start_ = offset;
    length_ = keep + got;
    return size <= length_ ? buffer_.get() : nullptr;  // shorter: the file shrank meanwhile
}

RecordShape examineRecord(const unsigned char* p, std::int64_t room, StoredRecord* record) {
    record->mfn = getI32(p + kLeaderMfn);
    int length = getI16(p + kLeaderRecordLength);
    record->locked = length < 0;
    if (length < 0) length = -length;
    record->length = length;
    const int base = getI16(p + kLeaderBase);
    const int fieldCount = getI16(p + kLeaderFieldCount);
    record->fieldCount = fieldCount;
    record->badEntry = 0;
    // The checks run in this order so that the entries are read only once length is at most both
    // kMaxRecordSize and room, the bytes that p holds.
    if (fieldCount < 0 || base != kLeaderSize + kEntrySize * fieldCount || length < base) return RecordShape::BadLeader;
    if (length > kMaxRecordSize || base > VESKO_DIRECTORY_ROOM || length - base > VESKO_FIELD_DATA_ROOM)
        return RecordShape::TooLong;
    if (length > room) return RecordShape::BeyondFile;
    const int dataLength = length - base;
    for (int i = 0; i < fieldCount; ++i) {
        const unsigned char* entry = p + kLeaderSize + i * kEntrySize;
        const int tag = getI16(entry + kEntryTag), pos = getI16(entry + kEntryPos), len = getI16(entry + kEntryLen);
        // Set before an entry's checks, so a failure reports that entry's number counted from 1.
        record->badEntry = i + 1;
        if (pos < 0 || len < 0 || pos + len > dataLength) return RecordShape::BadEntry;
        if (tag < 1 || tag > kMaxTag) return RecordShape::BadTag;
    }
    record->badEntry = 0;
    return RecordShape::Sound;
}

}  // namespace vesko
