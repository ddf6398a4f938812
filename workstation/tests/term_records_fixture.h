// A small database for the full display of dictionary terms: records whose fields the
// display shows, and postings laid down one by one (term, MFN, tag, occurrence), so that a
// test chooses which field each posting names, a record more than once, or a record the
// master file does not have.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database_writer.h"

namespace veskoudc::testing {

struct TermPosting {
    std::string term;  // UTF-8, stored in code page 866
    int32_t mfn;
    int tag;
    int occurrence = 1;
};

// Writes the database at path (without extension): records as MFN 1, 2, ... and an
// inverted file of exactly postings. Returns what went wrong, empty when nothing did.
std::string writeTermRecords(const std::string& path, const std::vector<vesko::Record>& records,
                             const std::vector<TermPosting>& postings);

// The sample of the tests:
//   K=SEVEN    field 200 of records 1 to 7, "Record 1" to "Record 7"
//   K=TWICE    occurrences 1 and 2 of field 200 of record 8, both "Same"
//   K=SUB      field 200 of record 9, "^aOne^bTwo"
//   K=TAGGED   fields 200 ("Alpha") and 210 ("Beta") of record 10
//   K=PAST     records 1 and 99 (past the master file's end)
//   K=БЕРЁЗА   field 200 of record 11, "Берёза"
//   K=ECHO     field 200 of record 8 (both occurrences), 12 ("Other") and 13 ("Same")
std::vector<vesko::Record> termRecordsSample();
std::vector<TermPosting> termRecordsSamplePostings();

// Writes bytes to path as they are; false when the file cannot be written.
bool writeFile(const std::string& path, const std::string& bytes);

}  // namespace veskoudc::testing
