/*
 * Parses single lines of tagged text: a tag number between "<" and ">", then the field text, which
 * must be followed by a closing tag built from the parsed number and ending the line. A
 * record-start line must also hold a plain MFN.
 */
#include "tagged_text.h"

#include <cctype>

namespace vesko {
namespace {

// Reads decimal digits at text[at...]; returns the value (or -1 when there are none or
// more than 9) and moves at past them.
std::int64_t readNumber(const std::string& text, std::size_t& at) {
    std::size_t start = at;
    std::int64_t value = 0;
    // The loop stops after 10 digits, so a run of 10 or more gives -1 and the value cannot
    // overflow.
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && at - start < 10)
        value = value * 10 + (text[at++] - '0');
    if (at == start || at - start > 9) return -1;
    return value;
}

}  // namespace

std::optional<TaggedLine> parseTaggedLine(const std::string& line, std::string* error) {
    std::size_t at = 0;
    if (line.empty() || line[0] != '<') {
        *error = "expected a line of the form <TAG>text</TAG>";
        return std::nullopt;
    }
    ++at;
    std::int64_t tag = readNumber(line, at);
    if (tag < 0 || at >= line.size() || line[at] != '>') {
        *error = "expected a tag number and \">\" after \"<\"";
        return std::nullopt;
    }
    ++at;
    // The closing tag is built from the parsed value, so "<007>x</007>" is refused, because it
    // must end with "</7>".
    std::string closing = "</" + std::to_string(tag) + ">";
    if (line.size() < at + closing.size() || line.compare(line.size() - closing.size(), closing.size(), closing) != 0) {
        *error = "the line does not end with " + closing;
        return std::nullopt;
    }
    TaggedLine parsed{static_cast<int>(tag), line.substr(at, line.size() - closing.size() - at)};
    if (parsed.startsRecord() && recordStartMfn(parsed) < 0) {
        *error = "<1000> must hold the record's MFN as a number";
        return std::nullopt;
    }
    return parsed;
}

std::int64_t recordStartMfn(const TaggedLine& line) {
    std::size_t at = 0;
    std::int64_t mfn = readNumber(line.text, at);
    // Only digits may make up the text: "12 " gives -1, and so does empty text, through
    // readNumber.
    return at == line.text.size() ? mfn : -1;
}

}  // namespace vesko
