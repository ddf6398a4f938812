// Reading a built sample database in the tests: all its records at once, and the
// postings of a term, through the engine's exports.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vesko32.h"

namespace vesko::data_test {

// A record's fields, tag -> occurrences in order, text in code page 1251.
struct Record {
    std::int32_t mfn = 0;
    std::map<int, std::vector<std::string>> fields;

    const std::vector<std::string>& all(int tag) const;
    std::string first(int tag) const;  // empty when the field is absent
};

// Every active record of the database at path (without extension), by MFN from 1;
// fails the calling test when the master file does not open.
std::vector<Record> readRecords(const std::string& path);

struct Posting {
    std::int32_t mfn, tag, occurrence;
};

// The inverted file of a database, opened once.
class Dictionary {
public:
    explicit Dictionary(const std::string& path);
    ~Dictionary();
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    bool open() const { return handle_ != nullptr; }
    // The postings of the term (given in code page 1251, upper-cased here and converted
    // to 866), in order; empty when the dictionary does not hold exactly that term.
    std::vector<Posting> postings(const std::string& term1251);

private:
    TermHandle* handle_;
};

// A UTF-8 literal of the tests in code page 1251.
std::string cp1251(const char* utf8);

}  // namespace vesko::data_test
