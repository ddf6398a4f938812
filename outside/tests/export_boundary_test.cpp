// No exception leaves an export of the libraries: an export that needs memory and gets
// none gives its documented error result instead of letting std::bad_alloc out into
// its C caller, where it would end the program. This program makes every allocation
// fail on demand through its own operator new, which the libraries use too.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>

#include "inverted_fixture.h"
#include "isis32.h"
#include "scriba32.h"
#include "vesko32.h"

namespace {
bool allocationsFail = false;
}  // namespace

void* operator new(std::size_t size) {
    if (allocationsFail) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A database in a fresh directory: an empty master file and an inverted file of one
// term, U=53, with two postings.
class Database {
public:
    Database() {
        char pattern[] = "/tmp/vesko_boundary_XXXXXX";
        directory_ = ::mkdtemp(pattern);
        path = directory_ + "/a_database_name_longer_than_short_strings";
        std::string control(512, '\0');
        control[4] = 1;  // next_mfn
        std::ofstream(path + ".mst", std::ios::binary) << control;
        std::ofstream(path + ".xrf", std::ios::binary) << std::string(512, '\0');
        using vesko::test::HandInvertedFile;
        HandInvertedFile f(5, 5);
        f.setRoot(1, -f.leaf(1, 0, {{"U=53", 1, 0}}));
        f.segment(1, 0, 0, 0, 2, 2, {HandInvertedFile::posting(1, 3, 1, 1), HandInvertedFile::posting(2, 3, 1, 1)});
        f.save(path);
    }
    ~Database() { std::filesystem::remove_all(directory_); }
    std::string path;

private:
    std::string directory_;
};

TEST(ExportBoundary, ExportsGiveTheirErrorResultWhenMemoryRunsOut) {
    Database db;
    const char* path = db.path.c_str();
    const int32_t app = IsisAppNew(), space = IsisSpaNew(app), termSpace = IsisSpaNew(app);
    ASSERT_EQ(IsisSpaIf(termSpace, path), 0);
    char term[ISIS_TERM_SIZE] = "U=53";
    ASSERT_EQ(IsisTrmReadMap(termSpace, 0, term), 2);
    MstHandle* h = isisinitmst(path, 0);
    ASSERT_NE(h, nullptr);
    const std::string longText = "a text longer than what a string keeps inside itself";
    char* list = vesko_text_new("1-3,7-9", 7);
    char* text = vesko_text_new(longText.data(), static_cast<int32_t>(longText.size()));
    char* separator = vesko_text_new("; ", 2);
    char formatBuffer[SCRIBA32_FORMAT_SIZE];
    char output[SCRIBA32_OUTPUT_SIZE];
    char unifor[] = "B some words";
    char result[SCRIBA32_RESULT_SIZE];
    const std::string formatFile = "@" + db.path + "_format";
    int32_t postings[2 * ISIS_POSTING_WORDS], header[ISIS_SEARCH_HEADER_SIZE / 4];
    auto isNull = [](const void* p) { return p == nullptr ? 1 : 0; };

    struct Row {
        const char* call;
        std::function<std::int64_t()> run;
        std::int64_t expected;
    } rows[] = {
        // libisis32
        {"IsisAppNew", [&] { return IsisAppNew(); }, ISIS_NO_MEMORY},
        {"IsisSpaNew", [&] { return IsisSpaNew(app); }, ISIS_NO_MEMORY},
        {"IsisSpaMf", [&] { return IsisSpaMf(space, path); }, ISIS_NO_MEMORY},
        {"IsisSpaIf", [&] { return IsisSpaIf(space, path); }, ISIS_NO_MEMORY},
        {"IsisTrmPostingMap", [&] { return IsisTrmPostingMap(termSpace, 0, 1, 2, postings); }, ISIS_NO_MEMORY},
        {"IsisSrcSearch", [&] { return IsisSrcSearch(termSpace, 0, "U=53", header); }, ISIS_NO_MEMORY},
        // libScriba32
        {"IsisFmtGet", [&] { return IsisFmtGet(formatBuffer, formatFile.c_str()); }, -1},
        {"IsisFmtNA", [&] { return IsisFmtNA(termSpace, 0, "'text'", output, 1, 0, 80, nullptr); }, 105},
        {"UNIFOR", [&] { return UNIFOR(termSpace, 0, 0, 80, 1, unifor, result); }, -1},
        // libvesko32
        {"isisinitmst", [&] { return isNull(isisinitmst(path, 0)); }, 1},
        {"isisinitterm", [&] { return isNull(isisinitterm(path)); }, 1},
        {"IsisGetFmt", [&] { return IsisGetFmt(h, formatFile.c_str()); }, -1},
        {"DECUMMULATION", [&] { return isNull(DECUMMULATION(list)); }, 1},
        {"repdelimp", [&] { return isNull(repdelimp(text, separator)); }, 1},
        {"convisisdate", [&] { return isNull(convisisdate(text)); }, 1},
    };
    for (const Row& row : rows) {
        allocationsFail = true;
        const std::int64_t got = row.run();
        allocationsFail = false;
        EXPECT_EQ(got, row.expected) << row.call;
    }
    EXPECT_STREQ(output, "");
    EXPECT_STREQ(result, "");
    // Nothing was left half done: the term slot and the search work as before.
    EXPECT_EQ(IsisTrmPostingMap(termSpace, 0, 1, 2, postings), 2);
    EXPECT_EQ(IsisSrcSearch(termSpace, 0, "U=53", header), 2);

    vesko_text_release(list);
    vesko_text_release(text);
    vesko_text_release(separator);
    isisclosemst(h);
    IsisAppDelete(app);
}

}  // namespace
