/*
 * Reads the message file into lines and serves them by number, with the same line splitter that
 * the other line-based files use.
 */
#include "base/messages.h"

#include "shared_file.h"

namespace veskoudc {

bool MessageList::load(const std::string& path) {
    lines_.clear();
    std::string text;
    if (!vesko::readWholeFile(path, &text)) return false;
    lines_ = splitLines(text);
    return true;
}

const std::string& MessageList::text(int n) const {
    static const std::string empty;
    // Out-of-range numbers return a function-static empty string, so the returned reference stays
    // valid.
    return n >= 0 && n < count() ? lines_[static_cast<size_t>(n)] : empty;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        // A CR directly followed by LF is taken as one end: for "a\r\nb", end is 1 and the next
        // line starts at 3.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

}  // namespace veskoudc
