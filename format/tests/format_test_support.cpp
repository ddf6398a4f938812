/*
 * Builds an in-memory record source, formats its last record into a buffer, and returns the text
 * and error code; expectCase compares that outcome against a table row.
 */
#include "format_test_support.h"

#include <cstring>

namespace vesko::format::testing {

Outcome runFormat(std::string_view format, const Fields& fields, int lineWidth, std::int64_t mfn,
                  const Dialect& dialect) {
    MemoryRecordSource source;
    // mfn - 1 empty records come first, so the formatted record, added last, has MFN mfn.
    for (std::int64_t i = 1; i < mfn; ++i) source.addRecord({});
    source.setCurrent(source.addRecord(fields));
    // The buffer is prefilled with 0x7f, so a terminating zero right after the output is visibly
    // written.
    std::vector<char> buffer(2 * dialect.capacity + 1, '\x7f');
    FormatResult r = formatRecord(dialect, format, source, buffer.data(), buffer.size(), lineWidth);
    Outcome o;
    o.error = r.error;
    o.output.assign(buffer.data(), r.outputLength);
    if (buffer[r.outputLength] != 0) o.output += "<no zero byte>";
    return o;
}

void expectCase(const FormatCase& row) {
    Outcome o = runFormat(row.format, row.fields, row.lineWidth);
    EXPECT_EQ(o.output, row.output) << row.format;
    EXPECT_EQ(o.error, row.error) << row.format << " (" << errorMeaning(o.error) << ")";
}

}  // namespace vesko::format::testing
