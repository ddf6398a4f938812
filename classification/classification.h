// Reading the classification database as the navigator reads it, through the database
// library on the space of the searched database.
//
// Each UDC index has one index record:
//   3        its notation
//   2, 4, 5  the three parts of its heading, shown joined without a separator
//   12       its subordinates, one notation per occurrence
//   13       when they do not all fit: the MFN of the continuation record with the next
//            of them (a continuation record: 14 the MFN of its class, 12 more
//            subordinates, 13 the next continuation when more follow; always a later
//            record)
//   10, 11   see and synonym references, one per occurrence: ^b the referenced notation,
//            ^a and ^c texts that go with the reference
// and the inverted file holds "U=" + notation (leading to its record), "D=" + notation
// (leading to the record of the index directly above) and "U=." (leading to the root,
// whose field 12 lists the top-level classes).
//
// A term that leads to a record is taken at its first posting. A look-up lands on the
// first term not below its key, so a notation without a term of its own gives the
// record of the next term in key order; only the root's look-up checks where it landed.
//
// Term keys: a term record is 31 bytes, a key of at most 30 and its zero; the prefix
// takes two, so a notation of more than 28 characters (kMaxNotationLength) has no key.
// Such a notation is refused: its look-up finds nothing, instead of a cut key landing on
// another index.
//
// Records are read onto two shelves: RecordShelf for the record at hand and
// ReferenceShelf for a record that it refers to. Texts in and out of this class are
// window text (code page 1251) except where a function says "database text".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/library_records.h"

namespace veskoudc {

struct Settings;

class ClassificationReader {
public:
    static constexpr int kFieldRoom = library::kFieldRoom;  // the most bytes of a field or subfield read
    static constexpr int kMaxNotationLength = 28;
    static constexpr int kTreeTextLength = 255;  // a tree node's text is cut there
    enum Shelf { RecordShelf = 0, ReferenceShelf = 1 };
    enum Tag {
        NotationTag = 3,
        SeeTag = 10,
        SynonymTag = 11,
        SubordinateTag = 12,
        ContinuationTag = 13,
        ContinuedClassTag = 14
    };
    // Reference markers: the images of TesImageList that a node or an entry shows.
    enum Marker { NoMarker = -1, SynonymMarker = 4, SeeMarker = 5, BothMarker = 6 };

    struct Found {
        int32_t postings = 0;  // the term's number of postings; below 1 when none was found
        int32_t mfn = 0;       // its first posting's MFN (0 when there is none)
        std::string key;       // the key that the look-up landed on (database text)
        bool found() const { return postings > 0; }
    };

    // space: the searched database's space of the database library (0 before the
    // databases open: then nothing is ever found). The settings' conversion switch is
    // read at every conversion, since it changes while the program runs.
    ClassificationReader(int32_t space, const Settings& settings);

    // The look-ups of the navigator, by notation (window text).
    Found lookUpIndex(std::string_view notation) const;   // "U=" + notation
    Found lookUpParent(std::string_view notation) const;  // "D=" + notation
    Found lookUpRoot() const;                             // "U=."
    // The MFNs of every posting of notation's own "U=" term, in posting order. Unlike
    // the other look-ups this one takes no other term: when the look-up lands on the next
    // term in key order, it gives none.
    std::vector<int32_t> indexPostings(std::string_view notation) const;
    // The same for notation's "D=" term: the MFNs of every class that names it in field 12.
    std::vector<int32_t> parentPostings(std::string_view notation) const;
    // False for a notation that no term key can hold.
    static bool fitsKey(std::string_view notation) { return notation.size() <= kMaxNotationLength; }

    // Reads record mfn onto shelf; false when it was not read (a deleted record included).
    bool readRecord(Shelf shelf, int32_t mfn) const;
    bool hasField(Shelf shelf, int tag) const { return occurrences(shelf, tag) > 0; }
    int occurrences(Shelf shelf, int tag) const;
    // Database text of an occurrence (from 1) of a field, or of one of its subfields;
    // empty when missing, at most kFieldRoom - 1 bytes.
    std::string field(Shelf shelf, int tag, int occurrence = 1) const;
    std::string subfield(Shelf shelf, int tag, int occurrence, char code) const;

    // ReadHeading: fields 2, 4 and 5 joined (database text).
    std::string readHeading(Shelf shelf) const;
    // The heading as shown: cleaned and converted.
    std::string shownHeading(Shelf shelf) const;
    // Field 3, converted.
    std::string notation(Shelf shelf) const;
    // The MFN of the record on shelf (0 when the shelf holds none).
    int32_t recordMfn(Shelf shelf) const;

    // Every subordinate of the class whose record is on shelf: the non-empty occurrences
    // of field 12 in field order, then those of its continuation records, converted. The
    // one reader of subordinates: whatever lists them goes through it. Continuation
    // records are read onto the other shelf; the class's record stays on shelf.
    // A chain that is damaged (a field 13 that names no later record, or a record that
    // does not continue this class) ends there: what was read before is kept, and
    // damagedAt, when given, receives the MFN of the record whose field 13 is bad (0 when
    // the chain is whole).
    std::vector<std::string> subordinates(Shelf shelf, int32_t* damagedAt = nullptr) const;
    // Whether the class on shelf has subordinates: in its record or continued.
    bool hasSubordinates(Shelf shelf) const {
        return hasField(shelf, SubordinateTag) || hasField(shelf, ContinuationTag);
    }

    // The reference marker of a tree node whose record is on RecordShelf. The rule for a
    // node made at expansion (atExpansion) differs from the top level's in what a
    // referenced record without field 2 gives. Reads referenced records onto
    // ReferenceShelf.
    int nodeMarker(bool atExpansion) const;
    // The reference marker of an index list entry whose record (with notation
    // entryNotation) is on RecordShelf. Reads onto ReferenceShelf.
    int entryMarker(std::string_view entryNotation) const;

    // CleanText: "<" and ">" become spaces, runs of spaces become one, and spaces at the
    // start and at the end go.
    static std::string cleanText(std::string_view text);
    // A node's or entry's text: notation, one space, heading.
    static std::string displayText(std::string_view notation, std::string_view heading) {
        return std::string(notation) + ' ' + std::string(heading);
    }
    // The same cut to kTreeTextLength characters, for the tree.
    static std::string treeText(std::string_view notation, std::string_view heading);

    std::string toWindow(std::string_view databaseText) const;
    std::string toDatabase(std::string_view windowText) const;

private:
    // Looks up the key in a term record of 31 bytes (which the library overwrites).
    Found lookUp(char* termRecord) const;
    std::vector<int32_t> postingsOf(std::string_view prefix, std::string_view notation) const;
    // Whether field tag of the node's record counts for its marker (see nodeMarker).
    bool nodeFieldCounts(int tag, bool atExpansion) const;
    bool entryFieldCounts(int tag, std::string_view entryNotation) const;
    static int markerOf(bool see, bool synonym);

    int32_t space_;
    const Settings& settings_;
};

}  // namespace veskoudc
