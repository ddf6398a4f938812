// The message file: plain text whose lines are window texts in code page 1251; message N
// is the line with zero-based index N. Windows write their texts as @N and the code asks
// for further messages by number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veskoudc {

class MessageList {
public:
    MessageList() = default;
    explicit MessageList(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    // Reads the file's lines (LF, CR LF or CR ends; a last line without one counts). False,
    // leaving the list empty, when the file cannot be read.
    bool load(const std::string& path);

    int count() const { return static_cast<int>(lines_.size()); }
    // Message n, or the empty text when the file holds no such line.
    const std::string& text(int n) const;

private:
    std::vector<std::string> lines_;
};

// The lines of a text: LF, CR LF or a lone CR end a line; a last line without an end
// counts, an empty text has no lines. Used for every line-based file of the workstation.
std::vector<std::string> splitLines(std::string_view text);

}  // namespace veskoudc
