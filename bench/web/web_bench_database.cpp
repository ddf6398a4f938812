// The web server's bench database: a classification of 1,000,000 classes for searches to
// find and for their hits to be shown, written once into the working directory
// (WEBBENCH.*, with its search types in WEBBENCH.ini) and reused while WEBBENCH.built names the same
// make-up. bench_web runs it, then serves the directory.
//
// Each class has a notation (field 3, a U= term) and a heading (field 2) of 8 to 16 words
// in capitals, each word a K= term. The words are drawn as bench_search draws them: 10,000
// stems of 3 to 6 Cyrillic capitals, each the beginning of 20 to 40 words and of no other
// word, stems with a Zipf spread (stem r with weight 1 / (r + 1)), and within a stem its
// words too. A keyword search right-truncates its word, so a stem finds every class whose
// heading holds one of its words: the stem of rank 0 some 60 % of the classes, rank 1000
// a few hundred.
//
// Besides the database it writes WEBBENCH.queries: the stems of ranks 0, 3, 30, 300 and
// 3000 in UTF-8, one a line, for the searches of the benchmark.
//
//   web_bench_database DIRECTORY
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "codepage.h"
#include "database_writer.h"
#include "index_definition.h"
#include "inverted_file_builder.h"

namespace {

constexpr int kClasses = 1000000;
constexpr int kStems = 10000;
constexpr int kMinWordsPerStem = 20, kMaxWordsPerStem = 40;
constexpr int kMinHeading = 8, kMaxHeading = 16;
constexpr std::uint32_t kSeed = 20241214;
const int kQueryRanks[] = {0, 3, 30, 300, 3000};
const char* const kName = "WEBBENCH";

// The capitals that words are made of (UTF-8, two bytes each).
const std::string kLetters = "АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЭЮЯ";

std::string randomLetters(std::mt19937& random, int count) {
    std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() / 2 - 1);
    std::string word;
    for (int i = 0; i < count; ++i) word += kLetters.substr(letter(random) * 2, 2);
    return word;
}

struct Vocabulary {
    std::vector<std::string> stems;                    // UTF-8, by Zipf rank
    std::vector<std::vector<std::string>> wordsOfStem;  // code page 866
};

// No stem begins another, so that a truncated stem finds its own words only.
Vocabulary makeVocabulary(std::mt19937& random) {
    Vocabulary v;
    std::set<std::string> taken;
    std::uniform_int_distribution<int> stemLength(3, 6), words(kMinWordsPerStem, kMaxWordsPerStem), tail(1, 4);
    auto clashes = [&taken](const std::string& stem) {
        for (const std::string& other : taken)
            if (other.starts_with(stem) || stem.starts_with(other)) return true;
        return false;
    };
    while (static_cast<int>(v.stems.size()) < kStems) {
        std::string stem = randomLetters(random, stemLength(random));
        if (clashes(stem)) continue;
        taken.insert(stem);
        std::set<std::string> own;
        const int count = words(random);
        while (static_cast<int>(own.size()) < count) own.insert(stem + randomLetters(random, tail(random)));
        std::vector<std::string> dos;
        for (const std::string& word : own) {
            std::string text;
            vesko::utf8ToDos(word, &text);
            dos.push_back(std::move(text));
        }
        v.stems.push_back(std::move(stem));
        v.wordsOfStem.push_back(std::move(dos));
    }
    return v;
}

std::string makeUp() {
    std::ostringstream s;
    s << "search types K= U= classes " << kClasses << " stems " << kStems << " words per stem " << kMinWordsPerStem << ".." << kMaxWordsPerStem
      << " heading " << kMinHeading << ".." << kMaxHeading << " seed " << kSeed << "\n";
    return s.str();
}

bool build(const std::filesystem::path& directory, std::string* error) {
    const std::string stem = (directory / kName).string();
    std::mt19937 random(kSeed);
    const Vocabulary v = makeVocabulary(random);
    std::vector<double> weights;
    for (int r = 0; r < kStems; ++r) weights.push_back(1.0 / (r + 1));
    std::discrete_distribution<int> stemOf(weights.begin(), weights.end());
    std::uniform_int_distribution<int> headingLength(kMinHeading, kMaxHeading);
    std::uniform_real_distribution<double> unit(0, 1);

    vesko::IndexDefinition terms;
    if (!vesko::IndexDefinition::parse("3 field U=\n2 words K=\n", &terms, error)) return false;
    if (!vesko::DatabaseWriter::create(stem, error)) return false;
    vesko::DatabaseWriter writer;
    if (!writer.open(stem, error) || !writer.begin(error)) return false;
    vesko::InvertedFileBuilder builder;
    for (int i = 1; i <= kClasses; ++i) {
        std::string heading;
        const int length = headingLength(random);
        for (int w = 0; w < length; ++w) {
            const auto& words = v.wordsOfStem[static_cast<std::size_t>(stemOf(random))];
            // Within a stem its words spread too: word k about as often as 1 / (k + 1).
            const auto pick = static_cast<std::size_t>(std::pow(static_cast<double>(words.size()), unit(random))) - 1;
            if (!heading.empty()) heading += ' ';
            heading += words[pick];
        }
        vesko::Record record;
        record.fields = {{3, std::to_string(1000000 + i)}, {2, heading}};
        if (!writer.append(record, error) || !terms.indexRecord(i, record.fields, &builder, error)) return false;
        if (i % 100000 == 0 && !writer.commit(error)) return false;
        if (i % 100000 == 0 && !writer.begin(error)) return false;
    }
    if (!writer.commit(error) || !builder.write(stem, error)) return false;

    // The database's search types, as the workstation reads them (code page 1251): a
    // keyword search reads K= terms, a notation search U= terms.
    std::string searchTypes;
    vesko::utf8ToWin1251("[Search]\nItemNumb=2\nItemName0=Ключевые слова\nItemPref0=K=\nItemDictionType0=0\n"
                         "ItemName1=Индекс\nItemPref1=U=\nItemDictionType1=0\n",
                         &searchTypes);
    std::ofstream(stem + ".ini", std::ios::binary) << searchTypes;

    std::ofstream queries(stem + ".queries");
    for (const int rank : kQueryRanks) queries << v.stems[static_cast<std::size_t>(rank)] << "\n";
    return static_cast<bool>(queries);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: web_bench_database DIRECTORY\n", stderr);
        return 2;
    }
    const std::filesystem::path directory = std::filesystem::absolute(argv[1]);
    const std::filesystem::path stamp = directory / (std::string(kName) + ".built");
    {
        std::ifstream in(stamp);
        std::stringstream was;
        was << in.rdbuf();
        if (in && was.str() == makeUp()) return 0;
    }
    std::filesystem::remove(stamp);
    std::string error;
    if (!build(directory, &error)) {
        std::fprintf(stderr, "web_bench_database: %s\n", error.c_str());
        return 1;
    }
    std::ofstream(stamp) << makeUp();
    return 0;
}
