// The word ending normalizer (DERIVO of libDerivo and of libvesko32) beside the Snowball
// Russian stemmer, on every word form of Debian's hunspell-ru grouped by lemma.
//
// Quality, printed first, for the lemmas whose forms chose the lists ("used") and apart
// for the tenth held out of that choice ("held out"):
//   conflation    - share of the lemmas with at least two forms whose forms all give one stem;
//   over-stemming - share of the distinct stems that forms of more than one lemma give;
// over all lemmas, and without the verbs (whose suffixes the normalizer does not know).
// The rules alone (the normalizer with empty lists) show what the lists add.
// Speed: words per second over all forms, each library called through its export.
//
// Forms are upper case with Ё written as Е; the normalizer gets them in its code page,
// Snowball in lower case (UTF-8, and KOI8-R for a one-byte comparison).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <iconv.h>
#include <libstemmer.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "codepage.h"
#include "ending_normalizer.h"

namespace {

using Normalize = std::int32_t (*)(const unsigned char*);

struct Lemma {
    std::size_t first;  // index of its first form
    std::size_t count;
    bool held_out;
    bool verb;
};

// Counted texts one after another in one buffer.
struct CountedWords {
    std::vector<unsigned char> bytes;
    std::vector<std::size_t> offsets;
    void add(const std::string& word) {
        offsets.push_back(bytes.size());
        bytes.push_back(static_cast<unsigned char>(word.size()));
        bytes.insert(bytes.end(), word.begin(), word.end());
    }
    const unsigned char* operator[](std::size_t i) const { return bytes.data() + offsets[i]; }
    std::size_t size() const { return offsets.size(); }
};

struct Corpus {
    std::vector<Lemma> lemmas;
    std::vector<std::string> win;  // code page 1251
    CountedWords dos;              // counted, code page 866
    CountedWords windows;          // counted, code page 1251
    std::vector<std::string> utf8_lower, koi8_lower;
};

std::string convert(iconv_t conversion, const std::string& text) {
    std::string out(text.size() * 4, '\0');
    char* in = const_cast<char*>(text.data());
    char* to = out.data();
    std::size_t in_left = text.size(), out_left = out.size();
    if (iconv(conversion, &in, &in_left, &to, &out_left) == static_cast<std::size_t>(-1)) {
        std::fprintf(stderr, "cannot convert a form\n");
        std::exit(1);
    }
    out.resize(out.size() - out_left);
    return out;
}

Corpus readCorpus(const char* path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read %s (made by the build from hunspell-ru)\n", path);
        std::exit(1);
    }
    iconv_t to_koi8 = iconv_open("KOI8-R", "CP1251");
    Corpus corpus;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind, part;
        if (!std::getline(fields, kind, '\t') || !std::getline(fields, part, '\t')) continue;
        Lemma lemma{corpus.win.size(), 0, kind == "H", part == "verb"};
        std::istringstream& forms = fields;
        std::string utf8;
        while (forms >> utf8) {
            std::string win;
            if (!vesko::utf8ToWin1251(utf8, &win)) continue;
            std::string dos = win;
            vesko::winToDos(dos.data(), dos.size());
            std::string lower = win;
            for (char& c : lower) c = static_cast<char>(vesko::lower1251(static_cast<unsigned char>(c)));
            corpus.win.push_back(win);
            corpus.dos.add(dos);
            corpus.windows.add(win);
            corpus.utf8_lower.push_back(vesko::win1251ToUtf8(lower));
            corpus.koi8_lower.push_back(convert(to_koi8, lower));
            ++lemma.count;
        }
        if (lemma.count > 0) corpus.lemmas.push_back(lemma);
    }
    iconv_close(to_koi8);
    return corpus;
}

struct Quality {
    double conflation;
    double over_stemming;
};

// Over the lemmas held out or used, with or without the verbs; stem(i) gives the stem of form i.
Quality measure(const Corpus& corpus, bool held_out, bool with_verbs,
                const std::function<std::string(std::size_t)>& stem) {
    std::size_t multi = 0, conflated = 0;
    struct Owner {
        std::size_t lemma;  // the first lemma that gave the stem
        bool shared;
    };
    std::unordered_map<std::string, Owner> owners;
    for (std::size_t l = 0; l < corpus.lemmas.size(); ++l) {
        const Lemma& lemma = corpus.lemmas[l];
        if (lemma.held_out != held_out || (lemma.verb && !with_verbs)) continue;
        std::string first;
        bool one_stem = true;
        for (std::size_t i = lemma.first; i < lemma.first + lemma.count; ++i) {
            std::string s = stem(i);
            if (i == lemma.first) first = s;
            one_stem = one_stem && s == first;
            auto [where, added] = owners.try_emplace(s, Owner{l, false});
            if (!added && where->second.lemma != l) where->second.shared = true;
        }
        if (lemma.count >= 2) {
            ++multi;
            conflated += one_stem;
        }
    }
    std::size_t shared_stems = 0;
    for (const auto& [s, owner] : owners) shared_stems += owner.shared;
    return {100.0 * static_cast<double>(conflated) / static_cast<double>(multi),
            100.0 * static_cast<double>(shared_stems) / static_cast<double>(owners.size())};
}

