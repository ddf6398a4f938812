// The format interpreter against hand-written C++ that produces the same text.
//
// A catalogue display format (20 field items with prefixes and suffixes, a repeatable
// group, two conditions, mode H, line width 80) formats 1,000,000 generated records
// (or the number given as the argument)
// held in memory; handFormat writes the same display directly. Both run over every
// record in the same run; their texts are compared byte for byte, and the records per
// second of each and the ratio are printed. Goal: the interpreter within 4x.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "format.h"
#include "record_source.h"

using namespace vesko::format;

namespace {

// Both sides break lines at this width: it is passed to formatRecord and HandWriter breaks at it,
// so the two must stay equal or every long line differs in the comparison.
constexpr int kLineWidth = 80;

// The interpreter's program; handFormat repeats its items one call per item in the same order, so
// a change here needs the same change there, or main counts mismatches and returns 1.
constexpr std::string_view kDisplayFormat =
    "mhl,'No. 'MFN(6),#,"
    "v200^a,\" : \"v200^e,\" / \"v200^f,#,"
    "IF P(v700) THEN \"Authors: \"v700^a+|, |\".\" ELSE 'Anonymous.' FI,#,"
    "\"Edition: \"v205^a\" \",\"Place: \"v210^a,\" : \"v210^c,\", \"v210^d\".\","
    "\" - \"v215^a\" p.\",\"(Series: \"v225^a\") \",#,"
    "\"ISBN \"v10^a,\" (price \"v10^d\")\",#,"
    "\"Subjects: \"v606^a+|; |\".\",\"  UDC \"v675^a,#,"
    "\"Notes: \"v300+|. |,\"Language: \"v101,IF v101 = 'rus' THEN ' [in Russian]' FI,#,"
    "\"Keywords: \"v610+|, |,#,"
    "(|Vol. |v461^v,| - |v461^c/),"
    "\"Shelf: \"v903";

// ---- Records: one arena of field data and directories ----

struct Arena {
    // Field texts of all records back to back; a directory entry's offset counts from its own
    // record's dataStart, not from the start of this string.
    std::string data;
    // Directory entries of all records; record i owns dirCount consecutive entries starting at
    // dirStart.
    std::vector<DirectoryEntry> directory;
    struct Span {
        std::size_t dataStart, dirStart, dirCount;
    };
    // One span per record in record order; a record's data length is not stored but taken from the
    // next span's dataStart, so spans must be appended in data order.
    std::vector<Span> records;

    // Record i gets MFN i + 1, and its length runs to the next record's data or, for the last
    // record, to the end of data: spans at 0 and 330 give record 0 a length of 330. The view
    // points into data and directory, so it holds only while the arena lives and is not appended
    // to.
    RecordView view(std::size_t i) const {
        const Span& s = records[i];
        return {static_cast<std::int64_t>(i + 1), directory.data() + s.dirStart, s.dirCount,
                reinterpret_cast<const unsigned char*>(data.data()) + s.dataStart,
                (i + 1 < records.size() ? records[i + 1].dataStart : data.size()) - s.dataStart};
    }
};

// A 64-bit linear congruential generator returning the top 31 bits of its state; the fixed start
// state makes every run generate the same records, so outputs and the checksum repeat.
struct Random {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::uint32_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state >> 33);
    }
    // A value in [0, n) taken by remainder; n must not be zero.
    std::uint32_t below(std::uint32_t n) { return next() % n; }
};

// words draws with below(20), so this list must keep exactly 20 entries.
const char* const kWords[] = {"history", "of",       "the",     "classification", "library", "science",  "methods",
                              "in",      "modern",   "theory",  "practice",       "systems", "catalogue", "universal",
                              "decimal", "handbook", "studies", "notes",          "and",     "information"};

std::string words(Random& r, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += kWords[r.below(20)];
    }
    // Subtracting 32 turns a lowercase ASCII letter into its capital; every word here starts
    // lowercase, so "history" gives "History". With n of 0 the text stays empty.
    if (!s.empty()) s[0] = static_cast<char>(s[0] - 32);
    return s;
}

