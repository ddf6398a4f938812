// The background search of a query: eight truncated terms joined by OR, by AND and by AND
// NOT, from "run" to the finished list of MFNs (the workers started, each reading the
// inverted file for every term that begins with its line, their bit lists combined and
// converted into MFNs), beside the same boolean query on Xapian (wildcard expansion,
// counting every match) and on SQLite FTS5 (prefix queries, counting every match) over
// the same postings, all in one run and interleaved round by round so that the load of
// the machine falls on all of them alike. The engine's figure is SearchRun's, waited for
// as a caller without a timer waits (woken as each worker ends); beside it the progress
// window (offscreen) running the same query as the reader waits for it (its timer looks
// at the workers every 10 ms). Then the time from pressing the window's stop button
// during the OR query to the window closing.
//
// The peers are favoured where a choice was open: their databases stay open between
// queries (each worker opens the inverted file anew), they count the matches (the engine
// makes the list of MFNs), and they hold no positions.
//
// FTS5 twice: as its table is made by default (a prefix query merges the doclists of
// every term with the prefix), and with prefix indexes of 3 to 6 characters, the lengths
// of the stems, so that each line of the query reads one prepared doclist: the best an
// FTS5 table can do for these queries, given the stems in advance.
//
// Data: a generated catalogue of 1,000,000 records whose titles hold 10 to 30 words
// (about 20,000,000 postings), drawn from 10,000 stems of 3 to 6 Cyrillic capitals (code
// page 866), each the beginning of 20 to 40 words (about 30) and of no other word; no stem
// begins another. Stems are drawn with a Zipf spread (stem r with weight 1 / (r + 1)) and,
// within a stem, its words too. A query line is a stem truncated: it matches the stem's
// words. Built once in the working directory (bench_search.*, bench_search.xapian/,
// bench_search.fts5) and reused while bench_search.built names the same catalogue.
//
// Three queries: "broad", the stems of Zipf ranks 0, 2, 4, ..., 14 (each line holds 13 %
// to 86 % of the records, and all three operators give a non-empty result); "spread",
// ranks 1, 5, 20, 60, 200, 600, 2000, 6000 (line sizes over three orders of magnitude;
// AND finds nothing); and "rare-common", one word of 1 to 10 records (the first such from
// the rarest stem on) and the stem of rank 0 truncated (some 860,000 records).
//
// Then the throughput of small queries, as a server answers many readers: 2,000 queries
// drawn with a fixed seed from the inverted file's dictionary (a word alone, a stem
// truncated, or AND, OR or AND NOT of 2 to 4 such lines), run back to back on one thread
// and then on two threads at once, each thread with its own database handle for each peer
// (the engine's runs share the kept readers of the database); every query's count must
// agree among the peers. And the primitives of the inverted file beside Xapian's on the
// same terms: looking a term up (with its count), walking a term's postings, walking the
// terms of a stem with all their postings.
//
//   bench_search [rounds]   rounds of measurement after one warm-up round (default 7)
//   bench_search mix        only the throughput and the primitives
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>
#include <xapian.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "codepage.h"
#include "search_catalogue.h"
#include "inverted_file_builder.h"
#include "search/progress_window.h"
#include "search/search_run.h"
#include "shell/workstation.h"
#include "term_reader.h"

namespace {

using Clock = std::chrono::steady_clock;
using veskoudc::TIntList;
using namespace search_catalogue;

const std::string kDatabase = "bench_search";
const std::string kXapian = "bench_search.xapian";
const std::string kSqlite = "bench_search.fts5";
const std::string kStamp = "bench_search.built";

const char* const kOperatorNames[] = {"OR", "AND", "AND NOT"};

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// ---------------------------------------------------------------------------------------
// The catalogue (search_catalogue.h) for FTS5

// The token of a word for FTS5: the 32 capitals as a..z and 0..5 (its tokenizer splits
// at "=" and wants ASCII); one character for one, so a stem's prefix stays its prefix.
std::string ftsToken(const std::string& word) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz012345";
    std::string t;
    for (unsigned char c : word) t += kLetters[c - 0x80];
    return t;
}

std::string stampText() {
    std::ostringstream s;
    s << "records " << kRecords << " stems " << kStems << " words per stem " << kMinWordsPerStem << ".."
      << kMaxWordsPerStem << " title " << kMinTitle << ".." << kMaxTitle << " seed " << kSeed << " fts5 ascii detail=none, prefix 3 4 5 6\n";
    return s.str();
}

bool dataReady() { return search_catalogue::builtAs(kStamp, stampText()); }

void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

void sqliteExec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) fail(std::string("SQLite: ") + (error ? error : sql));
}

