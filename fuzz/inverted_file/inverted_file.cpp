// Random bytes as the six files of an inverted file: finding, walking every term and
// reading every posting must never read or write outside a buffer, and must end: a walk
// yields no more terms than the leaf files can hold, and a term no more postings than
// its count says, which is no more than the postings file holds.
// Input: five 2-byte lengths (little-endian) of .cnt, .n01, .l01, .n02 and .l02, then
// those files' bytes (each cut to what is left), then the rest as .ifp. The last 31 bytes
// also serve as a key to find.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "message.h"
#include "vesko32.h"

namespace {

const char* const kExtensions[6] = {".cnt", ".n01", ".l01", ".n02", ".l02", ".ifp"};

std::string scratchPath() { return "/tmp/vesko_fuzz_inverted_" + std::to_string(::getpid()); }

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// The most entries the leaf files can hold, from the orders the control file gives.
std::size_t entryRoom(const std::size_t sizes[6], const std::uint8_t* cnt) {
    std::size_t room = 0;
    for (int tree = 0; tree < 2; ++tree) {
        int order = static_cast<std::int16_t>(cnt[26 * tree + 2] | (cnt[26 * tree + 3] << 8));
        int width = tree == 0 ? 10 : 30;
        std::size_t leafSize = static_cast<std::size_t>(12 + 2 * order * (width + 8));
        room += (sizes[2 + 2 * tree] / leafSize + 1) * static_cast<std::size_t>(2 * order);
    }
    return room;
}

void exercise(TermHandle* h, const char* start, std::size_t room, std::size_t postingsFileSize) {
    char key[VESKO_TERM_SIZE] = {};
    std::strncpy(key, start, VESKO_TERM_SIZE - 1);
    if (isisfind(h, key) < 0) return;
    for (std::size_t terms = 0; key[0]; ++terms) {
        if (terms > room) std::abort();  // the walk does not end
        std::int32_t count = isisnposts(h);
        if (count > 0 && static_cast<std::size_t>(count) > postingsFileSize / 8) std::abort();
        std::int32_t read = 0;
        while (isisnxtpost(h) == 0) {
            if (++read > count) std::abort();  // more postings than the term has
            for (int what = 0; what <= 5; ++what) isisposting(h, what);
        }
        if (isisnxtterm(h, key) < 0) return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 10) return 0;
    vesko::setMessageHandler([](const char*, const char*) {});
    std::size_t sizes[6], at = 10;
    const std::uint8_t* bodies[6];
    for (int i = 0; i < 5; ++i) {
        sizes[i] = std::min<std::size_t>(static_cast<std::size_t>(data[2 * i] | (data[2 * i + 1] << 8)), size - at);
        bodies[i] = data + at;
        at += sizes[i];
    }
    sizes[5] = size - at;
    bodies[5] = data + at;
    const std::string path = scratchPath();
    for (int i = 0; i < 6; ++i) writeFile(path + kExtensions[i], bodies[i], sizes[i]);

    std::string tail(reinterpret_cast<const char*>(data + size - std::min<std::size_t>(size, 31)),
                     std::min<std::size_t>(size, 31));
    TermHandle* h = isisinitterm(path.c_str());
    if (h) {
        std::size_t room = entryRoom(sizes, bodies[0]);
        for (const char* start : {"", tail.c_str(), "A", "\xFF"}) exercise(h, start, room, sizes[5]);
        isiscloseterm(h);
    }
    for (const char* ext : kExtensions) ::unlink((path + ext).c_str());
    return 0;
}
