// Seeking postings, reading them in runs and probing a term for candidate MFNs, checked
// against reading every posting in order, on inverted files built with segments of many
// sizes, read through the files' mappings and with system calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "inverted_file_builder.h"
#include "posting_probe.h"
#include "term_reader.h"
#include "test_database.h"

namespace vesko::test {
namespace {

using Entry = std::tuple<std::int32_t, std::int32_t, std::int32_t>;  // MFN, tag, occurrence

// T=MANY: 1,000 records from MFN 2 in steps of 3, every fifth with a second posting in
// another tag and every seventh with another occurrence; T=ONE: one posting; T=BEFORE
// (every 33rd MFN of T=MANY) and T=AFTER (MFN 1 to 37) before them in the postings file,
// so that the segments of T=MANY begin anywhere in a block.
std::vector<std::pair<std::string, Posting>> postings() {
    std::vector<std::pair<std::string, Posting>> all;
    for (int k = 0; k < 1000; ++k) {
        const int mfn = 2 + 3 * k;
        all.push_back({"T=MANY", {mfn, 200, 1, 1}});
        if (k % 5 == 0) all.push_back({"T=MANY", {mfn, 210, 1, 2}});
        if (k % 7 == 0) all.push_back({"T=MANY", {mfn, 200, 2, 3}});
        if (k % 11 == 0) all.push_back({"T=BEFORE", {mfn, 200, 1, 4}});
    }
    all.push_back({"T=ONE", {1500, 300, 1, 1}});
    for (int mfn = 1; mfn <= 37; ++mfn) all.push_back({"T=AFTER", {mfn, 200, 1, 1}});
    return all;
}

struct Layout {
    const char* name;
    InvertedFileOptions options;
};
const Layout kLayouts[] = {
    {"one segment a term", {}},
    {"segments of 5", {18, 7, 5, false}},
    {"segments of 70, across blocks", {18, 7, 70, false}},
    {"segments of 130 behind empty ones", {18, 7, 130, true}},
    {"a segment for every posting behind an empty one", {1, 1, 1, true}},
};

// Each layout is read both ways: through the mappings, and with a read per look.
struct Way {
    const char* name;
    bool mapFiles;
};
const Way kWays[] = {{"mapped", true}, {"read", false}};

class PostingProbeTest : public ::testing::Test {
protected:
    std::unique_ptr<TermReader> open(const Layout& layout, const Way& way) {
        InvertedFileBuilder builder(layout.options);
        std::string error;
        for (const auto& [term, posting] : postings()) EXPECT_TRUE(builder.add(term, posting, &error)) << error;
        EXPECT_TRUE(builder.write(db, &error)) << error;
        TermReaderOptions options;
        options.quiet = true;
        options.mapFiles = way.mapFiles;
        int result = 0;
        auto reader = TermReader::open(db, options, &result);
        EXPECT_TRUE(reader) << result;
        return reader;
    }
    static void find(TermReader& reader, const char* term) {
        char key[VESKO_TERM_SIZE] = {};
        std::strcpy(key, term);
        ASSERT_EQ(reader.find(key), 0) << term;
    }
    static Entry current(const TermReader& reader) { return {reader.posting(1), reader.posting(2), reader.posting(3)}; }
    // The term's postings read one by one.
    static std::vector<Entry> allOf(TermReader& reader, const char* term) {
        find(reader, term);
        std::vector<Entry> all;
        while (reader.nextPosting() == 0) all.push_back(current(reader));
        return all;
    }

