// Reading the inverted file: term look-ups, the postings of frequent terms and truncated
// walks (every term with a prefix and all their postings), beside Xapian doing the same
// work on the same terms and records, and the bare sequential read of the .ifp bytes.
//
// Data: a generated catalogue of 500,000 records whose titles hold about 21 words each,
// drawn from 300,000 words with a Zipf spread (a few words very frequent, most rare):
// about 10.5 million postings. Built once in the working directory (bench_inverted.*,
// bench_inverted.xapian/) and reused.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <xapian.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "inverted_file_builder.h"
#include "message.h"
#include "term_reader.h"
#include "rate_reporter.h"
#include "vesko32.h"

namespace {

constexpr int kRecords = 500000;
constexpr int kVocabulary = 300000;
// Titles have 11 to 31 words, 21 on average.
constexpr int kMeanWords = 21;
const std::string kDatabase = "bench_inverted";
const std::string kXapian = "bench_inverted.xapian";

struct Catalogue {
    std::vector<std::string> words;            // "K=" and the word, code page 866
    std::vector<std::vector<int>> titles;      // per record, the word indexes in order
};

// Words of 2 to 20 Cyrillic capitals (code page 866), most of 4 to 10.
Catalogue makeCatalogue() {
    // Fixed seed: the same words and titles every run. dataReady checks only that the files exist,
    // so a changed generator needs the built files removed.
    std::mt19937 random(1234);
    Catalogue c;
    // A repeated word is drawn again, so each index names a distinct term.
    std::map<std::string, bool> seen;
    // Word lengths come from a normal spread around 7.5, rounded and clamped to 2..20.
    std::normal_distribution<double> length(7.5, 3.0);
    while (static_cast<int>(c.words.size()) < kVocabulary) {
        int n = std::clamp(static_cast<int>(std::lround(length(random))), 2, 20);
        std::string w = "K=";
        // Each letter is one of 32 byte values from 0x80.
        for (int i = 0; i < n; ++i) w += static_cast<char>(0x80 + random() % 32);
        if (!seen.emplace(w, true).second) continue;
        c.words.push_back(w);
    }
    // Zipf: word i drawn with weight 1 / (i + 1).
    std::vector<double> cumulative(kVocabulary);
    double sum = 0;
    // cumulative[i] sums 1/(k+1) up to i: 1, 1.5, 1.83 and so on; for 300,000 words the total is
    // about 13.2, so word 0 is drawn about 7.6% of the time.
    for (int i = 0; i < kVocabulary; ++i) cumulative[static_cast<std::size_t>(i)] = sum += 1.0 / (i + 1);
    std::uniform_real_distribution<double> uniform(0, sum);
    std::uniform_int_distribution<int> words(kMeanWords - 10, kMeanWords + 10);
    c.titles.resize(kRecords);
    for (auto& title : c.titles) {
        int n = words(random);
        for (int i = 0; i < n; ++i) {
            double u = uniform(random);
            // lower_bound takes the first cumulative value at or above u: u = 1.2 lies between 1
            // and 1.5 and gives word 1.
            title.push_back(static_cast<int>(std::lower_bound(cumulative.begin(), cumulative.end(), u) - cumulative.begin()));
        }
    }
    return c;
}

// Generated on first use and kept for the process, shared by the build and by the choice of keys
// and terms.
const Catalogue& catalogue() {
    static const Catalogue c = makeCatalogue();
    return c;
}

// Opens the engine's term file with messages silenced and checks for the Xapian glass database's
// iamglass file; both must be present to skip the build.
bool dataReady() {
    vesko::setMessageHandler([](const char*, const char*) {});  // a first run finds no files
    TermHandle* h = isisinitterm(kDatabase.c_str());
    vesko::setMessageHandler(nullptr);
    bool ready = h && std::filesystem::exists(kXapian + "/iamglass");
    isiscloseterm(h);
    return ready;
}

// Adds postings in record order and word order, writes the engine files, then builds Xapian from
// the same titles.
void buildData() {
    if (dataReady()) return;
    const Catalogue& c = catalogue();
    std::fprintf(stderr, "building the inverted file of %d records ...\n", kRecords);
    vesko::InvertedFileBuilder builder;
    std::string error;
    for (int mfn = 1; mfn <= kRecords; ++mfn) {
        const auto& title = c.titles[static_cast<std::size_t>(mfn - 1)];
        for (std::size_t w = 0; w < title.size(); ++w)
            if (!builder.add(c.words[static_cast<std::size_t>(title[w])], {mfn, 200, 1, static_cast<std::int64_t>(w + 1)},
                             &error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                std::exit(1);
            }
    }
    if (!builder.write(kDatabase, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    std::fprintf(stderr, "%zu terms, %llu postings; building the Xapian database ...\n", builder.termCount(),
                 static_cast<unsigned long long>(builder.postingCount()));
    // Clears whatever an earlier incomplete build left before creating the database.
    std::filesystem::remove_all(kXapian);
    Xapian::WritableDatabase db(kXapian, Xapian::DB_CREATE_OR_OVERWRITE | Xapian::DB_BACKEND_GLASS);
    for (int mfn = 1; mfn <= kRecords; ++mfn) {
        Xapian::Document doc;
        const auto& title = c.titles[static_cast<std::size_t>(mfn - 1)];
        // Terms with their within-document frequency; word positions would lie in a table
        // that postlist iteration never reads, and only slow the build.
        for (int word : title) doc.add_term(c.words[static_cast<std::size_t>(word)]);
        // Document ids are set to the record numbers, so both indexes hold the same ids.
        db.replace_document(static_cast<Xapian::docid>(mfn), doc);
        // Committing every 100,000 documents bounds the changes Xapian holds in memory.
        if (mfn % 100000 == 0) db.commit();
    }
    db.commit();
    db.close();
}

// Look-up keys: half terms of the dictionary, half random texts that mostly are not.
std::vector<std::string> lookupKeys() {
    // Fixed seed: the same 100,000 keys every run. Odd keys of 3 to 10 random letters may happen
    // to be real words.
    std::mt19937 random(99);
    std::vector<std::string> keys;
    const Catalogue& c = catalogue();
    for (int i = 0; i < 100000; ++i) {
        if (i % 2 == 0) {
            keys.push_back(c.words[random() % c.words.size()]);
        } else {
            std::string k = "K=";
            for (int n = 3 + static_cast<int>(random() % 8); n > 0; --n) k += static_cast<char>(0x80 + random() % 32);
            keys.push_back(k);
        }
    }
    return keys;
}

// The 100 most frequent terms (the first words of the Zipf spread).
std::vector<std::string> frequentTerms() {
    const Catalogue& c = catalogue();
    // Zipf weights are highest at the lowest indexes, so these are the 100 most frequent words:
    // word 0 alone takes about 7.6% of the draws.
    return std::vector<std::string>(c.words.begin(), c.words.begin() + 100);
}

// 100 prefixes of two letters after "K=".
std::vector<std::string> prefixes() {
    // Fixed seed; a prefix may match no term, and its walk then reads nothing.
    std::mt19937 random(5);
    std::vector<std::string> out;
    for (int i = 0; i < 100; ++i)
        out.push_back(std::string("K=") + static_cast<char>(0x80 + random() % 32) + static_cast<char>(0x80 + random() % 32));
    return out;
}

void EngineLookups(benchmark::State& state) {
    // Keys are made before the timed loop so their generation is not timed.
    const std::vector<std::string> keys = lookupKeys();
    TermHandle* h = isisinitterm(kDatabase.c_str());
    std::int64_t found = 0;
    for (auto _ : state) {
        for (const std::string& k : keys) {
            char key[VESKO_TERM_SIZE];
            // Each key is copied into a writable array of the term size, which the engine's calls
            // take.
            std::strcpy(key, k.c_str());
            // Counts exact hits, where isisfind returns 0.
            found += isisfind(h, key) == 0;
        }
    }
    benchmark::DoNotOptimize(found);
    // One item is one look-up, so the rate is look-ups per second.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
    isiscloseterm(h);
}

void XapianLookups(benchmark::State& state) {
    const std::vector<std::string> keys = lookupKeys();
    Xapian::Database db(kXapian);
    std::int64_t found = 0;
    for (auto _ : state) {
        for (const std::string& k : keys) found += db.term_exists(k);
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
}

void EnginePostings(benchmark::State& state) {
    const std::vector<std::string> terms = frequentTerms();
    TermHandle* h = isisinitterm(kDatabase.c_str());
    std::int64_t postings = 0, sum = 0;
    for (auto _ : state) {
        for (const std::string& t : terms) {
            char key[VESKO_TERM_SIZE];
            std::strcpy(key, t.c_str());
            if (isisfind(h, key) != 0) state.SkipWithError("term missing");
            // Reads postings until isisnxtpost stops returning 0; summing component 1 keeps the
            // reads from being optimised away.
            while (isisnxtpost(h) == 0) {
                sum += isisposting(h, 1);
                ++postings;
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(postings);
    // 8 bytes counted per posting, the same measure BareIfpRead uses for its items.
    state.SetBytesProcessed(postings * 8);
    isiscloseterm(h);
}

// The same through the reader component itself, as the workstation's search threads
// read postings (its next-posting step inlined, no exported call per posting).
void ReaderPostings(benchmark::State& state) {
    const std::vector<std::string> terms = frequentTerms();
    int result;
    vesko::TermReaderOptions options;
    options.quiet = true;
    auto reader = vesko::TermReader::open(kDatabase, options, &result);
    std::int64_t postings = 0, sum = 0;
    for (auto _ : state) {
        for (const std::string& t : terms) {
            char key[VESKO_TERM_SIZE];
            std::strcpy(key, t.c_str());
            // Same return convention as isisfind: 0 when the term is present.
            if (reader->find(key) != 0) state.SkipWithError("term missing");
            while (reader->nextPosting() == 0) {
                sum += reader->posting(1);
                ++postings;
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(postings);
    state.SetBytesProcessed(postings * 8);
}

void XapianPostings(benchmark::State& state) {
    const std::vector<std::string> terms = frequentTerms();
    Xapian::Database db(kXapian);
    std::int64_t postings = 0, sum = 0;
    for (auto _ : state) {
        for (const std::string& t : terms) {
            // Sums the document ids so the iteration's work is kept.
            for (auto it = db.postlist_begin(t); it != db.postlist_end(t); ++it) {
                sum += *it;
                ++postings;
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(postings);
}

void EngineTruncatedWalk(benchmark::State& state) {
    const std::vector<std::string> wanted = prefixes();
    TermHandle* h = isisinitterm(kDatabase.c_str());
    std::int64_t terms = 0, postings = 0, sum = 0;
    for (auto _ : state) {
        for (const std::string& prefix : wanted) {
            char key[VESKO_TERM_SIZE];
            std::strcpy(key, prefix.c_str());
            // Any non-negative result goes on, whether or not the prefix is itself a term; the
            // walk reads key right after, relying on find leaving in key the term it lands on.
            if (isisfind(h, key) < 0) state.SkipWithError("find failed");
            // Terms come in order, so the walk ends at the first term not starting with the
            // prefix.
            while (std::strncmp(key, prefix.c_str(), prefix.size()) == 0) {
                ++terms;
                while (isisnxtpost(h) == 0) {
                    sum += isisposting(h, 1);
                    ++postings;
                }
                // Moves to the next term and writes it into key.
                isisnxtterm(h, key);
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    // One item is one prefix walked; the counters give terms and postings per iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(wanted.size()));
    state.counters["terms"] = static_cast<double>(terms) / static_cast<double>(state.iterations());
    state.counters["postings"] = static_cast<double>(postings) / static_cast<double>(state.iterations());
    isiscloseterm(h);
}

void XapianTruncatedWalk(benchmark::State& state) {
    const std::vector<std::string> wanted = prefixes();
    Xapian::Database db(kXapian);
    std::int64_t terms = 0, postings = 0, sum = 0;
    for (auto _ : state) {
        for (const std::string& prefix : wanted) {
            // allterms_begin(prefix) yields only the terms that start with the prefix.
            for (auto t = db.allterms_begin(prefix); t != db.allterms_end(prefix); ++t) {
                ++terms;
                for (auto it = db.postlist_begin(*t); it != db.postlist_end(*t); ++it) {
                    sum += *it;
                    ++postings;
                }
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(wanted.size()));
    state.counters["terms"] = static_cast<double>(terms) / static_cast<double>(state.iterations());
    state.counters["postings"] = static_cast<double>(postings) / static_cast<double>(state.iterations());
}

// The whole .ifp file read front to back in 64 KiB pieces: what the disk cache gives.
void BareIfpRead(benchmark::State& state) {
    int fd = ::open((kDatabase + ".ifp").c_str(), O_RDONLY);
    std::vector<char> buffer(1 << 16);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        std::int64_t at = 0;
        // Reads from explicit offsets until pread returns 0 at end of file or a negative value.
        for (ssize_t n; (n = ::pread(fd, buffer.data(), buffer.size(), at)) > 0;) at += n;
        bytes += at;
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(bytes / 8);  // as many postings as the bytes could hold
    ::close(fd);
}

}  // namespace

// Each benchmark runs for at least 2 seconds.
BENCHMARK(EngineLookups)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(XapianLookups)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(EnginePostings)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ReaderPostings)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(XapianPostings)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BareIfpRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(EngineTruncatedWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(XapianTruncatedWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    // The data is built or found before any benchmark runs, so building is never timed.
    buildData();
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& r = reporter.rates;
    // A ratio is 0 when the second benchmark reported no rate, for instance when a command-line
    // filter left it out.
    auto ratio = [&](const char* a, const char* b) { return r[b] > 0 ? r[a] / r[b] : 0.0; };
    std::printf("\nlook-ups per second: engine %.0f, Xapian %.0f: engine / Xapian = %.2f (goal > 1)\n",
                r["EngineLookups"], r["XapianLookups"], ratio("EngineLookups", "XapianLookups"));
    std::printf("postings per second: engine %.0f, Xapian %.0f: engine / Xapian = %.2f (goal > 1)\n",
                r["EnginePostings"], r["XapianPostings"], ratio("EnginePostings", "XapianPostings"));
    std::printf("postings per second through the reader component (the workstation's path): %.0f\n",
                r["ReaderPostings"]);
    // BareIfpRead's items are bytes / 8, so these ratios set postings per second against
    // posting-sized pieces of the file read per second.
    std::printf("bare .ifp read: %.0f postings' worth of bytes per second: engine / bare = %.2f, reader / bare = "
                "%.2f (goal >= 0.25)\n",
                r["BareIfpRead"], ratio("EnginePostings", "BareIfpRead"), ratio("ReaderPostings", "BareIfpRead"));
    std::printf("truncated walks per second: engine %.1f, Xapian %.1f: engine / Xapian = %.2f (goal > 1)\n",
                r["EngineTruncatedWalk"], r["XapianTruncatedWalk"], ratio("EngineTruncatedWalk", "XapianTruncatedWalk"));
    benchmark::Shutdown();
}
