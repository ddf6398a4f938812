// Layouts of the master file and the cross-reference file, and the engine-internal
// interface of the record functions. All integers in both files are little-endian and
// signed.
//
// Master file, in 512-byte blocks numbered from 1 (block n begins at (n - 1) * 512).
// Control record, the first 32 bytes:
//   offset width  field
//   0      4      (reserved)
//   4      4      next_mfn      the MFN the next new record receives
//   8      16     (reserved)
//   24     4      entry_locks   data-entry locks held on the whole database
//   28     4      write_lock    > 0 while the database's write lock is held
// Record leader, 18 bytes at the record's position:
//   0      4      mfn
//   4      2      record_length leader + directory + field data; negative while locked
//   6      6      (reserved, kept as it is)
//   12     2      base          18 + 6 * field_count: where the field data begins
//   14     2      field_count
//   16     2      status
// Directory entry, 6 bytes each, field_count of them after the leader:
//   0      2      tag
//   2      2      pos           offset of the text from the start of the field data
//   4      2      len
// Field data: record_length - base bytes of code page 866 text, no separators.
//
// Cross-reference file: 512-byte blocks of 4 unread bytes and 127 record pointers of
// 4 bytes. The pointer of MFN m stands at ((m - 1) / 127) * 512 + 4 + ((m - 1) % 127) * 4.
// Pointer v: -2048 physically deleted; v < 0 logically deleted with pointer -v; the
// pointer's block is pointer / 2048 and its offset pointer % 2048 less 512 while it is
// 512 or more (512 and 1024 are flags); the record begins at (block - 1) * 512 + offset.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "vesko32.h"

namespace vesko {

constexpr int kBlockSize = 512;
constexpr int kControlSize = 32;
constexpr int kControlNextMfn = 4;
constexpr int kControlEntryLocks = 24;
constexpr int kControlWriteLock = 28;

constexpr int kLeaderSize = 18;
constexpr int kLeaderMfn = 0;
constexpr int kLeaderRecordLength = 4;
constexpr int kLeaderBase = 12;
constexpr int kLeaderFieldCount = 14;
constexpr int kLeaderStatus = 16;
constexpr int kEntrySize = 6;
constexpr int kEntryTag = 0;
constexpr int kEntryPos = 2;
constexpr int kEntryLen = 4;

constexpr int kPointersPerBlock = 127;
constexpr std::int32_t kPhysicallyDeleted = -2048;
constexpr std::int32_t kPointerBlockUnit = 2048;
// The largest record pointer: block * 2048 must stay within 32 bits.
constexpr std::int64_t kMaxAddressableBlock = INT32_MAX / kPointerBlockUnit;

// The largest record that fits the handle's areas, leader and directory and field data.
constexpr int kMaxRecordSize = VESKO_DIRECTORY_ROOM + VESKO_FIELD_DATA_ROOM;
constexpr int kReferenceRoom = VESKO_REFERENCE_AREA_SIZE - 1;

inline std::int16_t getI16(const unsigned char* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
inline std::int32_t getI32(const unsigned char* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}
inline void putI16(unsigned char* p, std::int32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void putI32(unsigned char* p, std::int32_t v) {
    std::uint32_t u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
    p[2] = static_cast<unsigned char>(u >> 16);
    p[3] = static_cast<unsigned char>(u >> 24);
}

inline std::int64_t xrfPointerOffset(std::int32_t mfn) {
    std::int64_t index = static_cast<std::int64_t>(mfn) - 1;
    return (index / kPointersPerBlock) * kBlockSize + 4 + (index % kPointersPerBlock) * 4;
}

// The byte position of a record from its (positive) pointer, or -1 for block 0.
inline std::int64_t recordPosition(std::int32_t pointer) {
    std::int64_t block = pointer / kPointerBlockUnit;
    std::int64_t offset = pointer % kPointerBlockUnit;
    while (offset >= kBlockSize) offset -= kBlockSize;
    if (block < 1) return -1;
    return (block - 1) * kBlockSize + offset;
}

// The pointer that addresses byte position; the position must lie within
// kMaxAddressableBlock blocks.
inline std::int32_t pointerOf(std::int64_t position) {
    return static_cast<std::int32_t>((position / kBlockSize + 1) * kPointerBlockUnit + position % kBlockSize);
}

// Stores the file-name part of path (after its last "\\", "/" or ":"), Latin letters
// upper-cased, at most 10 characters, as a length byte and the characters: the database
// and format names of the handles.
inline void storeShortName(unsigned char* name, const char* path) {
    const char* part = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') part = p + 1;
    std::size_t n = std::min<std::size_t>(std::strlen(part), VESKO_NAME_ROOM);
    name[0] = static_cast<unsigned char>(n);
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(part[i]);
        name[1 + i] = (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
    }
}

struct MstOpenOptions {
    bool quiet = false;                 // report nothing to the message handler
    bool keepDatabaseCodePage = false;  // hand out record text in 866, as stored
};
// Opens a database; the export isisinitmst is this with the default options.
MstHandle* openMasterFile(const char* path, std::int32_t mode, const MstOpenOptions& options);

// The pieces of record reading that the writing and locking operations share. Each
// returns VESKO_OK or a result code of vesko32.h.
inline std::int32_t nextMfnOf(const MstHandle* h) { return getI32(h->control + kControlNextMfn); }
// Reads the control record afresh into the handle.
std::int32_t refreshControl(MstHandle* h);
// The stored pointer of mfn; 0 for a pointer beyond the file's end (never stored).
std::int32_t readPointer(MstHandle* h, std::int32_t mfn, std::int32_t* pointer);
// Where record mfn lies: VESKO_OK with its position, VESKO_PHYSICALLY_DELETED (also for
// a pointer of 0), VESKO_DAMAGED or VESKO_IO_ERROR. The MFN's range is the caller's.
std::int32_t locateRecord(MstHandle* h, std::int32_t mfn, bool* logicallyDeleted, std::int64_t* position);
// Where a record read goes: the handle's record area or reference area, or a caller's
// pair of buffers laid out like the record area (leader and directory in
// VESKO_DIRECTORY_ROOM bytes, field data in VESKO_FIELD_DATA_ROOM + 1).
enum class RecordTarget { RecordArea, ReferenceArea, Split };
struct SplitRecord {
    unsigned char* leader;
    char* data;
    int* dataLength;
};
// Reads, checks and stores the record at position in the chosen place (into: for Split).
std::int32_t readRecordAt(MstHandle* h, std::int64_t position, RecordTarget target,
                          const SplitRecord* into = nullptr);

}  // namespace vesko
