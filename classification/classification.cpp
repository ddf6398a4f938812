#include "classification/classification.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "classification/class_table.h"
#include "codepage.h"
#include "isis32.h"
#include "base/text_helpers.h"
#include "base/library_records.h"
#include "base/settings.h"

namespace veskoudc {

static_assert(ISIS_TERM_SIZE == 31, "a term record holds a key of 30 bytes and its zero");
static_assert(2 + ClassificationReader::kMaxNotationLength + 1 == ISIS_TERM_SIZE,
              "a notation and its prefix fill a term record");

ClassificationReader::ClassificationReader(int32_t space, const Settings& settings)
    : space_(space), settings_(settings) {}

std::string ClassificationReader::toWindow(std::string_view databaseText) const {
    return fromDatabaseText(databaseText, settings_.conversionSwitch);
}

std::string ClassificationReader::toDatabase(std::string_view windowText) const {
    return toDatabaseText(windowText, settings_.conversionSwitch);
}

ClassificationReader::Found ClassificationReader::lookUp(char* termRecord) const {
    Found result;
    result.postings = IsisTrmReadMap(space_, 0, termRecord);
    result.key.assign(termRecord, strnlen(termRecord, ISIS_TERM_SIZE));
    if (result.postings < 1) return result;
    int32_t posting[ISIS_POSTING_WORDS] = {};
    if (IsisTrmPostingMap(space_, 0, 1, 1, posting) == 1) result.mfn = posting[1];
    return result;
}

// "U=" keys: the term record holds "U=" and 29 zero bytes, and the notation is copied in
// after the prefix.
ClassificationReader::Found ClassificationReader::lookUpIndex(std::string_view notation) const {
    const std::string key = toDatabase(notation);
    if (!fitsKey(key)) return {};
    char term[ISIS_TERM_SIZE] = {'U', '='};
    std::memcpy(term + 2, key.data(), key.size());
    return lookUp(term);
}

// "D=" keys are copied into the term record as one zero-terminated text.
ClassificationReader::Found ClassificationReader::lookUpParent(std::string_view notation) const {
    const std::string notationKey = toDatabase(notation);
    if (!fitsKey(notationKey)) return {};
    const std::string key = "D=" + notationKey;
    char term[ISIS_TERM_SIZE] = {};
    std::memcpy(term, key.data(), key.size());
    return lookUp(term);
}

std::vector<int32_t> ClassificationReader::indexPostings(std::string_view notation) const {
    return postingsOf("U=", notation);
}

std::vector<int32_t> ClassificationReader::parentPostings(std::string_view notation) const {
    return postingsOf("D=", notation);
}

std::vector<int32_t> ClassificationReader::postingsOf(std::string_view prefix, std::string_view notation) const {
    const std::string key = std::string(prefix) + toDatabase(notation);
    if (key.size() >= ISIS_TERM_SIZE) return {};  // longer than a term key holds
    char term[ISIS_TERM_SIZE] = {};
    std::memcpy(term, key.data(), key.size());
    const int32_t count = IsisTrmReadMap(space_, 0, term);
    // Terms are stored upper-cased: the look-up found the notation's own term only when
    // the key it landed on is the key asked for, upper-cased the same way.
    std::string wanted = key;
    vesko::upperDos(wanted.data(), wanted.size());
    if (count < 1 || std::string_view(term, strnlen(term, ISIS_TERM_SIZE)) != wanted) return {};

    // Read in slices, so that a term of very many postings needs no one buffer for all.
    constexpr int32_t kSlice = 1024;
    std::vector<int32_t> mfns;
    mfns.reserve(static_cast<size_t>(std::min(count, kSlice)));
    std::vector<int32_t> postings(static_cast<size_t>(kSlice) * ISIS_POSTING_WORDS);
    for (int32_t first = 1; first <= count;) {
        const int32_t copied =
            IsisTrmPostingMap(space_, 0, first, std::min(kSlice, count - first + 1), postings.data());
        if (copied < 1) break;
        for (int32_t i = 0; i < copied; ++i) mfns.push_back(postings[static_cast<size_t>(i) * ISIS_POSTING_WORDS + 1]);
        first += copied;
    }
    return mfns;
}

ClassificationReader::Found ClassificationReader::lookUpRoot() const {
    char term[ISIS_TERM_SIZE] = {'U', '=', '.'};
    return lookUp(term);
}

bool ClassificationReader::readRecord(Shelf shelf, int32_t mfn) const { return IsisRecRead(space_, shelf, mfn) == 0; }

int ClassificationReader::occurrences(Shelf shelf, int tag) const {
    return library::fieldOccurrences(space_, shelf, tag);
}

std::string ClassificationReader::field(Shelf shelf, int tag, int occurrence) const {
    return library::field(space_, shelf, tag, occurrence);
}

std::string ClassificationReader::subfield(Shelf shelf, int tag, int occurrence, char code) const {
    return library::subfield(space_, shelf, tag, occurrence, code);
}

std::string ClassificationReader::readHeading(Shelf shelf) const {
    return field(shelf, 2) + field(shelf, 4) + field(shelf, 5);
}

std::string ClassificationReader::shownHeading(Shelf shelf) const { return toWindow(cleanText(readHeading(shelf))); }

std::string ClassificationReader::notation(Shelf shelf) const { return toWindow(field(shelf, NotationTag)); }

int32_t ClassificationReader::recordMfn(Shelf shelf) const {
    int32_t leader[ISIS_LEADER_WORDS] = {};
    return IsisRecLeaderMap(space_, shelf, leader) == 0 ? leader[0] : 0;
}

// An MFN as a field holds it: decimal digits only; 0 when the text is none.
static int32_t mfnOfField(std::string_view text) {
    int32_t mfn = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mfn);
    if (error != std::errc() || end != text.data() + text.size() || mfn < 1) return 0;
    return mfn;
}

