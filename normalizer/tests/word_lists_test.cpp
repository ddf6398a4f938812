// The algorithm on hand-made lists (every rule that looks a list up), and the form of the
// lists compiled into the two variants.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "codepage.h"
#include "ending_normalizer.h"

namespace vesko::normalizer {
namespace {

// Gives the code page 1251 bytes of a UTF-8 text; a failed conversion is reported without stopping
// the test.
std::string win(const std::string& utf8) {
    std::string text;
    EXPECT_TRUE(utf8ToWin1251(utf8, &text)) << utf8;
    return text;
}

// Reads each record as a C string, so its zero padding ends it and the entries come back at their
// own lengths.
std::vector<std::string> entries(const SortedList& list) {
    std::vector<std::string> result;
    for (std::size_t i = 0; i < list.count; ++i) result.emplace_back(list.entry(i));
    return result;
}

// A sorted list of zero-padded records made from UTF-8 words, in code page 1251.
class FixtureList {
public:
    // Sorting the converted strings orders them by unsigned bytes, as SortedList::contains
    // requires; width must exceed every converted word so that each record ends in at least one
    // zero.
    FixtureList(std::vector<std::string> utf8, std::size_t width) : width_(width) {
        for (std::string& word : utf8) word = win(word);
        std::sort(utf8.begin(), utf8.end());
        for (const std::string& word : utf8) {
            records_.insert(records_.end(), word.begin(), word.end());
            records_.resize(records_.size() + width - word.size(), '\0');
        }
        count_ = utf8.size();
        // The filter hashes each record up to its first zero, as contains hashes a looked-up text;
        // list() points at records_ and filter_, so it holds only while this object lives
        // unchanged.
        filter_ = filterOf(count_, [&](std::size_t i) { return std::string_view(records_.data() + i * width_); });
    }
    SortedList list() const { return {records_.data(), width_, count_, &filter_}; }

private:
    std::vector<char> records_;
    EntryFilter filter_;
    std::size_t width_;
    std::size_t count_ = 0;
};

// Prefixes the bytes with their count, the length byte that endingCut reads.
std::int32_t cutBytes(const std::string& word, const CodePageVariant& variant) {
    std::string counted = std::string(1, static_cast<char>(word.size())) + word;
    return endingCut(reinterpret_cast<const unsigned char*>(counted.data()), variant);
}

std::int32_t cut(const std::string& utf8, const CodePageVariant& variant) { return cutBytes(win(utf8), variant); }

TEST(EndingRules, ListsHoldBackTheCutOnlyWhereTheRulesSay) {
    // Entries chosen to show each rule; some sit where the lists must not count.
    FixtureList words({"ТАНТЬЕМУ", "ДОРОГО", "ГУРЬЕВ", "АВАРИЙ", "КРАСНОЗЕМ", "ГНЕВ", "ЗЕВ", "ПАПАЙ", "ЗЛОДЕЮ",
                       "СТАТЬЮ", "ДРУЗЬЯМ", "КНИГА", "ГРУБЫМИ"},
                      kMaxWordEntry + 1);
    FixtureList tails({"СХЕМУ", "ЗДАНИЙ", "ЗНАНИЕ", "ИНИЕЙ", "НЕВ", "ПЕВ", "НОМУ", "ЛМНОПРСТИЙ"}, kMaxTailEntry + 1);
    // Code page 1251 (first letter 0xC0), from three letters, with no upper-casing, over the two
    // fixture lists.
    const CodePageVariant variant{0xC0, 3, nullptr, words.list(), tails.list()};
    // For example, СХЕМУ ends in ЕМУ and is not listed, but its tail СХЕМУ is, so 1; ГНОМУ has the
    // tail НОМУ, which ОМУ ignores, so 3; ЗЕВ is listed but no tail ends it, so 2; МНОПРСТИЙ, nine
    // letters, is shorter than the tail ЛМНОПРСТИЙ, so 2.
    struct Row { const char* word; std::int32_t cut; } rows[] = {
        {"ТАНТЬЕМУ", 1}, {"БАРЬЕМУ", 4}, {"ЬЕМУ", 3},      // ЬЕМУ needs five letters; then it is ЕМУ
        {"ДОРОГО", 1}, {"КРАСНОГО", 3},                     // listed words keep two letters of ОГО
        {"СХЕМУ", 1}, {"СИНЕМУ", 3}, {"ГНОМУ", 3},           // tails count for ЕМУ, not for ОМУ
        {"ГУРЬЕВ", 0}, {"ВОРОБЬЕВ", 3},                      // ЬЕВ decides before ЕВ
        {"АВАРИЙ", 1}, {"ЗДАНИЙ", 1}, {"ЗНАНИЕ", 1}, {"СИНИЙ", 2},
        {"ЛИНИЕЙ", 2},                                       // no tail for ЕЙ
        {"КРАСНОЗЕМ", 0}, {"ДОМОМ", 2},
        {"ГНЕВ", 0}, {"ЗЕВ", 2}, {"ЗАПЕВ", 2},               // ЕВ: listed and with a tail
        {"ПАПАЙ", 0}, {"ЧАЙ", 1}, {"ЗЛОДЕЮ", 1}, {"ЯЧЕЮ", 2},
        {"СТАТЬЮ", 2}, {"ДРУЗЬЯМ", 3}, {"КНИГА", 1}, {"ГРУБЫМИ", 3},  // the list does not count here
        {"ЛМНОПРСТИЙ", 1}, {"ХЛМНОПРСТИЙ", 1}, {"МНОПРСТИЙ", 2},     // tails of up to ten letters
        {"ЗДАНИЙСЯ", 3}, {"ДОРОГОСЯ", 3}, {"УЧИТЬСЯ", 3}, {"ССЯ", 2},  // lists see the word without СЯ
        {"КТО-ТО", 1}, {"ТО-", 0}, {"-ЗДАНИЙ", 1}, {"ЗДАН-ИЙ", 2},
        {"СТОЛ", 0}, {"АА", 0},
    };
    // ССЯ loses СЯ (2) and the С left has no ending; АА is below the three letters the one-letter
    // group needs, so it gives 0.
    for (const Row& row : rows) EXPECT_EQ(cut(row.word, variant), row.cut) << row.word;

    // Past 30 letters the tail is still looked for at the end of the word.
    std::string long_word;
    for (int i = 0; i < 34; ++i) long_word += "Ж";
    // 34 Ж and ЗДАНИЙ make 40 letters; hasTail reads its pieces back from the last letter, so the
    // tail is found and the cut is 1.
    EXPECT_EQ(cut(long_word + "ЗДАНИЙ", variant), 1);
}

TEST(EndingRules, VariantsDifferInCodePageLeastLengthAndCase) {
    std::string dos;
    ASSERT_TRUE(utf8ToDos("ЧАЙ", &dos));
    // ЧАЙ in 866 bytes cuts 1; the same letters in 1251 bytes fall outside the 866 letter range
    // and give 0.
    EXPECT_EQ(cutBytes(dos, kCodePage866), 1);
    EXPECT_EQ(cut("ЧАЙ", kCodePage866), 0);  // 1251 letters are no letters in 866
    // The 1251 variant needs four letters, so ЧАЙКА cuts its А; only that variant upper-cases, so
    // книгами counts only there.
    EXPECT_EQ(cut("ЧАЙ", kCodePage1251), 0);
    EXPECT_EQ(cut("ЧАЙКА", kCodePage1251), 1);
    ASSERT_TRUE(utf8ToDos("книгами", &dos));
    EXPECT_EQ(cutBytes(dos, kCodePage866), 0);
    EXPECT_EQ(cut("книгами", kCodePage1251), 3);
}

// Checks the compiled 1251 lists: each word ends in some group's ending, and each tail in an
// ending whose rule looks tails up (ИЙ, ИЕ, ЕЕ, ЕМУ, ЕВ).
TEST(WordLists, HaveTheirForm) {
    const char* group_endings[] = {"ЬЕГО", "ЬЯМИ", "ЬЕМУ", "ЬИМИ", "ЫМИ", "УМЯ", "ЬМЯ", "ЬЕЙ", "ЬЯХ", "ЬЯМ", "ЬИМ",
                                   "ОГО", "АМИ", "ЕГО", "ЯМИ", "ИМИ", "ОМУ", "ЕМЯ", "ЕМУ", "ЕМИ", "ЬЕВ", "ЬЕМ",
                                   "ЬИХ", "ЬЮ", "ЬЕ", "ЬЯ", "ЬИ", "ЮЮ", "ИЕ", "ОЙ", "ЫЕ", "ИЙ", "АЯ", "ЕЙ",
                                   "ОЕ", "ЫЙ", "ЕЕ", "УЮ", "ЯЯ", "ОЮ", "ЕЮ", "ЫХ", "ОВ", "ОМ", "ИХ", "ЕМ",
                                   "АХ", "ЫМ", "ЯХ", "ИМ", "АМ", "ЯМ", "УХ", "ЕВ", "ЕХ", "УМ", "И", "Я",
                                   "Е", "А", "Й", "О", "Ы", "Ь", "Ю", "У"};
    auto endsIn = [](const std::string& entry, const std::string& ending) {
        return entry.size() >= ending.size() && entry.compare(entry.size() - ending.size(), ending.size(), ending) == 0;
    };
    std::vector<std::string> words = entries(kCodePage1251.words);
    std::vector<std::string> tails = entries(kCodePage1251.tails);
    for (const std::string& word : words) {
        // In code page 1251 a letter is one byte, so size() counts letters.
        EXPECT_TRUE(word.size() >= 3 && word.size() <= kMaxWordEntry) << win1251ToUtf8(word);
        EXPECT_TRUE(std::any_of(std::begin(group_endings), std::end(group_endings),
                                [&](const char* e) { return endsIn(word, win(e)); }))
            << win1251ToUtf8(word);
    }
    std::vector<std::string> ev_tails;
    for (const std::string& tail : tails) {
        EXPECT_TRUE(tail.size() >= kMinTailEntry && tail.size() <= kMaxTailEntry) << win1251ToUtf8(tail);
        EXPECT_TRUE(endsIn(tail, win("ИЙ")) || endsIn(tail, win("ИЕ")) || endsIn(tail, win("ЕЕ")) ||
                    endsIn(tail, win("ЕМУ")) || endsIn(tail, win("ЕВ")))
            << win1251ToUtf8(tail);
        if (endsIn(tail, win("ЕВ"))) ev_tails.push_back(win1251ToUtf8(tail));
    }
    // The ЕВ tails are exactly these eight three-letter pieces, in list order.
    EXPECT_EQ(ev_tails, (std::vector<std::string>{"ДЕВ", "ЛЕВ", "НЕВ", "ПЕВ", "РЕВ", "СЕВ", "ТЕВ", "ШЕВ"}));
    for (const auto* list : {&words, &tails}) {
        // adjacent_find with greater_equal finds the first pair that does not strictly rise;
        // finding none means the entries ascend without repeats, which the binary searches below
        // and contains rely on.
        EXPECT_TRUE(std::adjacent_find(list->begin(), list->end(), std::greater_equal<>()) == list->end())
            << "entries ascend by bytes without repeats";
    }
    for (const char* word : {"АБУЛИЙ", "АВАРИЙ", "ДОРОГО", "АГАМИ", "ТАНТЬЕМУ", "ГУРЬЕВ", "ЮРЬЕВ", "КРАСНОЗЕМ",
                             "ЗЛОДЕЮ", "ПАПАЙ", "ПИРАЙ", "АЛЛИЛУЙ", "ДОМ", "ЯЧЕЮ"})
        EXPECT_TRUE(std::binary_search(words.begin(), words.end(), win(word))) << word;
    for (const char* tail : {"АВАНИЙ", "АНИЕ", "ЗДАНИЙ", "ГЕНИЙ", "ПЕНИЕ", "БАТАРЕЕ", "СХЕМУ", "ТЕМУ", "ШЛЕМУ", "ЯТИЙ"})
        EXPECT_TRUE(std::binary_search(tails.begin(), tails.end(), win(tail))) << tail;
    // The first and last entries pin both ends of each list, so a list cut short at either side
    // fails.
    EXPECT_EQ(win1251ToUtf8(words.front()), "АБУЛИЙ");
    EXPECT_EQ(win1251ToUtf8(words.back()), "ЯЧЕЮ");
    EXPECT_EQ(win1251ToUtf8(tails.front()), "АВАНИЙ");
    EXPECT_EQ(win1251ToUtf8(tails.back()), "ЯТИЙ");
}

// Each 866 entry, turned into 1251 in place, must equal the 1251 entry at the same index: both
// variants hold the same entries in the same order.
TEST(WordLists, BothCodePagesHoldTheSameEntries) {
    for (auto [dos, windows] : {std::pair{kCodePage866.words, kCodePage1251.words},
                                std::pair{kCodePage866.tails, kCodePage1251.tails}}) {
        std::vector<std::string> converted = entries(dos);
        for (std::string& entry : converted) dosToWin(entry.data(), entry.size());
        EXPECT_EQ(converted, entries(windows));
    }
}

}  // namespace
}  // namespace vesko::normalizer
