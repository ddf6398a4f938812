/*
 * Wraps the record and format calls of the two libraries as functions that return strings. Field
 * and subfield reads each use a fresh kFieldRoom buffer and keep only the length the library
 * reports. Format keeps the loaded format and a reused output buffer. load must succeed before run
 * yields anything, while runText can run an edited copy of text().
 */
#include "base/library_records.h"

#include <cstring>

#include "isis32.h"
#include "scriba32.h"

namespace veskoudc::library {

namespace {
// The text of a zero-terminated buffer, never past its end.
std::string bufferText(const std::vector<char>& buffer) {
    // strnlen caps the length at the buffer size, so an unterminated buffer is not read past its
    // end.
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

std::string lengthText(const std::string& buffer, int32_t length) {
    // A zero or negative length from the library gives the empty text.
    return length > 0 ? buffer.substr(0, static_cast<size_t>(length)) : std::string();
}
}  // namespace

int fieldOccurrences(int32_t space, int32_t shelf, int tag) {
    const int32_t count = IsisRecFieldOcc(space, shelf, tag);
    // A negative count from the library counts as no occurrences.
    return count > 0 ? count : 0;
}

std::string field(int32_t space, int32_t shelf, int tag, int occurrence) {
    std::string buffer(kFieldRoom, '\0');
    return lengthText(buffer, IsisRecField(space, shelf, tag, occurrence, buffer.data(), kFieldRoom));
}

std::string subfield(int32_t space, int32_t shelf, int tag, int occurrence, char code) {
    std::string buffer(kFieldRoom, '\0');
    const char name[2] = {code, '\0'};
    return lengthText(buffer, IsisRecSubField(space, shelf, tag, occurrence, name, buffer.data(), kFieldRoom));
}

bool Format::load(const std::string& source) {
    loaded_.assign(SCRIBA32_FORMAT_SIZE, '\0');
    if (IsisFmtGet(loaded_.data(), source.c_str()) == 0) return true;
    // On failure the buffer is emptied, so text() returns an empty format.
    loaded_.clear();
    return false;
}

std::string Format::text() const { return loaded_.empty() ? std::string() : bufferText(loaded_); }

Format::Output Format::run(int32_t space, int32_t shelf, int32_t referenceShelf, int32_t termSlot) {
    return runText(text(), space, shelf, referenceShelf, termSlot);
}

Format::Output Format::runText(const std::string& format, int32_t space, int32_t shelf, int32_t referenceShelf,
                               int32_t termSlot) {
    // The output buffer is zeroed on each run, so text from an earlier run cannot show through.
    output_.assign(SCRIBA32_OUTPUT_SIZE, '\0');
    Output output;
    output.error =
        IsisFmtNA(space, shelf, format.c_str(), output_.data(), referenceShelf, termSlot, kLineWidth, kFormatFunctions);
    output.text = bufferText(output_);
    return output;
}

}  // namespace veskoudc::library
