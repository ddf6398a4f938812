// An operating-system lock on a byte range of a file, held for the object's lifetime.
//
// The database keeps its locks in the files themselves (counters in the control record,
// the sign of a record's length); every read-change-write of such bytes runs under one
// of these, so that of several processes (or handles) acting at once exactly one wins.
// The locks belong to the open file description (fcntl OFD locks), so two handles of one
// process exclude each other as two processes do.
#pragma once

#include <cstdint>

namespace vesko {

class ByteRangeLock {
public:
    enum class Kind { Shared, Exclusive };

    // Waits until the range is locked. An exclusive lock needs a descriptor open for
    // writing: on a read-only one held() is false.
    ByteRangeLock(int fd, std::int64_t offset, std::int64_t length, Kind kind = Kind::Exclusive);
    ~ByteRangeLock();
    ByteRangeLock(const ByteRangeLock&) = delete;
    ByteRangeLock& operator=(const ByteRangeLock&) = delete;

    bool held() const { return held_; }

private:
    int fd_;
    std::int64_t offset_, length_;
    bool held_ = false;
};

}  // namespace vesko