void buildData() {
    if (dataReady()) return;
    std::filesystem::remove(kStamp);
    const Vocabulary& v = vocabulary();
    auto t0 = Clock::now();
    const Catalogue c = makeCatalogue();
    std::fprintf(stderr, "catalogue of %d records, %zu postings made in %.1f s\n", kRecords, c.words.size(),
                 msSince(t0) / 1000);

    t0 = Clock::now();
    {
        vesko::InvertedFileBuilder builder;
        std::string error;
        std::vector<std::string> terms;
        for (const std::string& w : v.words) terms.push_back("K=" + w);
        for (int r = 0; r < kRecords; ++r)
            for (std::int64_t k = c.start[static_cast<std::size_t>(r)], w = 1; k < c.start[static_cast<std::size_t>(r) + 1]; ++k, ++w)
                if (!builder.add(terms[static_cast<std::size_t>(c.words[static_cast<std::size_t>(k)])],
                                 {r + 1, 200, 1, w}, &error))
                    fail(error);
        if (!builder.write(kDatabase, &error)) fail(error);
        std::fprintf(stderr, "inverted file: %zu terms, %llu postings in %.1f s\n", builder.termCount(),
                     static_cast<unsigned long long>(builder.postingCount()), msSince(t0) / 1000);
    }

    t0 = Clock::now();
    {
        std::filesystem::remove_all(kXapian);
        Xapian::WritableDatabase db(kXapian, Xapian::DB_CREATE_OR_OVERWRITE | Xapian::DB_BACKEND_GLASS);
        for (int r = 0; r < kRecords; ++r) {
            Xapian::Document doc;
            // Terms with their within-document frequency and no positions: a boolean query
            // reads only the postlists.
            for (std::int64_t k = c.start[static_cast<std::size_t>(r)]; k < c.start[static_cast<std::size_t>(r) + 1]; ++k)
                doc.add_term("K=" + v.words[static_cast<std::size_t>(c.words[static_cast<std::size_t>(k)])]);
            db.replace_document(static_cast<Xapian::docid>(r + 1), doc);
            if ((r + 1) % 100000 == 0) db.commit();
        }
        db.commit();
        db.close();
        std::fprintf(stderr, "Xapian database in %.1f s\n", msSince(t0) / 1000);
    }

    t0 = Clock::now();
    {
        std::filesystem::remove(kSqlite);
        sqlite3* db = nullptr;
        if (sqlite3_open(kSqlite.c_str(), &db) != SQLITE_OK) fail("SQLite: cannot create " + kSqlite);
        sqliteExec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
        // Contentless, rowids only (no positions): what a boolean count needs. Table t as
        // made by default, table p with prefix indexes.
        sqliteExec(db, "CREATE VIRTUAL TABLE t USING fts5(title, content='', detail=none, columnsize=0, tokenize='ascii')");
        sqliteExec(db, "CREATE VIRTUAL TABLE p USING fts5(title, content='', detail=none, columnsize=0, tokenize='ascii', "
                       "prefix='3 4 5 6')");
        std::vector<std::string> tokens;
        for (const std::string& w : v.words) tokens.push_back(ftsToken(w));
        for (const char* table : {"t", "p"}) {
            sqliteExec(db, "BEGIN");
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(db, (std::string("INSERT INTO ") + table + "(rowid, title) VALUES (?, ?)").c_str(), -1, &insert,
                               nullptr);
            std::string text;
            for (int r = 0; r < kRecords; ++r) {
                text.clear();
                for (std::int64_t k = c.start[static_cast<std::size_t>(r)]; k < c.start[static_cast<std::size_t>(r) + 1]; ++k) {
                    text += tokens[static_cast<std::size_t>(c.words[static_cast<std::size_t>(k)])];
                    text += ' ';
                }
                sqlite3_bind_int64(insert, 1, r + 1);
                sqlite3_bind_text(insert, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
                if (sqlite3_step(insert) != SQLITE_DONE) fail(std::string("SQLite: ") + sqlite3_errmsg(db));
                sqlite3_reset(insert);
            }
            sqlite3_finalize(insert);
            sqliteExec(db, "COMMIT");
            // One segment, as a table built once would be.
            sqliteExec(db, (std::string("INSERT INTO ") + table + "(" + table + ") VALUES ('optimize')").c_str());
        }
        sqlite3_close(db);
        std::fprintf(stderr, "SQLite FTS5 table in %.1f s\n", msSince(t0) / 1000);
    }
    std::ofstream(kStamp) << stampText();
}

// ---------------------------------------------------------------------------------------
// The queries and the three ways of running them

// A line of a query: the stem of a Zipf rank truncated, or one word alone.
struct QueryLine {
    int rank = 0;
    std::string word;  // when not empty: this word (code page 866, without "K="), not truncated
};

struct Query {
    const char* name;
    std::vector<QueryLine> lines;
};

std::vector<QueryLine> stemLines(std::initializer_list<int> ranks) {
    std::vector<QueryLine> lines;
    for (int rank : ranks) lines.push_back({rank, {}});
    return lines;
}

std::string stemOf(int rank) { return "K=" + vocabulary().stems[static_cast<std::size_t>(rank)]; }
std::string termOf(const QueryLine& line) { return line.word.empty() ? stemOf(line.rank) : "K=" + line.word; }

// A search line as the query window makes it: window text (code page 1251), quoted, "$"
// when truncated.
std::string searchLine(const QueryLine& line) {
    std::string s = termOf(line);
    vesko::dosToWin(s.data(), s.size());
    return "\"" + s + (line.word.empty() ? "$\"" : "\"");
}

// The records of a term of the inverted file, or -1 when it is not there.
int recordsOf(vesko::TermReader& reader, const std::string& term) {
    char key[VESKO_TERM_SIZE] = {};
    std::memcpy(key, term.data(), term.size());
    if (reader.find(key) != 0) return -1;
    std::set<std::int32_t> records;
    while (reader.nextPosting() == 0) records.insert(reader.posting(1));
    return static_cast<int>(records.size());
}

// The rare line of the third query: the first word, from the rarest stem on, found in 1 to
// 10 records.
QueryLine rareWord() {
    vesko::TermReaderOptions options;
    options.quiet = true;
    int opened = 0;
    auto reader = vesko::TermReader::open(kDatabase, options, &opened);
    if (!reader) fail("the inverted file does not open");
    const Vocabulary& v = vocabulary();
    for (int rank = kStems - 1; rank >= 0; --rank)
        for (int w = v.firstWord[static_cast<std::size_t>(rank)]; w < v.firstWord[static_cast<std::size_t>(rank) + 1]; ++w) {
            const int n = recordsOf(*reader, "K=" + v.words[static_cast<std::size_t>(w)]);
            if (n >= 1 && n <= 10) return {rank, v.words[static_cast<std::size_t>(w)]};
        }
    fail("no word of 1 to 10 records");
    return {};
}

// "broad" and "spread", and "rare-common": a word of 1 to 10 records and the stem of Zipf
// rank 0 (in some 860,000 records).
std::vector<Query> makeQueries() {
    std::vector<QueryLine> rareCommon = {rareWord(), {0, {}}};
    return {{"broad", stemLines({0, 2, 4, 6, 8, 10, 12, 14})},
            {"spread", stemLines({1, 5, 20, 60, 200, 600, 2000, 6000})},
            {"rare-common", rareCommon}};
}

struct Outcome {
    double ms = 0;
    double cpuMs = 0;
    std::int64_t count = -1;
};

double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

std::string absoluteStem() { return (std::filesystem::current_path() / kDatabase).string(); }

// From the lines given to the run to the result list filled; hits receives each line's
// postings.
Outcome runEngine(const Query& q, int op, std::vector<std::int32_t>* hits = nullptr) {
    Outcome o;
    TIntList result;
    const double cpu0 = processCpuMs();
    const auto t0 = Clock::now();
    {
        veskoudc::SearchRun run;
        for (const QueryLine& line : q.lines) run.addLine(searchLine(line));
        run.setPathStem(absoluteStem());
        run.setOperator(op);
        run.setBitStep(veskoudc::SearchRun::kBitStep);
        run.setResultList(&result);
        if (run.start() == veskoudc::SearchRun::State::Running) run.wait();
        o.ms = msSince(t0);
        if (hits) {
            hits->clear();
            for (int i = 0; i < run.lineCount(); ++i) hits->push_back(run.hitCount(i));
        }
    }
    o.cpuMs = processCpuMs() - cpu0;
    o.count = result.Count();
    return o;
}

Outcome runXapian(Xapian::Database& db, const Query& q, int op) {
    Outcome o;
    const double cpu0 = processCpuMs();
    const auto t0 = Clock::now();
    std::vector<Xapian::Query> parts;
    for (const QueryLine& line : q.lines)
        parts.push_back(line.word.empty() ? Xapian::Query(Xapian::Query::OP_WILDCARD, stemOf(line.rank))
                                          : Xapian::Query(termOf(line)));
    const Xapian::Query::op ops[] = {Xapian::Query::OP_OR, Xapian::Query::OP_AND, Xapian::Query::OP_AND_NOT};
    Xapian::Enquire enquire(db);
    enquire.set_query(Xapian::Query(ops[op], parts.begin(), parts.end()));
    enquire.set_weighting_scheme(Xapian::BoolWeight());
    enquire.set_docid_order(Xapian::Enquire::ASCENDING);
    // No documents wanted, but every match checked: the count is exact.
    const Xapian::MSet mset = enquire.get_mset(0, 0, db.get_doccount());
    o.ms = msSince(t0);
    o.cpuMs = processCpuMs() - cpu0;
    if (mset.get_matches_lower_bound() != mset.get_matches_upper_bound()) fail("Xapian's count is not exact");
    o.count = mset.get_matches_estimated();
    return o;
}

std::string ftsQuery(const Query& q, int op) {
    std::string s;
    for (std::size_t i = 0; i < q.lines.size(); ++i) {
        const QueryLine& line = q.lines[i];
        std::string term(1, '"');
        if (line.word.empty())
            term.append(ftsToken(vocabulary().stems[static_cast<std::size_t>(line.rank)])).append("\"*");
        else
            term.append(ftsToken(line.word)).append("\"");
        if (i == 0) {
            s = term;
            if (op == 2) s += " NOT (";
        } else {
            s += op == 0 ? " OR " : op == 1 ? " AND " : i == 1 ? "" : " OR ";
            s += term;
        }
    }
    if (op == 2) s += ")";
    return s;
}

// table: "t" as made by default, "p" with prefix indexes.
Outcome runSqlite(sqlite3* db, const char* table, const Query& q, int op) {
    Outcome o;
    const std::string sql = std::string("SELECT count(*) FROM ") + table + " WHERE " + table + " MATCH ?";
    const double cpu0 = processCpuMs();
    const auto t0 = Clock::now();
    sqlite3_stmt* count = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &count, nullptr) != SQLITE_OK)
        fail(std::string("SQLite: ") + sqlite3_errmsg(db));
    const std::string match = ftsQuery(q, op);
    sqlite3_bind_text(count, 1, match.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(count) != SQLITE_ROW) fail(std::string("SQLite: ") + sqlite3_errmsg(db));
    o.count = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    o.ms = msSince(t0);
    o.cpuMs = processCpuMs() - cpu0;
    return o;
}

