// What the format interpreter needs of a database: the record being formatted, other
// records by MFN (REF), the first posting of a term (L), field texts for the universal
// functions, and the letter-case mapping of the record text.
//
// Each library binds RecordSource to its own database access; MemoryRecordSource keeps
// records in memory for tests, fuzzing and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace vesko::format {

// One directory entry: the field occurrence's text is the len bytes of the field data
// from position pos. Entries whose len is 0 are not counted as occurrences.
struct DirectoryEntry {
    std::int32_t tag = 0;
    std::int32_t pos = 0;
    std::int32_t len = 0;
};

// A record as the interpreter reads it. The view does not own its memory; it stays
// valid as long as its RecordSource says (the current record for the whole call, a
// reference until its closeReference).
struct RecordView {
    std::int64_t mfn = 0;
    const DirectoryEntry* directory = nullptr;
    std::size_t entryCount = 0;
    const unsigned char* fieldData = nullptr;
    std::size_t fieldDataLength = 0;

    // The text of entry i, cut to the field data: a damaged directory never leads
    // outside it (an entry that points past the data has an empty or shorter text).
    std::string_view entryText(std::size_t i) const;
};

class RecordSource {
public:
    virtual ~RecordSource() = default;

    // The record of the formatting call.
    virtual const RecordView& currentRecord() const = 0;
    // The highest MFN of the database.
    virtual std::int64_t maxMfn() const = 0;
    // Opens record mfn for REF; nullptr when it cannot be read or is not active. An
    // open reference stays valid until its closeReference; references nest.
    virtual const RecordView* openReference(std::int64_t mfn) = 0;
    // Releases the most recently opened reference.
    virtual void closeReference() = 0;
    // The MFN of the first posting of the term the dictionary gives for key, 0 when none.
    virtual std::int64_t firstPostingMfn(std::string_view key) = 0;
    // The text of occurrence `occurrence` (from 1) of field tag, or of its subfield
    // `code` when code is not 0; empty when absent.
    virtual std::string fieldText(std::int32_t tag, std::int32_t occurrence, char code) = 0;
    // The directory of the database's master file ("" when the binding has none).
    virtual std::string masterFileDirectory() const = 0;
    // Calls the external function `name` (upper case, at most 9 characters) of a "&"
    // call with its input text; it writes a zero-terminated result of at most
    // outputSize - 1 bytes into output. Returns false when no such function can be
    // reached (the call then writes nothing). The default reaches none.
    virtual bool callExternalFunction(std::string_view name, std::string_view input, char* output,
                                      std::size_t outputSize, int lineWidth, int selector) {
        (void)name, (void)input, (void)output, (void)outputSize, (void)lineWidth, (void)selector;
        return false;
    }
};

// Records held in memory. Records are numbered from 1 in the order they are added; the
// first added is the current record unless setCurrent says otherwise.
class MemoryRecordSource final : public RecordSource {
public:
    struct Field {
        std::int32_t tag;
        std::string text;
    };

    // Adds a record and returns its MFN.
    std::int64_t addRecord(const std::vector<Field>& fields);
    // Marks a record as not readable by REF (like a deleted record).
    void setUnreadable(std::int64_t mfn);
    void setCurrent(std::int64_t mfn);
    // Terms for firstPostingMfn.
    void addTerm(std::string key, std::int64_t mfn);

    const RecordView& currentRecord() const override;
    std::int64_t maxMfn() const override;
    const RecordView* openReference(std::int64_t mfn) override;
    void closeReference() override;
    std::int64_t firstPostingMfn(std::string_view key) override;
    std::string fieldText(std::int32_t tag, std::int32_t occurrence, char code) override;
    std::string masterFileDirectory() const override { return {}; }

    // References opened and not yet closed (tests check that REF closes what it opens).
    int openReferenceCount() const { return static_cast<int>(openReferences_.size()); }

private:
    struct StoredRecord {
        std::vector<DirectoryEntry> directory;
        std::string data;
        RecordView view;
        bool readable = true;
    };
    std::deque<StoredRecord> records_;  // a deque keeps the views' pointers stable
    std::int64_t current_ = 1;
    std::vector<std::int64_t> openReferences_;
    std::vector<std::pair<std::string, std::int64_t>> terms_;
    RecordView empty_;
};

}  // namespace vesko::format
