// Building ISO 2709 records and code page text in the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "codepage.h"

namespace iso2709_test {

// Code page 866 and 1251 text from UTF-8.
inline std::string dos(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(vesko::utf8ToDos(utf8, &out)) << utf8;
    return out;
}

inline std::string win(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(vesko::utf8ToWin1251(utf8, &out)) << utf8;
    return out;
}

// A record laid out from its leader (24 characters; length and base address are filled
// in) and its fields (tag and the field's bytes without the terminator).
inline std::string isoRecord(std::string leader, const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string directory, data;
    char entry[16];
    for (const auto& [tag, text] : fields) {
        std::snprintf(entry, sizeof entry, "%s%04zu%05zu", tag.c_str(), text.size() + 1, data.size());
        directory += entry;
        data += text + "\x1E";
    }
    std::size_t base = 24 + directory.size() + 1;
    char number[8];
    std::snprintf(number, sizeof number, "%05zu", base + data.size() + 1);
    leader.replace(0, 5, number);
    std::snprintf(number, sizeof number, "%05zu", base);
    leader.replace(12, 5, number);
    return leader + directory + "\x1E" + data + "\x1D";
}

// text broken into lines of 80 characters, each ended by lineEnd.
inline std::string inLines(const std::string& text, const std::string& lineEnd) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); at += 80) out += text.substr(at, 80) + lineEnd;
    return out;
}

const std::string kUtf8Leader = "00000nam a2200000 i 4500";
const std::string kPlainLeader = "00000nam  2200000 i 4500";

}  // namespace iso2709_test
