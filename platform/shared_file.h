// Files opened for shared access: several handles and processes read and write the
// same database files at once, so nothing here takes an exclusive open.
//
// Database file names come from a system that ignores letter case (".mst" beside
// ".MST"), so a name that does not exist exactly is looked up without regard to case
// in its directory. Paths may separate their parts with "\" or "/".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vesko {

enum class FileAccess { Read = 0, Write = 1, ReadWrite = 2 };

// Turns "\" into "/"; a leading "/" or "\" is absolute, anything else (".\x" too)
// relative to the working directory.
std::string normalizePath(const std::string& path);

// The existing file that path names: path itself, or the one entry of its directory
// whose name equals the last part without regard to ASCII case. Empty when none.
std::string findFileIgnoringCase(const std::string& path);

// Descriptor-level access, for handles that keep plain descriptors.
int openShared(const std::string& path, FileAccess access);  // -1 when it cannot
// Reads up to size bytes at offset; returns the number read (short at the end of the
// file) or -1 on error.
std::int64_t readAt(int fd, void* buffer, std::size_t size, std::int64_t offset);
bool readExact(int fd, void* buffer, std::size_t size, std::int64_t offset);
bool writeExact(int fd, const void* buffer, std::size_t size, std::int64_t offset);
void closeDescriptor(int fd);  // ignores -1
// Renames from over to and makes the change durable: the directory that holds to is
// synced after the rename. False (errno set) when either step fails.
bool renameDurably(const std::string& from, const std::string& to);
// Syncs the directory that holds path, so that names created or renamed in it last.
bool syncDirectoryOf(const std::string& path);

// What tells the file at path (found as openShared finds it) from another renamed there
// later or changed since: its device, inode, size and times of change and modification.
// Empty when there is no such file.
using FileIdentity = std::vector<std::int64_t>;
FileIdentity fileIdentity(const std::string& path);

// Reads a whole file (found as findFileIgnoringCase does) into *text. False, with *text
// empty, when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::string* text);

// Renames from over to (no sync). False (errno set) when it fails.
bool renameFile(const std::string& from, const std::string& to);

// Injected I/O faults, for the tests: a process-wide counter of the file operations that
// go through this file's functions (reads, writes, syncs, renames). Inert until armed;
// once armed, the nth counted operation and every one after it fail with the error given
// (as a full disk or a failed device stays so), until disarmed.
namespace injected_faults {
void arm(std::int64_t nth, int error);
void disarm();
std::int64_t counted();  // operations counted since arm()
bool fired();            // whether one has failed since arm()
}  // namespace injected_faults

// An owned descriptor.
class SharedFile {
public:
    SharedFile() = default;
    ~SharedFile();
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;
    SharedFile(SharedFile&& other) noexcept;
    SharedFile& operator=(SharedFile&& other) noexcept;

    // Opens an existing file (found as findFileIgnoringCase does). False when it cannot.
    bool open(const std::string& path, FileAccess access);
    // Creates the file or empties an existing one, for reading and writing.
    bool create(const std::string& path);
    void close();

    bool isOpen() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }

    std::int64_t readAt(void* buffer, std::size_t size, std::int64_t offset) const {
        return vesko::readAt(fd_, buffer, size, offset);
    }
    bool readExact(void* buffer, std::size_t size, std::int64_t offset) const {
        return vesko::readExact(fd_, buffer, size, offset);
    }
    bool writeExact(const void* buffer, std::size_t size, std::int64_t offset) const {
        return vesko::writeExact(fd_, buffer, size, offset);
    }
    std::int64_t size() const;  // -1 on error
    bool truncate(std::int64_t size) const;
    bool sync() const;

private:
    int fd_ = -1;
};

}  // namespace vesko
