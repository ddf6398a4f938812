// The format exports of libvesko32.so: IsisGetFmt loads a format into an MstHandle and
// IsisFormat formats the handle's current record with it, reading other records (REF)
// and the dictionary (L) through the engine itself. Formats call the built-in UNIFOR,
// whose counter lives in the handle.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codepage.h"
#include "engine_formatting.h"
#include "export_guard.h"
#include "format_file.h"
#include "mst_layout.h"
#include "unifor.h"

namespace vesko::format {
namespace {

// A record read for REF, in buffers of its own, laid out like the record area.
struct ReferenceRecord {
    // Holds the leader followed by the directory entries, as viewOf reads them at kLeaderSize plus
    // kEntrySize per entry.
    unsigned char leader[VESKO_DIRECTORY_ROOM];
    char data[VESKO_FIELD_DATA_ROOM + 1];
    int dataLength = 0;
    // Filled by viewOf. The view points into this array and into data, so the struct must not move
    // once the view is built.
    std::array<DirectoryEntry, VESKO_MAX_FIELDS> directory;
    RecordView view;
};

// The interpreter's view of a record laid out as in the record area.
RecordView viewOf(const unsigned char* leader, const char* data, int dataLength,
                  std::array<DirectoryEntry, VESKO_MAX_FIELDS>& directory) {
    // The count comes from the record, so it is clamped to the array. A negative count gives an
    // empty view, and a count over VESKO_MAX_FIELDS keeps only the first VESKO_MAX_FIELDS entries.
    const int count = std::clamp<int>(getI16(leader + kLeaderFieldCount), 0, VESKO_MAX_FIELDS);
    for (int i = 0; i < count; ++i) {
        const unsigned char* entry = leader + kLeaderSize + i * kEntrySize;
        directory[static_cast<std::size_t>(i)] = {getI16(entry + kEntryTag), getI16(entry + kEntryPos),
                                                  getI16(entry + kEntryLen)};
    }
    return RecordView{getI32(leader + kLeaderMfn), directory.data(), static_cast<std::size_t>(count),
                      reinterpret_cast<const unsigned char*>(data), static_cast<std::size_t>(dataLength)};
}

class EngineRecordSource final : public RecordSource {
public:
    EngineRecordSource(MstHandle* h, TermHandle* t) : h_(h), t_(t) {
        maxMfn_ = isismaxmfn(h) - 1;
        // The view is taken once, from the handle's record area as it is when the source is made.
        current_ = viewOf(h->record_area, h->field_data, h->field_data_length, directory_);
    }

    const RecordView& currentRecord() const override { return current_; }
    std::int64_t maxMfn() const override { return maxMfn_; }

    // Only an active record is returned; the record area stays as it was.
    const RecordView* openReference(std::int64_t mfn) override {
        // When the control record's write-lock word is zero, the control record is read again
        // before the MFN range is checked; a failed refresh gives no record.
        if (getI32(h_->control + kControlWriteLock) == 0 && refreshControl(h_) != VESKO_OK) return nullptr;
        // With a next MFN of 11, MFNs 1 through 10 are accepted.
        if (mfn < 1 || mfn > nextMfnOf(h_) - 1) return nullptr;
        bool logicallyDeleted = false;
        std::int64_t position = 0;
        // A logically deleted record gives null, just as a missing one does.
        if (locateRecord(h_, static_cast<std::int32_t>(mfn), &logicallyDeleted, &position) != VESKO_OK ||
            logicallyDeleted)
            return nullptr;
        auto reference = std::make_unique<ReferenceRecord>();
        SplitRecord into{reference->leader, reference->data, &reference->dataLength};
        // The split read fills this reference's own leader and data buffers.
        if (readRecordAt(h_, position, RecordTarget::Split, &into) != VESKO_OK) return nullptr;
        reference->view = viewOf(reference->leader, reference->data, reference->dataLength, reference->directory);
        // Each reference is held by a unique_ptr, so its view's pointers survive the vector
        // growing. The vector works as a stack with the innermost REF last, and closeReference
        // drops that one.
        references_.push_back(std::move(reference));
        return &references_.back()->view;
    }
    void closeReference() override {
        if (!references_.empty()) references_.pop_back();
    }

    std::int64_t firstPostingMfn(std::string_view key) override {
        if (!t_) return 0;
        char term[VESKO_TERM_SIZE] = {};
        // The key is cut short enough to keep the zero byte left by term's initialization.
        std::size_t n = std::min<std::size_t>(key.size(), VESKO_TERM_SIZE - 1);
        std::memcpy(term, key.data(), n);
        winToDos(term, n);
        // Zero stands for no posting, both when the term is not found and when it has no postings.
        if (isisfind(t_, term) != 0 || isisnxtpost(t_) != 0) return 0;
        return isisposting(t_, 1);
    }