// Generates the records one after another into one arena: each field's text is appended to data
// together with a directory entry of tag, offset from the record's start and length. The reserves
// estimate 330 bytes and 16 entries per record so the buffers rarely grow.
Arena makeRecords(int count) {
    Arena a;
    Random r;
    a.data.reserve(static_cast<std::size_t>(count) * 330);
    a.directory.reserve(static_cast<std::size_t>(count) * 16);
    for (int i = 0; i < count; ++i) {
        Arena::Span span{a.data.size(), a.directory.size(), 0};
        auto add = [&](int tag, const std::string& text) {
            // Offsets count from the record's own start: a 30-byte title makes the next field's
            // offset 30.
            a.directory.push_back({tag, static_cast<std::int32_t>(a.data.size() - span.dataStart),
                                   static_cast<std::int32_t>(text.size())});
            a.data += text;
        };
        // The title has 2 to 9 words; ^e follows in about half the records and ^f in about two
        // thirds.
        std::string title = "^a" + words(r, 2 + static_cast<int>(r.below(8)));
        if (r.below(2)) title += "^e" + words(r, 1 + static_cast<int>(r.below(4)));
        if (r.below(3)) title += "^f" + words(r, 2 + static_cast<int>(r.below(3)));
        add(200, title);
        for (int k = static_cast<int>(r.below(4)); k > 0; --k) add(700, "^a" + words(r, 1) + " A.B.");
        if (r.below(4) == 0) add(205, "^a2nd ed.");
        // About four records in five get Moscow, Nauka and a year from 1950 to 1999; the rest get
        // Kiev with no ^c, so the " : " item shows nothing for them.
        add(210, r.below(5) ? "^aMoscow^cNauka^d19" + std::to_string(50 + r.below(50)) : "^aKiev^d2001");
        add(215, "^a" + std::to_string(40 + r.below(900)));
        if (r.below(3) == 0) add(225, "^a" + words(r, 3));
        add(10, "^a5-02-" + std::to_string(100000 + r.below(900000)) + "-" + std::to_string(r.below(10)) +
                    (r.below(2) ? "^d" + std::to_string(r.below(500)) + " r." : ""));
        for (int k = 1 + static_cast<int>(r.below(3)); k > 0; --k) add(606, "^a" + words(r, 2 + static_cast<int>(r.below(3))));
        add(675, "^a" + std::to_string(r.below(1000)) + "." + std::to_string(r.below(100)));
        for (int k = static_cast<int>(r.below(3)); k > 0; --k) add(300, words(r, 3 + static_cast<int>(r.below(12))));
        add(101, r.below(4) ? "rus" : "eng");
        for (int k = static_cast<int>(r.below(5)); k > 0; --k) add(610, words(r, 1));
        // Field 461 appears in about a quarter of the records, 1 to 3 times with ^v numbered 1, 2,
        // 3, so the repeatable group gets work.
        for (int k = r.below(4) == 0 ? 1 + static_cast<int>(r.below(3)) : 0, v = 1; k > 0; --k, ++v)
            add(461, "^v" + std::to_string(v) + "^c" + words(r, 2));
        add(903, "K" + std::to_string(r.below(100000)));
        // dirCount is known only after all of the record's fields are added.
        span.dirCount = a.directory.size() - span.dirStart;
        a.records.push_back(span);
    }
    return a;
}

// Serves arena records to the interpreter; select must run before each formatRecord call so that
// currentRecord returns the wanted record. The reference, posting, field-text and directory hooks
// return null, zero or empty text.
class ArenaSource final : public RecordSource {
public:
    explicit ArenaSource(const Arena& a) : arena_(a) {}
    void select(std::size_t i) { view_ = arena_.view(i); }
    const RecordView& currentRecord() const override { return view_; }
    std::int64_t maxMfn() const override { return static_cast<std::int64_t>(arena_.records.size()); }
    const RecordView* openReference(std::int64_t) override { return nullptr; }
    void closeReference() override {}
    std::int64_t firstPostingMfn(std::string_view) override { return 0; }
    std::string fieldText(std::int32_t, std::int32_t, char) override { return {}; }
    std::string masterFileDirectory() const override { return {}; }

private:
    // A reference: the arena must outlive the source.
    const Arena& arena_;
    RecordView view_;
};

