// ISO 2709 exchange through veskodb, run as a user runs it: 'veskodb export --iso2709' and
// 'veskodb import --iso2709' of one file of catalogue records, beside yaz-marcdump reading
// the same file and writing it again as ISO 2709 (-i marc -o marc), and beside 'veskodb
// import' of the same records as tagged text. Each figure is records per second of wall
// time of the whole program run.
//
// Data: 200,000 generated catalogue records of about 1 KB each in UTF-8 (leader, control
// fields, indicators and subfields, Cyrillic and Latin text), built once in the working
// directory as the database bench_iso2709_source; its exports bench_iso2709.iso and
// bench_iso2709.txt are written afresh by each run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "codepage.h"
#include "database_writer.h"
#include "command_runs.h"
#include "rate_reporter.h"
#include "vesko32.h"

namespace {

// Every run reads or writes all of these records, and timeRuns passes this count on so that each
// figure comes out as records per second; sourceReady also checks the built database against it.
constexpr int kRecords = 200000;
const std::string kSource = "bench_iso2709_source";
const std::string kIsoFile = "bench_iso2709.iso";
const std::string kTextFile = "bench_iso2709.txt";

// Code page 866 text from UTF-8 literals.
std::string dos(const char* utf8) {
    std::string out;
    vesko::utf8ToDos(utf8, &out);
    return out;
}

std::vector<std::string> dosWords(std::initializer_list<const char*> words) {
    std::vector<std::string> out;
    for (const char* w : words) out.push_back(dos(w));
    return out;
}

// Builds one record as tagged fields: tags 1, 5 and 8 hold bare control text, the others begin
// with two indicator characters and carry ^-marked subfields. Only the count of 650 and 700 fields
// varies, so record sizes stay near one another.
vesko::Record makeRecord(std::mt19937& random, int n) {
    static const std::vector<std::string> words = dosWords(
        {"физика", "механика", "оптика", "теплота", "электричество", "учебник", "пособие", "для", "студентов", "вузов",
         "история", "России", "культура", "искусство", "сборник", "статей", "материалы", "конференции", "теория",
         "практика", "методы", "анализ", "основы", "введение", "в", "и", "по", "курс", "лекций", "задачи", "решения",
         "library", "catalogue", "systems", "data", "exchange", "records", "classification"});
    static const std::vector<std::string> names = dosWords(
        {"Петров, И. И.", "Смирнова, А. В.", "Кузнецов, П. С.", "Иванова, Е. Н.", "Соколов, Д. А.", "Морозова, О. Г."});
    static const std::vector<std::string> places = dosWords({"Москва", "Санкт-Петербург", "Новосибирск", "Казань"});
    // Each pick draws one value from the shared generator, so the draws depend on call order and
    // the whole sequence of records rests on the seed set in buildData.
    auto pick = [&](const std::vector<std::string>& list) { return list[random() % list.size()]; };
    auto phrase = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            if (i) text += ' ';
            text += pick(words);
        }
        return text;
    };
    vesko::Record r;
    // The leader string goes in as a field tagged 2709, ahead of the numbered fields.
    r.fields.push_back({2709, "00000nam a2200000 i 4500"});
    // n runs from 1 to kRecords, giving control numbers vsk1000001 to vsk1200000, each distinct
    // and of the same length.
    r.fields.push_back({1, "vsk" + std::to_string(1000000 + n)});
    r.fields.push_back({5, "20240131101500.0"});
    // 1990 + random() % 34 spans 1990 to 2023; the same range is used for the year in field 260.
    r.fields.push_back({8, "240131s" + std::to_string(1990 + random() % 34) + "    ru ||||| |||| 00| 0 rus d"});
    // 10000 + random() % 89999 spans 10000 to 99998, so this group always has five digits.
    r.fields.push_back({20, "  ^a978-5-" + std::to_string(10000 + random() % 89999) + "-" + std::to_string(random() % 10)});
    r.fields.push_back({80, "  ^a" + std::to_string(500 + random() % 199) + "." + std::to_string(random() % 99)});
    r.fields.push_back({100, "1 ^a" + pick(names)});
    r.fields.push_back({245, "10^a" + phrase(4 + static_cast<int>(random() % 5)) + "^b" + phrase(3 + static_cast<int>(random() % 6)) +
                                 "^c" + pick(names)});
    r.fields.push_back({260, "  ^a" + pick(places) + "^b" + phrase(2) + "^c" + std::to_string(1990 + random() % 34)});
    r.fields.push_back({300, "  ^a" + std::to_string(50 + random() % 700) + dos(" с.^bил.^c22 см")});
    r.fields.push_back({500, "  ^a" + phrase(5 + static_cast<int>(random() % 6))});
    r.fields.push_back({520, "  ^a" + phrase(10 + static_cast<int>(random() % 10))});
    // Two to four subject fields, then below zero to two added names.
    for (int i = 0, subjects = 2 + static_cast<int>(random() % 3); i < subjects; ++i)
        r.fields.push_back({650, " 7^a" + phrase(2) + "^2local"});
    for (int i = 0, more = static_cast<int>(random() % 3); i < more; ++i) r.fields.push_back({700, "1 ^a" + pick(names)});
    return r;
}