    std::string fieldText(std::int32_t tag, std::int32_t occurrence, char code) override {
        std::int32_t index = isisfieldn(h_, tag, occurrence);
        // Index 0 means the tag has no such occurrence.
        if (index == 0) return {};
        const char codes[2] = {code, '\0'};
        return isisfield(h_, index, codes);
    }

    // Always empty here, whatever the handle holds.
    std::string masterFileDirectory() const override { return {}; }

    // Formats reach the built-in UNIFOR only.
    bool callExternalFunction(std::string_view name, std::string_view input, char* output, std::size_t outputSize,
                              int lineWidth, int selector) override;

private:
    MstHandle* h_;
    TermHandle* t_;
    std::int64_t maxMfn_ = 0;
    std::array<DirectoryEntry, VESKO_MAX_FIELDS> directory_;
    RecordView current_;
    std::vector<std::unique_ptr<ReferenceRecord>> references_;
};

class EngineUniforHost final : public UniforHost {
public:
    EngineUniforHost(EngineRecordSource& source, MstHandle* h) : source_(source), h_(h) {}
    std::string fieldText(int tag, int occurrence, char code) override { return source_.fieldText(tag, occurrence, code); }
    // The counter lives in the handle, so it carries over between IsisFormat calls on that handle.
    std::uint32_t* counter() override { return &h_->format_counter; }

private:
    EngineRecordSource& source_;
    MstHandle* h_;
};

bool EngineRecordSource::callExternalFunction(std::string_view name, std::string_view input, char* output,
                                              std::size_t outputSize, int, int selector) {
    // A zero outputSize would make outputSize - 1 wrap around in the copy below.
    if (name != "UNIFOR" || outputSize == 0) return false;
    std::string argument(input);  // the whole text, whatever its length
    // Zero-filled, so strlen stops at the start if unifor writes nothing.
    std::vector<char> result(kUniforResultSize);
    EngineUniforHost host(*this, h_);
    // The line width is not used; the format's selector is passed to unifor.
    unifor(UniforCopy::Engine, host, selector, argument.data(), result.data());
    // For example, with outputSize 100 and a 150-character result, 99 characters and the zero byte
    // are written.
    std::size_t n = std::min(std::strlen(result.data()), outputSize - 1);
    std::memcpy(output, result.data(), n);
    output[n] = '\0';
    return true;
}

}  // namespace

FormatResult formatHandleRecord(MstHandle* h, TermHandle* t, int lineWidth) {
    EngineRecordSource source(h, t);
    // Reads the format from format_area2, where IsisGetFmt put it, and writes the result into
    // format_area1.
    return formatRecord(engineDialect(), h->format_area2, source, h->format_area1, VESKO_FORMAT_AREA_SIZE, lineWidth);
}

}  // namespace vesko::format

using namespace vesko::format;

extern "C" {

VESKO_API int32_t IsisGetFmt(MstHandle* h, const char* formatOrFile) {
    return vesko::guarded(-1, [&] {
        switch (loadFormat(formatOrFile, h->format_area2)) {
        case FormatSource::Literal:
            // For a literal format, format_name becomes the byte 1 followed by '*'; for a file, a
            // name is stored from the argument instead.
            h->format_name[0] = 1;
            h->format_name[1] = '*';
            return 0;
        case FormatSource::FileNotOpened: return -1;
        case FormatSource::File:
            // Only a format read from a file passes through dosToWin, in place; a literal is left
            // as given.
            vesko::dosToWin(h->format_area2, std::strlen(h->format_area2));
            // The stored name skips the first character of the argument.
            vesko::storeShortName(h->format_name, formatOrFile + 1);
            return 0;
        }
        // Reached only for a value outside the three listed.
        return -1;
    });
}

VESKO_API int32_t IsisFormat(MstHandle* h, TermHandle* t, int32_t lineWidth) {
    const int32_t error = vesko::guarded(kErrorNoMemory, [&] { return formatHandleRecord(h, t, lineWidth).error; });
    // When guarded yields kErrorNoMemory, the output area is set to an empty text; other errors
    // leave whatever the interpreter wrote.
    if (error == kErrorNoMemory) h->format_area1[0] = '\0';
    return error;
}

}  // extern "C"
