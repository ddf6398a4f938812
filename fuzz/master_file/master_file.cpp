// Random bytes as a master file and its cross-reference file: reading every record,
// its fields, a reference record and a dump must never read or write outside a buffer.
// Input: 2 bytes giving the cross-reference file's length, that many bytes of it, and
// the rest as the master file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "vesko32.h"

namespace {

std::string scratchPath() {
    return "/tmp/vesko_fuzz_master_" + std::to_string(::getpid());
}

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::size_t xrfSize = static_cast<std::size_t>(data[0] | (data[1] << 8));
    if (xrfSize > size - 2) xrfSize = size - 2;
    const std::string path = scratchPath();
    writeFile(path + ".xrf", data + 2, xrfSize);
    writeFile(path + ".mst", data + 2 + xrfSize, size - 2 - xrfSize);

    MstHandle* h = isisinitmst(path.c_str(), 0);
    if (h) {
        static char dump[VESKO_DUMP_SIZE];
        int32_t last = isismaxmfn(h);
        if (last > 300) last = 300;  // enough to reach every pointer of a small file
        for (int32_t mfn = -1; mfn <= last; ++mfn) {
            int32_t status = isisrecord(h, mfn);
            if (status == 0 || status == 1) {
                for (int32_t i = 0; i <= isisnfields(h) + 1; ++i) isisfield(h, i, "ab*");
                isisrecdump(h, dump);
                isisfldrep(h, 1, "replacement text");
                isisfldadd(h, 5, 1, "added");
            }
            if (refrecord(h, mfn) == 0) reffield(h, isisfldtag(h, 1), 1, "");
        }
        isisclosemst(h);
    }
    ::unlink((path + ".xrf").c_str());
    ::unlink((path + ".mst").c_str());
    return 0;
}
