#include "inverted_file_lock.h"

#include <sys/stat.h>

#include "shared_file.h"

namespace vesko {
namespace {

// A rebuild that kept replacing the file could in principle make a reader start again
// for ever; past this many attempts it takes the file it has locked.
constexpr int kMaxAttempts = 100;

bool sameFile(int fd, const std::string& path) {
    struct stat opened, named;
    if (::fstat(fd, &opened) != 0) return false;
    std::string actual = findFileIgnoringCase(path);
    if (actual.empty() || ::stat(actual.c_str(), &named) != 0) return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

int openLockedControlFile(const std::string& cntPath, ByteRangeLock::Kind kind, std::unique_ptr<ByteRangeLock>* lock) {
    FileAccess access = kind == ByteRangeLock::Kind::Exclusive ? FileAccess::ReadWrite : FileAccess::Read;
    for (int attempt = 1;; ++attempt) {
        int fd = openShared(cntPath, access);
        if (fd < 0) return -1;
        *lock = std::make_unique<ByteRangeLock>(fd, 0, 0, kind);  // length 0: the whole file
        if (!(*lock)->held() || sameFile(fd, cntPath) || attempt == kMaxAttempts) return fd;
        lock->reset();  // replaced while we waited: lock the new one
        closeDescriptor(fd);
    }
}

}  // namespace vesko