// ---- The same display written by hand ----

class HandWriter {
public:
    // Writes into the caller's buffer with no limit of its own; main gives it 2 * dialect.capacity
    // + 1 bytes.
    explicit HandWriter(char* out) : out_(out) {}

    // A break is kept as a single '\r' while formatting, so breakLine can insert one byte at a
    // remembered place; finish turns each into "\r\n".
    void lineBreak() {
        out_[len_++] = '\r';
        col_ = 1;
    }
    // Cuts the text to the line width and breaks first when it would not fit: at column 75 a
    // 10-byte text would end at 84, past 80, so it starts a new line. It records no break point.
    void literal(std::string_view s) {
        std::size_t n = std::min<std::size_t>(s.size(), kLineWidth);
        if (col_ + static_cast<int>(n) - 1 > kLineWidth) lineBreak();
        std::memcpy(out_ + len_, s.data(), n);
        len_ += n;
        col_ += static_cast<int>(n);
    }
    // Six digits with leading zeros: 42 gives "000042", 1234567 gives "123456".
    void mfn(std::int64_t v) {
        while (v >= 1000000) v /= 10;  // a number wider than 6 digits shows its first 6
        char digits[8];
        for (int i = 5; i >= 0; --i, v /= 10) digits[i] = static_cast<char>('0' + v % 10);
        std::memcpy(out_ + len_, digits, 6);
        len_ += 6;
        col_ += 6;
    }
    // Breaks only away from column 1, so a group pass that wrote nothing adds no empty line.
    void slashBreak() {
        if (col_ > 1) lineBreak();
    }

    // A V field item of mode H without indents or offsets: the selected subfield (0 for
    // the whole field) of occurrence `selector` (0: all), with a conditional prefix, a
    // repeatable prefix (marked + or not), a repeatable suffix (marked + or not) and a
    // conditional suffix; empty texts mean none. Returns whether the selected occurrence exists.
    struct Item {
        int tag;
        char code;
        std::string_view prefix, repeatPrefix;
        bool repeatPrefixPlus;
        std::string_view repeatSuffix;
        bool repeatSuffixPlus;
        std::string_view suffix;
    };
    // Walks the non-empty occurrences of the tag in directory order, writing each one's subfield
    // with its prefixes and suffixes; with a selector it writes only that occurrence. seg_ and bp_
    // are reset first so a break never reaches back into earlier items.
    bool field(const RecordView& r, const Item& item, int selector = 0) {
        auto next = [&](std::size_t from) {
            while (from < r.entryCount && (r.directory[from].tag != item.tag || r.directory[from].len == 0)) ++from;
            return from;
        };
        int found = 0;
        bool selected = false;
        seg_ = len_;
        bp_ = kNone;
        for (std::size_t e = next(0); e < r.entryCount; e = next(e + 1)) {
            ++found;
            // Earlier occurrences are still counted, so found reaches the selector.
            if (selector >= 1 && found != selector) continue;
            selected = true;
            std::string_view text = subfield(r.entryText(e), item.code);
            // A previous item that ended past the width gets its line break here, before this
            // item's text.
            if (col_ > kLineWidth) lineBreak();
            bool has = !text.empty();
            // The conditional prefix goes only before the first occurrence and only when its text
            // is non-empty; a selected occurrence past the first gets none.
            if (has && found <= 1 && !item.prefix.empty()) itemText(item.prefix);
            // The prefix's spaces stop being break points, and a forced break falls no earlier
            // than the repeatable prefix.
            bp_ = kNone;
            seg_ = len_;
            if (has && !item.repeatPrefix.empty() && (!item.repeatPrefixPlus || found > 1)) itemText(item.repeatPrefix);
            // Last means that no later non-empty occurrence exists.
            bool last = next(e + 1) >= r.entryCount;
            // The repeatable suffix follows every occurrence except, when marked +, the last; the
            // conditional suffix follows only the last. For 700 with ", "+ and ".", two authors
            // give "X A.B., Y A.B.".
            int suffixes = !item.repeatSuffix.empty() + !item.suffix.empty();
            bool owed = suffixes > 0;
            if (last && suffixes == 1 && item.repeatSuffixPlus && !item.repeatSuffix.empty()) owed = false;
            if (!last && suffixes == 1 && !item.suffix.empty()) owed = false;
            // An occurrence without the subfield writes nothing, not even its suffixes.
            if (has) {
                modeH(text);
                if (owed) {
                    if (!item.repeatSuffix.empty() && (!item.repeatSuffixPlus || !last)) itemText(item.repeatSuffix);
                    if (!item.suffix.empty() && last) itemText(item.suffix);
                }
            }
            seg_ = len_;
            // Stop after the last occurrence, or after the one selected.
            if (last || selector >= 1) break;
        }
        return selected;
    }

