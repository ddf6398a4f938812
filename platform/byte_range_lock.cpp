/*
 * Holds an open-file-description lock on a byte range from construction to destruction. The
 * constructor waits for the lock with F_OFD_SETLKW, and the destructor releases it with the
 * non-waiting F_OFD_SETLK only when it was taken. A negative descriptor yields an unheld lock
 * without any call.
 */
#include "byte_range_lock.h"

#include <fcntl.h>

#include <cerrno>

namespace vesko {
namespace {

// Retries while fcntl is interrupted by a signal; any other error makes it return false. A length
// of 0 locks through the end of the file, as fcntl defines.
bool setLock(int fd, short type, std::int64_t offset, std::int64_t length, int command) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = length;
    lock.l_pid = 0;  // required for open-file-description locks
    while (::fcntl(fd, command, &lock) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

}  // namespace

ByteRangeLock::ByteRangeLock(int fd, std::int64_t offset, std::int64_t length, Kind kind)
    : fd_(fd), offset_(offset), length_(length) {
    held_ = fd >= 0 && setLock(fd, kind == Kind::Exclusive ? F_WRLCK : F_RDLCK, offset, length, F_OFD_SETLKW);
}

ByteRangeLock::~ByteRangeLock() {
    if (held_) setLock(fd_, F_UNLCK, offset_, length_, F_OFD_SETLK);
}

}  // namespace vesko
