// The tagged text that veskodb imports and dumps, one record after another:
//   <1000>MFN</1000>        starts a record (MFN 0: the next MFN of the database)
//   <TAG>text</TAG>          one field per line; the closing tag ends the line, so the
//                            text may hold "<" and ">" but no line break
// Lines end with LF or CR LF; empty lines are passed over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vesko {

constexpr int kRecordStartTag = 1000;

struct TaggedLine {
    int tag = 0;
    std::string text;
    bool startsRecord() const { return tag == kRecordStartTag; }
};

// Parses one line (without its line end). Returns nothing and sets *error when the
// line is not a tagged field, or when a record start does not hold a whole number.
std::optional<TaggedLine> parseTaggedLine(const std::string& line, std::string* error);

// The MFN of a record-start line, or -1 when its text is not a number from 0 up.
std::int64_t recordStartMfn(const TaggedLine& line);

}  // namespace vesko
