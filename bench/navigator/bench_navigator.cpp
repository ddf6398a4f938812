// The navigator's tree and index list over a generated classification of 100,000
// indexes, 8 levels deep, on the offscreen platform: the start-up to the shown tree,
// opening the widest node, opening a wide class, locating an index 8 levels deep below
// closed branches, and filling the index list with 10,000 found records. A reader notices
// 100 ms for the first four and a second for the fill.
//
// The widest node has 245 subordinates, as many as one record lists: a record holds at
// most 247 fields, and the node's notation and heading take two of them. The wide class
// (main class X, after the generated ones) has 10,000: its record lists the first of them
// and chains continuation records that list the rest, as the import lays out a class
// wider than a record.
//
// Data: built once in the working directory (bench_navigator.*) and reused.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <QTreeWidget>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "codepage.h"
#include "database_writer.h"
#include "index_definition.h"
#include "inverted_file_builder.h"
#include "isis32.h"
#include "shell/workstation.h"
#include "udc/navigator_window.h"
#include "udc/selected_indexes_window.h"

namespace {

constexpr int kIndexes = 100000;
constexpr int kDepth = 8;
constexpr int kWidest = 245;                        // subordinates of the widest node
const int kFanOut[kDepth] = {10, 5, 5, 4, 4, 3, 3, 3};  // children per node, by the parent's depth
constexpr int kFound = 10000;
const std::string kWideClass = "X";
constexpr int kWideSubordinates = 10000;
constexpr int kInWideRecord = 243;     // beside its notation, heading and field 13
constexpr int kPerContinuation = 245;  // beside field 14 and field 13
// Named anew when the generated layout changes, so that old data is not reused.
const std::string kDatabase = "bench_navigator_continued";

struct Index {
    std::string notation;
    int depth = 0;  // the root 0, main classes 1
    std::vector<int> children;
};

struct Classification {
    std::vector<Index> indexes;  // the root first, then breadth first: MFN = position + 1
    std::string widest;          // the notation of the node with kWidest subordinates
    std::string deepest;         // an index at depth kDepth, not below the widest node
};

// Breadth first from the root until kIndexes indexes (the root not counted) exist. The
// first node at depth 3 gets kWidest leaves instead of its share.
Classification makeClassification() {
    Classification c;
    c.indexes.push_back({".", 0, {}});
    std::deque<int> open{0};
    int made = 0;
    while (!open.empty() && made < kIndexes) {
        const int parent = open.front();
        open.pop_front();
        // Copies: the children's push_back moves the indexes.
        const int depth = c.indexes[static_cast<size_t>(parent)].depth;
        const std::string notation = c.indexes[static_cast<size_t>(parent)].notation;
        if (depth == kDepth) continue;
        const bool widest = c.widest.empty() && depth == 3;
        const int count = widest ? kWidest : kFanOut[depth];
        if (widest) c.widest = notation;
        for (int i = 0; i < count && made < kIndexes; ++i) {
            Index child;
            child.depth = depth + 1;
            child.notation = depth == 0 ? std::to_string(i) : notation + "." + std::to_string(i);
            const int position = static_cast<int>(c.indexes.size());
            c.indexes[static_cast<size_t>(parent)].children.push_back(position);
            c.indexes.push_back(std::move(child));
            ++made;
            if (!widest) open.push_back(position);
        }
    }
    for (const Index& index : c.indexes) {
        if (index.depth == kDepth && index.notation.rfind(c.widest + ".", 0) != 0) {
            c.deepest = index.notation;
            break;
        }
    }
    return c;
}

const Classification& classification() {
    static const Classification c = makeClassification();
    return c;
}

std::string dos(const std::string& utf8) {
    std::string text;
    vesko::utf8ToDos(utf8, &text);
    return text;
}

std::string wideSubordinate(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%s.%05d", kWideClass.c_str(), n);
    return text;
}

// The wide class after the generated indexes: its record, its subordinates' records, then
// its continuation records, each naming the next by field 13 and the class by field 14.
std::vector<vesko::Record> wideClassRecords(int32_t classMfn, const std::string& heading) {
    std::vector<vesko::Record> records(1 + kWideSubordinates);
    records[0].fields = {{3, kWideClass}, {2, heading + kWideClass}};
    for (int n = 1; n <= kWideSubordinates; ++n) {
        records[static_cast<size_t>(n)].fields = {{3, wideSubordinate(n)}, {2, heading + wideSubordinate(n)}};
    }
    size_t listing = 0;  // the record that takes the next subordinate
    int room = kInWideRecord;
    for (int n = 1; n <= kWideSubordinates; ++n) {
        if (room == 0) {
            records[listing].fields.push_back({13, std::to_string(classMfn + static_cast<int32_t>(records.size()))});
            vesko::Record continuation;
            continuation.fields = {{14, std::to_string(classMfn)}};
            records.push_back(std::move(continuation));
            listing = records.size() - 1;
            room = kPerContinuation;
        }
        records[listing].fields.push_back({12, wideSubordinate(n)});
        --room;
    }
    return records;
}

// Writes the database and its inverted file (U=, D= and R= terms as in the sample, and
// the continuation records' terms posted under their class).
bool writeDatabase(std::string* error) {
    const Classification& c = classification();
    if (!vesko::DatabaseWriter::create(kDatabase, error)) return false;
    vesko::DatabaseWriter writer;
    if (!writer.open(kDatabase, error) || !writer.begin(error)) return false;
    vesko::IndexDefinition terms;
    if (!vesko::IndexDefinition::parse("3 field U=\n12 field D=\n10 subfields:B R=\n11 subfields:B R=\n14 owner\n",
                                       &terms, error)) {
        return false;
    }
    vesko::InvertedFileBuilder builder;
    const std::string heading = dos("Раздел классификации ");
    const std::string refinement = dos(". Общие вопросы <и частные случаи>");
    const std::string seeText = dos("ср. соседний раздел");
    for (size_t i = 0; i < c.indexes.size(); ++i) {
        const Index& index = c.indexes[i];
        vesko::Record record;
        record.fields.push_back({3, index.notation});
        record.fields.push_back({2, heading + index.notation});
        if (i % 3 == 0) record.fields.push_back({4, refinement});
        for (int child : index.children) record.fields.push_back({12, c.indexes[static_cast<size_t>(child)].notation});
        // References now and then: see with a text, synonym leading to another heading.
        if (i % 7 == 0 && i > 0) record.fields.push_back({10, "^b" + c.indexes[i - 1].notation + "^c" + seeText});
        if (i % 11 == 0 && i > 1) record.fields.push_back({11, "^b" + c.indexes[i / 2].notation});
        if (i == 0) record.fields.push_back({12, kWideClass});
        if (!writer.append(record, error)) return false;
        if (!terms.indexRecord(static_cast<int32_t>(i + 1), record.fields, &builder, error)) return false;
    }
    const auto wideMfn = static_cast<int32_t>(c.indexes.size() + 1);
    const std::vector<vesko::Record> wide = wideClassRecords(wideMfn, heading);
    for (size_t i = 0; i < wide.size(); ++i) {
        if (!writer.append(wide[i], error)) return false;
        if (!terms.indexRecord(wideMfn + static_cast<int32_t>(i), wide[i].fields, &builder, error)) return false;
    }
    return writer.commit(error) && builder.write(kDatabase, error);
}

void ensureDatabase() {
    if (std::filesystem::exists(kDatabase + ".ifp") && std::filesystem::exists(kDatabase + ".mst")) return;
    std::printf("Writing %s: %d indexes...\n", kDatabase.c_str(), kIndexes);
    std::string error;
    if (!writeDatabase(&error)) {
        std::fprintf(stderr, "cannot write the classification: %s\n", error.c_str());
        std::exit(1);
    }
}

// The workstation over the generated database, with the navigator and the selected-
// indexes window as the start-up makes them.
struct Navigator {
    Navigator() {
        workstation.databases.application = IsisAppNew();
        workstation.databases.space1 = IsisSpaNew(workstation.databases.application);
        IsisSpaMf(workstation.databases.space1, kDatabase.c_str());
        IsisSpaIf(workstation.databases.space1, kDatabase.c_str());
        workstation.settings.messages = veskoudc::MessageList(std::vector<std::string>(737, "(0)"));
    }
    // The workstation closes the database after the window has gone.
    ~Navigator() { delete window; }
    void create() {
        window = new veskoudc::TTesForm(workstation);
        window->setCompanionWindows(new veskoudc::TSelForm(workstation, window), nullptr, nullptr);
        window->BuildTree();
        window->show();
        paint();
    }
    void paint() {
        QApplication::processEvents();
        window->UdcTreeView->viewport()->repaint();
        window->TesCheckListBox->viewport()->repaint();
    }
    QTreeWidgetItem* node(const std::string& notation) const {
        const auto& map = window->tables().NodeMap;
        const int at = map.indexOf(notation);
        return at < 0 ? nullptr : map.value(at);
    }

