// Compound UDC numbers read into their parts and looked up in the sample classification
// (loaded once into its table), against merely scanning the same text with a regular
// expression that accepts UDC characters. The goal: 200,000 numbers a second on one core.
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "classification/class_table.h"
#include "classification/notation_analysis.h"
#include "rate_reporter.h"

namespace {

namespace notation = vesko::classification;

// Numbers as catalogues hold them: plain, with auxiliaries, coordinated and grouped.
const std::vector<std::string> kNumbers = {
    "821.161.1-31\"19\"", "37.015.3:159.9", "622.341.1(470.2)", "94(470)\"1941/1945\"", "(075.8)",
    "004.738.5", "53.08", "14(3)", "811.161.1'36=111", "94(470+571)\"19\"", "[622+669](470)",
    "616-07", "39(=161.1)", "37-053.2(075)", "629.734/.735", "821.111Shakespeare W.",
    "004.65:025.4", "913(470)", "78.01\"18\"", "31::311",
};

const notation::ClassTable& sample() {
    static const notation::ClassTable table = [] {
        notation::ClassTable loaded;
        std::string why;
        if (!loaded.load(VESKO_DATA_DIR "/UDC", &why)) {
            std::fprintf(stderr, "bench_notation: %s\n", why.c_str());
            std::exit(1);
        }
        return loaded;
    }();
    return table;
}

void AnalyseAndLookUp(benchmark::State& state) {
    const notation::ClassTable& table = sample();
    std::size_t parts = 0;
    for (auto _ : state) {
        for (const std::string& number : kNumbers) {
            notation::NotationAnalysis analysis = notation::analyseNotation(number, &table);
            parts += analysis.parts.size();
        }
    }
    benchmark::DoNotOptimize(parts);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kNumbers.size()));
}
BENCHMARK(AnalyseAndLookUp);

void RegexScan(benchmark::State& state) {
    const std::regex udcCharacters(R"(^[0-9.+/:\[\]()="'*\- A-Za-z]+$)");
    std::size_t matched = 0;
    for (auto _ : state) {
        for (const std::string& number : kNumbers) matched += std::regex_match(number, udcCharacters);
    }
    benchmark::DoNotOptimize(matched);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kNumbers.size()));
}
BENCHMARK(RegexScan);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("sample classification: %zu classes\n", sample().size());
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double analysed = reporter.rates["AnalyseAndLookUp"], scanned = reporter.rates["RegexScan"];
    std::printf("\nread and looked up: %.0f numbers/s (goal 200000: %s)\n", analysed,
                analysed >= 200000 ? "met" : "NOT met");
    std::printf("regular expression scan only: %.0f numbers/s (%.2f times the reading's rate)\n", scanned,
                analysed > 0 ? scanned / analysed : 0.0);
    benchmark::Shutdown();
    return 0;
}
