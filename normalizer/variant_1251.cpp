// The variant of libvesko32: code page 1251 text, words from 4 letters, upper-cased by the
// 1251 rules of the system first.
#include <iterator>
#include <string_view>

#include "codepage.h"
#include "ending_normalizer.h"

namespace vesko::normalizer {
namespace {

constexpr char kWords[][kMaxWordEntry + 1] = {
#include "words_1251.inc"
};
constexpr char kTails[][kMaxTailEntry + 1] = {
#include "tails_1251.inc"
};
constexpr EntryFilter kWordFilter = filterOf(std::size(kWords), [](std::size_t i) { return std::string_view(kWords[i]); });
constexpr EntryFilter kTailFilter = filterOf(std::size(kTails), [](std::size_t i) { return std::string_view(kTails[i]); });

}  // namespace

constinit const CodePageVariant kCodePage1251 = {
    0xC0,  // А
    4,
    &vesko::upper1251,
    {kWords[0], sizeof kWords[0], std::size(kWords), &kWordFilter},
    {kTails[0], sizeof kTails[0], std::size(kTails), &kTailFilter},
};

}  // namespace vesko::normalizer