    // The texts of all occurrences in mode H, one after another (a field in an expression).
    std::string_view fieldValue(const RecordView& r, int tag) {
        // Formats into the buffer past len_, then restores len_ and col_; the returned view points
        // at those bytes and lasts only until the next write overwrites them.
        std::size_t start = len_;
        int col = col_;
        width_ = 8000;  // expressions break no lines
        for (std::size_t e = 0; e < r.entryCount; ++e)
            if (r.directory[e].tag == tag && r.directory[e].len != 0) modeH(r.entryText(e));
        std::string_view value(out_ + start, len_ - start);
        len_ = start;
        col_ = col;
        width_ = kLineWidth;
        return value;
    }

    // Expands each '\r' in place to "\r\n" by shifting the rest one byte, then adds the NUL that
    // main needs to print the text: "a\rb" becomes "a\r\nb" with length 4. The buffer needs one
    // spare byte per break plus one.
    std::size_t finish() {
        std::size_t n = len_;
        for (std::size_t i = 0; i < n; ++i) {
            if (out_[i] != '\r') continue;
            std::memmove(out_ + i + 2, out_ + i + 1, n - i - 1);
            out_[++i] = '\n';
            ++n;
        }
        out_[n] = 0;
        return n;
    }

private:
    // No break point since the last break.
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Finds the first ^ followed by the code, ignoring case by clearing bit 0x20 of the text's
    // letter (so the code must be a capital), and returns the text up to the next ^:
    // "^aMoscow^cNauka" with 'C' gives "Nauka". A missing subfield gives empty text; code 0 gives
    // the whole text.
    static std::string_view subfield(std::string_view t, char code) {
        if (code == 0) return t;
        std::size_t a = t.size();
        for (std::size_t i = 0; i + 1 < t.size(); ++i)
            if (t[i] == '^' && (t[i + 1] & ~0x20) == code) {
                a = i + 2;
                break;
            }
        t.remove_prefix(a);
        return t.substr(0, t.find('^'));
    }

