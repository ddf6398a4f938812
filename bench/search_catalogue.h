// The generated catalogue of the search benchmarks: 1,000,000 records whose titles hold
// 10 to 30 words (about 20,000,000 postings), drawn from 10,000 stems of 3 to 6 Cyrillic
// capitals (code page 866), each the beginning of 20 to 40 words (about 30) and of no
// other word; no stem begins another. Stems are drawn with a Zipf spread (stem r with
// weight 1 / (r + 1)) and, within a stem, its words too. The same seed gives the same
// catalogue in every benchmark that builds from it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace search_catalogue {

constexpr int kRecords = 1000000;
constexpr int kStems = 10000;
constexpr int kMinWordsPerStem = 20, kMaxWordsPerStem = 40;
constexpr int kMinTitle = 10, kMaxTitle = 30;
constexpr std::uint32_t kSeed = 20240614;

// Whether the data built earlier were built as stamp says: the stamp file, written last
// by a build, holds the text of what it built.
inline bool builtAs(const std::string& stampFile, const std::string& stamp) {
    std::ifstream in(stampFile);
    std::stringstream text;
    text << in.rdbuf();
    return in && text.str() == stamp;
}

struct Vocabulary {
    std::vector<std::string> stems;  // by Zipf rank: code page 866 capitals, without "K="
    std::vector<int> firstWord;      // words of stem s: firstWord[s] .. firstWord[s + 1] - 1
    std::vector<std::string> words;  // stem and ending, without "K="
};

inline std::string randomLetters(std::mt19937& random, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(0x80 + random() % 32);
    return s;
}

inline Vocabulary makeVocabulary() {
    std::mt19937 random(kSeed);
    Vocabulary v;
    std::set<std::string> stems;
    std::uniform_int_distribution<int> stemLength(3, 6);
    while (static_cast<int>(v.stems.size()) < kStems) {
        const std::string s = randomLetters(random, stemLength(random));
        bool clash = false;
        for (std::size_t n = 3; n < s.size() && !clash; ++n) clash = stems.count(s.substr(0, n)) > 0;
        auto after = stems.lower_bound(s);
        if (after != stems.end() && after->compare(0, s.size(), s) == 0) clash = true;
        if (clash) continue;
        stems.insert(s);
        v.stems.push_back(s);
    }
    std::uniform_int_distribution<int> wordCount(kMinWordsPerStem, kMaxWordsPerStem);
    std::uniform_int_distribution<int> endingLength(1, 6);
    for (const std::string& stem : v.stems) {
        v.firstWord.push_back(static_cast<int>(v.words.size()));
        std::set<std::string> endings;
        const int n = wordCount(random);
        if (random() % 4 == 0) endings.insert("");  // the stem alone is a word too
        while (static_cast<int>(endings.size()) < n) endings.insert(randomLetters(random, endingLength(random)));
        std::vector<std::string> shuffled(endings.begin(), endings.end());
        std::shuffle(shuffled.begin(), shuffled.end(), random);  // the Zipf rank within the stem
        for (const std::string& e : shuffled) v.words.push_back(stem + e);
    }
    v.firstWord.push_back(static_cast<int>(v.words.size()));
    return v;
}

inline const Vocabulary& vocabulary() {
    static const Vocabulary v = makeVocabulary();
    return v;
}

struct Catalogue {
    std::vector<std::int32_t> words;  // the titles one after another, as word indexes
    std::vector<std::int64_t> start;  // record r's title: words[start[r] .. start[r + 1])
};

inline Catalogue makeCatalogue() {
    const Vocabulary& v = vocabulary();
    std::mt19937_64 random(kSeed + 1);
    std::vector<double> stemCumulative(kStems);
    double sum = 0;
    for (int i = 0; i < kStems; ++i) stemCumulative[static_cast<std::size_t>(i)] = sum += 1.0 / (i + 1);
    std::vector<double> harmonic(kMaxWordsPerStem + 1);  // within a stem: word j with weight 1 / (j + 1)
    for (int j = 0; j <= kMaxWordsPerStem; ++j) harmonic[static_cast<std::size_t>(j)] = (j ? harmonic[j - 1] : 0) + 1.0 / (j + 1);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> titleLength(kMinTitle, kMaxTitle);
    Catalogue c;
    c.start.reserve(kRecords + 1);
    c.words.reserve(static_cast<std::size_t>(kRecords) * (kMinTitle + kMaxTitle) / 2 + 1000000);
    for (int r = 0; r < kRecords; ++r) {
        c.start.push_back(static_cast<std::int64_t>(c.words.size()));
        for (int n = titleLength(random); n > 0; --n) {
            const auto stem = static_cast<int>(std::lower_bound(stemCumulative.begin(), stemCumulative.end(), unit(random) * sum) -
                                               stemCumulative.begin());
            const int first = v.firstWord[static_cast<std::size_t>(stem)];
            const int count = v.firstWord[static_cast<std::size_t>(stem) + 1] - first;
            const double u = unit(random) * harmonic[static_cast<std::size_t>(count) - 1];
            const auto j = static_cast<int>(std::lower_bound(harmonic.begin(), harmonic.begin() + count, u) - harmonic.begin());
            c.words.push_back(first + std::min(j, count - 1));
        }
    }
    c.start.push_back(static_cast<std::int64_t>(c.words.size()));
    return c;
}

}  // namespace search_catalogue
