#include "mapped_file.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace vesko {

namespace {

// The mappings kept, most recently used last; at most kKept of them, one per path.
constexpr std::size_t kKept = 16;

struct Kept {
    std::string path;
    dev_t device;
    ino_t inode;
    std::shared_ptr<const MappedFile> file;
};

std::mutex keptMutex;
std::vector<Kept>& kept() {
    static std::vector<Kept> list;
    return list;
}

}  // namespace

std::shared_ptr<const MappedFile> MappedFile::of(const std::string& path, int fd) {
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return nullptr;
    std::lock_guard<std::mutex> lock(keptMutex);
    std::vector<Kept>& list = kept();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->device == info.st_dev && it->inode == info.st_ino && it->file->size() == info.st_size) {
            std::rotate(it, it + 1, list.end());
            return list.back().file;
        }
    }
    void* data = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) return nullptr;
    std::shared_ptr<const MappedFile> file(new MappedFile(static_cast<const unsigned char*>(data), info.st_size));
    // The path's earlier file (replaced or resized) is let go, and so is the least
    // recently used one when too many are kept.
    std::erase_if(list, [&](const Kept& k) { return k.path == path; });
    if (list.size() >= kKept) list.erase(list.begin());
    list.push_back(Kept{path, info.st_dev, info.st_ino, file});
    return file;
}

MappedFile::~MappedFile() { ::munmap(const_cast<unsigned char*>(data_), static_cast<std::size_t>(size_)); }

std::int64_t MappedFile::copy(void* buffer, std::size_t size, std::int64_t offset) const {
    if (offset < 0) return -1;
    if (offset >= size_) return 0;
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(size), size_ - offset));
    std::memcpy(buffer, data_ + offset, n);
    return static_cast<std::int64_t>(n);
}

}  // namespace vesko