void* openLibrary(const std::string& name) {
    auto lib = std::filesystem::read_symlink("/proc/self/exe").parent_path() / ".." / "lib" / name;
    void* library = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        std::exit(1);
    }
    return library;
}

Normalize exportOf(void* library) { return reinterpret_cast<Normalize>(dlsym(library, "DERIVO")); }

// The 866 variant with empty lists: the rules alone.
const char kNoEntry[vesko::normalizer::kMaxWordEntry + 1] = {};
const vesko::normalizer::EntryFilter kNoFilter{};
const vesko::normalizer::CodePageVariant kRulesAlone{
    0x80, 3, nullptr, {kNoEntry, sizeof kNoEntry, 0, &kNoFilter}, {kNoEntry, sizeof kNoEntry, 0, &kNoFilter}};

std::string cutStem(const std::string& word, std::int32_t cut) { return word.substr(0, word.size() - static_cast<std::size_t>(cut)); }

void benchmarkNormalizer(benchmark::State& state, Normalize normalize, const CountedWords* words) {
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < words->size(); ++i) sum += normalize((*words)[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(words->size()));
}

void benchmarkSnowball(benchmark::State& state, const char* encoding, const std::vector<std::string>* words) {
    sb_stemmer* stemmer = sb_stemmer_new("russian", encoding);
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const std::string& w : *words) {
            benchmark::DoNotOptimize(sb_stemmer_stem(stemmer, reinterpret_cast<const sb_symbol*>(w.data()),
                                                     static_cast<int>(w.size())));
            sum += sb_stemmer_length(stemmer);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(words->size()));
    sb_stemmer_delete(stemmer);
}

}  // namespace

int main(int argc, char** argv) {
    static const Corpus corpus = readCorpus(DERIVO_FORMS);
    Normalize derivo = exportOf(openLibrary("libDerivo.so"));
    Normalize vesko32 = exportOf(openLibrary("libvesko32.so"));
    if (!derivo || !vesko32) {
        std::fprintf(stderr, "DERIVO is not exported\n");
        return 1;
    }
    sb_stemmer* snowball = sb_stemmer_new("russian", "UTF_8");

    struct Row {
        const char* name;
        std::function<std::string(std::size_t)> stem;
    } rows[] = {
        {"libDerivo DERIVO (866)", [&](std::size_t i) { return cutStem(corpus.win[i], derivo(corpus.dos[i])); }},
        {"libvesko32 DERIVO (1251)", [&](std::size_t i) { return cutStem(corpus.win[i], vesko32(corpus.windows[i])); }},
        {"rules without lists (866)",
         [&](std::size_t i) {
             return cutStem(corpus.win[i], vesko::normalizer::endingCut(corpus.dos[i], kRulesAlone));
         }},
        {"Snowball russian (UTF-8)",
         [&](std::size_t i) {
             const std::string& w = corpus.utf8_lower[i];
             const sb_symbol* s =
                 sb_stemmer_stem(snowball, reinterpret_cast<const sb_symbol*>(w.data()), static_cast<int>(w.size()));
             return std::string(reinterpret_cast<const char*>(s), static_cast<std::size_t>(sb_stemmer_length(snowball)));
         }},
    };
    std::size_t used = 0, held = 0;
    for (const Lemma& lemma : corpus.lemmas) (lemma.held_out ? held : used) += 1;
    std::printf("hunspell-ru: %zu forms of %zu lemmas (%zu used by the lists, %zu held out)\n", corpus.win.size(),
                corpus.lemmas.size(), used, held);
    for (bool with_verbs : {true, false}) {
        std::printf("\n%-26s %24s %26s\n", with_verbs ? "All lemmas" : "Without verbs", "conflation used / held",
                    "over-stemming used / held");
        for (const Row& row : rows) {
            Quality on_used = measure(corpus, false, with_verbs, row.stem);
            Quality on_held = measure(corpus, true, with_verbs, row.stem);
            std::printf("%-26s %15.2f%% / %6.2f%% %17.2f%% / %6.2f%%\n", row.name, on_used.conflation,
                        on_held.conflation, on_used.over_stemming, on_held.over_stemming);
        }
    }
    std::printf("\n");
    std::fflush(stdout);
    sb_stemmer_delete(snowball);

    benchmark::RegisterBenchmark("libDerivo_DERIVO_866", benchmarkNormalizer, derivo, &corpus.dos)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("libvesko32_DERIVO_1251", benchmarkNormalizer, vesko32, &corpus.windows)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Snowball_russian_UTF_8", benchmarkSnowball, "UTF_8", &corpus.utf8_lower)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Snowball_russian_KOI8_R", benchmarkSnowball, "KOI8_R", &corpus.koi8_lower)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
