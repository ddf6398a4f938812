// The outside library's term and postings path over a damaged inverted file: the
// dictionary walk (IsisTrmReadMap, IsisTrmReadNext), every term's postings in slices
// (IsisTrmPostingMap, IsisTrmMfnMap) and a search must never read or write outside a
// buffer, must end, and must take no more memory than the files could justify: a term
// never gives more postings than the postings file holds.
//
// The inverted file is a sound one built once (multi-level trees, segment chains, a
// term over several blocks), changed by the input, a list of edits:
//   byte 0   file (low 3 bits, taken modulo 6: .cnt .n01 .l01 .n02 .l02 .ifp); bit 7 set:
//            cut the file there instead of writing
//   byte 1-2 offset, little-endian, modulo the file's size + 1
//   byte 3   n, the number of bytes that follow and are written at the offset
// An empty input is the sound file.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "inverted_file_builder.h"
#include "isis32.h"

namespace {

const char* const kExtensions[6] = {".cnt", ".n01", ".l01", ".n02", ".l02", ".ifp"};
constexpr std::int32_t kSlice = 16;  // postings asked for at a time, as the workstation does

std::string scratchPath(const char* what) {
    return "/tmp/vesko_fuzz_outside_terms_" + std::to_string(::getpid()) + what;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct SoundFile {
    std::string files[6];
};

// Short and long terms with a few postings each, chains of segments of 5 postings, and
// one term of 300 postings; orders of 2 give trees of several levels.
SoundFile buildSoundFile() {
    vesko::InvertedFileOptions options;
    options.shortOrder = 2;
    options.longOrder = 2;
    options.segmentSize = 5;
    vesko::InvertedFileBuilder builder(options);
    std::string error;
    auto add = [&](const std::string& term, int postings) {
        for (int i = 1; i <= postings; ++i)
            if (!builder.add(term, {i * 7 % 1000 + 1, 200 + i % 3, 1, i}, &error)) std::abort();
    };
    for (int n = 0; n < 40; ++n) add("K=W" + std::to_string(n), n % 13 + 1);
    for (int n = 0; n < 20; ++n) add("K=LONGTERM" + std::to_string(n * 37), n % 7 + 1);
    add("U=53", 300);
    const std::string base = scratchPath("_base");
    if (!builder.write(base, &error)) std::abort();
    SoundFile sound;
    for (int i = 0; i < 6; ++i) {
        sound.files[i] = readFile(base + kExtensions[i]);
        ::unlink((base + kExtensions[i]).c_str());
    }
    return sound;
}

void applyEdits(const std::uint8_t* data, std::size_t size, std::string files[6]) {
    for (std::size_t at = 0; at + 4 <= size;) {
        std::string& file = files[(data[at] & 7) % 6];
        const bool cut = data[at] & 0x80;
        const std::size_t offset = static_cast<std::size_t>(data[at + 1] | (data[at + 2] << 8)) % (file.size() + 1);
        const std::size_t n = std::min<std::size_t>(data[at + 3], size - at - 4);
        if (cut) {
            file.resize(offset);
        } else {
            if (file.size() < offset + n) file.resize(offset + n, '\0');
            std::memcpy(file.data() + offset, data + at + 4, n);
        }
        at += 4 + (cut ? 0 : n);
    }
}

// Every posting of the current term, in slices: no more than its count and than the
// postings file holds, each numbered in turn.
void readPostings(std::int32_t space, std::int32_t count, std::size_t ifpSize) {
    std::int32_t postings[kSlice * ISIS_POSTING_WORDS];
    std::int32_t first = 1;
    for (std::int32_t got; (got = IsisTrmPostingMap(space, 0, first, kSlice, postings)) > 0; first += got) {
        if (got > kSlice || first - 1 + got > count) std::abort();
        for (std::int32_t i = 0; i < got; ++i) {
            const std::int32_t* p = postings + i * ISIS_POSTING_WORDS;
            if (p[0] != first + i || p[1] < 0 || p[1] > 0xFFFFFF) std::abort();
        }
    }
    std::int32_t mfn = 0;
    IsisTrmMfnMap(space, 0, 1, 1, &mfn);
    if (static_cast<std::size_t>(count) > ifpSize / 8) std::abort();  // a count the file cannot hold
}

void walk(std::int32_t space, const char* from, std::size_t termRoom, std::size_t ifpSize) {
    char term[ISIS_TERM_SIZE] = {};
    std::strncpy(term, from, ISIS_TERM_SIZE - 1);
    std::int32_t count = IsisTrmReadMap(space, 0, term);
    for (std::size_t terms = 0; term[0]; ++terms) {
        if (terms > termRoom) std::abort();  // more terms than the leaf files hold
        if (count > 0) readPostings(space, count, ifpSize);
        count = IsisTrmReadNext(space, 0, term);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const SoundFile sound = buildSoundFile();
    std::string files[6];
    std::copy(std::begin(sound.files), std::end(sound.files), files);
    applyEdits(data, size, files);
    const std::string path = scratchPath("");
    for (int i = 0; i < 6; ++i) writeFile(path + kExtensions[i], files[i]);

    // Each term takes at least 18 bytes (a 10-byte key and its place) of a leaf file.
    const std::size_t termRoom = (files[2].size() + files[4].size()) / 18 + 1;
    const std::int32_t app = IsisAppNew();
    const std::int32_t space = IsisSpaNew(app);
    if (IsisSpaIf(space, path.c_str()) == 0) {
        for (const char* from : {"", "K=W2", "K=LONGTERM", "U=53"}) walk(space, from, termRoom, files[5].size());
        std::int32_t header[ISIS_SEARCH_HEADER_SIZE / 4];
        IsisSrcSearch(space, 0, "K=W$ + U=53 * K=LONGTERM1$", header);
    }
    IsisAppDelete(app);
    for (const char* extension : kExtensions) ::unlink((path + extension).c_str());
    return 0;
}
