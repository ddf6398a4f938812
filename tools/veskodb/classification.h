// Classifications from the exchange forms (SKOS, MARC 21 classification records) turned
// into a classification database in the layout that the workstation's navigator reads,
// and what was reported on the way; docs/classification.md states the mapping.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "database_writer.h"
#include "text_encoding.h"

namespace vesko::classification {

// A notation must fit a 30-character term after "U=" or "D=".
constexpr std::size_t kLongestNotation = 28;
// The description records before the root.
constexpr int kDescriptionRecords = 8;
constexpr const char* kRootNotation = ".";
constexpr std::int32_t kRootMfn = kDescriptionRecords + 1;

// A class whose subordinates do not fit its record carries the rest in continuation
// records, written after the last class: field 13 of a record holds the MFN of the record
// that continues it, field 14 of a continuation record the MFN of the class record (or
// root) that it continues. The index definition's owner rule on field 14 posts the
// continuation's terms under that class.
constexpr int kContinuedInTag = 13;
constexpr int kContinuesTag = 14;

// A link from one concept to another: to the other's place in Source::concepts (a SKOS
// resource) or by its notation (MARC 21). target is the notation, or the key of a SKOS
// target that is none of the concepts, for reports. References carry the texts that go with them in subfields
// a and c.
constexpr std::size_t kNoConcept = static_cast<std::size_t>(-1);
struct Link {
    std::string target;
    bool byNotation = false;
    std::size_t concept_ = kNoConcept;
    std::string textBefore, textAfter;  // UTF-8
};

// A concept as a reader found it, texts in UTF-8.
struct SourceConcept {
    std::string key;       // URI, blank node or "record N": names the concept in reports
    std::string notation;  // empty when it has none
    std::string label;
    std::string note;
    std::vector<Link> broader, narrower, related;
    bool udcNotation = false;  // the notation is typed as a UDC notation
};

// The problems that the summary reports, each with the items it names.
enum class Problem {
    NoNotation,
    DuplicateNotation,
    LongNotation,
    Cycle,
    DanglingReference,
    SimplifiedText,
    LeftOutOfRecord,
    LongText,
    DamagedRecord,
    RecordWithoutClass,
    NoLabel,
    HierarchyConflict,
    CollectionWithoutNotation,
};

class Report {
public:
    void add(Problem problem, std::string item);
    bool empty() const { return items_.empty(); }
    std::size_t count(Problem problem) const;
    // The summary's lines, one kind of problem after another, each naming its items (at
    // most kListed of them, then how many more).
    std::string summary() const;
    static constexpr std::size_t kListed = 20;

private:
    std::map<Problem, std::vector<std::string>> items_;
};

// What a reader hands over: the concepts in file order and the scheme's title.
struct Source {
    std::string title;
    std::vector<SourceConcept> concepts;
    long long labelsByFallback = 0;  // labels taken by the fallback order
};

// Reads FILE into source; the format is one of "turtle", "rdfxml", "ntriples", "iso2709",
// "marcxml". language chooses the SKOS labels; encoding is the page of ISO 2709 records
// whose leader does not declare UTF-8. A syntax error returns false with why (file,
// line and column); damaged ISO 2709 records are skipped into report.
struct ReadOptions {
    std::string format;
    std::string language = "ru";
    Encoding encoding = Encoding::Utf8;
};
bool readSource(const std::string& file, const ReadOptions& options, Source* source, Report* report, std::string* why);

// The format of a file recognised from its first bytes: "iso2709" (a leader of digits),
// "marcxml" (XML in the MARC 21 slim namespace or with a <record> or <collection> root),
// "rdfxml" (other XML), else "turtle" (which N-Triples files are too).
std::string recogniseFormat(const std::string& file);

// The database records: the description records 1 to 8, the root ".", then one record
// per class in the tree's order (each class before its subordinates, subordinates in
// notation order). description3to7 are records 3 to 7 as the sample has them.
struct Layout {
    std::vector<Record> records;
    long long classes = 0, levels = 0, references = 0, continuations = 0;
    std::vector<std::pair<std::string, std::string>> mainClasses;  // notation, heading (866)
};
// Where the hierarchy comes from: the broader and narrower links of the file, the notations
// (each class under the class whose notation is the longest proper prefix of its own that
// ends at a boundary of the notation's syntax), or both: the links where a class has them,
// its notation where it has none, a notation that disagrees with a link reported.
enum class Hierarchy { Skos, Notation, Both };
// The syntax that gives a notation's boundaries: UDC for notations typed as UDC (Auto) or
// for all (Udc); otherwise Plain.
enum class NotationSyntax { Auto, Udc, Plain };
struct LayoutOptions {
    Hierarchy hierarchy = Hierarchy::Both;
    NotationSyntax syntax = NotationSyntax::Auto;
};
Layout buildLayout(const Source& source, const std::vector<Record>& description3to7, const LayoutOptions& options,
                   Report* report);

// Into *boundaries: the lengths of the proper prefixes of notation that end at a boundary
// of its syntax, longest first. Plain: before a sign that is no letter or digit, and where
// letters and digits meet ("QA76.73": "QA76", "QA"). UDC: between the digits of a number,
// before its point, and before the sign that begins an auxiliary or a relation ("(", "\"",
// "=", "-", ":", "+", "/", "'", "*", "["), never inside brackets or quotes ("538.9(470)":
// "538.9", "538", "53", "5").
void notationBoundaries(std::string_view notation, bool udc, std::vector<std::size_t>* boundaries);

// The label in language, or by the fallback order: a label without a language tag, then
// Russian, then English, then the first one given. labels are (language, text) in file
// order; *fallback tells whether language itself had none. A tag matches a language when
// it is that language or one of its forms ("de" takes "de-DE"), or when it is the
// language's primary subtag ("de-DE" takes "de"), letter case aside.
bool languageMatches(const std::string& tag, const std::string& language);
std::string chooseLabel(const std::vector<std::pair<std::string, std::string>>& labels, const std::string& language,
                        bool* fallback);

// The field 5 that holds a note (skos_export.h reads the note back: noteOfField).
std::string noteField(const std::string& note);

}  // namespace vesko::classification
