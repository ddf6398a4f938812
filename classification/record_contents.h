// The text of classification records as the database's display format makes them, for
// the record-content window and the web server's class page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veskoudc {

namespace library {
class Format;
}
class ClassificationReader;
struct Databases;

// The text of classification records as the database's display format shows them,
// formatted by the format library on the record shelf of the searched database's space.
//
// Each record is read onto the record shelf, the format is loaded afresh, and the
// output (at most 8000 characters) is converted to window text, cleaned (CleanText) and
// split into lines at its line breaks; a line longer than kLinePiece characters becomes
// pieces of kLinePiece and the rest. A record that cannot be read is left out, and so is
// one that formats to nothing. A wide class, whose record lists only its first
// subordinates, gains a line of the others, read from its continuation records.
//
// The text of an index's records ends once it has reached kTextLimit: an index filed in
// very many records would otherwise make a text that the window cannot show without
// freezing the program. The records that no longer fit are left out, and the text says
// so (Text::cut).
class RecordContents {
public:
    static constexpr size_t kLinePiece = 4000;
    static constexpr size_t kTextLimit = size_t{16} << 20;  // bytes of window text
    static constexpr int32_t kDescriptionRecords = 8;       // the database's description: MFN 1 to 8

    struct Text {
        std::vector<std::string> lines;  // window text
        size_t size = 0;                 // the bytes of all lines
        bool cut = false;                // records were left out once the text reached its limit
    };

    // formatSpecification: "@" and the path of the format file without ".pft".
    // reader and space: the classification's, on whose record shelf the records are read.
    RecordContents(const ClassificationReader& reader, int32_t space, std::string formatSpecification,
                   size_t textLimit = kTextLimit);

    // The display format of the searched database: its directory and its name.
    static std::string displayFormat(const Databases& databases);

    // Every record filed under notation's own "U=" term, in posting order (none when it
    // has no term). nullopt when the display format cannot be loaded.
    std::optional<Text> indexRecords(std::string_view notation) const;
    // Records 1 to 8, the database's description. nullopt when record 1 cannot be read or
    // the format makes no output of it (output that cleaning empties still counts), or
    // when the display format cannot be loaded.
    std::optional<Text> description() const;

    // Adds the lines of a cleaned text to text, cutting long lines into pieces; a line
    // break at the very end makes no empty line of its own.
    static void appendLines(std::string_view cleaned, Text* text);

private:
    // Loads the display format into format; false when it cannot be loaded.
    bool loadFormat(library::Format* format) const;
    // The record on the record shelf formatted: the format library's output.
    std::string formatRecord(library::Format& format) const;
    // That output converted and cleaned.
    std::string shownText(std::string_view output) const;
    // Reads record mfn, loads the format and adds the record's lines to text; false when
    // the format cannot be loaded.
    bool addRecord(int32_t mfn, Text* text) const;
    // After the lines of a wide class (its record on the record shelf): one line of the
    // subordinates that its continuation records hold, beginning "..." (the display
    // format ends the class's own list with ", ..." when more follow).
    void appendContinuedSubordinates(Text* text) const;

    const ClassificationReader& reader_;
    int32_t space_;
    std::string formatSpecification_;
    size_t textLimit_;
};

}  // namespace veskoudc
