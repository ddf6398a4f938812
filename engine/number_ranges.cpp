// DECUMMULATION: expands a list of numbers and numbered ranges ("1-3,5", "T1-T3")
// into the full comma-separated list.
#include <string>
#include <string_view>
#include <vector>

#include "export_guard.h"
#include "vesko32.h"

namespace {

// The whole result holds at most this many numbers: a range that would pass it, like a
// number beyond 32 bits, is kept as it was written.
constexpr long long kMaxNumbers = 1000000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct Side {
    std::string_view leading;  // before the first digit (the whole side without one)
    std::string_view number;   // from the first digit on
};

Side split(std::string_view side) {
    std::size_t digit = 0;
    while (digit < side.size() && !isDigit(side[digit])) ++digit;
    return {side.substr(0, digit), side.substr(digit)};
}

// The value of an all-digit text within 32 bits, or -1.
long long valueOf(std::string_view digits) {
    long long value = 0;
    for (char c : digits) {
        if (!isDigit(c)) return -1;
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) return -1;
    }
    return value;
}

// Appends the expansion of one item to out; count tracks the numbers written so far.
void expandItem(std::string_view item, std::vector<std::string>& out, long long& count) {
    auto keep = [&](std::string_view text) {
        out.emplace_back(text);
        ++count;
    };
    std::size_t dash = item.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash == item.size() - 1 ||
        item.find('-', dash + 1) != std::string_view::npos)
        return keep(item);
    std::string_view leftText = item.substr(0, dash), rightText = item.substr(dash + 1);
    Side left = split(leftText), right = split(rightText);
    if (left.leading != right.leading) return keep(item);
    if (left.number.empty() && right.number.empty()) return keep(leftText);
    if (left.number.empty() || right.number.empty()) return keep(item);
    long long a = valueOf(left.number), b = valueOf(right.number);
    if (a < 0 || b < 0 || b < a) return keep(item);
    if (a == b) return keep(leftText);
    if (count + (b - a + 1) > kMaxNumbers) return keep(item);
    for (long long n = a; n <= b; ++n) {
        out.push_back(std::string(left.leading) + std::to_string(n));
        ++count;
    }
}

// The expansion of list, a new shared text (null when empty).
char* expandList(const char* list) {
    std::string text;
    for (int32_t i = 0; i < vesko_text_length(list); ++i)
        if (list[i] != ' ') text += list[i];
    std::vector<std::string> outputs;
    long long count = 0;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t comma = text.find(',', from);
        if (comma == std::string::npos) comma = text.size();
        if (comma > from) expandItem(std::string_view(text).substr(from, comma - from), outputs, count);
        from = comma + 1;
    }
    std::string result;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (i > 0) result += ',';
        result += outputs[i];
    }
    return vesko_text_new(result.data(), static_cast<int32_t>(result.size()));
}

}  // namespace

extern "C" VESKO_API char* DECUMMULATION(const char* list) {
    return vesko::guarded(nullptr, [&] { return expandList(list); });
}
