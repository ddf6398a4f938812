// Random bytes as an ISO 2709 file: framing it into records and taking each apart must
// never read outside the input, reading must always move on, and every record taken must
// write back as a record that reads the same and writes the same bytes again.
#include <cstdint>
#include <string>
#include <string_view>

#include "iso2709.h"

namespace {

namespace iso = vesko::iso2709;

// The same fields, the leader compared where export keeps it (not the record length,
// character coding, base address and entry map, which it sets).
bool sameRecord(const vesko::Record& a, const vesko::Record& b) {
    if (a.fields.size() != b.fields.size()) return false;
    for (std::size_t i = 0; i < a.fields.size(); ++i) {
        if (a.fields[i].tag != b.fields[i].tag) return false;
        std::string x = a.fields[i].text, y = b.fields[i].text;
        if (i == 0) {
            if (x.size() != 24 || y.size() != 24) return false;
            for (std::size_t at : {0, 1, 2, 3, 4, 9, 12, 13, 14, 15, 16, 20, 21, 22, 23}) x[at] = y[at] = ' ';
        }
        if (x != y) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    iso::FileReader reader(std::string_view(reinterpret_cast<const char*>(data), size));
    iso::FileRecord found;
    vesko::Record record, again;
    iso::RecordEncoder encoder;
    std::string why, bytes, bytesAgain;
    std::size_t position = 0;
    while (reader.next(&found)) {
        if (reader.position() <= position || reader.position() > size) __builtin_trap();
        position = reader.position();
        if (!found.damage.empty()) continue;
        for (vesko::Encoding encoding : {vesko::Encoding::Utf8, vesko::Encoding::Cp1251}) {
            if (!iso::decodeRecord(found.bytes, encoding, &record, &why)) continue;
            bytes.clear();
            // Only a field longer than 9999 bytes (from an entry map with longer lengths)
            // keeps a record that was taken from being written.
            if (!encoder.encode(iso::fieldViews(record), {encoding, false}, &bytes, nullptr, &why)) {
                if (why.find("more than the 9999") == std::string::npos) __builtin_trap();
                continue;
            }
            if (!iso::decodeRecord(bytes, encoding, &again, &why) || !sameRecord(record, again)) __builtin_trap();
            bytesAgain.clear();
            if (!encoder.encode(iso::fieldViews(again), {encoding, false}, &bytesAgain, nullptr, &why) || bytesAgain != bytes)
                __builtin_trap();
        }
    }
    return 0;
}
