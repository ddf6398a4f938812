// The reader of an inverted file: finding a term, walking the dictionary and reading a
// term's postings. One object per user holds everything it reads with (the TermHandle of
// the exports, its buffers and cursors), so that the exports of vesko32 and the
// workstation's search threads use the same code, each with its own reader and options.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapped_file.h"
#include "vesko32.h"

namespace vesko {

struct TermReaderOptions {
    bool upperCaseKey = true;        // find() upper-cases the key in place by the ucdos rules
    bool stripTrailingBlanks = true; // terms come back without the blanks that pad them
                                     // (else padded to 10 or 30 bytes)
    bool quiet = false;              // report nothing to the message handler
    bool mapFiles = true;            // read through the process's shared mappings of the
                                     // files (else with a system call per read)
};

// Results of TermReader::open besides 0.
constexpr int kOpenFailedCnt = -1;  // -1 .. -6: .cnt, .n01, .l01, .n02, .l02, .ifp did not open
constexpr int kOpenDamagedControl = -7;  // control file too short, or an order out of range

class TermReader {
public:
    static constexpr int kPostingBytes = 8;

    // Opens the six files of path under a shared lock on the .cnt file (a file the process
    // has mapped already is taken from its mapping, found by name, without opening it). On
    // failure returns null with *result set to one of the codes above (after a message
    // unless quiet).
    // Allocates the reader's work areas once (std::bad_alloc when memory is exhausted).
    static std::unique_ptr<TermReader> open(const std::string& path, const TermReaderOptions& options,
                                            int* result);
    ~TermReader();
    TermReader(const TermReader&) = delete;
    TermReader& operator=(const TermReader&) = delete;

    // The operations of isisfind, isisnxtterm, isisnposts, isisnxtpost and isisposting,
    // with their results. key holds at least VESKO_TERM_SIZE bytes.
    std::int32_t find(char* key);
    std::int32_t next(char* key);
    std::int32_t postingCount();
    // Where a term's postings begin, as its dictionary entry gives it.
    struct PostingsPlace {
        std::int64_t block = 0, position = 0;
    };
    // The current term's (find() or next() has found one): what readPostingsAt() needs to
    // read them later without looking the term up again.
    PostingsPlace postingsPlace() const;
    // Makes the postings at place those of the current term, as if their term had been
    // found (postingCount(), nextPosting(), seekPosting() read them); the postings count,
    // or -1 on damage. The dictionary walk is left: next() then finds no term, and find()
    // starts anew.
    std::int32_t readPostingsAt(const PostingsPlace& place);
    std::int32_t nextPosting() {
        if (fastNext_ < fastEnd_) {
            h_.posting = fastNext_;
            fastNext_ += kPostingBytes;
            ++h_.posting_number;
            return 0;
        }
        return nextPostingSlow();
    }
    // The postings from the next one on that lie side by side in the file (up to the end
    // of their block, segment or the term): their number, at most 63, with *run at the
    // first of them (8 bytes each, as posting() reads them); the last of them is then the
    // current posting. 0 when the term has no posting left, or on damage.
    std::int32_t nextPostingRun(const unsigned char** run) {
        if (nextPosting() != 0) return 0;
        *run = h_.posting;
        const std::int32_t more = static_cast<std::int32_t>((fastEnd_ - fastNext_) / kPostingBytes);
        if (more > 0) {
            h_.posting = fastEnd_ - kPostingBytes;
            h_.posting_number += more;
            fastNext_ = fastEnd_;
        }
        return more + 1;
    }
    // Moves on to the first posting of the term, from the current one on (from the first
    // when none has been read yet), whose MFN is mfn or more: 0 when there is one (it is
    // then the current posting, and nextPosting() goes on after it), -1 when there is
    // none. A segment whose last MFN is below mfn is passed over whole, and within a
    // segment (fixed-size postings sorted by MFN) the posting is found by interpolation
    // and halving, so only the blocks that can hold it are read.
    std::int32_t seekPosting(std::int32_t mfn);
    // With the postings mapped: brings into the processor's caches, for all of mfns at once,
    // the places that seekPosting() will look at for each of them within the current
    // segment, so that a run of seeks waits for memory once per step rather than once per
    // look. Moves nothing; does nothing when the postings are read with system calls.
    void prefetchSeeks(const std::int32_t* mfns, std::size_t n);
    // With the postings mapped: brings into the caches the first segment header of the
    // terms at places, then (once the headers are there) the last posting of each of those
    // segments, which a seek reads first; so that seeking in many terms one after another
    // waits for memory once for all of them. Moves nothing; does nothing when the postings
    // are read with system calls.
    void prefetchTerms(const PostingsPlace* places, std::size_t n) const;
    // The numbers of a posting are stored most significant byte first.
    static std::int32_t mfnOf(const unsigned char* p) { return p[0] << 16 | p[1] << 8 | p[2]; }
    static std::int32_t tagOf(const unsigned char* p) { return p[3] << 8 | p[4]; }
    std::int32_t posting(std::int32_t what) const {
        const unsigned char* p = h_.posting;
        if (!p || h_.posting_count <= 0) return 0;
        switch (what) {
        case 1: return mfnOf(p);
        case 2: return tagOf(p);
        case 3: return p[5];                           // occurrence
        case 4: return p[6] << 8 | p[7];               // word number
        default: return 0;
        }
    }

