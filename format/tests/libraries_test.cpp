// The two libraries' format exports on real database files: libScriba32.so over
// libisis32.so, and the engine's IsisGetFmt and IsisFormat.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "codepage.h"
#include "inverted_file_builder.h"
#include "isis32.h"
#include "scriba32.h"
#include "test_database.h"
#include "vesko32.h"

namespace {

using vesko::test::TempDir;

std::string dos(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(vesko::utf8ToDos(utf8, &out));
    return out;
}

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class FormatLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        vesko::test::writeDatabase(db, {
            vesko::test::makeRecord({{200, "Заглавие"}, {210, "x^aПервый^bВторой"}, {700, "один"}, {700, "два"}}),
            vesko::test::makeRecord({}),
            vesko::test::makeRecord({{200, "Второй"}}),
            vesko::test::makeRecord({{200, "Удалённая"}}),
            vesko::test::makeRecord({{1, "пять"}, {200, "Пятая"}}),
            vesko::test::makeRecord({{1, "шесть"}}),
            vesko::test::makeRecord({{1, "семь"}}),
        });
        app = IsisAppNew();
        space = IsisSpaNew(app);
        ASSERT_EQ(IsisSpaMf(space, db.c_str()), 0);
    }
    void TearDown() override { IsisAppDelete(app); }

    std::string formatShelf(int shelf, const std::string& format, const char* library = nullptr, int* error = nullptr) {
        std::string output(SCRIBA32_OUTPUT_SIZE + 16, '#');
        int code = IsisFmtNA(space, shelf, format.c_str(), output.data(), 1, 0, 80, library);
        EXPECT_EQ(output[SCRIBA32_OUTPUT_SIZE], '#') << "written past the output buffer";
        if (error) *error = code;
        return output.c_str();
    }

    // The MFN of the record on a shelf.
    int32_t shelfMfn(int shelf) {
        int32_t leader[ISIS_LEADER_WORDS] = {};
        EXPECT_EQ(IsisRecLeaderMap(space, shelf, leader), 0);
        return leader[0];
    }

    // An inverted file of the terms XYZ (records 5 and 3) and ДВА (record 1).
    void writeTerms() {
        vesko::InvertedFileBuilder builder;
        std::string error;
        ASSERT_TRUE(builder.add("XYZ", {5, 200, 1, 1}, &error)) << error;
        ASSERT_TRUE(builder.add("XYZ", {3, 200, 1, 1}, &error)) << error;
        ASSERT_TRUE(builder.add(dos("ДВА"), {1, 700, 2, 1}, &error)) << error;
        ASSERT_TRUE(builder.write(db, &error)) << error;
    }

    TempDir dir;
    std::string db = dir.path("cat");
    int32_t app = 0, space = 0;
};

TEST_F(FormatLibraries, LoadingFormats) {
    std::string buffer(SCRIBA32_FORMAT_SIZE + 16, '#');
    EXPECT_EQ(IsisFmtGet(buffer.data(), "v200"), -2);
    EXPECT_STREQ(buffer.c_str(), "v200");
    buffer.assign(SCRIBA32_FORMAT_SIZE + 16, '#');
    EXPECT_EQ(IsisFmtGet(buffer.data(), ("@" + dir.path("absent")).c_str()), -1);
    EXPECT_EQ(buffer[0], '#');  // untouched

    struct { const char* file; const char* text; } rows[] = {
        {"v200\r\n/v210\r\n", "v200/v210"},
        {"v200\n/v210\n", "v200\n/v210\n"},  // a lone line feed is an ordinary character
        {"v200\r\nv300\x1A" "v400", "v200v300"},
        {"a\r\r\nb", "ab"},
    };
    for (auto& row : rows) {
        writeFile(dir.path("BRIEF.PFT"), row.file);
        EXPECT_EQ(IsisFmtGet(buffer.data(), ("@" + dir.path("brief")).c_str()), 0);
        EXPECT_EQ(std::string(buffer.c_str()), row.text);
    }
    std::string lines;
    for (int i = 0; i < 200; ++i) lines += std::string(100, 'x') + "\r\n";
    writeFile(dir.path("long.pft"), lines);
    buffer.assign(SCRIBA32_FORMAT_SIZE + 16, '#');
    EXPECT_EQ(IsisFmtGet(buffer.data(), ("@" + dir.path("long")).c_str()), 0);
    EXPECT_EQ(std::strlen(buffer.c_str()), 15999u);
    EXPECT_EQ(buffer[SCRIBA32_FORMAT_SIZE], '#');
    std::string literal(20000, 'v');
    EXPECT_EQ(IsisFmtGet(buffer.data(), literal.c_str()), -2);
    EXPECT_EQ(std::strlen(buffer.c_str()), 15999u);
}