// The source counts as built only when it opens and isismaxmfn reports kRecords + 1; any other
// value leads buildData to write it again.
bool sourceReady() {
    MstHandle* h = isisinitmst(kSource.c_str(), 0);
    bool ready = h && isismaxmfn(h) == kRecords + 1;
    isisclosemst(h);
    return ready;
}

void buildData() {
    if (!sourceReady()) {
        std::fprintf(stderr, "building %d records ...\n", kRecords);
        // The fixed seed makes each rebuild write the same records, so figures from different
        // builds compare.
        std::mt19937 random(2709);
        std::string error;
        vesko::DatabaseWriter writer;
        // create, open and begin must succeed in this order before any append; the first failure
        // prints its error and ends the program.
        if (!vesko::DatabaseWriter::create(kSource, &error) || !writer.open(kSource, &error) || !writer.begin(&error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        for (int n = 1; n <= kRecords; ++n)
            if (!writer.append(makeRecord(random, n), &error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                std::exit(1);
            }
        if (!writer.commit(&error)) std::exit(1);
    }
    // The tagged text of the same records, for the import beside it.
    if (run(veskodb() + " export " + kSource + " " + kTextFile + " 2>/dev/null") != 0) {
        std::fprintf(stderr, "veskodb export to tagged text failed\n");
        std::exit(1);
    }
}

void timeRuns(benchmark::State& state, const std::string& prepare, const std::string& command) {
    timeCommandRuns(state, prepare, command, kRecords);
}

// This benchmark writes kIsoFile, which YazRoundTrip and VeskodbImportIso2709 then read, so it has
// to run before them; the MB counter is the size of that file, about 200 for 200,000 records of
// about 1 KB.
void VeskodbExport(benchmark::State& state) {
    timeRuns(state, "", veskodb() + " export " + kSource + " " + kIsoFile + " --iso2709 2>/dev/null");
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(kIsoFile)) / 1e6;
}

void YazRoundTrip(benchmark::State& state) {
    // The copy is left in bench_iso2709_yaz.iso for main to compare with kIsoFile.
    timeRuns(state, "", "yaz-marcdump -i marc -o marc " + kIsoFile + " > bench_iso2709_yaz.iso");
}

void VeskodbImportIso2709(benchmark::State& state) {
    // The create command goes in as the preparation, so each import fills the database that
    // command makes.
    timeRuns(state, veskodb() + " create bench_iso2709_in",
             veskodb() + " import bench_iso2709_in " + kIsoFile + " --iso2709 2>/dev/null");
}

void VeskodbImportText(benchmark::State& state) {
    timeRuns(state, veskodb() + " create bench_iso2709_text", veskodb() + " import bench_iso2709_text " + kTextFile + " 2>/dev/null");
}

}  // namespace

// Manual time means the reported time is the one timeCommandRuns measures for the program runs;
// three iterations each, in this registration order, which the file dependencies above need.
BENCHMARK(VeskodbExport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(YazRoundTrip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(VeskodbImportIso2709)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(VeskodbImportText)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv) {
    buildData();
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double exportRate = reporter.rates["VeskodbExport"], yaz = reporter.rates["YazRoundTrip"],
           importRate = reporter.rates["VeskodbImportIso2709"], text = reporter.rates["VeskodbImportText"];
    // The summary is printed only when all four rates are above zero, so a run that skips any of
    // the benchmarks prints none and compares no files.
    if (exportRate > 0 && yaz > 0 && importRate > 0 && text > 0) {
        // The same records both ways: what yaz-marcdump writes again is the file veskodb wrote.
        bool same = run("cmp -s " + kIsoFile + " bench_iso2709_yaz.iso") == 0;
        std::printf("\n%d records, %.0f bytes each in ISO 2709 on average; yaz-marcdump's copy %s\n", kRecords,
                    static_cast<double>(std::filesystem::file_size(kIsoFile)) / kRecords,
                    same ? "is byte for byte the same" : "DIFFERS");
        std::printf("records per second: veskodb export %.0f, import %.0f, import of tagged text %.0f; "
                    "yaz-marcdump -i marc -o marc %.0f\n",
                    exportRate, importRate, text, yaz);
        // Each ratio divides two records-per-second rates: export at 50,000 against yaz-marcdump
        // at 40,000 gives 1.25, which meets its goal of more than 1.
        std::printf("export / yaz-marcdump = %.2f (goal > 1), import / yaz-marcdump = %.2f (goal >= 0.5), "
                    "import / tagged text import = %.2f (goal >= 0.5)\n",
                    exportRate / yaz, importRate / yaz, importRate / text);
    }
    benchmark::Shutdown();
}