    TermHandle* handle() { return &h_; }
    static TermReader* of(TermHandle* h) { return static_cast<TermReader*>(h->reader); }

private:
    struct Tree;
    TermReader(const TermReaderOptions& options);
    Tree tree(int number);
    std::int32_t descend(const Tree& t, const unsigned char* key30);
    std::int32_t readLeaf(const Tree& t, std::int64_t leaf);
    std::int32_t checkLeafOrder(const Tree& t, const unsigned char* previousLastKey);
    std::int32_t advance(const Tree& t);
    std::int32_t fail(std::int32_t code, char* key);
    void putKey(char* key, int tree) const;
    const unsigned char* cursorKey(int tree) const;
    const unsigned char* cursorEntry(int tree) const;

    std::int32_t passShortTermBelow(const unsigned char* sought);
    std::int32_t nextPostingSlow();
    void takeOverFastPath();
    static void placeFrom(std::int64_t fromBlock, std::int64_t fromAt, std::int64_t k, std::int64_t* block,
                          std::int64_t* at, std::int64_t* inFirst);
    void placeAhead(std::int64_t k, std::int64_t* block, std::int64_t* at, std::int64_t* inFirst) const;
    const unsigned char* mappedInSegment(std::int64_t i) const;
    // With the postings mapped: the segment header at place when the file holds it whole;
    // else null.
    const unsigned char* mappedHeader(const PostingsPlace& place) const;
    std::int64_t firstInSegment(std::int32_t mfn, std::int64_t end) const;
    std::int64_t firstAheadByReading(std::int32_t mfn, std::int64_t left);
    bool readSegmentLastMfn(std::int64_t left);
    const unsigned char* postingAhead(std::int64_t k);
    void windowAhead(std::int64_t k, std::int64_t* from, std::int64_t* to) const;
    void forgetPostings();
    std::int32_t readFirstSegment();
    std::int32_t readSegment(std::int64_t block, std::int64_t position);
    std::int32_t report(std::int32_t code) const;
    bool chainLoops(std::int64_t block, std::int64_t position);

    bool inWindow(std::int64_t block, std::int64_t at, std::int64_t n, std::int64_t blocks);
    std::int64_t postingRoom(std::int64_t block, std::int64_t at) const;

    TermHandle h_{};
    TermReaderOptions options_;
    // The files mapped (see MappedFile), null for a file read with system calls.
    std::shared_ptr<const MappedFile> nodes_[2], leaves_[2], postings_;
    // The postings window: consecutive blocks of the .ifp from windowBlock_ on. With the
    // .ifp mapped it is the whole file; else a read-ahead buffer that reads fill.
    std::unique_ptr<unsigned char[]> readAhead_;
    unsigned char* window_ = nullptr;
    // The size of the .ifp as opened (a rebuild renames new files over it, never writes
    // into it): every count of postings read from it is checked against what it holds.
    std::int64_t postingsFileBytes_ = 0;
    std::int64_t windowBlock_ = 0, windowBytes_ = 0;
    std::int64_t nextBlock_ = 0, nextAt_ = 0;  // where the next posting begins
    std::int64_t segmentLeft_ = 0;             // postings left in the segment being read
    std::int64_t segmentLastMfn_ = -1;         // its last MFN once a seek has read it
    std::int64_t segmentBlock_ = 0, segmentAt_ = 0;  // where its first posting begins
    std::int64_t segmentCount_ = 0;            // the postings it holds
    // The inline path of nextPosting: the postings from fastNext_ up to fastEnd_ lie in
    // the window, in one block and within the segment and the term's total; numberAtSlow_
    // is the posting number when the slow path last handed over.
    unsigned char* fastNext_ = nullptr;
    unsigned char* fastEnd_ = nullptr;
    std::int32_t numberAtSlow_ = 0;
    // Set by readPostingsAt(): the postings read are those at place_.
    bool placed_ = false;
    PostingsPlace place_;
    // A find that met its key in one tree leaves the other tree's descent to the walk.
    int pendingTree_ = 0;
    unsigned char pendingKey_[30] = {};
    // Cycle detection over the segment chain (a loop is damage, never an endless read).
    std::int64_t savedBlock_ = 0, savedPosition_ = 0, chainPower_ = 1, chainSteps_ = 0;
};

}  // namespace vesko
