/*
 * Builds a test database on disk in two passes: writeRecords puts the records down first, and then
 * an inverted file builder receives each posting and writes the index at the same path. Each
 * posting's term is converted from UTF-8 to code page 866 before it becomes a key. The sample
 * functions pair thirteen records with postings that aim at chosen fields, repeated occurrences, a
 * record number past the end and a Cyrillic term. writeFile puts raw bytes on disk for tests that
 * need a hand-made file.
 */
#include "tests/term_records_fixture.h"

#include <fstream>

#include "codepage.h"
#include "inverted_file_builder.h"
#include "classification/tests/classification_fixture.h"

namespace veskoudc::testing {

std::string writeTermRecords(const std::string& path, const std::vector<vesko::Record>& records,
                             const std::vector<TermPosting>& postings) {
    // The records are written first, and their error stops the function before the builder is
    // made.
    std::string error = writeRecords(path, records);
    if (!error.empty()) return error;
    vesko::InvertedFileBuilder builder;
    for (const TermPosting& posting : postings) {
        std::string key;
        // A term with a character outside code page 866 ends the build with a message naming the
        // term, before builder.write runs; the records written above stay on disk.
        if (!vesko::utf8ToDos(posting.term, &key)) return "not a code page 866 term: " + posting.term;
        // The fourth posting value is always 1 here, whatever the TermPosting holds; the builder's
        // own error text is returned as it stands.
        if (!builder.add(key, {posting.mfn, posting.tag, posting.occurrence, 1}, &error)) return error;
    }
    if (!builder.write(path, &error)) return error;
    // The empty string is the success value that callers test with empty().
    return {};
}

std::vector<vesko::Record> termRecordsSample() {
    std::vector<vesko::Record> records;
    for (int i = 1; i <= 7; ++i) records.push_back(indexRecord({{200, "Record " + std::to_string(i)}}));
    records.push_back(indexRecord({{200, "Same"}, {200, "Same"}}));   // 8
    records.push_back(indexRecord({{200, "^aOne^bTwo"}}));            // 9
    records.push_back(indexRecord({{200, "Alpha"}, {210, "Beta"}}));  // 10
    records.push_back(indexRecord({{200, "Берёза"}}));                // 11
    records.push_back(indexRecord({{200, "Other"}}));                 // 12
    records.push_back(indexRecord({{200, "Same"}}));                  // 13
    return records;
}

std::vector<TermPosting> termRecordsSamplePostings() {
    std::vector<TermPosting> postings;
    // These postings keep the default occurrence 1, one per record 1 to 7.
    for (int mfn = 1; mfn <= 7; ++mfn) postings.push_back({"K=SEVEN", mfn, 200});
    postings.push_back({"K=TWICE", 8, 200, 1});
    postings.push_back({"K=TWICE", 8, 200, 2});
    postings.push_back({"K=SUB", 9, 200});
    postings.push_back({"K=TAGGED", 10, 200});
    postings.push_back({"K=TAGGED", 10, 210});
    // K=PAST gives MFN 99 before MFN 1, so its postings reach the builder out of MFN order, and
    // one of them names a record past the thirteen written.
    postings.push_back({"K=PAST", 99, 200});
    postings.push_back({"K=PAST", 1, 200});
    postings.push_back({"K=БЕРЁЗА", 11, 200});
    // K=ECHO repeats record 8's two occurrences and adds record 12, whose text differs from record
    // 8's, and record 13, whose text matches it.
    postings.push_back({"K=ECHO", 8, 200, 1});
    postings.push_back({"K=ECHO", 8, 200, 2});
    postings.push_back({"K=ECHO", 12, 200});
    postings.push_back({"K=ECHO", 13, 200});
    return postings;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    // The stream's state after the write reports a failed open or a failed write as false.
    return static_cast<bool>(file);
}

}  // namespace veskoudc::testing