    veskoudc::Workstation workstation;
    veskoudc::TTesForm* window = nullptr;
};

void BM_StartUpToShownTree(benchmark::State& state) {
    int shown = 0;
    for (auto _ : state) {
        // From opening the database to the painted tree.
        auto navigator = std::make_unique<Navigator>();
        navigator->create();
        state.PauseTiming();
        shown = navigator->window->UdcTreeView->topLevelItemCount();
        navigator.reset();
        state.ResumeTiming();
    }
    state.counters["classes"] = shown;
}

void BM_OpenWidestNode(benchmark::State& state) {
    Navigator navigator;
    navigator.create();
    const std::string& widest = classification().widest;
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        navigator.window->TreeInitBitBtnClick();
        navigator.window->LocateIndex(widest);
        QTreeWidgetItem* node = navigator.node(widest);
        navigator.paint();
        state.ResumeTiming();
        node->setExpanded(true);
        navigator.paint();
        shown = node->childCount();
    }
    state.counters["subordinates"] = shown;
}

void BM_OpenWideClass(benchmark::State& state) {
    Navigator navigator;
    navigator.create();
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        navigator.window->TreeInitBitBtnClick();
        QTreeWidgetItem* node = navigator.node(kWideClass);
        navigator.paint();
        state.ResumeTiming();
        node->setExpanded(true);
        navigator.paint();
        shown = node->childCount();
    }
    state.counters["subordinates"] = shown;
    if (shown != kWideSubordinates) state.SkipWithError("the wide class did not show every subordinate");
}

