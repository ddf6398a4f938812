// The one thin wrapper over the outside libraries for what the workstation reads of
// records: the fields and subfields of the record on a shelf (libisis32.so), and that
// record run through a format (libScriba32.so). Texts come back as stored (code page
// 866); converting them is the caller's business.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace veskoudc::library {

// The room given to one field or subfield: longer ones come back cut.
inline constexpr int32_t kFieldRoom = 8192;
// The library whose functions ("&name") the formats may call: the format library's own.
inline constexpr const char* kFormatFunctions = "Scriba32";
// The line width given to the format library: wide enough that it never breaks a line.
inline constexpr int32_t kLineWidth = 8192;

// The occurrences of field tag in the record on shelf of space (0 when none).
int fieldOccurrences(int32_t space, int32_t shelf, int tag);
// Occurrence occurrence (from 1) of field tag, or of its subfield code; empty when missing.
std::string field(int32_t space, int32_t shelf, int tag, int occurrence);
std::string subfield(int32_t space, int32_t shelf, int tag, int occurrence, char code);

// A format as the format library loads it.
class Format {
public:
    // Loads source ("@" and the path of a .pft file without its extension, or a
    // format's own text); false when it cannot be loaded.
    bool load(const std::string& source);
    // The loaded format's text, to be changed and run as runText does.
    std::string text() const;

    struct Output {
        std::string text;    // what the format made (up to an error, where one stopped it)
        int32_t error = 0;  // the format library's code, 0 when it ran through
    };
    // Runs the loaded format, or the format text given, on the record on shelf of space,
    // whose references (REF) go to referenceShelf and whose term look-ups to termSlot.
    Output run(int32_t space, int32_t shelf, int32_t referenceShelf, int32_t termSlot);
    Output runText(const std::string& format, int32_t space, int32_t shelf, int32_t referenceShelf, int32_t termSlot);

private:
    std::vector<char> loaded_;
    std::vector<char> output_;
};

}  // namespace veskoudc::library