TEST_F(FormatLibraries, FormatsShelfRecordsIn866) {
    ASSERT_EQ(IsisRecRead(space, 0, 1), 0);
    ASSERT_EQ(IsisRecRead(space, 1, 2), 0);
    EXPECT_EQ(formatShelf(0, "v200,' / ',v210^b"), dos("Заглавие / Второй"));
    EXPECT_EQ(formatShelf(1, "mfn,v200"), "000002");  // no fields: MFN still written
    EXPECT_EQ(formatShelf(0, "v200#"), dos("Заглавие") + "\r\n");
    int error = 0;
    formatShelf(0, "v200 ?", nullptr, &error);
    EXPECT_NE(error, 0);
}

TEST_F(FormatLibraries, NestedReferencesTakeOneShelfPerLevel) {
    ASSERT_EQ(IsisRecRead(space, 0, 1), 0);
    EXPECT_EQ(formatShelf(0, "REF(5,REF(6,v1))"), dos("шесть"));
    EXPECT_EQ(shelfMfn(1), 5);
    EXPECT_EQ(shelfMfn(2), 6);
    // A later REF at the outer level reads onto the first reference shelf again, also
    // after a REF whose record could not be read.
    EXPECT_EQ(formatShelf(0, "REF(5,v1,'/',REF(6,v1)),'/',REF(99,v1),REF(7,v1)"), dos("пять/шесть/семь"));
    EXPECT_EQ(shelfMfn(1), 7);
    EXPECT_EQ(shelfMfn(2), 6);
    EXPECT_EQ(formatShelf(0, "v200"), dos("Заглавие"));  // the call's own shelf is untouched
}

TEST_F(FormatLibraries, ReferenceToDeletedRecordWritesNothing) {
    {
        vesko::test::MstPtr h(isisinitmst(db.c_str(), 2));
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(isisdelete(h.get(), 4), 0);
    }
    ASSERT_EQ(IsisRecRead(space, 0, 1), 0);
    EXPECT_EQ(formatShelf(0, "'['REF(4,v200)']'REF(5,v200)"), "[]" + dos("Пятая"));
}

TEST_F(FormatLibraries, ExternalFunctionsOfTheNamedLibrary) {
    ASSERT_EQ(IsisRecRead(space, 0, 1), 0);
    const std::string date = formatShelf(0, "&unifor('3')", "Scriba32");
    EXPECT_EQ(date.size(), 12u) << date;
    EXPECT_EQ(date.find_first_not_of("0123456789"), std::string::npos) << date;
    EXPECT_EQ(formatShelf(0, "'['&unifor('3')']'"), "[]");  // no library named
    EXPECT_EQ(formatShelf(0, "'['&unifor('3')']'", "NoSuchLibrary"), "[]");
    EXPECT_EQ(formatShelf(0, "'['&unifor('3')']'", ""), "[]");  // not the program's own exports
    EXPECT_EQ(formatShelf(0, "'['&nosuch('x')']'", "Scriba32"), "[]");
    // Inside a REF, UNIFOR reads the record of the call.
    EXPECT_EQ(formatShelf(0, "REF(3,v200,'/',&unifor('Av200#1'))", "Scriba32"), dos("Второй/Заглавие"));
    // In a group, A without "#" takes the occurrence of the pass.
    EXPECT_EQ(formatShelf(0, "(&unifor('Av700'),'|')", "Scriba32"), dos("один|два||"));

    // The input of an external function is cut to 255 characters.
    std::string output(SCRIBA32_OUTPUT_SIZE, '\0');
    const std::string format = "&unifor('9" + std::string(300, 'a') + "')";
    EXPECT_EQ(IsisFmtNA(space, 0, format.c_str(), output.data(), 1, 0, 1000, "Scriba32"), 0);
    EXPECT_EQ(std::string(output.c_str()), std::string(254, 'a'));
}