// The progress window from its making to its closing itself with the result.
Outcome runWindow(veskoudc::Workstation& workstation, const Query& q, int op) {
    Outcome o;
    TIntList result;
    const double cpu0 = processCpuMs();
    const auto t0 = Clock::now();
    veskoudc::TMySearchForm form(workstation, nullptr);
    for (const QueryLine& line : q.lines) form.addLine(searchLine(line));
    form.setPathStem(absoluteStem());
    form.setOperator(op);
    form.setBitStep(veskoudc::SearchRun::kBitStep);
    form.setResultList(&result);
    QObject::connect(&form, &QDialog::finished, [&] { o.ms = msSince(t0); });
    form.exec();
    o.cpuMs = processCpuMs() - cpu0;
    o.count = result.Count();
    return o;
}

struct StopTrial {
    double ms = 0;            // from the click to the window closed
    int runningAtClick = 0;   // workers still running when the button was pressed
    std::int64_t count = 0;   // the partial result's size
};

// The OR query in the window, its stop button pressed delayMs after the window was made.
StopTrial stopTrial(veskoudc::Workstation& workstation, const Query& q, double delayMs) {
    StopTrial t;
    TIntList result;
    veskoudc::TMySearchForm form(workstation, nullptr);
    for (const QueryLine& line : q.lines) form.addLine(searchLine(line));
    form.setPathStem(absoluteStem());
    form.setOperator(0);
    form.setBitStep(veskoudc::SearchRun::kBitStep);
    form.setResultList(&result);
    Clock::time_point pressed;
    auto* button = form.findChild<QPushButton*>(QStringLiteral("TerminateBitBtn"));
    if (!button) fail("the progress window has no TerminateBitBtn");
    QTimer::singleShot(static_cast<int>(std::lround(delayMs)), &form, [&] {
        const veskoudc::SearchRun& run = form.searchRun();
        for (int i = 0; i < run.lineCount(); ++i)
            if (run.worker(i) && run.worker(i)->Running()) ++t.runningAtClick;
        pressed = Clock::now();
        button->click();
    });
    QObject::connect(&form, &QDialog::finished, [&] { t.ms = msSince(pressed); });
    form.exec();
    t.count = result.Count();
    return t;
}

