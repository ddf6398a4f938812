// Locks kept in the database files, where every process sees them: the data-entry
// count and the write lock in the control record, and a record's lock in the sign of
// its stored record_length. Each read-change-write of these bytes runs under an OS lock
// on them, so that of any number of callers acting at once exactly one wins.
#include "byte_range_lock.h"
#include "mst_layout.h"
#include "shared_file.h"

namespace vesko {
namespace {

using Lock = ByteRangeLock;

constexpr std::int64_t kDatabaseLocks = kControlEntryLocks;  // entry_locks and write_lock
constexpr std::int64_t kDatabaseLocksSize = 8;

std::int32_t writeLockOf(const MstHandle* h) { return getI32(h->control + kControlWriteLock); }
std::int32_t entryLocksOf(const MstHandle* h) { return getI32(h->control + kControlEntryLocks); }

// Adds delta to entry_locks unless refused(): 1 when refused, else the write's result.
template <typename Refuse>
std::int32_t changeEntryLocks(MstHandle* h, std::int32_t delta, std::int32_t refusedResult, Refuse refused) {
    Lock lock(h->mst_file, kDatabaseLocks, kDatabaseLocksSize);
    if (!lock.held() || refreshControl(h) != VESKO_OK) return VESKO_IO_ERROR;
    if (refused()) return refusedResult;
    putI32(h->control + kControlEntryLocks, entryLocksOf(h) + delta);
    return writeExact(h->mst_file, h->control + kControlEntryLocks, 4, kControlEntryLocks) ? VESKO_OK
                                                                                           : VESKO_IO_ERROR;
}

// Sets the sign of the stored record_length of the record at position: negative to
// lock, positive to unlock. Returns VESKO_OK, alreadyResult when it already had that
// sign, or an error.
std::int32_t setRecordLockSign(MstHandle* h, std::int64_t position, bool locked, std::int32_t alreadyResult) {
    Lock lock(h->mst_file, position + kLeaderRecordLength, 2);
    if (!lock.held()) return VESKO_IO_ERROR;
    unsigned char raw[2];
    if (!readExact(h->mst_file, raw, 2, position + kLeaderRecordLength)) return VESKO_IO_ERROR;
    std::int32_t length = getI16(raw);
    if ((length < 0) == locked) return alreadyResult;
    putI16(raw, -length);
    return writeExact(h->mst_file, raw, 2, position + kLeaderRecordLength) ? VESKO_OK : VESKO_IO_ERROR;
}

}  // namespace
}  // namespace vesko

using namespace vesko;

extern "C" {

int32_t isisrlock(MstHandle* h, int32_t mfn) {
    if (refreshControl(h) != VESKO_OK) return VESKO_IO_ERROR;
    if (writeLockOf(h) > 0 && mfn > 0) return -2;
    if (mfn < 0 || mfn > nextMfnOf(h) - 1) return VESKO_OUT_OF_RANGE;
    if (mfn == 0) return changeEntryLocks(h, +1, -1, [&] { return writeLockOf(h) > 0; });

    bool logicallyDeleted = false;
    std::int64_t position = 0;
    std::int32_t located = locateRecord(h, mfn, &logicallyDeleted, &position);
    if (located != VESKO_OK) return located;
    std::int32_t locked = setRecordLockSign(h, position, true, -2);
    if (locked != VESKO_OK) return locked;
    std::int32_t read = readRecordAt(h, position, RecordTarget::RecordArea);
    if (read != VESKO_OK) {
        setRecordLockSign(h, position, false, VESKO_OK);  // a record that cannot be read stays free
        return read;
    }
    return logicallyDeleted ? VESKO_LOGICALLY_DELETED : VESKO_OK;
}

int32_t isisrunlock(MstHandle* h, int32_t mfn) {
    if (refreshControl(h) != VESKO_OK) return VESKO_IO_ERROR;
    if (writeLockOf(h) > 0) return 0;
    if (mfn < 0 || mfn > nextMfnOf(h) - 1) return VESKO_OUT_OF_RANGE;
    if (mfn == 0) return changeEntryLocks(h, -1, 1, [&] { return entryLocksOf(h) <= 0; });

    bool logicallyDeleted = false;
    std::int64_t position = 0;
    std::int32_t located = locateRecord(h, mfn, &logicallyDeleted, &position);
    if (located != VESKO_OK) return located;
    return setRecordLockSign(h, position, false, 3);
}

void isislockinfo(MstHandle* h, int32_t* write_lock, int32_t* entry_locks) {
    refreshControl(h);  // on a failed read the last copy answers
    *write_lock = writeLockOf(h);
    *entry_locks = entryLocksOf(h);
}

int32_t isisunlock(MstHandle* h) {
    Lock lock(h->mst_file, 0, kControlSize);
    if (!lock.held() || refreshControl(h) != VESKO_OK) return VESKO_IO_ERROR;
    putI32(h->control + kControlEntryLocks, 0);
    putI32(h->control + kControlWriteLock, 0);
    return writeExact(h->mst_file, h->control, kControlSize, 0) ? VESKO_OK : VESKO_IO_ERROR;
}

}  // extern "C"
