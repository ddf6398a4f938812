// Building a database's inverted file (the six files of inverted_layout.h) from
// (term, posting) pairs. Engine-internal: veskodb, the tests and the benchmarks use it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "inverted_layout.h"
#include "string_numbers.h"

namespace vesko {

// One place where a term occurs. Limits: MFN 1 .. 16777215, tag, occurrence and word
// number 0 .. 65535, 255 and 65535 (what a posting's 8 bytes hold).
struct Posting {
    std::int64_t mfn = 0;
    std::int64_t tag = 0;
    std::int64_t occurrence = 0;
    std::int64_t word = 0;
};

struct InvertedFileOptions {
    int shortOrder = inverted::kMaxShortOrder;  // 1 .. 18: nodes and leaves hold 2 x order
    int longOrder = inverted::kMaxLongOrder;    // 1 .. 7
    // The most postings one segment holds; a term with more gets a chain of segments.
    std::int64_t segmentSize = INT32_MAX;
    // For the readers' tests: an empty segment before each segment of every term.
    bool emptySegments = false;
};

class InvertedFileBuilder {
public:
    explicit InvertedFileBuilder(const InvertedFileOptions& options = {});

    // Adds a posting of term (code page 866). The term is upper-cased by the ucdos rules
    // and loses its trailing blanks; a posting added twice is stored once. False (with
    // error) when the term is then empty, longer than 30 bytes or holds a zero byte, or a
    // number of the posting is out of range.
    bool add(std::string_view term, const Posting& posting, std::string* error);

    // Writes the inverted file of path (the database path without extension): the six
    // files are written under temporary names beside the old ones, then renamed over them
    // while an exclusive lock is held on the old .cnt file (see inverted_file_lock.h).
    // False (with error) when the options are out of range or a file cannot be written;
    // the old files then stay as they were.
    bool write(const std::string& path, std::string* error);

    // Sorts each term's postings, drops those added twice, and gives the terms in
    // dictionary order (as keys padded with blanks); false (with error) when a term has
    // more postings than a segment header counts. write() begins with this. The terms
    // stay valid until the next add().
    bool sortTerms(std::vector<std::string_view>* terms, std::string* error);
    // The postings of a term that sortTerms() gave, packed as the big-endian value of
    // their 8 bytes (MFN, tag, occurrence, word number from the highest bits down); none
    // for a term never added. Valid until the next add().
    std::span<const std::uint64_t> postingsOf(std::string_view term) const;

    std::size_t termCount() const { return terms_.size(); }
    // Postings added so far; after write() without those added twice.
    std::uint64_t postingCount() const { return postingCount_; }

private:
    // Groups the postings added by term (dropping those added twice) and sorts the terms.
    bool group(std::string* error);
    // The term numbers in dictionary order into sorted_.
    void sortTermNumbers();

    InvertedFileOptions options_;
    StringNumbers terms_;  // the keys of the terms added
    // The postings as added, each with its term's number; a posting is packed as the
    // big-endian value of its 8 bytes, so that sorting the numbers sorts the postings.
    struct Added {
        std::uint32_t term;
        std::uint64_t posting;
    };
    std::vector<Added> added_;
    // What group() makes: the postings term by term, in order and each once (term t's
    // from groupStart_[t] to groupStart_[t + 1]), and the term numbers in dictionary order.
    std::vector<std::uint64_t> grouped_;
    std::vector<std::size_t> groupStart_;
    std::vector<std::uint32_t> sorted_;
    std::uint64_t postingCount_ = 0;
    std::string key_;  // the key that add() makes
};

}  // namespace vesko
