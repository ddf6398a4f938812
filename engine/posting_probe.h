// Reading a term's postings for a few MFNs only: the postings of the reader's current term
// whose MFNs are among candidates, found either by seeking each candidate
// (TermReader::seekPosting, which passes over what lies between) or, when the term's
// postings are not many more than the candidates, by one merging pass over them. The
// choice is made from the counts, term by term.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "term_reader.h"

namespace vesko {

// Seeking pays when a term holds this many times more postings than there are candidates
// left; below that, reading every posting in order is cheaper than a seek per candidate.
constexpr std::int64_t kSeekPaysFactor = 16;

inline bool seekingPays(std::int64_t postings, std::size_t candidates) {
    return postings > kSeekPaysFactor * static_cast<std::int64_t>(candidates);
}

// The first index from i on whose candidate is mfn or more (candidates[n - 1] is): by
// galloping, so that candidates far denser than the postings cost little.
inline std::size_t firstNotBelow(const std::int32_t* candidates, std::size_t i, std::size_t n, std::int32_t mfn) {
    std::size_t low = i, step = 1;  // candidates[low] < mfn
    std::size_t high = i + 1;
    while (high < n - 1 && candidates[high] < mfn) {
        low = high;
        step *= 2;
        high = std::min(n - 1, high + step);
    }
    return static_cast<std::size_t>(std::lower_bound(candidates + low + 1, candidates + high + 1, mfn) - candidates);
}

// For every posting of the reader's current term whose MFN is one of candidates[0, n)
// (ascending, no repeats): visit(index of that candidate, the posting's tag), while goOn()
// holds (asked once per candidate sought, or per run of postings read side by side). A record with several postings
// in the term is visited once for each of them.
template <class Visit, class GoOn>
void probePostings(TermReader& reader, const std::int32_t* candidates, std::size_t n, Visit visit, GoOn goOn) {
    if (n == 0) return;
    const std::int32_t postings = reader.postingCount();
    if (postings <= 0) return;
    std::size_t i = 0;
    if (seekingPays(postings, n)) {
        if (n > 1) reader.prefetchSeeks(candidates, n);  // one seek has nothing to overlap with
        while (i < n && goOn()) {
            if (reader.seekPosting(candidates[i]) != 0) return;
            const std::int32_t mfn = reader.posting(1);
            if (mfn != candidates[i]) {  // the candidates below mfn are not in the term
                i = static_cast<std::size_t>(std::lower_bound(candidates + i, candidates + n, mfn) - candidates);
                continue;
            }
            do {
                visit(i, reader.posting(2));
                if (reader.nextPosting() != 0) return;
            } while (reader.posting(1) == mfn);
            ++i;
        }
        return;
    }
    if (reader.seekPosting(candidates[0]) != 0) return;
    const std::int32_t lastCandidate = candidates[n - 1];
    // False once past the last candidate.
    auto take = [&](std::int32_t mfn, std::int32_t tag) {
        if (mfn > lastCandidate) return false;
        if (candidates[i] < mfn) i = firstNotBelow(candidates, i, n, mfn);
        if (candidates[i] == mfn) visit(i, tag);
        return true;
    };
    if (!goOn() || !take(reader.posting(1), reader.posting(2))) return;
    const unsigned char* run;
    while (goOn()) {
        const std::int32_t count = reader.nextPostingRun(&run);
        if (count == 0) return;
        for (const unsigned char* end = run + count * TermReader::kPostingBytes; run < end; run += TermReader::kPostingBytes)
            if (!take(TermReader::mfnOf(run), TermReader::tagOf(run))) return;
    }
}

}  // namespace vesko
