#include "mapped_file.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
std::vector<Kept>& keptList() {
    static std::vector<Kept> list;
    return list;
}

// A file cut short in place while it is mapped: its pages past the new end fault with
// SIGBUS when a reader looks at them. Every mapping stands in a slot here, and the
// handler puts a page of zeros in place of such a page, so that the reader goes on and
// reads zeros (which its checks take for damage) instead of the process ending. A fault
// anywhere else goes to the handler that was there before. The slots are read by the
// handler, so they are plain atomics, never locked.
constexpr int kSlots = 64;
std::atomic<std::uintptr_t> slotStart[kSlots];
std::atomic<std::uintptr_t> slotEnd[kSlots];
std::uintptr_t pageBytes = 4096;
struct sigaction previousBusAction;

void onBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (int i = 0; i < kSlots; ++i) {
        const std::uintptr_t start = slotStart[i].load(std::memory_order_acquire);
        if (start == 0 || address < start || address >= slotEnd[i].load(std::memory_order_acquire)) continue;
        void* page = reinterpret_cast<void*>(address & ~(pageBytes - 1));
        if (::mmap(page, pageBytes, PROT_READ, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED) return;
    }
    if (previousBusAction.sa_flags & SA_SIGINFO) {
        previousBusAction.sa_sigaction(signal, info, context);
    } else if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
        previousBusAction.sa_handler(signal);
    } else {
        // The fault comes again on return, and ends the process as it would have.
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        ::sigaction(SIGBUS, &fallback, nullptr);
    }
}

void guardAgainstCutFiles() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        pageBytes = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action = {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &previousBusAction);
    });
}

// A free slot for [start, end), or -1 when every slot is taken. Called under keptMutex,
// so only freeing (a mapping's last reader gone) runs beside it.
int takeSlot(std::uintptr_t start, std::uintptr_t end) {
    for (int i = 0; i < kSlots; ++i) {
        if (slotStart[i].load(std::memory_order_acquire) != 0) continue;
        slotEnd[i].store(end, std::memory_order_release);
        slotStart[i].store(start, std::memory_order_release);
        return i;
    }
    return -1;
}

// The kept mapping of the file info describes, made the most recently used. Called under
// keptMutex.
std::shared_ptr<const MappedFile> keptMapping(const struct stat& info) {
    std::vector<Kept>& list = keptList();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->device == info.st_dev && it->inode == info.st_ino && it->file->size() == info.st_size) {
            std::rotate(it, it + 1, list.end());
            return list.back().file;
        }
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<const MappedFile> MappedFile::kept(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    std::lock_guard<std::mutex> lock(keptMutex);
    return keptMapping(info);
}

std::shared_ptr<const MappedFile> MappedFile::of(const std::string& path, int fd) {
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return nullptr;
    std::lock_guard<std::mutex> lock(keptMutex);
    if (auto file = keptMapping(info)) return file;
    guardAgainstCutFiles();
    void* data = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) return nullptr;
    // Large pages asked for: where the page cache holds the file in pieces of 2 MiB (as
    // the inverted file's builder writes its files, and as read-ahead then brings a file
    // in), and the mapping starts at a multiple of 2 MiB (as the kernel places a mapping
    // of that size or more on the usual file systems), each piece is mapped by one entry
    // of the processor's TLB instead of 512: a look at a random place of a large file
    // waits for one walk of the page tables less. A hint; refused, nothing changes.
    ::madvise(data, static_cast<std::size_t>(info.st_size), MADV_HUGEPAGE);
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const int slot = takeSlot(start, start + static_cast<std::uintptr_t>(info.st_size));
    if (slot < 0) {  // no mapping without its guard: the caller reads instead
        ::munmap(data, static_cast<std::size_t>(info.st_size));
        return nullptr;
    }
    std::shared_ptr<const MappedFile> file(
        new MappedFile(static_cast<const unsigned char*>(data), info.st_size, slot));
    // The path's earlier file (replaced or resized) is let go, and so is the least
    // recently used one when too many are kept.
    std::vector<Kept>& list = keptList();
    std::erase_if(list, [&](const Kept& k) { return k.path == path; });
    if (list.size() >= kKept) list.erase(list.begin());
    list.push_back(Kept{path, info.st_dev, info.st_ino, file});
    return file;
}

MappedFile::~MappedFile() {
    slotStart[slot_].store(0, std::memory_order_release);
    ::munmap(const_cast<unsigned char*>(data_), static_cast<std::size_t>(size_));
}

std::int64_t MappedFile::copy(void* buffer, std::size_t size, std::int64_t offset) const {
    if (offset < 0) return -1;
    if (offset >= size_) return 0;
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(size), size_ - offset));
    std::memcpy(buffer, data_ + offset, n);
    return static_cast<std::int64_t>(n);
}

}  // namespace vesko
