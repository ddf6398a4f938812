// The master file and its cross-reference file: opening, closing, and reading a
// record by MFN into the handle's record area or reference area.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "byte_range_lock.h"
#include "codepage.h"
#include "export_guard.h"
#include "message.h"
#include "mst_layout.h"
#include "shared_file.h"

namespace vesko {
namespace {

// The base path plus its four-character extension must fit in this many bytes; a longer path is
// refused before anything is allocated.
constexpr std::size_t kMaxPathWithExtension = 255;
// Most records are shorter than this: one read brings leader, directory and data.
constexpr int kFirstReadSize = 1024;

// The caption is a UTF-8 literal converted to code page 1251 before it reaches showMessage, and
// the path is passed on as it stands.
void report(bool quiet, const char* captionUtf8, const std::string& path) {
    if (quiet) return;
    showMessage(win1251FromUtf8Literal(captionUtf8).c_str(), path.c_str());
}

// Runs both for isisclosemst and for an open that failed halfway; openMasterFile sets both
// descriptors to -1 and calloc leaves the area pointers null before this can run.
void freeHandle(MstHandle* h) {
    closeDescriptor(h->mst_file);
    closeDescriptor(h->xrf_file);
    std::free(h->record_area);
    std::free(h->reference_area);
    std::free(h->format_area1);
    std::free(h->format_area2);
    std::free(h);
}

}  // namespace

std::int32_t refreshControl(MstHandle* h) {
    // Rereads the 32-byte control record, so next_mfn and the lock counts reflect other handles'
    // writes.
    return readExact(h->mst_file, h->control, kControlSize, 0) ? VESKO_OK : VESKO_IO_ERROR;
}

std::int32_t readPointer(MstHandle* h, std::int32_t mfn, std::int32_t* pointer) {
    unsigned char raw[4];
    std::int64_t got = readAt(h->xrf_file, raw, sizeof raw, xrfPointerOffset(mfn));
    // Zero bytes means the MFN lies beyond the file's end; one to three bytes is a torn read.
    // Example: MFN 128 has index 127, which lands in the second block at offset 512 + 4 = 516.
    if (got < 0 || (got > 0 && got < 4)) return VESKO_IO_ERROR;
    *pointer = got == 0 ? 0 : getI32(raw);  // beyond the file's end: never stored
    return VESKO_OK;
}

std::int32_t locateRecord(MstHandle* h, std::int32_t mfn, bool* logicallyDeleted, std::int64_t* position) {
    std::int32_t pointer;
    if (readPointer(h, mfn, &pointer) != VESKO_OK) return VESKO_IO_ERROR;
    // INT32_MIN is refused here because negating it on the next lines would overflow.
    if (pointer == kPhysicallyDeleted || pointer == 0) return VESKO_PHYSICALLY_DELETED;
    if (pointer == INT32_MIN) return VESKO_DAMAGED;
    *logicallyDeleted = pointer < 0;
    *position = recordPosition(pointer < 0 ? -pointer : pointer);
    return *position < 0 ? VESKO_DAMAGED : VESKO_OK;
}

// Everything is read and checked in a local buffer first, so a refused record leaves
// the areas as they were.
// The reads run under a shared lock on the bytes a record can take, so that a record
// rewritten meanwhile (isisrecreplace holds an exclusive lock on it) is read whole, old
// or new, never a mix.
std::int32_t readRecordAt(MstHandle* h, std::int64_t position, RecordTarget target, const SplitRecord* into) {
    // The reference area keeps its last byte for the zero stored after the record.
    const int room = target == RecordTarget::ReferenceArea ? kReferenceRoom : kMaxRecordSize;
    unsigned char buffer[kMaxRecordSize];
    // The lock covers the largest possible record, since the real length is known only after the
    // leader is read.
    ByteRangeLock reading(h->mst_file, position, kMaxRecordSize, ByteRangeLock::Kind::Shared);
    if (!reading.held()) return VESKO_IO_ERROR;
    // The first read may come back short at the file's end, but it must hold the whole leader.
    std::int64_t have = readAt(h->mst_file, buffer, kFirstReadSize, position);
    if (have < kLeaderSize) return VESKO_IO_ERROR;

    int recordLength = getI16(buffer + kLeaderRecordLength);
    if (recordLength < 0) recordLength = -recordLength;  // locked: read all the same
    const int base = getI16(buffer + kLeaderBase);
    const int fieldCount = getI16(buffer + kLeaderFieldCount);
    // The base must agree with the field count: 3 fields give 18 + 6 x 3 = 36.
    if (fieldCount < 0 || base != kLeaderSize + kEntrySize * fieldCount || recordLength < base ||
        recordLength > room)
        return VESKO_DAMAGED;
    // The record area takes leader and directory apart from the field data, so each part is
    // checked against its own room.
    if (target != RecordTarget::ReferenceArea &&
        (base > VESKO_DIRECTORY_ROOM || recordLength - base > VESKO_FIELD_DATA_ROOM))
        return VESKO_DAMAGED;
    // A second read is needed only when the record is longer than what the first read brought.
    if (recordLength > have &&
        !readExact(h->mst_file, buffer + have, static_cast<std::size_t>(recordLength - have), position + have))
        return VESKO_IO_ERROR;

    const int dataLength = recordLength - base;
    for (int i = 0; i < fieldCount; ++i) {
        const unsigned char* entry = buffer + kLeaderSize + i * kEntrySize;
        int pos = getI16(entry + kEntryPos), len = getI16(entry + kEntryLen);
        // Each entry's text must lie inside the field data, so later field access stays within the
        // copied bytes.
        if (pos < 0 || len < 0 || pos + len > dataLength) return VESKO_DAMAGED;
    }

    // The positive length is written back, so the copy does not look locked.
    putI16(buffer + kLeaderRecordLength, recordLength);
    if (target == RecordTarget::ReferenceArea) {
        std::memcpy(h->reference_area, buffer, static_cast<std::size_t>(recordLength));
        h->reference_area[recordLength] = 0;
        if (!h->keep_code_page)
            dosToWin(reinterpret_cast<char*>(h->reference_area) + base, static_cast<std::size_t>(dataLength));
        return VESKO_OK;
    }
    SplitRecord area{h->record_area, h->field_data, &h->field_data_length};
    // For Split the caller must pass into.
    const SplitRecord& out = target == RecordTarget::RecordArea ? area : *into;
    std::memcpy(out.leader, buffer, static_cast<std::size_t>(base));
    std::memcpy(out.data, buffer + base, static_cast<std::size_t>(dataLength));
    // The field data room has one byte more than VESKO_FIELD_DATA_ROOM, so the terminating zero
    // fits.
    out.data[dataLength] = '\0';
    if (!h->keep_code_page) dosToWin(out.data, static_cast<std::size_t>(dataLength));
    *out.dataLength = dataLength;
    if (target == RecordTarget::RecordArea) h->record_from_file = 1;
    return VESKO_OK;
}

namespace {

std::int32_t readRecord(MstHandle* h, std::int32_t mfn, bool refresh, RecordTarget target) {
    // isisrecord refreshes the control record, so records added through other handles are in
    // range; refrecord uses the control record as it was last read.
    if (refresh && refreshControl(h) != VESKO_OK) return VESKO_IO_ERROR;
    // Valid MFNs run from 1 to next_mfn - 1.
    if (mfn < 1 || mfn > nextMfnOf(h) - 1) return VESKO_OUT_OF_RANGE;
    bool logicallyDeleted = false;
    std::int64_t position = 0;
    std::int32_t located = locateRecord(h, mfn, &logicallyDeleted, &position);
    if (located != VESKO_OK) return located;
    std::int32_t read = readRecordAt(h, position, target);
    if (read != VESKO_OK) return read;
    // A logically deleted record is still read into the area; only the result code tells it apart.
    return logicallyDeleted ? VESKO_LOGICALLY_DELETED : VESKO_OK;
}

}  // namespace

MstHandle* openMasterFile(const char* path, std::int32_t mode, const MstOpenOptions& options) {
    const bool quiet = options.quiet;
    std::string base = path ? path : "";
    if (base.size() + 4 > kMaxPathWithExtension) {
        report(quiet, "Ошибка при открытии файла .MST", base + ".mst");
        return nullptr;
    }
    auto* h = static_cast<MstHandle*>(std::calloc(1, sizeof(MstHandle)));
    if (!h) return nullptr;
    h->mst_file = h->xrf_file = -1;
    // Freed on every way out but success, std::bad_alloc from the names included.
    std::unique_ptr<MstHandle, decltype(&freeHandle)> owner(h, &freeHandle);
    h->record_area = static_cast<unsigned char*>(std::calloc(1, VESKO_RECORD_AREA_SIZE));
    h->reference_area = static_cast<unsigned char*>(std::calloc(1, VESKO_REFERENCE_AREA_SIZE));
    h->format_area1 = static_cast<char*>(std::calloc(1, VESKO_FORMAT_AREA_SIZE));
    h->format_area2 = static_cast<char*>(std::calloc(1, VESKO_FORMAT_AREA_SIZE));
    if (!h->record_area || !h->reference_area || !h->format_area1 || !h->format_area2) return nullptr;
    // The record area holds the leader and directory, then the field data with its terminator,
    // then the field output.
    h->field_data = reinterpret_cast<char*>(h->record_area) + VESKO_DIRECTORY_ROOM;
    h->field_output = reinterpret_cast<char*>(h->record_area) + VESKO_DIRECTORY_ROOM + VESKO_FIELD_DATA_ROOM + 1;
    h->current_leader = h->record_area;
    h->access_mode = mode;
    h->quiet = quiet ? 1 : 0;
    h->keep_code_page = options.keepDatabaseCodePage ? 1 : 0;
    // Mode 1 opens for writing, 2 for reading and writing, any other value for reading.
    FileAccess access = mode == 1 ? FileAccess::Write : mode == 2 ? FileAccess::ReadWrite : FileAccess::Read;

    h->mst_file = openShared(base + ".mst", access);
    if (h->mst_file < 0) {
        report(quiet, "Ошибка при открытии файла .MST", normalizePath(base + ".mst"));
        return nullptr;
    }
    h->xrf_file = openShared(base + ".xrf", access);
    if (h->xrf_file < 0) {
        report(quiet, "Ошибка при открытии файла .XRF", normalizePath(base + ".xrf"));
        return nullptr;  // the owner closes the master file too
    }
    // A write-only handle cannot read the control record; it starts from zeros.
    if (!readExact(h->mst_file, h->control, kControlSize, 0)) std::memset(h->control, 0, kControlSize);
    // The handle's database name is the path's file part, upper-cased and cut to the name room.
    storeShortName(h->database_name, base.c_str());
    h->format_name[0] = 0;
    // The owner is released only here, so every earlier return frees the handle.
    return owner.release();
}

}  // namespace vesko

using namespace vesko;

extern "C" {

MstHandle* isisinitmst(const char* path, int32_t mode) {
    // The default options report errors through the message handler and convert record text from
    // 866.
    return guarded(nullptr, [&] { return openMasterFile(path, mode, MstOpenOptions{}); });
}

int32_t isisclosemst(MstHandle* h) {
    // A null handle is accepted, and the result is 0 in every case.
    if (h) freeHandle(h);
    return 0;
}

int32_t isisrecord(MstHandle* h, int32_t mfn) { return readRecord(h, mfn, true, RecordTarget::RecordArea); }

int32_t refrecord(MstHandle* h, int32_t mfn) { return readRecord(h, mfn, false, RecordTarget::ReferenceArea); }

// Takes the MFN from the leader in the record area, that is, the record last read there; nothing
// is reread.
int32_t isismfn(MstHandle* h) { return getI32(h->record_area + kLeaderMfn); }

int32_t isismaxmfn(MstHandle* h) {
    // Returns next_mfn, one more than the highest MFN, as the file holds it now.
    if (refreshControl(h) != VESKO_OK) return VESKO_IO_ERROR;
    return nextMfnOf(h);
}

}  // extern "C"
