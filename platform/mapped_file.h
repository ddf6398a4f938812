// Whole files mapped for reading, shared by every reader of the same file in the process.
//
// The inverted file's readers look at a few bytes here and there (a node, a leaf, a
// segment header, a posting found by halving); through a mapping each look is a memory
// access instead of a system call. A mapping is kept after its last reader has gone, so
// that the next search finds its pages already mapped; it is made anew when the file at
// the path has been replaced (a rebuild renames new files over the old ones) or has
// changed its size.
//
// A mapping covers the file as it was when it was made. A file cut short in place while a
// reader looks at it (the database's own programs never do that; they replace inverted
// files whole) reads as zeros past its new end: the first mapping installs a handler of
// SIGBUS that puts zeros where such a page was, and passes any other fault on to the
// handler that was there before.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vesko {

class MappedFile {
public:
    // The mapping of the file open on fd (path is the name it was opened by): the one
    // already made for the same file at its present size, or a new one. Null when the
    // file cannot be mapped (an empty file, a file system that maps nothing, or more
    // mappings alive at once than the fault handler keeps); the caller then reads with
    // readAt.
    static std::shared_ptr<const MappedFile> of(const std::string& path, int fd);
    // The mapping already made of the file that path names now, at its present size,
    // found without opening the file; null when there is none (the caller then opens the
    // file and asks of()).
    static std::shared_ptr<const MappedFile> kept(const std::string& path);

    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const unsigned char* data() const { return data_; }
    std::int64_t size() const { return size_; }
    // Up to size bytes from offset (fewer at the end of the file, none outside it), as
    // readAt reads them: the number copied, or -1 for a negative offset.
    std::int64_t copy(void* buffer, std::size_t size, std::int64_t offset) const;

private:
    MappedFile(const unsigned char* data, std::int64_t size, int slot) : data_(data), size_(size), slot_(slot) {}

    const unsigned char* data_;
    std::int64_t size_;
    int slot_;  // where the fault handler finds it
};

}  // namespace vesko
