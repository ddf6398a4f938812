// The lock that keeps readers from opening a mix of old and new inverted files.
//
// A rebuild writes the six new files under other names and renames them over the old
// ones (the .cnt file last) while it holds an exclusive lock on the old .cnt file; a
// reader opens the six files while it holds a shared lock on the .cnt file. The locks
// are ByteRangeLocks (fcntl open-file-description locks) over the whole file: they
// belong to the open file, not to the process, so two handles of one process exclude
// each other as two processes do, and closing any other descriptor never drops them.
// A lock taken on a .cnt file that a rebuild has meanwhile renamed away is of no use:
// both sides check that the file they locked is still the one the name leads to, and
// start again when it is not.
#pragma once

#include <memory>
#include <string>

#include "byte_range_lock.h"

namespace vesko {

// Opens the .cnt file (found as openShared finds names) and locks it whole, shared (the
// file opened for reading) or exclusive (for reading and writing). Returns the
// descriptor, which the caller closes after dropping *lock, or -1 when there is no such
// file or it cannot be opened. A file system without these locks leaves *lock not held.
int openLockedControlFile(const std::string& cntPath, ByteRangeLock::Kind kind, std::unique_ptr<ByteRangeLock>* lock);

}  // namespace vesko
