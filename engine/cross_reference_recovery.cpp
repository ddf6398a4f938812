/*
 * Rebuilds the cross-reference pointers from the master file alone. It takes the append lock on
 * next_mfn and checks that value, reads the old pointers only for their deletion marks, and walks
 * the master file keeping the furthest sound record of each MFN. It then writes the new blocks to
 * a temporary file and renames that over the target. Each MFN ends in exactly one outcome counted
 * in the report; any failure returns before the rename.
 */
#include "cross_reference_recovery.h"

#include <cstdio>

#include "byte_range_lock.h"
#include "mst_layout.h"
#include "sequential_scan.h"
#include "shared_file.h"

namespace vesko {

bool recoverCrossReference(const std::string& path, const std::function<void(std::int64_t, std::int64_t)>& progress,
                           RecoveryReport* report, std::string* error) {
    *report = RecoveryReport{};
    SharedFile mst;
    if (!mst.open(path + ".mst", FileAccess::ReadWrite)) {
        *error = "cannot open " + path + ".mst";
        return false;
    }
    // The lock is held until return, so writers appending wait until the new file has been
    // renamed.
    ByteRangeLock appending(mst.descriptor(), kControlNextMfn, 4);
    unsigned char control[kControlSize];
    const std::int64_t mstSize = mst.size();
    if (!appending.held() || mstSize < kControlSize || !mst.readExact(control, sizeof control, 0)) {
        *error = "cannot lock and read the control record of " + path + ".mst";
        return false;
    }
    const std::int32_t nextMfn = getI32(control + kControlNextMfn);
    if (nextMfn < 1) {
        *error = path + ".mst: next_mfn is " + std::to_string(nextMfn) + "; set it first (it must be above every MFN)";
        return false;
    }
    // Every record takes a leader at least: more MFNs than that is a damaged next_mfn.
    if (nextMfn - 1 > (mstSize - kControlSize) / kLeaderSize + 1) {
        *error = path + ".mst: next_mfn " + std::to_string(nextMfn) + " is more than the master file's " +
                 std::to_string(mstSize) + " bytes can hold records for; set it first";
        return false;
    }
    const auto records = static_cast<std::size_t>(nextMfn - 1);

    // The old pointers, as far as they can be read: their deletion marks are kept.
    std::vector<std::int32_t> old(records, 0);
    SharedFile oldXrf;
    // A missing or short old file leaves the remaining pointers 0, and reading stops at the first
    // pointer past its end.
    if (oldXrf.open(path + ".xrf", FileAccess::Read)) {
        const std::int64_t size = oldXrf.size();
        ForwardReader reader(oldXrf.descriptor(), std::max<std::int64_t>(size, 0));
        for (std::size_t i = 0; i < records; ++i) {
            const std::int64_t at = xrfPointerOffset(static_cast<std::int32_t>(i + 1));
            if (at + 4 > size) break;
            const unsigned char* p = reader.view(at, 4);
            if (!p) break;
            old[i] = getI32(p);
        }
    }

    // The walk: from record to record; where none can be read, on by one byte.
    std::vector<std::int64_t> newest(records, -1);
    ForwardReader reader(mst.descriptor(), mstSize);
    std::int64_t nextProgress = 0;
    std::int64_t at = kControlSize;
    while (at + kLeaderSize <= mstSize) {
        if (progress && at >= nextProgress) {
            progress(at, mstSize);
            nextProgress = at + std::max<std::int64_t>(1, mstSize / 200);
        }
        const std::int64_t room = mstSize - at;
        const unsigned char* p = reader.view(at, static_cast<std::size_t>(std::min<std::int64_t>(room, kMaxRecordSize)));
        if (!p) {
            *error = "cannot read " + path + ".mst";
            return false;
        }
        StoredRecord record;
        // When a place holds no sound record, the walk moves one byte and tries again, counting
        // each skipped byte.
        if (examineRecord(p, room, &record) != RecordShape::Sound || record.mfn < 1) {
            ++report->unreadableBytes;
            ++at;
            continue;
        }
        if (record.mfn >= nextMfn) {
            ++report->uncommitted;
        } else {
            std::int64_t& place = newest[static_cast<std::size_t>(record.mfn - 1)];
            if (place >= 0) ++report->olderCopies;
            // A later copy overwrites the earlier place, so the furthest record of each MFN wins.
            place = at;
        }
        at += record.length;
    }
    // Counts the bytes left over when fewer than a leader's worth remain.
    report->unreadableBytes += mstSize - std::min(at, mstSize);  // a tail too short for a leader
    if (progress) progress(mstSize, mstSize);

    // The new file, whole blocks each led by its number from 1, as the writer lays it out.
    const std::int64_t blocks = (static_cast<std::int64_t>(records) + kPointersPerBlock - 1) / kPointersPerBlock;
    std::string bytes(static_cast<std::size_t>(blocks * kBlockSize), '\0');
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    for (std::int64_t b = 0; b < blocks; ++b) putI32(out + b * kBlockSize, static_cast<std::int32_t>(b + 1));
    for (std::size_t i = 0; i < records; ++i) {
        const auto mfn = static_cast<std::int32_t>(i + 1);
        std::int32_t pointer = 0;
        // A physical mark is kept even when a record of that MFN was found; a negative old pointer
        // makes the new one negative.
        if (old[i] == kPhysicallyDeleted) {
            pointer = kPhysicallyDeleted;
            ++report->physicallyDeleted;
        } else if (newest[i] >= 0) {
            pointer = pointerOf(newest[i]);
            ++report->placed;
            if (old[i] < 0) {
                pointer = -pointer;
                ++report->logicallyDeleted;
            }
        } else if (old[i] != 0) {
            pointer = kPhysicallyDeleted;
            report->lost.push_back(mfn);
        } else {
            ++report->neverWritten;
        }
        putI32(out + xrfPointerOffset(mfn), pointer);
    }
    const std::string temporary = path + ".xrf.new";
    SharedFile xrf;
    // Reuses the existing name as found ignoring case, so the rename replaces that file instead of
    // creating another spelling of it.
    std::string target = findFileIgnoringCase(path + ".xrf");
    if (target.empty()) target = normalizePath(path + ".xrf");
    if (!xrf.create(temporary) || !xrf.writeExact(bytes.data(), bytes.size(), 0) || !xrf.sync() ||
        !renameDurably(temporary, target)) {
        // The temporary file is removed after any failed step, leaving the old file as it was.
        std::remove(normalizePath(temporary).c_str());
        *error = "cannot write " + temporary + " and rename it to " + target;
        return false;
    }
    return true;
}

}  // namespace vesko