    // A space becomes the latest break point; past the width breakLine runs, in a loop because one
    // break can still leave the column past the width.
    void put(char c) {
        if (c == ' ') bp_ = len_;
        out_[len_++] = c;
        ++col_;
        while (col_ > width_) breakLine();
    }
    // With a break point, the space there becomes '\r' and the words after it move to the new
    // line. Without one, a '\r' is inserted at the segment start, or width bytes into it when the
    // segment alone is that long. col_ is then the bytes after the break plus one: a break at 75
    // with len_ 81 leaves 5 bytes and column 6.
    void breakLine() {
        if (bp_ == kNone) {
            if (len_ - seg_ >= static_cast<std::size_t>(width_)) seg_ += static_cast<std::size_t>(width_);
            std::memmove(out_ + seg_ + 1, out_ + seg_, len_ - seg_);
            ++len_;
            bp_ = seg_;
        }
        out_[bp_] = '\r';
        col_ = static_cast<int>(len_ - bp_);
        seg_ = bp_ + 1;
        bp_ = kNone;
    }
    // Prefixes and suffixes go through put, so they wrap like field text.
    void itemText(std::string_view s) {
        for (char c : s) put(c);
    }
    void punctuation(char code) {
        const char* p = (code & ~0x20) >= 'A' && (code & ~0x20) <= 'I' ? ((code & ~0x20) == 'A' ? "; " : ", ") : ". ";
        for (; *p; ++p) {
            if (*p == ' ' && col_ <= width_) bp_ = len_;
            out_[len_++] = *p;
            ++col_;
        }
    }
    // Mode H for the texts of this benchmark: subfield delimiters give punctuation.
    void modeH(std::string_view t) {
        // A delimiter before any text adds no punctuation, so "^aX^bY" gives "X, Y"; a delimiter
        // at the very end is skipped.
        bool wrote = false;
        for (std::size_t i = 0; i < t.size();) {
            if (t[i] == '^') {
                if (wrote && i + 1 < t.size()) punctuation(t[i + 1]);
                i += 2;
                continue;
            }
            put(t[i++]);
            wrote = true;
        }
    }

    char* out_;
    // 8000 only while fieldValue runs.
    int width_ = kLineWidth;
    std::size_t len_ = 0;
    // The 1-based column the next byte will occupy.
    int col_ = 1;
    // Where the current unbroken stretch starts; a forced break falls no earlier.
    std::size_t seg_ = 0;
    // The last space on the current line at which breakLine may break.
    std::size_t bp_ = kNone;
};

// Builds the same display as kDisplayFormat item by item and returns its length after finish,
// without the terminator.
std::size_t handFormat(const RecordView& r, char* out) {
    using Item = HandWriter::Item;
    HandWriter w(out);
    w.literal("No. ");
    w.mfn(r.mfn);
    // # always breaks a line, even when that leaves an empty line.
    w.lineBreak();
    w.field(r, Item{200, 'A', "", "", false, "", false, ""});
    w.field(r, Item{200, 'E', " : ", "", false, "", false, ""});
    w.field(r, Item{200, 'F', " / ", "", false, "", false, ""});
    w.lineBreak();
    bool authors = false;
    // The P(v700) condition: any non-empty occurrence.
    for (std::size_t e = 0; e < r.entryCount; ++e) authors |= r.directory[e].tag == 700 && r.directory[e].len != 0;
    if (authors)
        w.field(r, Item{700, 'A', "Authors: ", "", false, ", ", true, "."});
    else
        w.literal("Anonymous.");
    w.lineBreak();
    w.field(r, Item{205, 'A', "Edition: ", "", false, "", false, " "});
    w.field(r, Item{210, 'A', "Place: ", "", false, "", false, ""});
    w.field(r, Item{210, 'C', " : ", "", false, "", false, ""});
    w.field(r, Item{210, 'D', ", ", "", false, "", false, "."});
    w.field(r, Item{215, 'A', " - ", "", false, "", false, " p."});
    w.field(r, Item{225, 'A', "(Series: ", "", false, "", false, ") "});
    w.lineBreak();
    w.field(r, Item{10, 'A', "ISBN ", "", false, "", false, ""});
    w.field(r, Item{10, 'D', " (price ", "", false, "", false, ")"});
    w.lineBreak();
    w.field(r, Item{606, 'A', "Subjects: ", "", false, "; ", true, "."});
    w.field(r, Item{675, 'A', "  UDC ", "", false, "", false, ""});
    w.lineBreak();
    w.field(r, Item{300, 0, "Notes: ", "", false, ". ", true, ""});
    w.field(r, Item{101, 0, "Language: ", "", false, "", false, ""});
    // The v101 = 'rus' condition compares the text of all occurrences in mode H.
    if (w.fieldValue(r, 101) == "rus") w.literal(" [in Russian]");
    w.lineBreak();
    w.field(r, Item{610, 0, "Keywords: ", "", false, ", ", true, ""});
    w.lineBreak();
    // Pass n writes occurrence n of both items; the loop ends after the first pass where neither
    // exists, so two 461 occurrences give passes 1 and 2 with text and pass 3 ends it.
    for (int pass = 1;; ++pass) {
        bool found = w.field(r, Item{461, 'V', "", "Vol. ", false, "", false, ""}, pass);
        found |= w.field(r, Item{461, 'C', "", " - ", false, "", false, ""}, pass);
        w.slashBreak();
        if (!found) break;
    }
    w.field(r, Item{903, 0, "Shelf: ", "", false, "", false, ""});
    return w.finish();
}