// The same stop without the window, to see where the window's time goes: from stop()
// to the last worker seen stopped (looked at every 50 microseconds), and the final poll
// that combines the sets and converts them into MFNs.
struct StopParts {
    double stoppedMs = 0;
    double finishMs = 0;
};

StopParts stopParts(const Query& q, double delayMs) {
    StopParts parts;
    TIntList result;
    veskoudc::SearchRun run;
    for (const QueryLine& line : q.lines) run.addLine(searchLine(line));
    run.setPathStem(absoluteStem());
    run.setOperator(0);
    run.setBitStep(veskoudc::SearchRun::kBitStep);
    run.setResultList(&result);
    run.start();
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(delayMs));
    const auto t0 = Clock::now();
    run.stop();
    for (bool running = true; running;) {
        running = false;
        for (int i = 0; i < run.lineCount(); ++i) running = running || (run.worker(i) && run.worker(i)->Running());
        if (running) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    parts.stoppedMs = msSince(t0);
    const auto t1 = Clock::now();
    run.poll();
    parts.finishMs = msSince(t1);
    return parts;
}

// ---------------------------------------------------------------------------------------
// The machine's load while measuring: what the other processes used of the processors.

struct CpuClock {
    double busySeconds = 0;  // all processors, every process
    double selfMs = 0;
    Clock::time_point at;
};

CpuClock cpuClock() {
    CpuClock c;
    std::ifstream stat("/proc/stat");
    std::string cpu;
    unsigned long long v[10] = {};
    stat >> cpu;
    for (auto& x : v) stat >> x;
    // user nice system idle iowait irq softirq steal: all but idle and iowait are busy.
    const unsigned long long busy = v[0] + v[1] + v[2] + v[5] + v[6] + v[7];
    c.busySeconds = static_cast<double>(busy) / static_cast<double>(sysconf(_SC_CLK_TCK));
    c.selfMs = processCpuMs();
    c.at = Clock::now();
    return c;
}

std::string loadSince(const CpuClock& from) {
    const CpuClock to = cpuClock();
    const double wall = std::chrono::duration<double>(to.at - from.at).count();
    const double others = (to.busySeconds - from.busySeconds - (to.selfMs - from.selfMs) / 1e3) / wall;
    double load[3] = {};
    getloadavg(load, 3);
    char text[200];
    std::snprintf(text, sizeof text,
                  "%.0f s; other processes kept %.2f of %ld processors busy on average; load average now %.2f %.2f %.2f",
                  wall, std::max(0.0, others), sysconf(_SC_NPROCESSORS_ONLN), load[0], load[1], load[2]);
    return text;
}

