// The index definition: which fields of a database's records yield which terms of its
// inverted file, with what prefix and by which technique. A small text file, one rule a
// line (docs/index-definition.md):
//
//   # comment
//   TAG  field              [PREFIX]   the whole field
//   TAG  subfields:CODES    [PREFIX]   each subfield named in CODES ("*": the text before
//                                      the first subfield)
//   TAG  words              [PREFIX]   each word: a run of letters and digits
//   TAG  owner                         the field holds the MFN of the record that this
//                                      one continues: every term goes to that MFN
//
// Engine-internal: veskodb index and the tests use it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "database_writer.h"
#include "inverted_file_builder.h"

namespace vesko {

enum class IndexTechnique { WholeField, Subfields, Words, Owner };

struct IndexRule {
    int tag = 0;
    IndexTechnique technique = IndexTechnique::WholeField;
    std::string subfieldCodes;  // Subfields: the codes, upper-cased Latin letters, digits or "*"
    std::string prefix;         // code page 866
};

class IndexDefinition {
public:
    // Reads a definition written in UTF-8. False (with error naming the line) when a line
    // is not a rule, or when there is no rule at all.
    static bool parse(const std::string& text, IndexDefinition* out, std::string* error);

    const std::vector<IndexRule>& rules() const { return rules_; }

    // Adds the terms that the fields of record mfn (text in code page 866) yield. Every
    // term is the prefix followed by the text, cut to 30 bytes; word numbers count from 1
    // within a field occurrence (the whole field is word 1, the subfields taken from an
    // occurrence are words 1, 2, ...). A record with a field named by an owner rule is a
    // part of the record whose MFN that field holds: its terms are posted under that MFN,
    // so that a search finds the whole record and never the part. False (with error) when
    // the builder refuses a term or the owner field holds no MFN.
    bool indexRecord(std::int32_t mfn, const std::vector<Field>& fields, InvertedFileBuilder* builder,
                     std::string* error) const;

private:
    std::vector<IndexRule> rules_;
};

// Builds the inverted file of the database at path from its master file: every active
// record (deleted ones are left out) is read through the engine and indexed. progress,
// when given, is called now and then with the records done and the records in all.
bool buildInvertedFile(const std::string& path, const IndexDefinition& definition, const InvertedFileOptions& options,
                       const std::function<void(std::int64_t done, std::int64_t total)>& progress,
                       std::uint64_t* postings, std::string* error);

}  // namespace vesko
