// Rebuilding a database's cross-reference file from its master file, for a
// cross-reference file that is lost or damaged. Engine-internal: veskodb recover and
// the tests use it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vesko {

struct RecoveryReport {
    std::int64_t placed = 0;              // MFNs that point to a record now (the deleted among them too)
    std::int64_t logicallyDeleted = 0;    // of those, kept logically deleted as the old file had them
    std::int64_t physicallyDeleted = 0;   // marks of physical deletion kept from the old file
    std::int64_t neverWritten = 0;        // MFNs without a record that the old file did not point to either
    std::int64_t olderCopies = 0;         // records passed over for a newer copy of their MFN
    std::int64_t uncommitted = 0;         // records of MFNs not below next_mfn (a batch that never ended)
    std::int64_t unreadableBytes = 0;     // bytes where no record could be read
    // MFNs that the old file pointed to but whose record was not found: marked physically
    // deleted (readers get "deleted" for them, as before for a pointer that led nowhere).
    std::vector<std::int32_t> lost;
};

// Walks the master file of path from front to back and gives each MFN below next_mfn
// the place of its newest record (the one furthest into the file: the writers only
// append). Logical and physical deletions are taken over from the old cross-reference
// file where it can be read. The new file is written beside the old one as DB.xrf.new,
// synced, and renamed over it (the directory synced too), so that a kill at any moment
// leaves the old file or the new one. Holds the lock on next_mfn that writers take to
// append, so imports wait; other programs must not have the database open (they would
// go on with the old file). progress, when given, is called now and then with the
// bytes read and the master file's size. False, with *error, when the master file
// cannot be read or the new file cannot be written: the old file then stays.
bool recoverCrossReference(const std::string& path, const std::function<void(std::int64_t, std::int64_t)>& progress,
                           RecoveryReport* report, std::string* error);

}  // namespace vesko
