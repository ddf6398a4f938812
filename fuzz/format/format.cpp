// Fuzz target of the format interpreter: an arbitrary format text over arbitrary
// records, into an output buffer of exactly the size the interpreter is told.
//
// Input: byte 0 the line width, byte 1 the options (bit 0 the engine's dialect, bit 1 a
// small output buffer of byte 2 bytes), then segments separated by byte 1: the first
// is the format text, each further one a field of the record (its first byte the tag,
// modulo 8 so that tags repeat; the rest the text). Record 2 is a copy of the record
// for REF; record 3 cannot be read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format.h"
#include "record_source.h"

using namespace vesko::format;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int lineWidth = data[0];
    const bool engine = (data[1] & 1) != 0;
    const bool small = (data[1] & 2) != 0;
    const std::size_t smallSize = data[2];
    std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);

    std::vector<std::string_view> segments;
    for (std::size_t start = 0;;) {
        std::size_t end = rest.find('\x01', start);
        segments.push_back(rest.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    std::vector<MemoryRecordSource::Field> fields;
    for (std::size_t i = 1; i < segments.size(); ++i) {
        if (segments[i].empty()) continue;
        fields.push_back({static_cast<std::int32_t>(static_cast<unsigned char>(segments[i][0]) % 8),
                          std::string(segments[i].substr(1))});
    }
    MemoryRecordSource source;
    source.addRecord(fields);
    source.addRecord(fields);
    source.addRecord(fields);
    source.setUnreadable(3);
    source.setCurrent(1);
    source.addTerm("A", 2);

    const Dialect dialect = engine ? engineDialect() : outsideLibraryDialect();
    // The exact size, so that AddressSanitizer sees any write past it.
    std::vector<char> output(small ? smallSize : 2 * dialect.capacity + 1);
    FormatLimits limits;
    limits.maxTokens = 200'000;
    FormatResult r = formatRecord(dialect, segments[0], source, output.data(), output.size(), lineWidth, limits);
    if (!output.empty() && (r.outputLength >= output.size() || output[r.outputLength] != 0)) __builtin_trap();
    if (source.openReferenceCount() != 0) __builtin_trap();
    return 0;
}
