#include "search/full_display.h"

#include <algorithm>
#include <cstring>

#include "isis32.h"
#include "shared_file.h"
#include "base/text_helpers.h"

namespace veskoudc {

namespace {

constexpr int32_t kTermSlot = 0;
constexpr int32_t kRecordShelf = 0;
constexpr int32_t kFirstReferenceShelf = 1;
constexpr const char* kTagMark = "***";
constexpr const char* kFieldMode = "*";

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

// A record on the shelf to show: active, or logically deleted but still there.
bool recordOnShelf(int32_t readResult) { return readResult == 0 || readResult == 1; }

}  // namespace

bool TermRecordsDisplay::prepareFormat(const TermRecordsRequest& request) {
    if (request.formatName == kFieldMode) return false;
    const std::string name = request.databaseDirectory + request.formatName;
    if (vesko::findFileIgnoringCase(name + ".PFT").empty()) return false;
    if (name == loadedName_) return true;
    if (!format_.load("@" + name)) {
        // Gone or unreadable since it was found: nothing loaded, the fields are shown.
        loadedName_.clear();
        return false;
    }
    loadedName_ = name;
    formatTemplate_ = format_.text();
    tagMarks_ = formatTemplate_.find(kTagMark) != std::string::npos;
    return true;
}

std::string TermRecordsDisplay::formattedLine(const TermRecordsRequest& request, int tag) {
    const std::string format = tagMarks_ ? replaceAll(formatTemplate_, kTagMark, std::to_string(tag)) : formatTemplate_;
    const library::Format::Output output =
        format_.runText(format, request.space, kRecordShelf, kFirstReferenceShelf, kTermSlot);
    std::string line = fromDatabaseText(firstLine(output.text), request.convert);
    if (output.error != 0) {
        const std::string code = request.formatErrorText + " " + std::to_string(output.error);
        line = line.empty() ? code : line + " (" + code + ")";
    }
    return line;
}

std::string TermRecordsDisplay::fieldLine(const TermRecordsRequest& request, int tag, int occurrence) {
    const std::string field = library::field(request.space, kRecordShelf, tag, occurrence);
    return fromDatabaseText(replaceSubfieldMarks(field, "; "), request.convert);
}

std::vector<std::string> TermRecordsDisplay::lines(const TermRecordsRequest& request) {
    std::vector<std::string> lines;
    const bool formatMode = prepareFormat(request);

    std::string key = toDatabaseText(request.term, request.convert);
    key.resize(std::min<size_t>(key.size(), ISIS_TERM_SIZE - 1));
    char term[ISIS_TERM_SIZE] = {};
    std::memcpy(term, key.data(), key.size());
    const int32_t postings = IsisTrmReadMap(request.space, kTermSlot, term);
    // The dictionary stands at the first term not below the key: the term itself, unless
    // it has gone since the row was shown, and then the postings would be another term's.
    if (postings < 1 || trimRightBlanks(term) != trimRightBlanks(key)) return lines;

    // The postings are read before any record is formatted: a format that looks up a term
    // moves the dictionary away from this one.
    const int32_t listed = std::clamp(request.maxRecords, 0, postings);
    std::vector<int32_t> map(static_cast<size_t>(std::max(listed, 1)) * ISIS_POSTING_WORDS);
    const int32_t read = listed > 0 ? IsisTrmPostingMap(request.space, kTermSlot, 1, listed, map.data()) : 0;

    std::string previous;
    for (int32_t i = 0; i < read; ++i) {
        const int32_t* posting = &map[static_cast<size_t>(i) * ISIS_POSTING_WORDS];
        const int32_t mfn = posting[1], tag = posting[2], occurrence = posting[3];
        if (!recordOnShelf(IsisRecRead(request.space, kRecordShelf, mfn))) continue;
        std::string line = formatMode ? formattedLine(request, tag) : fieldLine(request, tag, occurrence);
        if (line == previous) continue;
        previous = line;
        lines.push_back(std::move(line));
    }
    if (postings > listed) lines.push_back(kMoreRecordsLine);
    return lines;
}

}  // namespace veskoudc
