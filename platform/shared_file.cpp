/*
 * Wraps POSIX descriptors for the database files. Paths get forward slashes, and a name that does
 * not exist exactly is looked up without regard to case in its directory before open or stat gives
 * up. Reads and writes loop over pread and pwrite at explicit offsets, so handles share no file
 * position. Reads, writes, syncs and renames first ask strikes(), the tests' fault injector, which
 * once armed fails the nth counted operation and every later one with the chosen errno. SharedFile
 * owns one descriptor and closes it on destruction, move-assignment, open and create.
 */
#include "shared_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

namespace vesko {

namespace injected_faults {
namespace {
std::atomic<bool> armed{false};
std::atomic<std::int64_t> count{0}, failAt{0};
std::atomic<int> failWith{0};
std::atomic<bool> failed{false};
}  // namespace

void arm(std::int64_t nth, int error) {
    count = 0;
    failAt = nth;
    failWith = error;
    failed = false;
    // armed is stored last, after the counter, target and error have been reset.
    armed = true;
}
void disarm() { armed = false; }
std::int64_t counted() { return count; }
bool fired() { return failed; }

namespace {
// True (errno set) when the operation about to be done is to fail.
bool strikes() {
    if (!armed.load(std::memory_order_relaxed)) return false;
    // The pre-increment counts this operation first: arm(3, EIO) lets operations 1 and 2 through,
    // then fails the third and every later one, since count only grows past failAt; nth of 0 or 1
    // fails the very first.
    if (++count < failAt) return false;
    failed = true;
    errno = failWith;
    return true;
}
}  // namespace
}  // namespace injected_faults

using injected_faults::strikes;

std::string normalizePath(const std::string& path) {
    std::string out = path;
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string findFileIgnoringCase(const std::string& path) {
    std::string normal = normalizePath(path);
    struct stat info;
    if (::stat(normal.c_str(), &info) == 0) return normal;

    std::size_t slash = normal.rfind('/');
    // A bare name searches the working directory, "/x" searches the root, and "a/b/x" searches
    // "a/b".
    std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : normal.substr(0, slash));
    std::string name = slash == std::string::npos ? normal : normal.substr(slash + 1);
    // A path ending in "/" leaves no last part to match.
    if (name.empty()) return {};

    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return {};
    std::string found;
    while (dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
            // The directory prefix is kept as written and only the last part takes the entry's
            // spelling; when several entries differ only in case, the first one readdir returns
            // wins.
            found = (slash == std::string::npos ? std::string() : normal.substr(0, slash + 1)) + entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

int openShared(const std::string& path, FileAccess access) {
    const int flags = (access == FileAccess::Read ? O_RDONLY : access == FileAccess::Write ? O_WRONLY : O_RDWR) | O_CLOEXEC;
    // The name as given first: the directory is searched only when it is not there.
    const int fd = ::open(normalizePath(path).c_str(), flags);
    // Only ENOENT leads to the case-insensitive search; any other error comes back as -1 with
    // errno as open left it.
    if (fd >= 0 || errno != ENOENT) return fd;
    const std::string actual = findFileIgnoringCase(path);
    return actual.empty() ? -1 : ::open(actual.c_str(), flags);
}

FileIdentity fileIdentity(const std::string& path) {
    struct stat info;
    if (::stat(normalizePath(path).c_str(), &info) != 0) {
        const std::string actual = errno == ENOENT ? findFileIgnoringCase(path) : std::string();
        if (actual.empty() || ::stat(actual.c_str(), &info) != 0) return {};
    }
    // The times are folded into nanoseconds, so two identities compare as plain vectors of device,
    // inode, size, change time and modification time.
    return {static_cast<std::int64_t>(info.st_dev), static_cast<std::int64_t>(info.st_ino),
            static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec,
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

std::int64_t readAt(int fd, void* buffer, std::size_t size, std::int64_t offset) {
    // The fault check comes before the loop, so an injected failure reads nothing and counts as
    // one operation however many pread calls would follow.
    if (offset < 0 || strikes()) return -1;
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(fd, static_cast<char*>(buffer) + done, size - done, offset + static_cast<std::int64_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // Zero from pread is the end of the file: asking 100 bytes at offset 950 of a 1000-byte
        // file returns 50.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

bool readExact(int fd, void* buffer, std::size_t size, std::int64_t offset) {
    return readAt(fd, buffer, size, offset) == static_cast<std::int64_t>(size);
}

bool writeExact(int fd, const void* buffer, std::size_t size, std::int64_t offset) {
    if (offset < 0 || strikes()) return false;
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(fd, static_cast<const char*>(buffer) + done, size - done, offset + static_cast<std::int64_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void closeDescriptor(int fd) {
    if (fd >= 0) ::close(fd);
}

bool syncDirectoryOf(const std::string& path) {
    const std::string normal = normalizePath(path);
    const std::size_t slash = normal.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : normal.substr(0, slash));
    // The fault check comes before the directory is opened, so an injected failure leaves no
    // descriptor behind.
    if (strikes()) return false;
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool renameFile(const std::string& from, const std::string& to) {
    return !strikes() && ::rename(normalizePath(from).c_str(), normalizePath(to).c_str()) == 0;
}

// The directory is synced only after a successful rename; a failed sync still leaves the rename
// done.
bool renameDurably(const std::string& from, const std::string& to) { return renameFile(from, to) && syncDirectoryOf(to); }

SharedFile::~SharedFile() { close(); }

// The moved-from object keeps -1, so its destructor closes nothing.
SharedFile::SharedFile(SharedFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

SharedFile& SharedFile::operator=(SharedFile&& other) noexcept {
    // Skipped on self-move, where close() would shut the descriptor about to be taken back.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool SharedFile::open(const std::string& path, FileAccess access) {
    close();
    fd_ = openShared(path, access);
    return fd_ >= 0;
}

bool SharedFile::create(const std::string& path) {
    close();
    // Unlike open, create uses the name exactly as given after the slash conversion, with no
    // case-insensitive lookup.
    fd_ = ::open(normalizePath(path).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd_ >= 0;
}

void SharedFile::close() {
    closeDescriptor(fd_);
    fd_ = -1;
}

std::int64_t SharedFile::size() const {
    struct stat info;
    if (::fstat(fd_, &info) != 0) return -1;
    return info.st_size;
}

bool SharedFile::truncate(std::int64_t size) const { return ::ftruncate(fd_, size) == 0; }

// sync counts as a faultable operation; truncate does not.
bool SharedFile::sync() const { return !strikes() && ::fsync(fd_) == 0; }

bool readWholeFile(const std::string& path, std::string* text) {
    text->clear();
    SharedFile file;
    if (!file.open(path, FileAccess::Read)) return false;
    // Read to the end rather than to a size taken beforehand, so that a file that
    // changes meanwhile still gives a whole text.
    constexpr std::size_t kChunk = 64 * 1024;
    // Room for the size it has now, so that a large file is not copied as the text grows.
    if (const std::int64_t size = file.size(); size > 0) text->reserve(static_cast<std::size_t>(size) + kChunk);
    for (;;) {
        std::size_t done = text->size();
        // Each round grows the text by a chunk, reads into its tail, then shrinks it to what
        // arrived.
        text->resize(done + kChunk);
        std::int64_t n = file.readAt(text->data() + done, kChunk, static_cast<std::int64_t>(done));
        if (n < 0) {
            text->clear();
            return false;
        }
        // A 100-byte file: the first round keeps 100 bytes, the second reads 0 at offset 100 and
        // returns the text whole.
        text->resize(done + static_cast<std::size_t>(n));
        if (n == 0) return true;
    }
}

}  // namespace vesko
