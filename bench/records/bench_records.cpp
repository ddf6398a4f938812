// Reading records by MFN: the engine (isisrecord and two fields of each record) beside
// SQLite reading the same records by rowid, and the bare pread of the same bytes.
//
// Data: 500,000 records of 10 to 25 fields and 200 to 700 bytes of field data, built
// once in the working directory (bench_records.mst/.xrf/.sqlite) and reused.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "database_writer.h"
#include "mst_layout.h"
#include "rate_reporter.h"
#include "vesko32.h"

namespace {

// Each build and each benchmark loop covers every record; MFNs run from 1 to kRecords.
constexpr int kRecords = 500000;
// Sets the SQLite table's width (25 field slots), which matches the largest field count
// makeRecords can draw (10 + 15).
constexpr int kMaxFields = 25;
const std::string kDatabase = "bench_records";
const std::string kSqlite = "bench_records.sqlite";

// The generator has a fixed seed, so every build makes the same records. A record draws 10 to 25
// fields and 200 to 700 bytes, and splits the bytes evenly over its fields. For example, 503 bytes
// over 10 fields gives the first field 50 + 3 = 53 bytes and each other field 50.
std::vector<vesko::Record> makeRecords() {
    std::mt19937 random(42);
    std::vector<vesko::Record> records(kRecords);
    const std::string letters = "abcdefghijklmnopqrstuvwxyz \xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB";
    for (auto& record : records) {
        int fields = 10 + static_cast<int>(random() % 16);
        int bytes = 200 + static_cast<int>(random() % 501);
        for (int f = 0; f < fields; ++f) {
            int length = bytes / fields + (f == 0 ? bytes % fields : 0);
            std::string text(static_cast<std::size_t>(length), ' ');
            for (char& c : text) c = letters[random() % letters.size()];
            // The first field always has tag 200, which EngineRecords reads as field 1. The other
            // fields draw tags from 100 to 999, so a tag may repeat within a record.
            record.fields.push_back({f == 0 ? 200 : 100 + static_cast<int>(random() % 900), text});
        }
    }
    return records;
}

bool databaseReady() {
    MstHandle* h = isisinitmst(kDatabase.c_str(), 0);
    // Counts the data as built only when the master file reports kRecords + 1 from isismaxmfn and
    // the SQLite file exists. The SQLite file's contents are not checked.
    bool ready = h && isismaxmfn(h) == kRecords + 1 && std::filesystem::exists(kSqlite);
    isisclosemst(h);
    return ready;
}

void check(int rc, sqlite3* db, const char* what) {
    // SQLITE_DONE and SQLITE_ROW count as success, because the same check wraps both exec and step
    // results.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void buildData() {
    // When the data is already built, this returns at once, so only the first run of the program
    // pays for the build.
    if (databaseReady()) return;
    std::fprintf(stderr, "building %d records ...\n", kRecords);
    std::vector<vesko::Record> records = makeRecords();
    std::string error;
    vesko::DatabaseWriter writer;
    if (!vesko::DatabaseWriter::create(kDatabase, &error) || !writer.open(kDatabase, &error) || !writer.begin(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    for (const auto& r : records)
        if (!writer.append(r, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
    if (!writer.commit(&error)) std::exit(1);

    // SQLite: one row per record, a column per field position (tag and text).
    std::filesystem::remove(kSqlite);
    sqlite3* db;
    check(sqlite3_open(kSqlite.c_str(), &db), db, "open");
    // Builds 51 columns: mfn, then t1, f1 through t25, f25. The INSERT gets the 51 placeholders
    // that match them.
    std::string create = "CREATE TABLE records(mfn INTEGER PRIMARY KEY";
    std::string insert = "INSERT INTO records VALUES(?";
    for (int f = 1; f <= kMaxFields; ++f) {
        create += ", t" + std::to_string(f) + " INTEGER, f" + std::to_string(f) + " TEXT";
        insert += ", ?, ?";
    }
    check(sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr), db, "create");
    // Puts all 500,000 inserts in one transaction, so each row does not pay for its own commit.
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* statement;
    check(sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &statement, nullptr), db, "prepare");
    for (int mfn = 1; mfn <= kRecords; ++mfn) {
        const auto& fields = records[static_cast<std::size_t>(mfn - 1)].fields;
        sqlite3_bind_int(statement, 1, mfn);
        for (std::size_t f = 0; f < kMaxFields; ++f) {
            // Bind indexes start at 1 and index 1 is mfn. Field f therefore goes to columns 2 + 2f
            // and 3 + 2f; field 0 lands at 2 and 3, field 24 at 50 and 51.
            int column = 2 + 2 * static_cast<int>(f);
            if (f < fields.size()) {
                sqlite3_bind_int(statement, column, fields[f].tag);
                // SQLITE_STATIC works here because records outlives the step that reads the text.
                sqlite3_bind_text(statement, column + 1, fields[f].text.data(), static_cast<int>(fields[f].text.size()),
                                  SQLITE_STATIC);
            } else {
                // Records with fewer than 25 fields leave their remaining slots NULL, so no value
                // lingers from the previous row.
                sqlite3_bind_null(statement, column);
                sqlite3_bind_null(statement, column + 1);
            }
        }
        check(sqlite3_step(statement), db, "insert");
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

void EngineRecords(benchmark::State& state) {
    MstHandle* h = isisinitmst(kDatabase.c_str(), 0);
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int mfn = 1; mfn <= kRecords; ++mfn) {
            // Every timed iteration reads all 500,000 records in MFN order through the same
            // handle.
            if (isisrecord(h, mfn) != 0) state.SkipWithError("read failed");
            bytes += std::strlen(isisfield(h, 1, nullptr));  // the first field (tag 200)
            // Reads a second field per record, so the engine fetches two fields, as SqliteRecords
            // reads f1 and f2.
            bytes += std::strlen(isisfield(h, isisfieldn(h, isisfldtag(h, 2), 1), nullptr));
        }
    }
    benchmark::DoNotOptimize(bytes);
    // The count is one item per record, so items_per_second becomes records per second, the figure
    // RateReporter keeps.
    state.SetItemsProcessed(state.iterations() * kRecords);
    isisclosemst(h);
}

void SqliteRecords(benchmark::State& state) {
    sqlite3* db;
    sqlite3_open_v2(kSqlite.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // A negative cache_size is in KiB, which gives a page cache of about 200 MB.
    sqlite3_exec(db, "PRAGMA cache_size=-200000", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement;
    sqlite3_prepare_v2(db, "SELECT * FROM records WHERE mfn=?", -1, &statement, nullptr);
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int mfn = 1; mfn <= kRecords; ++mfn) {
            sqlite3_bind_int(statement, 1, mfn);
            if (sqlite3_step(statement) != SQLITE_ROW) state.SkipWithError("read failed");
            // Result columns count from 0: mfn is 0, t1 is 1, f1 is 2, t2 is 3, f2 is 4.
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, 2));  // f1
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, 4));  // f2
            sqlite3_reset(statement);
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * kRecords);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

void BarePread(benchmark::State& state) {
    // Where each record lies and how long it is, found beforehand from the files.
    MstHandle* h = isisinitmst(kDatabase.c_str(), 0);
    // Holds each record's file offset and length. They are collected before timing, so the timed
    // loop does nothing but pread.
    std::vector<std::pair<std::int64_t, int>> places;
    int xrf = ::open((kDatabase + ".xrf").c_str(), O_RDONLY);
    for (int mfn = 1; mfn <= kRecords; ++mfn) {
        unsigned char raw[4];
        ::pread(xrf, raw, 4, vesko::xrfPointerOffset(mfn));
        isisrecord(h, mfn);
        // The offset comes from the record's 4-byte pointer in the .xrf file, and the length is
        // the 16-bit value at byte 4 of the record area loaded by isisrecord.
        places.push_back({vesko::recordPosition(vesko::getI32(raw)), vesko::getI16(h->record_area + 4)});
    }
    ::close(xrf);
    isisclosemst(h);
    int mst = ::open((kDatabase + ".mst").c_str(), O_RDONLY);
    char buffer[8192];
    for (auto _ : state) {
        for (const auto& [position, length] : places)
            if (::pread(mst, buffer, static_cast<std::size_t>(length), position) != length) state.SkipWithError("short");
        benchmark::DoNotOptimize(buffer);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    ::close(mst);
}

}  // namespace

// Each benchmark runs for at least 2 seconds and reports in milliseconds.
BENCHMARK(EngineRecords)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(SqliteRecords)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BarePread)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    // Builds the data before any benchmark starts, so the build time stays outside the
    // measurements.
    buildData();
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // operator[] yields 0 for a benchmark that did not run, for example one excluded by a filter.
    double engine = reporter.rates["EngineRecords"], sqlite = reporter.rates["SqliteRecords"],
           bare = reporter.rates["BarePread"];
    // Prints the ratios only when all three benchmarks ran. For example, engine 400,000, SQLite
    // 250,000 and bare 1,000,000 records per second print 1.60 and 2.50.
    if (engine > 0 && sqlite > 0 && bare > 0) {
        std::printf("\nrecords per second: engine %.0f, SQLite %.0f, bare pread %.0f\n", engine, sqlite, bare);
        std::printf("engine / SQLite = %.2f (goal > 1), bare pread / engine = %.2f (goal <= 3)\n", engine / sqlite,
                    bare / engine);
    }
    benchmark::Shutdown();
}
