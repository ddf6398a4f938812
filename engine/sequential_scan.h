// Walking whole database files front to back: the checker and the recovery of the
// cross-reference file read megabytes at a time and look at the records inside them,
// instead of a system call per record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "mst_layout.h"

namespace vesko {

// A window over a file that moves forward: views of ascending offsets are served from
// one large read; a view before the window reads it anew there (correct, only slower).
class ForwardReader {
public:
    // Large enough that a read costs little per byte, small enough that the window stays
    // in the processor's second-level cache, beside the file's pages it is copied from,
    // between the copy and the look (a window of a megabyte was some 5% slower).
    static constexpr std::size_t kWindowBytes = 1 << 18;

    ForwardReader(int fd, std::int64_t fileSize, std::size_t windowBytes = kWindowBytes);

    // The bytes [offset, offset + n), n at most the window's size (the file's, when smaller): a pointer valid until
    // the next call, or null when they do not lie wholly within the file or the read
    // fails (failed() then says so).
    const unsigned char* view(std::int64_t offset, std::size_t n);
    bool failed() const { return failed_; }
    std::int64_t fileSize() const { return fileSize_; }
    std::int64_t bytesRead() const { return bytesRead_; }

private:
    int fd_;
    std::int64_t fileSize_;
    std::unique_ptr<unsigned char[]> buffer_;  // not cleared: every byte looked at was read first
    std::size_t bufferSize_;
    std::int64_t start_ = 0, length_ = 0;
    std::int64_t bytesRead_ = 0;
    bool failed_ = false;
};

// What is wrong with a stored record's leader and directory, by the rules every reader
// relies on.
enum class RecordShape {
    Sound,
    BadLeader,     // field count below 0, base not 18 + 6 x count, or length below base
    TooLong,       // longer than the readers' areas hold
    BeyondFile,    // runs past the end of the master file
    BadEntry,      // a field's place or length outside the field data
    BadTag,        // a tag outside 1 to 32767
};

struct StoredRecord {
    std::int32_t mfn = 0;
    int length = 0;      // leader, directory and field data
    bool locked = false; // the stored length was negative
    int fieldCount = 0;
    int badEntry = 0;    // BadEntry, BadTag: the directory entry, counted from 1
};

// Examines the record stored at p: room is the bytes from p to the file's end, and p
// holds min(room, kMaxRecordSize) of them (at least kLeaderSize).
RecordShape examineRecord(const unsigned char* p, std::int64_t room, StoredRecord* record);

}  // namespace vesko
