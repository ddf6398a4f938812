// Running a format over a record built in memory, for the table-driven tests.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "format.h"
#include "record_source.h"

namespace vesko::format::testing {

using Fields = std::vector<MemoryRecordSource::Field>;

struct Outcome {
    std::string output;  // the text before its zero byte
    int error = 0;
};

// Formats a record with the given fields; its MFN is `mfn` (records before it are empty).
Outcome runFormat(std::string_view format, const Fields& fields, int lineWidth = 80, std::int64_t mfn = 1,
                  const Dialect& dialect = outsideLibraryDialect());

// One row of a format table: the format, the record, the line width, the expected text
// and error code.
struct FormatCase {
    const char* name;
    const char* format;
    Fields fields;
    int lineWidth;
    const char* output;
    int error;
};

// Runs a row and checks its output and error code.
void expectCase(const FormatCase& row);

// The name of a row in a parameterized suite.
inline std::string caseName(const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; }

// Shows a row by its name in test listings (rather than as the bytes of the object).
inline void PrintTo(const FormatCase& row, std::ostream* out) { *out << row.name; }

}  // namespace vesko::format::testing
