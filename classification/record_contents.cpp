/*
 * Builds window text from classification records. Each record is read onto the reader's record
 * shelf, the display format is loaded afresh, run on that shelf, converted to window text, cleaned
 * and split into lines. addRecord is the step shared by indexRecords and description.
 * appendContinuedSubordinates must run while the wide class's record is still on the shelf, right
 * after its lines. The reader, space, format specification and text limit are fixed at
 * construction and shared by every call.
 */
#include "classification/record_contents.h"

#include "base/databases.h"
#include "base/library_records.h"
#include "classification/classification.h"

namespace veskoudc {

RecordContents::RecordContents(const ClassificationReader& reader, int32_t space, std::string formatSpecification,
                               size_t textLimit)
    : reader_(reader), space_(space), formatSpecification_(std::move(formatSpecification)), textLimit_(textLimit) {}

std::string RecordContents::displayFormat(const Databases& databases) {
    // With an empty catalogue the directory is empty, so the result is "@" followed by the current
    // name alone.
    const std::string directory =
        databases.catalogue.empty() ? std::string() : databases.catalogue[0].databaseDirectory;
    return "@" + directory + databases.currentName;
}

bool RecordContents::loadFormat(library::Format* format) const { return format->load(formatSpecification_); }

std::string RecordContents::formatRecord(library::Format& format) const {
    // An error in the format leaves in the output what was made before it: that is shown.
    return format.run(space_, ClassificationReader::RecordShelf, ClassificationReader::ReferenceShelf, 0).text;
}

std::string RecordContents::shownText(std::string_view output) const {
    return ClassificationReader::cleanText(reader_.toWindow(output));
}

bool RecordContents::addRecord(int32_t mfn, Text* text) const {
    const bool read = reader_.readRecord(ClassificationReader::RecordShelf, mfn);
    library::Format format;
    // The format is loaded even when the read failed, so a format that cannot be loaded gives
    // false whether or not the record exists; an unread record then adds nothing and counts as
    // success.
    if (!loadFormat(&format)) return false;
    if (!read) return true;
    appendLines(shownText(formatRecord(format)), text);
    appendContinuedSubordinates(text);
    return true;
}

void RecordContents::appendContinuedSubordinates(Text* text) const {
    constexpr auto shelf = ClassificationReader::RecordShelf;
    if (!reader_.hasField(shelf, ClassificationReader::ContinuationTag)) return;
    // The record's own non-empty subordinate fields are counted so that the first own entries of
    // all are skipped; with own 3 and five entries a to e the line is "... d, e".
    size_t own = 0;
    const int occurrences = reader_.occurrences(shelf, ClassificationReader::SubordinateTag);
    for (int occurrence = 1; occurrence <= occurrences; ++occurrence) {
        if (!reader_.field(shelf, ClassificationReader::SubordinateTag, occurrence).empty()) ++own;
    }
    const std::vector<std::string> all = reader_.subordinates(shelf);
    if (all.size() <= own) return;
    std::string line = "...";
    // The first continued entry follows "..." after a blank; each later one follows a comma.
    for (size_t i = own; i < all.size(); ++i) line += (i == own ? " " : ", ") + all[i];
    appendLines(ClassificationReader::cleanText(line), text);
}

void RecordContents::appendLines(std::string_view cleaned, Text* text) {
    size_t start = 0;
    while (start < cleaned.size()) {
        size_t end = cleaned.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = cleaned.size();
        std::string_view line = cleaned.substr(start, end - start);
        do {
            // A 9000-character line becomes pieces of 4000, 4000 and 1000; an empty line still
            // passes through once, so blank lines between breaks are kept.
            const std::string_view piece = line.substr(0, kLinePiece);
            text->lines.emplace_back(piece);
            // The added 1 counts a line break for each line.
            text->size += piece.size() + 1;
            line.remove_prefix(piece.size());
        } while (!line.empty());
        // A carriage return and the line feed after it are one line break.
        if (end + 1 < cleaned.size() && cleaned[end] == '\r' && cleaned[end + 1] == '\n') ++end;
        // For "a\r\nb", end moves from 1 to 2 and start becomes 3; a break at the very end leaves
        // start at the size, so the loop stops without an empty line.
        start = end + 1;
    }
}

std::optional<RecordContents::Text> RecordContents::indexRecords(std::string_view notation) const {
    const std::vector<int32_t> mfns = reader_.indexPostings(notation);
    Text text;
    for (const int32_t mfn : mfns) {
        // The limit is checked before each record, so the text can pass it by up to one record;
        // cut is set only when records remain unadded.
        if (text.size >= textLimit_) {
            text.cut = true;
            break;
        }
        if (!addRecord(mfn, &text)) return std::nullopt;
    }
    return text;
}

std::optional<RecordContents::Text> RecordContents::description() const {
    if (!reader_.readRecord(ClassificationReader::RecordShelf, 1)) return std::nullopt;
    library::Format format;
    if (!loadFormat(&format)) return std::nullopt;
    // Record 1 must make some output, though cleaning may leave nothing of it to show.
    const std::string first = formatRecord(format);
    if (first.empty()) return std::nullopt;
    Text text;
    appendLines(shownText(first), &text);
    // Records 2 to 8 go through addRecord: unreadable ones are skipped, but a format that cannot
    // be loaded fails the whole description.
    for (int32_t mfn = 2; mfn <= kDescriptionRecords; ++mfn) {
        if (!addRecord(mfn, &text)) return std::nullopt;
    }
    return text;
}

}  // namespace veskoudc