TEST_F(FormatLibraries, ArgumentsOfExternalFunctions) {
    // libformat_external_test.so: ARGS writes "space/shelf/term slot/line width/occurrence/input".
    const char* library = "format_external_test";
    const std::string call = std::to_string(space) + "/2/0/80/";
    ASSERT_EQ(IsisRecRead(space, 2, 1), 0);
    auto run = [&](const std::string& format) {
        std::string output(SCRIBA32_OUTPUT_SIZE, '\0');
        EXPECT_EQ(IsisFmtNA(space, 2, format.c_str(), output.data(), 0, 0, 80, library), 0) << format;
        return std::string(output.c_str());
    };
    EXPECT_EQ(run("&args('x')"), call + "0/x");
    // Inside a REF the function still gets the shelf of the call.
    EXPECT_EQ(run("REF(3,&args(v200))"), call + "0/" + dos("Второй"));
    EXPECT_EQ(run("(IF P(v700) THEN &args('p') FI)"), call + "1/p" + call + "2/p");
    // The input is cut to 255 characters (the result is broken into lines of 80).
    std::string result = run("&args('" + std::string(300, 'a') + "')");
    for (std::size_t at; (at = result.find("\r\n")) != std::string::npos;) result.erase(at, 2);
    EXPECT_EQ(result, call + "0/" + std::string(255, 'a'));
    // Exports of the libraries it depends on are not reached: libScriba32.so's UNIFOR.
    EXPECT_EQ(run("'['&unifor('3')']'"), "[]");
}

TEST_F(FormatLibraries, LookUpThroughTheOutsideLibrary) {
    ASSERT_NO_FATAL_FAILURE(writeTerms());
    ASSERT_EQ(IsisSpaIf(space, db.c_str()), 0);
    ASSERT_EQ(IsisRecRead(space, 0, 1), 0);
    EXPECT_EQ(formatShelf(0, dos("F(L('xyz'),1,0),'/',F(L('два'),1,0),'/',REF(L('xyz'),v200)")),
              dos("3/1/Второй"));
    // The term at which the dictionary stands is taken without comparing it with the
    // key: for a key that is not a term, the first term above it.
    EXPECT_EQ(formatShelf(0, dos("F(L('xyy'),1,0),'/',F(L('zzz'),1,0),'/',F(L('я'),1,0)")), "3/1/");
}

TEST_F(FormatLibraries, UniforExport) {
    ASSERT_EQ(IsisRecRead(space, 0, 1), 0);
    char argument[64] = "av700#2";
    char result[SCRIBA32_RESULT_SIZE];
    EXPECT_EQ(UNIFOR(space, 0, 0, 80, 1, argument, result), 0);
    EXPECT_EQ(std::string(result), dos("два"));
    std::strcpy(argument, "T abc");  // the engine's selectors are not this library's
    UNIFOR(space, 0, 0, 80, 1, argument, result);
    EXPECT_STREQ(result, "");
}

TEST_F(FormatLibraries, DosWinAndWinDos) {
    unsigned char dosBytes[] = {128, 175, 176, 224, 239, 240, 'a', 0};
    DosWin(reinterpret_cast<char*>(dosBytes));
    const unsigned char winExpected[] = {192, 239, 176, 240, 255, 240, 'a', 0};
    EXPECT_EQ(std::memcmp(dosBytes, winExpected, sizeof winExpected), 0);
    unsigned char winBytes[] = {192, 239, 240, 255, 168, 0};
    WinDos(reinterpret_cast<char*>(winBytes));
    const unsigned char dosExpected[] = {128, 175, 224, 239, 168, 0};
    EXPECT_EQ(std::memcmp(winBytes, dosExpected, sizeof dosExpected), 0);
}

