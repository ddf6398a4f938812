// The ending rules. A word's ending is looked for in eight groups, tried in a fixed order
// from the longest endings to the shortest; the first group that holds the ending decides
// the cut, even when that cut is 0, and the later groups are not tried. The word list and
// the tail list hold the cut back for words whose apparent ending belongs to the stem.
//
// Endings are compared as letter numbers (А = 0 to Я = 31), which both code pages share:
// their letters А to Я run without gaps, only from different first bytes.
#include "ending_normalizer.h"

#include <array>
#include <bit>
#include <iterator>
#include <string_view>

namespace vesko::normalizer {

bool SortedList::contains(const unsigned char* text, std::size_t length, std::uint32_t hash) const {
    if (length == 0 || length + 1 > width || !mayHold(*filter, hash)) return false;
    // Entries are zero-padded and hold no zero byte, so comparing `length` bytes and then
    // the entry's next byte orders them exactly as sorting by bytes does.
    std::size_t low = 0, high = count;
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        auto candidate = reinterpret_cast<const unsigned char*>(entry(middle));
        std::size_t same = 0;
        while (same < length && candidate[same] == text[same]) ++same;
        if (same == length && candidate[length] == 0) return true;
        // A difference, or the entry continues past the text and so sorts after it.
        if (same < length && candidate[same] < text[same]) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return false;
}

namespace {

// Up to four letter numbers, five bits each, the first letter in the highest bits.
using EndingKey = std::uint32_t;
constexpr EndingKey kNoEnding = ~EndingKey{0};  // a piece that holds a hyphen

constexpr std::size_t kMaxEndingsInGroup = 15;

struct EndingGroup {
    std::size_t least_length;   // the word (without "СЯ") must have at least this many letters
    std::size_t ending_length;  // every ending of a group has the same length
    std::size_t count;
    EndingKey endings[kMaxEndingsInGroup];