void BM_LocateDeepIndexBelowClosedBranches(benchmark::State& state) {
    Navigator navigator;
    navigator.create();
    const std::string& deepest = classification().deepest;
    bool found = false;
    for (auto _ : state) {
        state.PauseTiming();
        navigator.window->TreeInitBitBtnClick();
        navigator.paint();
        state.ResumeTiming();
        navigator.window->LocateIndex(deepest);
        navigator.paint();
        QTreeWidgetItem* current = navigator.window->UdcTreeView->currentItem();
        found = current && current->text(0).startsWith(QString::fromStdString(deepest + " "));
    }
    state.counters["levels"] = kDepth;
    if (!found) state.SkipWithError("the index was not selected");
}

void BM_FillIndexListOf10000(benchmark::State& state) {
    Navigator navigator;
    navigator.create();
    const int total = static_cast<int>(classification().indexes.size());
    std::vector<int32_t> found;
    for (int i = 0; i < kFound; ++i) found.push_back(2 + static_cast<int32_t>(static_cast<int64_t>(i) * (total - 1) / kFound));
    int entries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        navigator.window->TesCheckListBox->clear();
        navigator.window->tables().FoundMfnList = found;
        state.ResumeTiming();
        navigator.window->FillIndexList();
        navigator.paint();
        entries = navigator.window->TesCheckListBox->count();
    }
    state.counters["entries"] = entries;
    state.SetItemsProcessed(state.iterations() * kFound);
}

BENCHMARK(BM_StartUpToShownTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_OpenWidestNode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_OpenWideClass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_LocateDeepIndexBelowClosedBranches)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_FillIndexListOf10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    ensureDatabase();
    const Classification& c = classification();
    std::printf("%zu indexes below the root; widest node %s (%d subordinates); wide class %s (%d subordinates, "
                "continued); deepest located %s\n",
                c.indexes.size() - 1, c.widest.c_str(), kWidest, kWideClass.c_str(), kWideSubordinates,
                c.deepest.c_str());
    std::printf("A reader notices: 100 ms for the start-up, opening a node or class and locating; 1 s for the fill\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