TEST_F(FormatLibraries, EngineFormatExports) {
    MstHandle* h = isisinitmst(db.c_str(), 0);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(IsisGetFmt(h, "v200,'|',v700+|;|#"), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h->format_name + 1), h->format_name[0]), "*");
    ASSERT_EQ(isisrecord(h, 1), 0);
    EXPECT_EQ(IsisFormat(h, nullptr, 80), 0);
    EXPECT_EQ(vesko::win1251ToUtf8(h->format_area1), "Заглавие|один;два");  // no final line break here

    writeFile(dir.path("brief.pft"), dos("v200,' (краткий)'\r\n"));
    ASSERT_EQ(IsisGetFmt(h, ("@" + dir.path("brief")).c_str()), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h->format_name + 1), h->format_name[0]), "BRIEF");
    ASSERT_EQ(isisrecord(h, 3), 0);
    EXPECT_EQ(IsisFormat(h, nullptr, 80), 0);
    EXPECT_EQ(vesko::win1251ToUtf8(h->format_area1), "Второй (краткий)");
    EXPECT_EQ(IsisGetFmt(h, ("@" + dir.path("absent")).c_str()), -1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h->format_name + 1), h->format_name[0]), "BRIEF");
    isisclosemst(h);
}

TEST_F(FormatLibraries, EngineFunctions) {
    ASSERT_NO_FATAL_FAILURE(writeTerms());
    std::unique_ptr<TermHandle, decltype(&isiscloseterm)> termHandle(isisinitterm(db.c_str()), &isiscloseterm);
    ASSERT_NE(termHandle, nullptr);
    vesko::test::MstPtr handle(isisinitmst(db.c_str(), 2));
    ASSERT_NE(handle, nullptr);
    MstHandle* h = handle.get();
    TermHandle* t = termHandle.get();
    ASSERT_EQ(isisdelete(h, 4), 0);
    ASSERT_EQ(isisrecord(h, 1), 0);

    // Formats and results in UTF-8 here; the engine formats in code page 1251.
    auto format = [&](const std::string& utf8, TermHandle* terms = nullptr, int lineWidth = 80) {
        std::string text;
        EXPECT_TRUE(vesko::utf8ToWin1251(utf8, &text));
        EXPECT_EQ(IsisGetFmt(h, text.c_str()), 0);
        EXPECT_EQ(IsisFormat(h, terms, lineWidth), 0) << utf8;
        return vesko::win1251ToUtf8(h->format_area1);
    };
    // The counter of S lives in the handle, from call to call.
    EXPECT_EQ(format("&unifor('S0A'),'/',&unifor('S12A')"), "0/3");
    EXPECT_EQ(format("&unifor('s1x')"), "IV");
    h->format_counter = 4294967295u;
    EXPECT_EQ(format("&unifor('S1A')"), "0");  // wraps like an unsigned 32-bit number
    EXPECT_EQ(format("'['&nosuch('x')']'"), "[]");
    EXPECT_EQ(format("REF(3,v200,'/',&unifor('Av200#1'))"), "Второй/Заглавие");
    // The engine passes the whole argument text.
    EXPECT_EQ(format("&unifor('9" + std::string(300, 'a') + "')", nullptr, 1000), std::string(300, 'a'));

    // A logically deleted record is read but not returned to REF.
    EXPECT_EQ(format("'['REF(4,v200)']'REF(5,REF(6,v1))"), "[]шесть");

    // L: without a term handle nothing is found; with one, the MFN of the first posting.
    EXPECT_EQ(format("IF L('xyz') = 0 THEN 'none' FI"), "none");
    EXPECT_EQ(format("F(L('xyz'),1,0),'/',F(L('два'),1,0),'/',F(L('absent'),1,0)", t), "3/1/");
    EXPECT_EQ(format("REF(L('xyz'),v200)", t), "Второй");
}

}  // namespace