    bool holds(EndingKey key) const {
        for (std::size_t i = 0; i < count; ++i)
            if (endings[i] == key) return true;
        return false;
    }
};

// One ending spelled in UTF-8 capitals, read at compile time. А to Я are U+0410 to
// U+042F, in UTF-8 the byte 0xD0 followed by 0x90 to 0xAF.
consteval EndingKey ending(std::string_view spelled) {
    if (spelled.empty() || spelled.size() % 2 != 0 || spelled.size() > 8) throw "an ending has 1 to 4 letters";
    EndingKey key = 0;
    for (std::size_t i = 0; i < spelled.size(); i += 2) {
        auto lead = static_cast<unsigned char>(spelled[i]);
        auto letter = static_cast<unsigned char>(spelled[i + 1]);
        if (lead != 0xD0 || letter < 0x90 || letter > 0xAF) throw "endings are spelled with А to Я";
        key = key << 5 | static_cast<EndingKey>(letter - 0x90);
    }
    return key;
}

// A group written as its list text: each ending preceded by "~", so that an ending can
// only match as a whole ("~ЕМУ" is not found in "~ЬЕМУ").
consteval EndingGroup group(std::size_t least_length, std::string_view text) {
    EndingGroup result{least_length, 0, 0, {}};
    if (text.empty() || text[0] != '~') throw "a group's text begins with ~";
    while (!text.empty()) {
        text.remove_prefix(1);
        std::string_view spelled = text.substr(0, text.find('~'));
        text.remove_prefix(spelled.size());
        std::size_t length = spelled.size() / 2;
        if (result.count == 0) result.ending_length = length;
        if (length != result.ending_length || result.count == kMaxEndingsInGroup) throw "malformed group";
        result.endings[result.count++] = ending(spelled);
    }
    return result;
}

// The groups in the order they are tried; the names say the letters their endings have.
enum GroupName { k4a, k3a, k3b, k3c, k2a, k2b, k2c, k1 };
constexpr EndingGroup kGroups[] = {
    group(5, "~ЬЕГО~ЬЯМИ~ЬЕМУ~ЬИМИ"),
    group(4, "~ЫМИ~УМЯ~ЬМЯ~ЬЕЙ~ЬЯХ~ЬЯМ~ЬИМ"),
    group(4, "~ОГО~АМИ~ЕГО~ЯМИ~ИМИ~ОМУ~ЕМЯ~ЕМУ~ЕМИ"),
    group(4, "~ЬЕВ~ЬЕМ~ЬИХ"),
    group(3, "~ЬЮ~ЬЕ~ЬЯ~ЬИ~ЮЮ"),
    group(3, "~ИЕ~ОЙ~ЫЕ~ИЙ~АЯ~ЕЙ~ОЕ~ЫЙ~ЕЕ~УЮ~ЯЯ~ОЮ~ЕЮ"),
    group(3, "~ЫХ~ОВ~ОМ~ИХ~ЕМ~АХ~ЫМ~ЯХ~ИМ~АМ~ЯМ~УХ~ЕВ~ЕХ~УМ"),
    group(3, "~И~Я~Е~А~Й~О~Ы~Ь~Ю~У"),
};
static_assert(std::size(kGroups) == k1 + 1);

// For each last letter, the groups (bit n: group n) that hold an ending with it: a word
// is tried only against those.
consteval std::array<std::uint8_t, 32> groupsByLastLetter() {
    std::array<std::uint8_t, 32> groups{};
    for (int name = k4a; name <= k1; ++name)
        for (std::size_t i = 0; i < kGroups[name].count; ++i) groups[kGroups[name].endings[i] & 31] |= 1 << name;
    return groups;
}
constexpr std::array<std::uint8_t, 32> kGroupsByLastLetter = groupsByLastLetter();

// Endings whose cut also depends on the lists.
constexpr EndingGroup kSoftEmu = group(5, "~ЬЕМУ");
constexpr EndingGroup kEmu = group(4, "~ЕМУ");
constexpr EndingGroup kTailedTwoLetters = group(3, "~ИЕ~ИЙ~ЕЕ");
constexpr EndingGroup kEv = group(3, "~ЕВ");
constexpr EndingGroup kShortI = group(3, "~Й");
constexpr EndingGroup kReflexive = group(3, "~СЯ");

// The last `count` letters of the word as a key; kNoEnding when one of them is a hyphen.
EndingKey lastLetters(const unsigned char* word, std::size_t length, std::size_t count, unsigned char first_letter) {
    EndingKey key = 0;
    for (std::size_t i = length - count; i < length; ++i) {
        unsigned number = static_cast<unsigned char>(word[i] - first_letter);
        if (number > 31) return kNoEnding;
        key = key << 5 | number;
    }
    return key;
}

// True when the word ends in an entry of the tail list, a piece of 3 to 10 letters. The
// pieces end at the word's last letter whatever its length.
bool hasTail(const unsigned char* word, std::size_t length, const SortedList& tails) {
    std::size_t longest = length < kMaxTailEntry ? length : kMaxTailEntry;
    // Any piece that is a tail answers yes, so the pieces' hashes can grow from the
    // shortest piece, one letter at a time.
    BackwardHash hash;
    for (std::size_t piece = 1; piece <= longest; ++piece) {
        hash.prepend(word[length - piece]);
        if (piece >= kMinTailEntry && tails.contains(word + length - piece, piece, hash.value)) return true;
    }
    return false;
}

// The cut of the ending alone, for a word without its reflexive "СЯ".
std::int32_t endingOnlyCut(const unsigned char* word, std::size_t length, const CodePageVariant& variant) {
    auto listed = [&] { return variant.words.contains(word, length); };
    auto tailed = [&] { return hasTail(word, length, variant.tails); };
    if (length == 0) return 0;
    unsigned last_letter = static_cast<unsigned char>(word[length - 1] - variant.first_letter);
    if (last_letter > 31) return 0;  // a hyphen ends no ending
    for (unsigned groups = kGroupsByLastLetter[last_letter]; groups != 0; groups &= groups - 1) {
        int name = std::countr_zero(groups);  // the groups in their order
        const EndingGroup& current = kGroups[name];
        if (length < current.least_length) continue;
        EndingKey key = lastLetters(word, length, current.ending_length, variant.first_letter);
        if (!current.holds(key)) continue;
        switch (name) {
            case k4a:  // a listed word keeps ЬЕМ of ЬЕМУ
                return kSoftEmu.holds(key) && listed() ? 1 : 4;
            case k3a:
                return 3;
            case k3b:  // a listed word, and a ЕМУ word with a tail, keep two letters
                return listed() || (kEmu.holds(key) && tailed()) ? 1 : 3;
            case k3c:  // a listed word keeps the whole ending
                return listed() ? 0 : 3;
            case k2a:
                return 2;
            case k2b:  // a listed word, and an ИЕ, ИЙ or ЕЕ word with a tail, keep the vowel
                return listed() || (kTailedTwoLetters.holds(key) && tailed()) ? 1 : 2;
            case k2c:  // a listed word keeps the whole ending; a listed ЕВ word only with a tail
                return listed() && (!kEv.holds(key) || tailed()) ? 0 : 2;
            default:  // a listed word keeps its Й
                return kShortI.holds(key) && listed() ? 0 : 1;
        }
    }
    return 0;
}

}  // namespace

std::int32_t endingCut(const unsigned char* counted_word, const CodePageVariant& variant) {
    if (counted_word == nullptr) return 0;
    std::size_t length = counted_word[0];
    if (length < variant.min_length) return 0;
    auto capitalOrHyphen = [&](unsigned char c) {
        return static_cast<unsigned char>(c - variant.first_letter) <= 31 || c == '-';
    };
    // Work on a copy, upper-cased when the variant wants it (a capital or a hyphen stays
    // as it is), and give up at the first character that is neither.
    unsigned char word[kMaxWordLength];
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char c = counted_word[1 + i];
        if (!capitalOrHyphen(c) && variant.upper_case != nullptr) c = variant.upper_case(c);
        if (!capitalOrHyphen(c)) return 0;
        word[i] = c;
    }

    std::int32_t cut = 0;
    if (length >= 2 && kReflexive.holds(lastLetters(word, length, 2, variant.first_letter))) {
        cut = 2;
        length -= 2;
    }
    return cut + endingOnlyCut(word, length, variant);
}

}  // namespace vesko::normalizer