std::vector<std::string> ClassificationReader::subordinates(Shelf shelf, int32_t* damagedAt) const {
    std::vector<std::string> notations;
    const auto addFieldsOf = [&](Shelf from) {
        const int count = occurrences(from, SubordinateTag);
        for (int occurrence = 1; occurrence <= count; ++occurrence) {
            std::string notation = field(from, SubordinateTag, occurrence);
            if (!notation.empty()) notations.push_back(toWindow(notation));
        }
    };
    if (damagedAt) *damagedAt = 0;
    addFieldsOf(shelf);

    // Follow field 13 from record to record. Each link must lead forward, to a record
    // that names this class in its field 14, so that a damaged chain ends instead of
    // going round or taking another class's subordinates.
    const Shelf chainShelf = shelf == RecordShelf ? ReferenceShelf : RecordShelf;
    const int32_t classMfn = recordMfn(shelf);
    int32_t at = classMfn;
    std::string link = field(shelf, ContinuationTag);
    while (!link.empty()) {
        const int32_t next = mfnOfField(link);
        if (classMfn < 1 || next <= at || !readRecord(chainShelf, next) ||
            mfnOfField(field(chainShelf, ContinuedClassTag)) != classMfn) {
            if (damagedAt) *damagedAt = at;
            break;
        }
        addFieldsOf(chainShelf);
        at = next;
        link = field(chainShelf, ContinuationTag);
    }
    return notations;
}

// The text T gathered over the field's occurrences decides: the field counts when it
// occurs and T is not empty at the end. An occurrence with a text ^c adds it; one
// without makes T the referenced record's heading with its field 5 once more, or adds
// the referenced notation itself when that record cannot be had. At expansion a
// referenced record without field 2 adds its fields 4 and 5 and field 5 once more
// instead of replacing T.
bool ClassificationReader::nodeFieldCounts(int tag, bool atExpansion) const {
    const int count = occurrences(RecordShelf, tag);
    std::string gathered;
    for (int occurrence = 1; occurrence <= count; ++occurrence) {
        const std::string text = subfield(RecordShelf, tag, occurrence, 'c');
        if (!text.empty()) {
            gathered += text;
            continue;
        }
        const std::string referenced = subfield(RecordShelf, tag, occurrence, 'b');
        const Found found = lookUpIndex(toWindow(referenced));
        if (found.found() && readRecord(ReferenceShelf, found.mfn)) {
            const std::string field5 = field(ReferenceShelf, 5);
            if (atExpansion && !hasField(ReferenceShelf, 2)) {
                gathered += field(ReferenceShelf, 4) + field5 + field5;
            } else {
                gathered = readHeading(ReferenceShelf) + field5;
            }
        } else {
            gathered += referenced;
        }
    }
    return count > 0 && !gathered.empty();
}

// The index list's variant: an occurrence without ^c looks up the entry's own notation.
bool ClassificationReader::entryFieldCounts(int tag, std::string_view entryNotation) const {
    const int count = occurrences(RecordShelf, tag);
    std::string gathered;
    for (int occurrence = 1; occurrence <= count; ++occurrence) {
        const std::string text = subfield(RecordShelf, tag, occurrence, 'c');
        if (!text.empty()) {
            gathered += text;
            continue;
        }
        const Found found = lookUpIndex(entryNotation);
        if (found.found() && readRecord(ReferenceShelf, found.mfn)) {
            gathered = readHeading(ReferenceShelf) + field(ReferenceShelf, 5);
        }
    }
    return count > 0 && !gathered.empty();
}

int ClassificationReader::markerOf(bool see, bool synonym) {
    if (see && synonym) return BothMarker;
    if (synonym) return SynonymMarker;
    if (see) return SeeMarker;
    return NoMarker;
}

int ClassificationReader::nodeMarker(bool atExpansion) const {
    const bool see = nodeFieldCounts(SeeTag, atExpansion);
    const bool synonym = nodeFieldCounts(SynonymTag, atExpansion);
    return markerOf(see, synonym);
}

int ClassificationReader::entryMarker(std::string_view entryNotation) const {
    const bool see = entryFieldCounts(SeeTag, entryNotation);
    const bool synonym = entryFieldCounts(SynonymTag, entryNotation);
    return markerOf(see, synonym);
}

std::string ClassificationReader::cleanText(std::string_view text) { return vesko::classification::cleanHeading(text); }

std::string ClassificationReader::treeText(std::string_view notation, std::string_view heading) {
    std::string text = displayText(notation, heading);
    if (text.size() > static_cast<size_t>(kTreeTextLength)) text.resize(kTreeTextLength);
    return text;
}

}  // namespace veskoudc
