// Words with their results in both libraries, and a call that shows any read past the
// counted characters: shared by the tests of the two exports.
#pragma once

#include <link.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace vesko::normalizer::testing {

struct EdgeCase {
    const char* word;  // UTF-8
    std::int32_t derivo;   // libDerivo, code page 866
    std::int32_t vesko32;  // libvesko32, code page 1251
};

inline constexpr EdgeCase kEdgeCases[] = {
    {"КНИГАМИ", 3, 3},
    {"КНИГА", 1, 1},
    {"АВАРИЙ", 1, 1},   // in the word list
    {"ЛИНИЕЙ", 2, 2},
    {"ЗДАНИЙ", 1, 1},   // tails in the tail list
    {"ЗНАНИЕ", 1, 1},
    {"СИНЕЕ", 2, 2},
    {"СХЕМУ", 1, 1},
    {"ОДНОМУ", 3, 3},
    {"ДОРОГО", 1, 1},
    {"КРАСНОГО", 3, 3},
    {"ГУРЬЕВ", 0, 0},
    {"ТАНТЬЕМУ", 1, 1},
    {"ПАПАЙ", 0, 0},
    {"ЧАЙ", 1, 0},      // too short for libvesko32
    {"УЧИТЬСЯ", 3, 3},  // СЯ and Ь
    {"СТОЛ", 0, 0},
    {"ДОМ", 0, 0},      // listed with ending ОМ; too short for libvesko32
    {"ЕЩЁ", 0, 0},
    {"TEXT", 0, 0},
    {"КНИГ1", 0, 0},
    {"книгами", 0, 3},  // only libvesko32 upper-cases
    {"КТО-ТО", 1, 1},
    // Entries that the lists always hold.
    {"АБУЛИЙ", 1, 1},
    {"АГАМИ", 1, 1},
    {"ЮРЬЕВ", 0, 0},
    {"КРАСНОЗЕМ", 0, 0},
    {"ЗЛОДЕЮ", 1, 1},
    {"ПИРАЙ", 0, 0},
    {"АЛЛИЛУЙ", 0, 0},
    {"ЯЧЕЮ", 1, 1},
    {"ГЕНИЙ", 1, 1},
    {"ПЕНИЕ", 1, 1},
    {"БАТАРЕЕ", 1, 1},
    {"ТЕМУ", 1, 1},
    {"ШЛЕМУ", 1, 1},
    {"ПЯТИЙ", 1, 1},    // tail ЯТИЙ
    {"", 0, 0},
    {"А", 0, 0},
    {"СЯ", 0, 0},
};

// Calls normalize on a counted copy of bytes in a buffer of exactly its size, so that a
// sanitizer build catches any read past it, and checks that the copy is left unchanged.
template <typename Normalize>
std::int32_t callCounted(Normalize normalize, const std::string& bytes, bool* unchanged) {
    auto counted = std::make_unique<unsigned char[]>(bytes.size() + 1);
    counted[0] = static_cast<unsigned char>(bytes.size());
    std::memcpy(counted.get() + 1, bytes.data(), bytes.size());
    std::int32_t result = normalize(counted.get());
    *unchanged = counted[0] == bytes.size() && std::memcmp(counted.get() + 1, bytes.data(), bytes.size()) == 0;
    return result;
}

// True when a shared object whose path contains name is loaded in this process.
inline bool processHasLoaded(const char* name) {
    auto visit = [](dl_phdr_info* info, std::size_t, void* wanted) {
        return info->dlpi_name != nullptr && std::strstr(info->dlpi_name, static_cast<const char*>(wanted)) ? 1 : 0;
    };
    return dl_iterate_phdr(visit, const_cast<char*>(name)) != 0;
}

}  // namespace vesko::normalizer::testing
