// A database's eight files from one input, as a good database mutated: the checker, deep
// too, must never read or write outside a buffer, crash or hang, whatever the files hold.
// Input: eight 2-byte lengths (little-endian) of .mst, .xrf, .cnt, .n01, .l01, .n02, .l02
// and .ifp, then their bytes one after another (a length past the input's end is cut).
// The kept inputs begin with a small sound database (make_seed.py writes one).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "database_check.h"

namespace {

const char* const kExtensions[8] = {".mst", ".xrf", ".cnt", ".n01", ".l01", ".n02", ".l02", ".ifp"};

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 16) return 0;
    const std::string path = "/tmp/vesko_fuzz_check_" + std::to_string(::getpid());
    std::size_t at = 16;
    for (int i = 0; i < 8; ++i) {
        std::size_t length = static_cast<std::size_t>(data[2 * i] | (data[2 * i + 1] << 8));
        if (length > size - at) length = size - at;
        writeFile(path + kExtensions[i], data + at, length);
        at += length;
    }
    const char definition[] = "10 words W=\n20 field F=\n";
    writeFile(path + ".idx", reinterpret_cast<const std::uint8_t*>(definition), sizeof definition - 1);

    vesko::CheckOptions options;
    options.deep = true;
    vesko::CheckReport report;
    std::string error;
    vesko::checkDatabase(path, options, &report, &error);

    for (const char* extension : kExtensions) ::unlink((path + extension).c_str());
    ::unlink((path + ".idx").c_str());
    return 0;
}
