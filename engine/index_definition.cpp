/*
 * Turns an index definition text into rules, applies them to one record's fields to feed terms and
 * postings to an InvertedFileBuilder, and runs that over every record of a master file to build
 * the inverted file. parse() must fill the rules before indexRecord() or buildInvertedFile() can
 * use them. buildInvertedFile() reads each live record through the vesko32 calls, converts its
 * text from code page 1251 to 866, and passes it to indexRecord(). Each term is the rule's prefix
 * followed by the value, cut to the maximum term length. The builder writes the files only after
 * the last record.
 */
#include "index_definition.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>

#include "codepage.h"
#include "inverted_layout.h"
#include "vesko32.h"

namespace vesko {
namespace {

// Digits count as word characters, and so does any character whose 1251 upper and lower forms
// differ once converted from 866; punctuation and signs therefore split words.
bool isLetterOrDigit(unsigned char c866) {
    if (c866 >= '0' && c866 <= '9') return true;
    unsigned char c = dosToWin(c866);
    return upper1251(c) != lower1251(c);
}

// Only spaces are stripped, not tabs; a text of spaces alone gives an empty string, which add()
// later skips.
std::string trimmed(const std::string& s) {
    std::size_t from = s.find_first_not_of(' ');
    if (from == std::string::npos) return {};
    return s.substr(from, s.find_last_not_of(' ') - from + 1);
}

std::vector<std::string> tokens(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

unsigned char upperLatin(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

}  // namespace

// Blank lines and lines whose first token starts with "#" are skipped; the first bad line stops
// parsing, and its 1-based number goes into the error text.
bool IndexDefinition::parse(const std::string& text, IndexDefinition* out, std::string* error) {
    out->rules_.clear();
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> t = tokens(line);
        if (t.empty() || t[0][0] == '#') continue;
        auto bad = [&](const std::string& why) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (t.size() > 3) return bad("expected TAG TECHNIQUE [PREFIX], found more");
        if (t.size() < 2) return bad("expected TAG TECHNIQUE [PREFIX]");
        IndexRule rule;
        char* end = nullptr;
        long tag = std::strtol(t[0].c_str(), &end, 10);
        // The end check rejects tokens such as "12a"; the range is checked on the long, so an
        // overflowing number is rejected too.
        if (*end != '\0' || tag < 1 || tag > inverted::kMaxPostingTag)
            return bad("the tag \"" + t[0] + "\" is not a number from 1 to 65535");
        rule.tag = static_cast<int>(tag);
        const std::string& technique = t[1];
        if (technique == "field") {
            rule.technique = IndexTechnique::WholeField;
        } else if (technique == "words") {
            rule.technique = IndexTechnique::Words;
        } else if (technique == "owner") {
            if (t.size() == 3) return bad("an owner rule takes no prefix");
            rule.technique = IndexTechnique::Owner;
        } else if (technique.rfind("subfields:", 0) == 0 && technique.size() > 10) {
            rule.technique = IndexTechnique::Subfields;
            for (char c : technique.substr(10)) {
                // Codes are stored uppercased, so "a" and "A" in a definition match the same
                // subfields.
                unsigned char u = upperLatin(static_cast<unsigned char>(c));
                if (!((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '*'))
                    return bad("a subfield code is a Latin letter, a digit or \"*\", not \"" + std::string(1, c) + "\"");
                rule.subfieldCodes += static_cast<char>(u);
            }
        } else {
            return bad("the technique \"" + technique + "\" is none of field, subfields:CODES, words, owner");
        }
        if (t.size() == 3 && !utf8ToDos(t[2], &rule.prefix))
            return bad("the prefix is not UTF-8 text of code page 866 characters");
        // The prefix must leave at least one byte for the value: a prefix one byte shorter than
        // the limit passes, one of full length is rejected.
        if (rule.prefix.size() >= static_cast<std::size_t>(inverted::kMaxTermLength))
            return bad("the prefix leaves no room in a term of 30 bytes");
        out->rules_.push_back(rule);
    }
    if (out->rules_.empty()) {
        *error = "the definition holds no rule";
        return false;
    }
    return true;
}

bool IndexDefinition::indexRecord(std::int32_t mfn, const std::vector<Field>& fields, InvertedFileBuilder* builder,
                                  std::string* error) const {
    // The first owner rule whose tag occurs decides, using that tag's first field: a field holding
    // " 42 " files every posting of this record under MFN 42.
    for (const IndexRule& rule : rules_) {
        if (rule.technique != IndexTechnique::Owner) continue;
        auto owner = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.tag == rule.tag; });
        if (owner == fields.end()) continue;
        char* end = nullptr;
        std::string text = trimmed(owner->text);
        long value = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || value < 1 || value > inverted::kMaxPostingMfn) {
            *error = "field " + std::to_string(rule.tag) + " names the record it continues by \"" + owner->text +
                     "\", which is no MFN";
            return false;
        }
        mfn = static_cast<std::int32_t>(value);
        break;
    }
    // Counts occurrences per tag in field order, so tags 200, 300, 200 get occurrences 1, 1, 2.
    std::vector<std::pair<int, int>> occurrences;  // tag, occurrences so far
    std::string term;                              // the term at hand, its room kept
    for (const Field& field : fields) {
        int occurrence = 1;
        for (auto& [tag, count] : occurrences)
            if (tag == field.tag) occurrence = ++count;
        if (occurrence == 1) occurrences.push_back({field.tag, 1});

        for (const IndexRule& rule : rules_) {
            if (rule.tag != field.tag) continue;
            // Numbers the terms one rule yields from one field occurrence, from 1; empty values do
            // not advance it.
            int word = 0;
            auto add = [&](std::string_view value) {
                if (value.empty()) return true;
                term.assign(rule.prefix);
                term.append(value);
                // The cut can fall inside the value, so two long values that differ only past the
                // limit become one term.
                if (term.size() > static_cast<std::size_t>(inverted::kMaxTermLength)) term.resize(inverted::kMaxTermLength);
                return builder->add(term, Posting{mfn, field.tag, occurrence, ++word}, error);
            };
            const std::string& text = field.text;
            switch (rule.technique) {
            case IndexTechnique::WholeField:
                if (!add(trimmed(text))) return false;
                break;
            case IndexTechnique::Subfields:
                // For "ab^cX^dY": at 0 gives "ab" with code "*", then at 4 gives "X" with code
                // text[3] "c", then at 7 gives "Y" with code "d"; at becomes 10 and the loop ends.
                for (std::size_t at = 0; at <= text.size();) {
                    // The part [at, end) is the text before the first subfield (code "*")
                    // or a subfield whose "^" and code stand at at - 2.
                    std::size_t end = text.find('^', at);
                    if (end == std::string::npos) end = text.size();
                    char code = at == 0 ? '*' : static_cast<char>(upperLatin(static_cast<unsigned char>(text[at - 1])));
                    // Text that starts with "^" has an empty part before its first subfield, which
                    // is not offered as code "*".
                    bool wanted = rule.subfieldCodes.find(code) != std::string::npos && (at > 0 || end > 0);
                    if (wanted && !add(trimmed(text.substr(at, end - at)))) return false;
                    at = end + 2;
                }
                break;
            case IndexTechnique::Words:
                for (std::size_t i = 0; i < text.size();) {
                    // The code letter after "^" never joins a word: "^aword" yields "word".
                    if (text[i] == '^') {  // a subfield delimiter and its code separate words
                        i += 2;
                        continue;
                    }
                    std::size_t start = i;
                    while (i < text.size() && isLetterOrDigit(static_cast<unsigned char>(text[i]))) ++i;
                    // A character that is not a letter or digit is skipped on its own.
                    if (i == start) {
                        ++i;
                        continue;
                    }
                    if (!add(std::string_view(text).substr(start, i - start))) return false;
                }
                break;
            case IndexTechnique::Owner:
                break;
            }
        }
    }
    return true;
}

