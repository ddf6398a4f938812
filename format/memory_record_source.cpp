// Records held in memory, for tests, fuzzing and benchmarks.
#include <algorithm>
#include <cctype>

#include "record_source.h"

namespace vesko::format {

// Each directory position is the length of the record's data before that field's text is added, so
// fields of 3 and 5 bytes get pos 0 and 3. The MFN is the record count after adding, which makes
// the first record 1.
std::int64_t MemoryRecordSource::addRecord(const std::vector<Field>& fields) {
    StoredRecord& r = records_.emplace_back();
    for (const Field& f : fields) {
        r.directory.push_back({f.tag, static_cast<std::int32_t>(r.data.size()), static_cast<std::int32_t>(f.text.size())});
        r.data += f.text;
    }
    // The view is filled only after the loop because push_back and += may move the vector and
    // string buffers it points into; the record is not changed afterwards.
    std::int64_t mfn = static_cast<std::int64_t>(records_.size());
    r.view = {mfn, r.directory.data(), r.directory.size(), reinterpret_cast<const unsigned char*>(r.data.data()),
              r.data.size()};
    return mfn;
}

void MemoryRecordSource::setUnreadable(std::int64_t mfn) {
    if (mfn >= 1 && mfn <= maxMfn()) records_[static_cast<std::size_t>(mfn - 1)].readable = false;
}

void MemoryRecordSource::setCurrent(std::int64_t mfn) { current_ = mfn; }

void MemoryRecordSource::addTerm(std::string key, std::int64_t mfn) { terms_.emplace_back(std::move(key), mfn); }

const RecordView& MemoryRecordSource::currentRecord() const {
    // An MFN from setCurrent that is out of range, or a source with no records, gives the empty
    // view, which has no entries.
    if (current_ < 1 || current_ > maxMfn()) return empty_;
    return records_[static_cast<std::size_t>(current_ - 1)].view;
}

std::int64_t MemoryRecordSource::maxMfn() const { return static_cast<std::int64_t>(records_.size()); }

const RecordView* MemoryRecordSource::openReference(std::int64_t mfn) {
    if (mfn < 1 || mfn > maxMfn() || !records_[static_cast<std::size_t>(mfn - 1)].readable) return nullptr;
    // Only a successful open is stacked; closeReference pops the latest, and openReferenceCount
    // shows what is still open.
    openReferences_.push_back(mfn);
    return &records_[static_cast<std::size_t>(mfn - 1)].view;
}

void MemoryRecordSource::closeReference() {
    if (!openReferences_.empty()) openReferences_.pop_back();
}

std::int64_t MemoryRecordSource::firstPostingMfn(std::string_view key) {
    // Exact, case-sensitive match; of keys added twice, the first added wins.
    for (const auto& [term, mfn] : terms_)
        if (term == key) return mfn;
    return 0;
}

std::string MemoryRecordSource::fieldText(std::int32_t tag, std::int32_t occurrence, char code) {
    const RecordView& r = currentRecord();
    std::int32_t count = 0;
    for (std::size_t i = 0; i < r.entryCount; ++i) {
        // Only entries of the tag with nonzero length reach ++count, so occurrences count from 1
        // among them and an occurrence of 0 or less never matches.
        if (r.directory[i].tag != tag || r.directory[i].len == 0 || ++count != occurrence) continue;
        std::string_view text = r.entryText(i);
        if (code == 0) return std::string(text);
        // A subfield is "^" plus its code, compared case-blindly, and runs to the next "^": in
        // "x^aAB^bC", code 'b' gives "C". Only this occurrence is searched.
        for (std::size_t j = 0; j + 1 < text.size(); ++j) {
            if (text[j] == '^' && std::toupper(static_cast<unsigned char>(text[j + 1])) == std::toupper(static_cast<unsigned char>(code))) {
                std::string_view rest = text.substr(j + 2);
                return std::string(rest.substr(0, rest.find('^')));
            }
        }
        return {};
    }
    return {};
}

}  // namespace vesko::format
