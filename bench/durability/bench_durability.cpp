// Checking a database and surviving kills, run as a user runs them:
//   - 'veskodb check' beside cat of the same files to /dev/null (warm cache: goal within
//     3 times the time), and 'veskodb check --deep' beside 'veskodb index' of the same
//     database with its definition (goal within 2 times);
//   - the crash torture of the tests with thousands of kills: writers and readers on one
//     database, a random writer killed with SIGKILL at a random moment, then check and a
//     comparison with what the writers had acknowledged.
//
// Data: the search benchmarks' catalogue (search_catalogue.h) as records: 1,000,000
// records whose field 200 holds the title's words, indexed word by word ("200 words K="):
// some 20,000,000 postings. Built once in the working directory (bench_durability.*) and
// reused while bench_durability.built names the same data.
//
//   bench_durability [--kills N]   the torture's kills (default 2000; 0 leaves it out)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "command_runs.h"
#include "database_writer.h"
#include "rate_reporter.h"
#include "search_catalogue.h"

namespace {

using namespace search_catalogue;

const std::string kDatabase = "bench_durability";
const std::string kDefinition = "bench_durability.idx";
const std::string kStamp = "bench_durability.built";
const char* const kExtensions[] = {".mst", ".xrf", ".cnt", ".n01", ".l01", ".n02", ".l02", ".ifp"};

void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

std::string stampText() {
    std::ostringstream s;
    s << "records " << kRecords << " stems " << kStems << " title " << kMinTitle << ".." << kMaxTitle << " seed " << kSeed
      << " field 200 words\n";
    return s.str();
}

bool dataReady() { return search_catalogue::builtAs(kStamp, stampText()); }

void buildData() {
    if (dataReady()) return;
    std::filesystem::remove(kStamp);
    std::fprintf(stderr, "building %d records ...\n", kRecords);
    const Vocabulary& v = vocabulary();
    const Catalogue c = makeCatalogue();
    std::string error;
    vesko::DatabaseWriter writer;
    if (!vesko::DatabaseWriter::create(kDatabase, &error) || !writer.open(kDatabase, &error) || !writer.begin(&error))
        fail(error);
    vesko::Record record;
    record.fields.resize(1);
    record.fields[0].tag = 200;
    for (int r = 0; r < kRecords; ++r) {
        std::string& title = record.fields[0].text;
        title.clear();
        for (std::int64_t k = c.start[static_cast<std::size_t>(r)]; k < c.start[static_cast<std::size_t>(r) + 1]; ++k) {
            if (!title.empty()) title += ' ';
            title += v.words[static_cast<std::size_t>(c.words[static_cast<std::size_t>(k)])];
        }
        if (!writer.append(record, &error)) fail(error);
    }
    if (!writer.commit(&error)) fail(error);
    std::ofstream(kDefinition) << "200 words K=\n";
    std::fprintf(stderr, "indexing ...\n");
    if (run(veskodb() + " index " + kDatabase + " " + kDefinition + " >/dev/null 2>&1") != 0) fail("veskodb index failed");
    std::ofstream(kStamp) << stampText();
}

std::string files() {
    std::string list;
    for (const char* extension : kExtensions) list += " " + kDatabase + extension;
    return list;
}

std::int64_t bytes() {
    std::int64_t total = 0;
    for (const char* extension : kExtensions) total += static_cast<std::int64_t>(std::filesystem::file_size(kDatabase + extension));
    return total;
}

double cpuCat = -1, cpuCheck = -1, cpuDeep = -1, cpuIndex = -1;

void CatFiles(benchmark::State& state) { cpuCat = timeCommandRuns(state, "", "cat" + files() + " >/dev/null", kRecords); }

void Check(benchmark::State& state) {
    cpuCheck = timeCommandRuns(state, "", veskodb() + " check " + kDatabase + " >/dev/null", kRecords);
}

void CheckDeep(benchmark::State& state) {
    cpuDeep = timeCommandRuns(state, "", veskodb() + " check " + kDatabase + " --deep >/dev/null", kRecords);
}

void Index(benchmark::State& state) {
    cpuIndex = timeCommandRuns(state, "", veskodb() + " index " + kDatabase + " " + kDefinition + " >/dev/null", kRecords);
}

}  // namespace

// cat first, once more than it is timed, so that the files are in the cache for all.
BENCHMARK(CatFiles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(Check)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
// Each of these runs for many seconds: one run says enough.
BENCHMARK(CheckDeep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(Index)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) {
    int kills = 2000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--kills") == 0) {
            kills = std::atoi(argv[i + 1]);
            for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
            argc -= 2;
            break;
        }
    buildData();
    run("cat" + files() + " >/dev/null");  // warm the cache
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double cat = reporter.rates["CatFiles"], check = reporter.rates["Check"], deep = reporter.rates["CheckDeep"],
                 index = reporter.rates["Index"];
    if (cat > 0 && check > 0 && deep > 0 && index > 0) {
        std::printf("\n%d records, %.0f MB in the eight files\n", kRecords, static_cast<double>(bytes()) / 1e6);
        std::printf("seconds: cat %.2f, check %.2f, check --deep %.2f, index %.2f\n", kRecords / cat, kRecords / check,
                    kRecords / deep, kRecords / index);
        std::printf("check / cat = %.2f times the time (goal <= 3), check --deep / index = %.2f (goal <= 2)\n",
                    cat / check, index / deep);
        std::printf("processor seconds (user and system): cat %.2f, check %.2f, check --deep %.2f, index %.2f\n", cpuCat,
                    cpuCheck, cpuDeep, cpuIndex);
    }
    benchmark::Shutdown();
    if (kills <= 0) return 0;

    // The torture: its own database in a directory of its own, its last lines its counts.
    std::printf("\ncrash torture with %d kills\n", kills);
    std::fflush(stdout);
    const std::string workdir = "bench_durability_torture";
    std::filesystem::remove_all(workdir);
    return run("python3 " + std::string(VESKO_CRASH_TORTURE) + " " + veskodb() + " " + workdir + " --kills " +
               std::to_string(kills)) == 0
               ? 0
               : 1;
}