    TempDir dir;
    std::string db = dir.path("db");
};

TEST_F(PostingProbeTest, SeekingFindsWhatReadingInOrderFinds) {
    for (const Layout& layout : kLayouts)
    for (const Way& way : kWays) {
        SCOPED_TRACE(::testing::Message() << layout.name << ", " << way.name);
        auto reader = open(layout, way);
        ASSERT_TRUE(reader);
        for (const char* term : {"T=MANY", "T=ONE"}) {
            SCOPED_TRACE(term);
            const std::vector<Entry> all = allOf(*reader, term);
            // In runs: the same postings, the last of each run then the current one.
            find(*reader, term);
            std::vector<Entry> byRuns;
            const unsigned char* run;
            for (std::int32_t n; (n = reader->nextPostingRun(&run)) > 0;) {
                ASSERT_LE(n, 63);
                for (std::int32_t k = 0; k < n; ++k, run += TermReader::kPostingBytes)
                    byRuns.push_back({TermReader::mfnOf(run), TermReader::tagOf(run), run[5]});
                ASSERT_EQ(current(*reader), byRuns.back());
            }
            EXPECT_EQ(byRuns, all);
            // Each row: seeks one after another on one reading of the term, with a number
            // of postings read in order after each.
            const std::vector<std::vector<std::int32_t>> rows = {
                {0}, {1}, {2}, {3}, {1500}, {2999}, {3000}, {5000},
                {2, 2, 5, 6, 400, 401, 2000, 2001, 2002, 2999},
                {100, 50, 1000, 10},  // a lower MFN than the current posting's stays there
                {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
            };
            for (std::size_t after : {0, 1, 4}) {
                for (const std::vector<std::int32_t>& seeks : rows) {
                    find(*reader, term);
                    std::size_t at = 0;  // the reference's next posting
                    for (std::int32_t mfn : seeks) {
                        SCOPED_TRACE(::testing::Message() << "seek " << mfn << " then " << after << " more");
                        if (at > 0 && std::get<0>(all[at - 1]) >= mfn) {
                            --at;  // the current posting is far enough
                        } else {
                            while (at < all.size() && std::get<0>(all[at]) < mfn) ++at;
                        }
                        if (at == all.size()) {
                            ASSERT_EQ(reader->seekPosting(mfn), -1);
                            break;
                        }
                        ASSERT_EQ(reader->seekPosting(mfn), 0);
                        ASSERT_EQ(current(*reader), all[at++]);
                        for (std::size_t k = 0; k < after && at < all.size(); ++k) {
                            ASSERT_EQ(reader->nextPosting(), 0);
                            ASSERT_EQ(current(*reader), all[at++]);
                        }
                    }
                }
            }
            // After the last posting has been read it stays the current one; beyond it
            // there is nothing to seek.
            find(*reader, term);
            while (reader->nextPosting() == 0) {
            }
            EXPECT_EQ(reader->seekPosting(1), 0);
            EXPECT_EQ(current(*reader), all.back());
            EXPECT_EQ(reader->seekPosting(std::get<0>(all.back()) + 1), -1);
        }
    }
}

TEST_F(PostingProbeTest, ProbingVisitsThePostingsOfTheCandidatesOnly) {
    struct Row {
        const char* name;
        std::vector<std::int32_t> candidates;
    };
    std::vector<std::int32_t> every, sparse, fewPastTheEnd;
    for (int mfn = 1; mfn <= 3100; ++mfn) every.push_back(mfn);
    for (int mfn = 2; mfn <= 3000; mfn += 97) sparse.push_back(mfn);  // seeking pays
    fewPastTheEnd = {2997, 2999, 3001, 4000};
    const Row rows[] = {
        {"none", {}},
        {"one present", {1500}},
        {"one absent", {1501}},
        {"below the first", {1}},
        {"sparse: sought one by one", sparse},
        {"every MFN: merged", every},
        {"around the last posting", fewPastTheEnd},
        {"absent between present", {3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const Layout& layout : kLayouts)
    for (const Way& way : kWays) {
        SCOPED_TRACE(::testing::Message() << layout.name << ", " << way.name);
        auto reader = open(layout, way);
        ASSERT_TRUE(reader);
        for (const char* term : {"T=MANY", "T=ONE", "T=BEFORE"}) {
            SCOPED_TRACE(term);
            const std::vector<Entry> all = allOf(*reader, term);
            for (const Row& row : rows) {
                SCOPED_TRACE(row.name);
                std::vector<std::pair<std::int32_t, std::int32_t>> expected;  // MFN, tag
                for (const Entry& e : all)
                    if (std::binary_search(row.candidates.begin(), row.candidates.end(), std::get<0>(e)))
                        expected.push_back({std::get<0>(e), std::get<1>(e)});
                find(*reader, term);
                std::vector<std::pair<std::int32_t, std::int32_t>> visited;
                probePostings(
                    *reader, row.candidates.data(), row.candidates.size(),
                    [&](std::size_t i, std::int32_t tag) { visited.push_back({row.candidates[i], tag}); },
                    [] { return true; });
                EXPECT_EQ(visited, expected);
                // Prefetching the seeks' places, or the terms' first segments (among them
                // places no file holds), moves nothing.
                find(*reader, term);
                reader->prefetchSeeks(row.candidates.data(), row.candidates.size());
                const TermReader::PostingsPlace places[] = {
                    reader->postingsPlace(), {0, 0}, {1, -1}, {1, 1000}, {1 << 30, 0}, {-5, 3}};
                reader->prefetchTerms(places, std::size(places));
                if (!all.empty()) {
                    ASSERT_EQ(reader->nextPosting(), 0);
                    EXPECT_EQ(current(*reader), all.front());
                }
                // Stopped after a few steps: what was visited is where the whole begins.
                for (int steps : {0, 1, 3}) {
                    find(*reader, term);
                    std::vector<std::pair<std::int32_t, std::int32_t>> partial;
                    int asked = 0;
                    probePostings(
                        *reader, row.candidates.data(), row.candidates.size(),
                        [&](std::size_t i, std::int32_t tag) { partial.push_back({row.candidates[i], tag}); },
                        [&] { return asked++ < steps; });
                    ASSERT_LE(partial.size(), expected.size());
                    EXPECT_TRUE(std::equal(partial.begin(), partial.end(), expected.begin()));
                    if (steps == 0) {
                        EXPECT_TRUE(partial.empty());
                    }
                }
            }
        }
    }
}

// Another program cuts the postings file short in place while a mapped reader reads it:
// the cut part reads as zeros, which the reader takes for damage or for postings of MFN
// 0, and the process goes on.
TEST_F(PostingProbeTest, PostingsCutShortUnderAMappedReaderDoNotEndTheProcess) {
    auto reader = open(kLayouts[0], kWays[0]);
    ASSERT_TRUE(reader);
    const std::vector<Entry> all = allOf(*reader, "T=MANY");
    find(*reader, "T=MANY");
    ASSERT_EQ(reader->nextPosting(), 0);
    std::filesystem::resize_file(db + ".ifp", 512);
    const std::int32_t sought[] = {1000, 2000, 2900};
    reader->prefetchSeeks(sought, 3);  // its looks fall in the cut part
    std::size_t read = 1;
    while (reader->nextPosting() == 0 && read <= all.size()) ++read;
    EXPECT_LE(read, all.size());
    // Found again, the term's first segment lies past the cut (the terms before it fill
    // more than the 512 bytes left): it reads as a term without postings.
    find(*reader, "T=MANY");
    EXPECT_EQ(reader->postingCount(), 0);
    EXPECT_EQ(reader->seekPosting(2000), -1);
}

}  // namespace
}  // namespace vesko::test