// ---------------------------------------------------------------------------------------

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double minimum(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// Terms that begin with the stem, walked as a worker walks them.
int termsOf(const QueryLine& line) {
    if (!line.word.empty()) return 1;
    const int rank = line.rank;
    vesko::TermReaderOptions options;
    options.quiet = true;
    int opened = 0;
    auto reader = vesko::TermReader::open(kDatabase, options, &opened);
    if (!reader) fail("the inverted file does not open");
    const std::string stem = stemOf(rank);
    char key[VESKO_TERM_SIZE] = {};
    std::memcpy(key, stem.data(), stem.size());
    int terms = 0;
    for (std::int32_t r = reader->find(key); r >= 0 && key[0] && std::strncmp(key, stem.c_str(), stem.size()) == 0;
         r = reader->next(key))
        ++terms;
    return terms;
}

struct Series {
    std::vector<double> ms, cpuMs;
    std::int64_t count = -1;
    bool countsAgree = true;
    void add(const Outcome& o) {
        ms.push_back(o.ms);
        cpuMs.push_back(o.cpuMs);
        if (count >= 0 && o.count != count) countsAgree = false;
        count = o.count;
    }
};


// ---------------------------------------------------------------------------------------
// Throughput: many small queries, back to back, on one thread and on two at once.

constexpr int kMixQueries = 2000;

struct MixQuery {
    Query query;
    int op = 0;
    std::vector<std::string> lines;  // the engine's search lines
    std::string ftsMatch;
};

// The terms of the inverted file (code page 866, without "K="), in dictionary order.
std::vector<std::string> dictionaryTerms() {
    vesko::TermReaderOptions options;
    options.quiet = true;
    int opened = 0;
    auto reader = vesko::TermReader::open(kDatabase, options, &opened);
    if (!reader) fail("the inverted file does not open");
    std::vector<std::string> terms;
    char key[VESKO_TERM_SIZE] = {};
    std::memcpy(key, "K=", 2);
    for (std::int32_t r = reader->find(key); r >= 0 && key[0] && std::strncmp(key, "K=", 2) == 0; r = reader->next(key))
        terms.emplace_back(key + 2);
    return terms;
}

std::vector<MixQuery> makeMix() {
    const Vocabulary& v = vocabulary();
    std::unordered_map<std::string, int> rankOfWord;
    for (int rank = 0; rank < kStems; ++rank)
        for (int w = v.firstWord[static_cast<std::size_t>(rank)]; w < v.firstWord[static_cast<std::size_t>(rank) + 1]; ++w)
            rankOfWord[v.words[static_cast<std::size_t>(w)]] = rank;
    const std::vector<std::string> terms = dictionaryTerms();
    std::mt19937 random(kSeed + 36);
    // A line: a term of the dictionary alone, or its stem truncated.
    auto drawLine = [&](bool stem) {
        const std::string& term = terms[random() % terms.size()];
        const auto it = rankOfWord.find(term);
        if (it == rankOfWord.end()) fail("a dictionary term that is no word of the catalogue");
        return stem ? QueryLine{it->second, {}} : QueryLine{it->second, term};
    };
    std::vector<MixQuery> mix(kMixQueries);
    for (MixQuery& m : mix) {
        m.query.name = "mix";
        const unsigned kind = random() % 3;
        if (kind < 2) {
            m.query.lines.push_back(drawLine(kind == 1));
        } else {
            const int n = 2 + static_cast<int>(random() % 3);
            m.op = static_cast<int>(random() % 3);
            for (int i = 0; i < n; ++i) m.query.lines.push_back(drawLine(random() % 2 == 0));
        }
        for (const QueryLine& line : m.query.lines) m.lines.push_back(searchLine(line));
        m.ftsMatch = ftsQuery(m.query, m.op);
    }
    return mix;
}

enum class Peer { Engine, Xapian, FtsPrefix, Fts };

// Runs queries [from, to) of the mix on threads threads at once (thread t takes queries
// from + t, from + t + threads, ...), each with a handle of its own opened before the
// clock starts; the seconds taken, and each query's count in counts.
double throughput(Peer peer, int threads, const std::vector<MixQuery>& mix, std::size_t from, std::size_t to,
                  std::vector<std::int64_t>& counts) {
    const std::string stem = absoluteStem();
    std::mutex mutex;
    std::condition_variable changed;
    int ready = 0;
    bool go = false;
    auto body = [&](int t) {
        std::unique_ptr<Xapian::Database> xapian;
        sqlite3* sqlite = nullptr;
        sqlite3_stmt* count = nullptr;
        if (peer == Peer::Xapian) xapian = std::make_unique<Xapian::Database>(kXapian);
        if (peer == Peer::FtsPrefix || peer == Peer::Fts) {
            if (sqlite3_open_v2(kSqlite.c_str(), &sqlite, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
                fail("SQLite: cannot open");
            sqliteExec(sqlite, "PRAGMA mmap_size=4000000000; PRAGMA cache_size=-200000;");
            const char* table = peer == Peer::FtsPrefix ? "p" : "t";
            const std::string sql = std::string("SELECT count(*) FROM ") + table + " WHERE " + table + " MATCH ?";
            if (sqlite3_prepare_v2(sqlite, sql.c_str(), -1, &count, nullptr) != SQLITE_OK) fail("SQLite: cannot prepare");
        }
        {
            std::unique_lock<std::mutex> lock(mutex);
            ++ready;
            changed.notify_all();
            changed.wait(lock, [&] { return go; });
        }
        for (std::size_t i = from + static_cast<std::size_t>(t); i < to; i += static_cast<std::size_t>(threads)) {
            const MixQuery& m = mix[i];
            switch (peer) {
            case Peer::Engine: {
                TIntList result;
                veskoudc::SearchRun run;
                for (const std::string& line : m.lines) run.addLine(line);
                run.setPathStem(stem);
                run.setOperator(m.op);
                run.setResultList(&result);
                if (run.start() == veskoudc::SearchRun::State::Running) run.wait();
                counts[i] = result.Count();
                break;
            }
            case Peer::Xapian: counts[i] = runXapian(*xapian, m.query, m.op).count; break;
            case Peer::FtsPrefix:
            case Peer::Fts:
                sqlite3_bind_text(count, 1, m.ftsMatch.c_str(), -1, SQLITE_STATIC);
                if (sqlite3_step(count) != SQLITE_ROW) fail(std::string("SQLite: ") + sqlite3_errmsg(sqlite));
                counts[i] = sqlite3_column_int64(count, 0);
                sqlite3_reset(count);
                break;
            }
        }
        if (count) sqlite3_finalize(count);
        if (sqlite) sqlite3_close(sqlite);
    };
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) running.emplace_back(body, t);
    Clock::time_point t0;
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return ready == threads; });
        go = true;
        t0 = Clock::now();
        changed.notify_all();
    }
    for (std::thread& thread : running) thread.join();
    return msSince(t0) / 1000;
}

