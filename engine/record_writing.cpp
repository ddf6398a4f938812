// Writing back to the master file and the cross-reference file: field data in place,
// logical deletion and its undoing, next_mfn, and marks of physical deletion. Each
// read-change-write runs under an OS lock on the bytes it changes, held for that step.
#include <cstring>

#include "byte_range_lock.h"
#include "codepage.h"
#include "mst_layout.h"
#include "shared_file.h"

namespace vesko {
namespace {

using Lock = ByteRangeLock;

// Flips the sign of mfn's pointer when it has the sign wanted; -2 when it has not.
std::int32_t flipPointerSign(MstHandle* h, std::int32_t mfn, bool wantNegative) {
    if (mfn < 1 || mfn > nextMfnOf(h) - 1) return VESKO_OUT_OF_RANGE;
    Lock lock(h->xrf_file, xrfPointerOffset(mfn), 4);
    if (!lock.held()) return VESKO_IO_ERROR;
    std::int32_t pointer;
    if (readPointer(h, mfn, &pointer) != VESKO_OK) return VESKO_IO_ERROR;
    // The mark of physical deletion is never turned into a pointer.
    if (pointer == kPhysicallyDeleted || pointer == INT32_MIN) return -2;
    if (wantNegative ? pointer > 0 : pointer < 0) return -2;
    unsigned char raw[4];
    putI32(raw, -pointer);
    return writeExact(h->xrf_file, raw, 4, xrfPointerOffset(mfn)) ? VESKO_OK : VESKO_IO_ERROR;
}

// True when the stored leader and directory at position describe the record in the
// record area: same MFN, field count and base, every entry's tag, place and length, and
// field data of the stored length. Only then does writing the data back keep the
// stored record consistent.
bool storedLayoutMatches(MstHandle* h, std::int64_t position) {
    const int base = getI16(h->record_area + kLeaderBase);
    const int fieldCount = getI16(h->record_area + kLeaderFieldCount);
    if (base != kLeaderSize + kEntrySize * fieldCount || base > VESKO_DIRECTORY_ROOM) return false;
    unsigned char stored[VESKO_DIRECTORY_ROOM];
    if (!readExact(h->mst_file, stored, static_cast<std::size_t>(base), position)) return false;
    int storedLength = getI16(stored + kLeaderRecordLength);
    if (storedLength < 0) storedLength = -storedLength;
    return getI32(stored + kLeaderMfn) == getI32(h->record_area + kLeaderMfn) &&
           getI16(stored + kLeaderBase) == base && getI16(stored + kLeaderFieldCount) == fieldCount &&
           storedLength - base == h->field_data_length &&
           std::memcmp(stored + kLeaderSize, h->record_area + kLeaderSize, static_cast<std::size_t>(base - kLeaderSize)) == 0;
}

}  // namespace
}  // namespace vesko

using namespace vesko;

extern "C" {

int32_t isisrecreplace(MstHandle* h) {
    if (!h->record_from_file) return VESKO_LAYOUT_CHANGED;
    if (refreshControl(h) != VESKO_OK) return VESKO_IO_ERROR;
    const std::int32_t mfn = getI32(h->record_area + kLeaderMfn);
    if (mfn < 1 || mfn > nextMfnOf(h) - 1) return VESKO_OUT_OF_RANGE;
    bool logicallyDeleted = false;  // a logically deleted record is rewritten as well
    std::int64_t position = 0;
    std::int32_t located = locateRecord(h, mfn, &logicallyDeleted, &position);
    if (located != VESKO_OK) return located;

    const int base = getI16(h->record_area + kLeaderBase);
    Lock lock(h->mst_file, position, base + h->field_data_length);
    if (!lock.held()) return VESKO_IO_ERROR;
    if (!storedLayoutMatches(h, position)) return VESKO_LAYOUT_CHANGED;
    char data[VESKO_FIELD_DATA_ROOM];
    std::memcpy(data, h->field_data, static_cast<std::size_t>(h->field_data_length));
    winToDos(data, static_cast<std::size_t>(h->field_data_length));
    return writeExact(h->mst_file, data, static_cast<std::size_t>(h->field_data_length), position + base)
               ? VESKO_OK
               : VESKO_IO_ERROR;
}

int32_t isisdelete(MstHandle* h, int32_t mfn) { return flipPointerSign(h, mfn, false); }

int32_t isisundelete(MstHandle* h, int32_t mfn) { return flipPointerSign(h, mfn, true); }

int32_t isissetmaxmfn(MstHandle* h, int32_t value) {
    Lock lock(h->mst_file, 0, kControlSize);
    if (!lock.held() || refreshControl(h) != VESKO_OK) return VESKO_IO_ERROR;
    putI32(h->control + kControlNextMfn, value);
    return writeExact(h->mst_file, h->control, kControlSize, 0) ? VESKO_OK : VESKO_IO_ERROR;
}

int32_t isisxrfdoctor(MstHandle* h, const int32_t* mfns, int32_t count) {
    if (refreshControl(h) != VESKO_OK) return VESKO_IO_ERROR;
    unsigned char mark[4];
    putI32(mark, kPhysicallyDeleted);
    for (int32_t i = 0; i < count; ++i) {
        std::int32_t mfn = mfns[i];
        if (mfn < 1 || mfn > nextMfnOf(h) - 1) continue;
        Lock lock(h->xrf_file, xrfPointerOffset(mfn), 4);
        if (!lock.held() || !writeExact(h->xrf_file, mark, 4, xrfPointerOffset(mfn))) return VESKO_IO_ERROR;
    }
    return VESKO_OK;
}

}  // extern "C"
