// The whole classification import through veskodb, run as a user runs it: 'veskodb
// classification' of a SKOS Turtle file into a directory, records written and indexed and
// the workstation's files beside them, beside rapper (raptor2-utils) merely parsing the
// same file and counting its triples. Each figure is concepts per second of wall time of
// the whole program run; the machine's load average is printed with them.
//
// Data: 100,000 generated concepts over 8 levels (ten top classes, then about five
// subordinates to each class down to the eighth level), each with a notation, a Russian and
// an English label, its broader concept, every tenth a scope note and a related concept;
// written once in the working directory as bench_classification.ttl.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "command_runs.h"
#include "rate_reporter.h"

namespace {

constexpr int kConcepts = 100000;
constexpr int kLevels = 8;
const std::string kFile = "bench_classification.ttl";

// Writes the concepts level by level: the notations of a level are their superior's
// notation and one more digit (a point after every third digit), until kConcepts.
void buildData() {
    if (std::filesystem::exists(kFile)) return;
    std::fprintf(stderr, "writing %d concepts ...\n", kConcepts);
    static const char* words[] = {"история", "теория", "методы", "техника", "язык", "право", "искусство", "природа",
                                  "общество", "наука", "культура", "механика", "физика", "химия", "биология"};
    static const char* english[] = {"history", "theory", "methods", "technology", "language", "law", "art", "nature",
                                    "society", "science", "culture", "mechanics", "physics", "chemistry", "biology"};
    std::mt19937 random(2026);
    std::ofstream out(kFile, std::ios::binary);
    out << "@prefix skos: <http://www.w3.org/2004/02/skos/core#> .\n"
           "@prefix c: <http://example.org/bench/> .\n\n"
           "c:scheme a skos:ConceptScheme ; skos:prefLabel \"Классификация для замера\"@ru .\n";
    // Per level: how many subordinates each class gets, so that 8 levels hold kConcepts.
    const int fanOut[kLevels] = {10, 4, 4, 4, 4, 4, 3, 2};
    std::vector<std::string> level = {""}, next;
    int written = 0;
    for (int depth = 0; depth < kLevels && written < kConcepts; ++depth) {
        next.clear();
        for (const std::string& superior : level) {
            for (int k = 0; k < fanOut[depth] && written < kConcepts; ++k) {
                std::string digits = superior;
                std::size_t plain = 0;
                for (char c : digits) plain += c != '.';
                if (plain > 0 && plain % 3 == 0) digits += '.';
                digits += static_cast<char>('0' + (depth == 0 ? k : k + 1));
                std::size_t w = random() % 15, v = random() % 15;
                out << "c:n" << digits << " a skos:Concept ; skos:notation \"" << digits << "\" ;\n"
                    << "    skos:prefLabel \"" << words[w] << " и " << words[v] << " " << digits << "\"@ru, \"" << english[w]
                    << " and " << english[v] << "\"@en";
                if (superior.empty()) out << " ;\n    skos:topConceptOf c:scheme";
                else out << " ;\n    skos:broader c:n" << superior;
                if (written % 10 == 0) {
                    out << " ;\n    skos:scopeNote \"" << words[v] << ", кроме " << words[w] << "\"@ru";
                    if (depth > 0) out << " ;\n    skos:related c:n" << level[random() % level.size()];
                }
                out << " .\n";
                next.push_back(digits);
                ++written;
            }
        }
        level.swap(next);
    }
    if (written != kConcepts) {
        std::fprintf(stderr, "only %d concepts written\n", written);
        std::exit(1);
    }
}

// Processor seconds of one run of each benchmark, by name: on a shared machine they say
// more than the wall time.
std::map<std::string, double> cpuSeconds;

// classification ends with 3 when it reported something; the data has nothing to report.
void timeRuns(benchmark::State& state, const std::string& name, const std::string& command) {
    cpuSeconds[name] = timeCommandRuns(state, "", command, kConcepts);
}

void RapperParseAndCount(benchmark::State& state) { timeRuns(state, "RapperParseAndCount", "rapper -q -i turtle -c " + kFile); }

void VeskodbClassification(benchmark::State& state) {
    timeRuns(state, "VeskodbClassification", veskodb() + " classification bench_classification " + kFile + " --lang ru 2>/dev/null");
}

double loadAverage() {
    double load = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1;
        std::fclose(f);
    }
    return load;
}

}  // namespace

BENCHMARK(RapperParseAndCount)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(VeskodbClassification)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv) {
    buildData();
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    double loadBefore = loadAverage();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double loadAfter = loadAverage();
    double rapper = reporter.rates["RapperParseAndCount"], veskodbRate = reporter.rates["VeskodbClassification"];
    if (rapper > 0 && veskodbRate > 0) {
        std::printf("\n%d concepts over %d levels, %.1f MB of Turtle; load average %.2f before, %.2f after\n", kConcepts,
                    kLevels, static_cast<double>(std::filesystem::file_size(kFile)) / 1e6, loadBefore, loadAfter);
        std::printf("seconds: veskodb classification %.2f, rapper parse and count %.2f\n", kConcepts / veskodbRate,
                    kConcepts / rapper);
        std::printf("veskodb classification / rapper = %.2f times the time (goal <= 2.5)\n", rapper / veskodbRate);
        double cpuVeskodb = cpuSeconds["VeskodbClassification"], cpuRapper = cpuSeconds["RapperParseAndCount"];
        if (cpuRapper > 0)
            std::printf("processor seconds (user and system): veskodb classification %.2f, rapper %.2f, ratio %.2f\n",
                        cpuVeskodb, cpuRapper, cpuVeskodb / cpuRapper);
    }
    benchmark::Shutdown();
}