// ---------------------------------------------------------------------------------------
// The inverted file's primitives beside Xapian's, on the same terms.

struct Primitive {
    double engineMs = 0, xapianMs = 0;
    std::int64_t engineCount = 0, xapianCount = 0;
};

// The records of the reader's current term: its postings, one per MFN (they come in MFN
// order, a record's postings side by side).
std::int64_t walkRecords(vesko::TermReader& reader) {
    std::int64_t records = 0;
    std::int32_t last = 0;
    const unsigned char* run;
    for (std::int32_t n; (n = reader.nextPostingRun(&run)) > 0;)
        for (const unsigned char* p = run, *end = run + n * vesko::TermReader::kPostingBytes; p < end;
             p += vesko::TermReader::kPostingBytes) {
            const std::int32_t mfn = vesko::TermReader::mfnOf(p);
            records += mfn != last;
            last = mfn;
        }
    return records;
}

void primitives(const std::vector<MixQuery>& mix, Xapian::Database& xapian) {
    std::vector<std::string> words, stems;  // with "K="
    for (const MixQuery& m : mix)
        for (const QueryLine& line : m.query.lines) (line.word.empty() ? stems : words).push_back(termOf(line));
    vesko::TermReaderOptions options;
    options.quiet = true;
    options.upperCaseKey = false;
    options.stripTrailingBlanks = false;
    int opened = 0;
    auto reader = vesko::TermReader::open(kDatabase, options, &opened);
    if (!reader) fail("the inverted file does not open");
    auto keyOf = [](const std::string& term, char* key) {
        std::memset(key, 0, VESKO_TERM_SIZE);
        std::memcpy(key, term.data(), term.size());
    };
    const char* const names[] = {"look-up with count", "postings walk", "truncated walk"};
    constexpr int kRounds = 5;
    std::vector<double> engineMs[3], xapianMs[3];
    Primitive last[3];
    for (int round = 0; round <= kRounds; ++round) {
        Primitive p[3];
        char key[VESKO_TERM_SIZE];
        auto t0 = Clock::now();
        for (const std::string& w : words) {
            keyOf(w, key);
            if (reader->find(key) == 0) p[0].engineCount += reader->postingCount() > 0;
        }
        p[0].engineMs = msSince(t0);
        t0 = Clock::now();
        for (const std::string& w : words) p[0].xapianCount += xapian.get_termfreq(w) > 0;
        p[0].xapianMs = msSince(t0);

        t0 = Clock::now();
        for (const std::string& w : words) {
            keyOf(w, key);
            if (reader->find(key) == 0) p[1].engineCount += walkRecords(*reader);
        }
        p[1].engineMs = msSince(t0);
        t0 = Clock::now();
        for (const std::string& w : words)
            for (Xapian::PostingIterator it = xapian.postlist_begin(w); it != xapian.postlist_end(w); ++it) ++p[1].xapianCount;
        p[1].xapianMs = msSince(t0);

        t0 = Clock::now();
        for (const std::string& s : stems) {
            keyOf(s, key);
            for (std::int32_t r = reader->find(key); r >= 0 && key[0] && std::strncmp(key, s.c_str(), s.size()) == 0;
                 r = reader->next(key))
                p[2].engineCount += walkRecords(*reader);
        }
        p[2].engineMs = msSince(t0);
        t0 = Clock::now();
        for (const std::string& s : stems)
            for (Xapian::TermIterator t = xapian.allterms_begin(s); t != xapian.allterms_end(s); ++t)
                for (Xapian::PostingIterator it = xapian.postlist_begin(*t); it != xapian.postlist_end(*t); ++it)
                    ++p[2].xapianCount;
        p[2].xapianMs = msSince(t0);
        if (round == 0) continue;  // warming up
        for (int k = 0; k < 3; ++k) {
            engineMs[k].push_back(p[k].engineMs);
            xapianMs[k].push_back(p[k].xapianMs);
            last[k] = p[k];
        }
    }
    std::printf("\nprimitives of the inverted file beside Xapian's, %d rounds, on the mix's %zu words and %zu stems: "
                "milliseconds for all of them, median\n", kRounds, words.size(), stems.size());
    for (int k = 0; k < 3; ++k) {
        const double e = median(engineMs[k]), x = median(xapianMs[k]);
        std::printf("  %-20s engine %8.2f ms  Xapian %8.2f ms  Xapian / engine %6.2f%s  (counted %lld, %lld)\n", names[k], e,
                    x, x / e, x / e >= 3 ? "  goal met (>= 3)" : "  goal NOT met (>= 3)",
                    static_cast<long long>(last[k].engineCount), static_cast<long long>(last[k].xapianCount));
        if (last[k].engineCount != last[k].xapianCount) std::printf("  COUNTS DIFFER\n");
    }
}
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const bool onlyMix = argc > 1 && std::strcmp(argv[1], "mix") == 0;
    const int rounds = argc > 1 && !onlyMix ? std::max(1, std::atoi(argv[1])) : 7;

    buildData();
    std::printf("catalogue: %d records, about %d postings; %d stems of %d to %d words; Xapian %s, SQLite %s\n",
                kRecords, kRecords * (kMinTitle + kMaxTitle) / 2, kStems, kMinWordsPerStem, kMaxWordsPerStem,
                Xapian::version_string(), sqlite3_libversion());

    Xapian::Database xapian(kXapian);
    sqlite3* sqlite = nullptr;
    if (sqlite3_open_v2(kSqlite.c_str(), &sqlite, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) fail("SQLite: cannot open");
    sqliteExec(sqlite, "PRAGMA mmap_size=4000000000; PRAGMA cache_size=-1000000;");

    bool allAgree = true;
    if (!onlyMix) {
    // What each line holds, from one OR run of the line alone.
    const std::vector<Query> queries = makeQueries();
    for (const Query& q : queries) {
        std::printf("\nquery \"%s\": %zu lines, Zipf ranks of their stems", q.name, q.lines.size());
        for (const QueryLine& line : q.lines) std::printf(" %d%s", line.rank, line.word.empty() ? "" : " (a word)");
        std::printf("\n  line  stem$ or word (FTS5 token)  terms  postings  records\n");
        int terms = 0;
        for (std::size_t i = 0; i < q.lines.size(); ++i) {
            std::vector<std::int32_t> hits;
            const QueryLine& line = q.lines[i];
            const Query one{q.name, {line}};
            const Outcome o = runEngine(one, 0, &hits);
            const int n = termsOf(line);
            terms += n;
            const std::string token = ftsToken(line.word.empty() ? vocabulary().stems[static_cast<std::size_t>(line.rank)] : line.word);
            std::printf("  %4zu  %-27s  %5d  %8d  %7lld\n", i, (token + (line.word.empty() ? "*" : "")).c_str(), n, hits[0],
                        static_cast<long long>(o.count));
        }
        std::printf("  %.1f terms per line on average\n", terms / static_cast<double>(q.lines.size()));
    }

    // Interleaved: in every round each operator of each query in each way once, the ways'
    // order turning from round to round. The first round warms the caches and is not
    // counted.
    enum { Engine, Window, XapianPeer, SqlitePeer, SqlitePrefixPeer, kWays };
    const char* const wayNames[kWays] = {"engine", "window", "Xapian", "FTS5", "FTS5 prefix-indexed"};
    std::map<std::string, Series> series;  // query / operator / way
    auto key = [](const Query& q, int op, int way) {
        return std::string(q.name) + "/" + std::to_string(op) + "/" + std::to_string(way);
    };
    veskoudc::Workstation workstation;
    const CpuClock measuring = cpuClock();
    for (int round = 0; round <= rounds; ++round) {
        for (const Query& q : queries) {
            for (int op = 0; op < 3; ++op) {
                for (int k = 0; k < kWays; ++k) {
                    const int way = (k + round + op) % kWays;
                    Outcome o;
                    switch (way) {
                    case Engine: o = runEngine(q, op); break;
                    case Window: o = runWindow(workstation, q, op); break;
                    case XapianPeer: o = runXapian(xapian, q, op); break;
                    case SqlitePeer: o = runSqlite(sqlite, "t", q, op); break;
                    case SqlitePrefixPeer: o = runSqlite(sqlite, "p", q, op); break;
                    }
                    if (round > 0) series[key(q, op, way)].add(o);
                }
            }
        }
    }
    const std::string measuringLoad = loadSince(measuring);

    for (const Query& q : queries) {
        std::printf("\nquery \"%s\", %d rounds: milliseconds from run to the result, median (fastest) [processor ms, "
                    "median]\n  %-8s",
                    q.name, rounds, "");
        for (const char* name : wayNames) std::printf(" %-22s", name);
        std::printf(" records found\n");
        for (int op = 0; op < 3; ++op) {
            std::printf("  %-8s", kOperatorNames[op]);
            bool agree = true;
            const std::int64_t count = series[key(q, op, Engine)].count;
            for (int way = 0; way < kWays; ++way) {
                const Series& s = series[key(q, op, way)];
                char cell[64];
                std::snprintf(cell, sizeof cell, "%.1f (%.1f) [%.0f]", median(s.ms), minimum(s.ms), median(s.cpuMs));
                std::printf(" %-22s", cell);
                agree = agree && s.countsAgree && s.count == count;
            }
            allAgree = allAgree && agree;
            std::printf(" %lld%s\n", static_cast<long long>(count), agree ? "" : "  COUNTS DIFFER:");
            if (!agree)
                for (int way = 0; way < kWays; ++way)
                    std::printf("    %s counted %lld\n", wayNames[way], static_cast<long long>(series[key(q, op, way)].count));
        }
        std::printf("  peer's median / engine's median (> 1: the engine is ahead)\n  %-8s", "");
        for (int way = XapianPeer; way < kWays; ++way) std::printf(" %-22s", wayNames[way]);
        std::printf("\n");
        for (int op = 0; op < 3; ++op) {
            std::printf("  %-8s", kOperatorNames[op]);
            const double engine = median(series[key(q, op, Engine)].ms);
            for (int way = XapianPeer; way < kWays; ++way) std::printf(" %-22.2f", median(series[key(q, op, way)].ms) / engine);
            std::printf("\n");
        }
    }
    {
        const Query& rareCommon = queries[2];
        for (int op = 1; op < 3; ++op) {
            const double engine = median(series[key(rareCommon, op, Engine)].ms);
            const double prefix = median(series[key(rareCommon, op, SqlitePrefixPeer)].ms) / engine;
            const double xapianRatio = median(series[key(rareCommon, op, XapianPeer)].ms) / engine;
            std::printf("goal \"rare-common\" %s: %.2fx FTS5 prefix-indexed (>= 1.5), %.2fx Xapian (>= 10): %s\n",
                        kOperatorNames[op], prefix, xapianRatio, prefix >= 1.5 && xapianRatio >= 10 ? "met" : "NOT met");
        }
    }
    std::printf("\nmeasuring took %s\n", measuringLoad.c_str());
    std::printf("goal: the engine ahead of Xapian and of FTS5 on each operator; the counts %s\n",
                allAgree ? "of all five agree" : "DIFFER");

    // The stop button during the OR query of the broad query, pressed at a third of its
    // run in the window.
    const Query& broad = queries[0];
    const double orMs = median(series[key(broad, 0, Window)].ms);
    const CpuClock stopping = cpuClock();
    std::vector<double> stopMs, partial, stoppedMs, finishMs;
    int late = 0;
    constexpr int kStopTrials = 20;
    for (int i = 0; i < kStopTrials; ++i) {
        const StopTrial t = stopTrial(workstation, broad, orMs / 3);
        const StopParts parts = stopParts(broad, orMs / 3);
        stoppedMs.push_back(parts.stoppedMs);
        finishMs.push_back(parts.finishMs);
        if (t.runningAtClick == 0) {
            ++late;
            continue;
        }
        stopMs.push_back(t.ms);
        partial.push_back(static_cast<double>(t.count));
    }
    const std::string lateNote =
        late ? " (" + std::to_string(late) + " more trials came after the workers had finished)" : std::string();
    auto maximum = [](const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); };
    std::printf("\nstop button during the OR query of \"%s\", pressed %.0f ms after the window was made, %zu trials with "
                "workers running%s:\n  click to window closed: median %.1f ms, fastest %.1f ms, slowest %.1f ms; partial "
                "result median %.0f of %lld records\n",
                broad.name, orMs / 3, stopMs.size(), lateNote.c_str(), median(stopMs), minimum(stopMs), maximum(stopMs),
                median(partial), static_cast<long long>(series[key(broad, 0, Engine)].count));
    std::printf("  without the window (SearchRun, %d trials): stop() to every worker stopped median %.2f ms (slowest "
                "%.2f); combining and converting the partial sets median %.2f ms (slowest %.2f)\n",
                kStopTrials, median(stoppedMs), maximum(stoppedMs), median(finishMs), maximum(finishMs));
    std::printf("  stopping took %s\n", loadSince(stopping).c_str());

    }

    // Throughput, each peer in turn, one thread and then two.
    const std::vector<MixQuery> mix = makeMix();
    const CpuClock mixing = cpuClock();
    bool mixAgrees = true;
    std::printf("\nthroughput of %d small queries from the dictionary (seed %u), queries per second (the engine "
                "makes each list of MFNs, the peers count)\n", kMixQueries,
                kSeed + 36);
    // One pass of the whole mix by every peer first, untimed: each maps its files in this
    // process the first time it reads them, and the first row measured would carry those
    // page faults alone.
    for (int k = 0; k < 4; ++k) {
        std::vector<std::int64_t> warming(mix.size(), -1);
        throughput(static_cast<Peer>(k), 1, mix, 0, mix.size(), warming);
    }
    for (int threads = 1; threads <= 2; ++threads) {
        // In four slices, the peers' order turning from slice to slice, so that a change
        // of the machine's load falls on all of them alike.
        std::vector<std::int64_t> counts[4];
        double seconds[4] = {}, rate[4];
        constexpr int kSlices = 4;
        for (int k = 0; k < 4; ++k) counts[k].assign(mix.size(), -1);
        for (int slice = 0; slice < kSlices; ++slice) {
            const std::size_t from = mix.size() * static_cast<std::size_t>(slice) / kSlices;
            const std::size_t to = mix.size() * static_cast<std::size_t>(slice + 1) / kSlices;
            for (int j = 0; j < 4; ++j) {
                const int k = (j + slice) % 4;
                seconds[k] += throughput(static_cast<Peer>(k), threads, mix, from, to, counts[k]);
            }
        }
        for (int k = 0; k < 4; ++k) rate[k] = static_cast<double>(mix.size()) / seconds[k];
        int differ = 0;
        for (std::size_t i = 0; i < mix.size(); ++i)
            differ += counts[1][i] != counts[0][i] || counts[2][i] != counts[0][i] || counts[3][i] != counts[0][i];
        mixAgrees = mixAgrees && differ == 0;
        std::printf("throughput %d thread(s): engine %.0f q/s, Xapian %.0f q/s, FTS5 prefix %.0f q/s, FTS5 %.0f q/s\n", threads,
                    rate[0], rate[1], rate[2], rate[3]);
        std::printf("  engine / FTS5 prefix %.2f (goal >= 2: %s), engine / Xapian %.2f (goal >= 3: %s); counts %s\n",
                    rate[0] / rate[2], rate[0] / rate[2] >= 2 ? "met" : "NOT met", rate[0] / rate[1],
                    rate[0] / rate[1] >= 3 ? "met" : "NOT met",
                    differ ? (std::to_string(differ) + " queries DIFFER").c_str() : "agree on every query");
    }
    std::printf("  throughput took %s\n", loadSince(mixing).c_str());

    const CpuClock walking = cpuClock();
    primitives(mix, xapian);
    std::printf("  primitives took %s\n", loadSince(walking).c_str());

    sqlite3_close(sqlite);
    return allAgree && mixAgrees ? 0 : 1;
}