bool buildInvertedFile(const std::string& path, const IndexDefinition& definition, const InvertedFileOptions& options,
                       const std::function<void(std::int64_t done, std::int64_t total)>& progress,
                       std::uint64_t* postings, std::string* error) {
    struct Closer {
        void operator()(MstHandle* h) const { isisclosemst(h); }
    };
    // The deleter closes the master file on every return path.
    std::unique_ptr<MstHandle, Closer> h(isisinitmst(path.c_str(), 0));
    if (!h) {
        *error = "cannot open the master file of " + path;
        return false;
    }
    std::int32_t next = isismaxmfn(h.get());
    // A next MFN below 1 means the control record could not be read.
    if (next < 1) {
        *error = "cannot read the control record of " + path;
        return false;
    }
    InvertedFileBuilder builder(options);
    std::vector<Field> fields;
    const std::int64_t total = next - 1;
    // Progress comes about every 1/200 of the records; with 1000 records the step is 5, and with
    // fewer than 200 it is 1, so every record reports.
    const std::int64_t step = std::max<std::int64_t>(1, total / 200);
    for (std::int32_t mfn = 1; mfn < next; ++mfn) {
        if (progress && (mfn - 1) % step == 0) progress(mfn - 1, total);
        std::int32_t status = isisrecord(h.get(), mfn);
        // Deleted records add no terms; any other status that is not OK stops the whole build.
        if (status == VESKO_LOGICALLY_DELETED || status == VESKO_PHYSICALLY_DELETED) continue;
        if (status != VESKO_OK) {
            *error = "record " + std::to_string(mfn) + " cannot be read (code " + std::to_string(status) + ")";
            return false;
        }
        fields.clear();
        // Field numbers run from 1 to isisnfields().
        for (std::int32_t i = 1, n = isisnfields(h.get()); i <= n; ++i) {
            Field field{isisfldtag(h.get(), i), isisfield(h.get(), i, nullptr)};
            winToDos(field.text.data(), field.text.size());  // the engine hands out code page 1251
            fields.push_back(std::move(field));
        }
        if (!definition.indexRecord(mfn, fields, &builder, error)) {
            *error = "record " + std::to_string(mfn) + ": " + *error;
            return false;
        }
    }
    // The final call always reports total of total, even when no record was read.
    if (progress) progress(total, total);
    if (!builder.write(path, error)) return false;
    if (postings) *postings = builder.postingCount();
    return true;
}

}  // namespace vesko
