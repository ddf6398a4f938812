// The variant of libDerivo: code page 866 text, words from 3 letters, taken as they are.
#include <iterator>
#include <string_view>

#include "ending_normalizer.h"

namespace vesko::normalizer {
namespace {

constexpr char kWords[][kMaxWordEntry + 1] = {
#include "words_866.inc"
};
constexpr char kTails[][kMaxTailEntry + 1] = {
#include "tails_866.inc"
};
constexpr EntryFilter kWordFilter = filterOf(std::size(kWords), [](std::size_t i) { return std::string_view(kWords[i]); });
constexpr EntryFilter kTailFilter = filterOf(std::size(kTails), [](std::size_t i) { return std::string_view(kTails[i]); });

}  // namespace

constinit const CodePageVariant kCodePage866 = {
    0x80,  // А
    3,
    nullptr,
    {kWords[0], sizeof kWords[0], std::size(kWords), &kWordFilter},
    {kTails[0], sizeof kTails[0], std::size(kTails), &kTailFilter},
};

}  // namespace vesko::normalizer