// Wall-clock and CPU seconds of one timed run: the CPU time is what counts on a
// machine shared with other work.
struct Timer {
    // Both readings are taken as the Timer is constructed, so declaring it starts the timing.
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    double cpu = cpuSeconds();

    static double cpuSeconds() {
        timespec t{};
        // CPU time of all the process's threads.
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
    double wallElapsed() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(); }
    double cpuElapsed() const { return cpuSeconds() - cpu; }
};

}  // namespace

int main(int argc, char** argv) {
    // The number of records may be given (for profiling); the benchmark's figure is 1,000,000.
    const int kRecords = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1'000'000;
    std::printf("generating %d records...\n", kRecords);
    Arena arena = makeRecords(kRecords);
    ArenaSource source(arena);
    const Dialect dialect = outsideLibraryDialect();
    std::vector<char> interpreted(2 * dialect.capacity + 1), hand(2 * dialect.capacity + 1);

    // Correctness first: byte-identical texts for every record.
    std::size_t mismatches = 0, bytes = 0;
    // Every record is compared before any timing; only the first difference is printed in full,
    // and a nonzero error also counts as a difference.
    for (int i = 0; i < kRecords; ++i) {
        source.select(static_cast<std::size_t>(i));
        FormatResult r = formatRecord(dialect, kDisplayFormat, source, interpreted.data(), interpreted.size(), kLineWidth);
        std::size_t n = handFormat(arena.view(static_cast<std::size_t>(i)), hand.data());
        bytes += n;
        if (r.error != 0 || r.outputLength != n || std::memcmp(interpreted.data(), hand.data(), n) != 0) {
            if (mismatches++ == 0)
                std::printf("record %d differs (error %d):\n--- interpreter\n%s\n--- hand-written\n%s\n", i + 1, r.error,
                            interpreted.data(), hand.data());
        }
    }
    std::printf("compared %d records, %zu bytes of display, %zu differ\n", kRecords, bytes, mismatches);
    if (mismatches != 0) return 1;

    // Both timed loops add their output lengths here and it is printed, so their results are used.
    std::size_t checksum = 0;
    Timer interpreterTimer;
    for (int i = 0; i < kRecords; ++i) {
        source.select(static_cast<std::size_t>(i));
        checksum += formatRecord(dialect, kDisplayFormat, source, interpreted.data(), interpreted.size(), kLineWidth).outputLength;
    }
    const double interpreterCpu = interpreterTimer.cpuElapsed(), interpreterWall = interpreterTimer.wallElapsed();

    Timer handTimer;
    for (int i = 0; i < kRecords; ++i) checksum += handFormat(arena.view(static_cast<std::size_t>(i)), hand.data());
    const double handCpu = handTimer.cpuElapsed(), handWall = handTimer.wallElapsed();

    // Records per second come from CPU time, not wall time.
    std::printf("interpreter:  %10.0f records/s (CPU %.2f s, wall %.2f s)\n", kRecords / interpreterCpu, interpreterCpu,
                interpreterWall);
    std::printf("hand-written: %10.0f records/s (CPU %.2f s, wall %.2f s)\n", kRecords / handCpu, handCpu, handWall);
    std::printf("ratio: the interpreter takes %.2fx the CPU time of the hand-written code (goal: at most 4x)\n",
                interpreterCpu / handCpu);
    std::printf("checksum %zu\n", checksum);
    return 0;
}
