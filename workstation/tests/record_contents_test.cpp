// The record contents without a display: how formatted text becomes the window's lines,
// and the records of an index and of the database's description as the display format
// shows them, on small classifications with a format file made here.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "codepage.h"
#include "base/settings.h"
#include "classification/tests/classification_fixture.h"
#include "classification/classification.h"
#include "udc/record_contents_window.h"

namespace veskoudc {
namespace {

using testing::ExtraTerm;
using testing::indexRecord;

std::string win(const std::string& utf8) { return vesko::win1251FromUtf8Literal(utf8); }

std::vector<std::string> linesOf(std::string_view text) {
    RecordContents::Text made;
    RecordContents::appendLines(text, &made);
    size_t size = 0;
    for (const std::string& line : made.lines) size += line.size() + 1;
    EXPECT_EQ(made.size, size) << "the size counts every line and its break";
    return made.lines;
}

TEST(RecordContentsLines, BreaksAndLongLines) {
    const std::string x4000(4000, 'x'), y1000(1000, 'y');
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"nothing", "", {}},
        {"one line", "a", {"a"}},
        {"CR LF between lines", "a\r\nb", {"a", "b"}},
        {"a break at the end makes no line", "a\r\n", {"a"}},
        {"an empty line between stays", "a\r\n\r\nb", {"a", "", "b"}},
        {"a lone LF or CR breaks too", "a\nb\rc", {"a", "b", "c"}},
        {"exactly 4000 stays whole", x4000, {x4000}},
        {"9000 as 4000, 4000, 1000", x4000 + x4000 + y1000, {x4000, x4000, y1000}},
        {"8000 as two pieces, nothing after", x4000 + x4000, {x4000, x4000}},
        {"the piece ends at the line's break", x4000 + "z\r\nb", {x4000, "z", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(linesOf(c.text), c.lines) << c.name;
}

// A small classification with the display format UDC.pft beside it, in code page 866 with
// CR LF line ends: the notation between angle brackets, spaces and the heading.
class RecordContentsTest : public ::testing::Test {
protected:
    void make(const std::vector<vesko::Record>& records, const std::vector<ExtraTerm>& extra = {},
              const std::string& format = "\"<\"v3\">   \"v2\r\n") {
        const std::string path = directory_.path("UDC");
        ASSERT_EQ(testing::writeClassification(path, records, testing::kClassificationTerms, extra), "");
        std::string dos;
        ASSERT_TRUE(vesko::utf8ToDos(format, &dos));
        std::ofstream(path + ".pft", std::ios::binary) << dos;
        opened_ = std::make_unique<testing::OpenedSpace>(path);
        reader_ = std::make_unique<ClassificationReader>(opened_->space(), settings_);
    }
    RecordContents contents(size_t limit = RecordContents::kTextLimit, const std::string& name = "UDC") const {
        return RecordContents(*reader_, opened_->space(), "@" + directory_.path(name), limit);
    }
    std::vector<std::string> lines(const std::optional<RecordContents::Text>& text) const {
        EXPECT_TRUE(text.has_value());
        return text ? text->lines : std::vector<std::string>{};
    }

    testing::ScratchDirectory directory_;
    std::unique_ptr<testing::OpenedSpace> opened_;
    std::unique_ptr<ClassificationReader> reader_;
    Settings settings_;  // conversion on
};

TEST_F(RecordContentsTest, AnIndexShowsEveryRecordOfItsTermInPostingOrder) {
    make(
        {
            indexRecord({{3, "."}, {12, "X"}}),
            indexRecord({{3, "X"}, {2, "Первый  <раз>"}}),
            indexRecord({{3, "X"}, {2, "Второй"}}),
            indexRecord({{3, "X"}, {2, "Третий"}}),
            indexRecord({{3, "XA"}, {2, "Другой"}}),
        },
        {{"U=X", 77}});  // a posting whose record does not exist: left out
    const auto text = contents().indexRecords("X");
    EXPECT_EQ(lines(text), std::vector<std::string>({win("X Первый раз"), win("X Второй"), win("X Третий")}));
    EXPECT_FALSE(text->cut);
    // Letter case does not matter; a notation without a term of its own shows nothing,
    // not the records of the next term.
    EXPECT_EQ(lines(contents().indexRecords("x")).size(), 3u);
    EXPECT_EQ(lines(contents().indexRecords("X1")), std::vector<std::string>());
    EXPECT_EQ(lines(contents().indexRecords("ZZ")), std::vector<std::string>());
    EXPECT_EQ(lines(contents().indexRecords(std::string(29, 'X'))), std::vector<std::string>());
}

TEST_F(RecordContentsTest, ALongFormattedLineComesInPieces) {
    // A record holds at most 6500 bytes of fields: the format shows field 2 twice.
    make({indexRecord({{3, "L"}, {2, std::string(3000, 'w')}})}, {}, "v2,v2\r\n");
    EXPECT_EQ(lines(contents().indexRecords("L")),
              std::vector<std::string>({std::string(4000, 'w'), std::string(2000, 'w')}));
}

TEST_F(RecordContentsTest, AWideClassShowsTheSubordinatesOfItsContinuationRecords) {
    // Class W keeps W.1 and continues in records 5 and 6; class N is not continued.
    make(
        {
            indexRecord({{3, "."}, {12, "W"}, {12, "N"}}),                   // 1
            indexRecord({{3, "W"}, {2, "Wide"}, {12, "W.1"}, {13, "5"}}),  // 2
            indexRecord({{3, "N"}, {2, "Narrow"}, {12, "N.1"}}),            // 3
            indexRecord({{3, "W.1"}, {2, "One"}}),                          // 4
            indexRecord({{14, "2"}, {12, "W.2"}, {12, "W.3"}, {13, "6"}}),  // 5
            indexRecord({{14, "2"}, {12, "W.4"}}),                          // 6
        },
        {}, "v3,': 'v12+|, |,if p(v13) then ', ...' fi,/\r\n");
    EXPECT_EQ(lines(contents().indexRecords("W")), std::vector<std::string>({"W: W.1, ...", "... W.2, W.3, W.4"}));
    EXPECT_EQ(lines(contents().indexRecords("N")), std::vector<std::string>({"N: N.1"}));
}

TEST_F(RecordContentsTest, AFormatThatCannotBeLoadedShowsNothing) {
    make({indexRecord({{3, "X"}, {2, "Один"}})});
    EXPECT_FALSE(contents(RecordContents::kTextLimit, "MISSING").indexRecords("X").has_value());
    EXPECT_FALSE(contents(RecordContents::kTextLimit, "MISSING").description().has_value());
    // Without a posting the format is never wanted: the window opens empty.
    const auto none = contents(RecordContents::kTextLimit, "MISSING").indexRecords("Y");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->lines.empty());
}

TEST_F(RecordContentsTest, TheTextEndsAtItsLimitAndSaysSo) {
    std::vector<vesko::Record> records;
    for (int i = 0; i < 5; ++i) records.push_back(indexRecord({{3, "X"}, {2, std::string(10, char('a' + i))}}));
    make(records);
    // Each record makes a line of 13 bytes with its break: the third reaches 30.
    const auto text = contents(30).indexRecords("X");
    EXPECT_EQ(lines(text), std::vector<std::string>({"X aaaaaaaaaa", "X bbbbbbbbbb", "X cccccccccc"}));
    EXPECT_TRUE(text->cut);
    // The last record may pass the limit: nothing is left out then.
    const auto all = contents(53).indexRecords("X");
    EXPECT_EQ(lines(all).size(), 5u);
    EXPECT_FALSE(all->cut);
}

TEST_F(RecordContentsTest, TheDescriptionIsRecordsOneToEightThatExist) {
    std::vector<vesko::Record> records;
    for (int mfn = 1; mfn <= 10; ++mfn) {
        records.push_back(indexRecord({{3, "D" + std::to_string(mfn)}, {2, "Описание"}}));
    }
    make(records);
    std::vector<std::string> eight;
    for (int mfn = 1; mfn <= 8; ++mfn) eight.push_back("D" + std::to_string(mfn) + win(" Описание"));
    EXPECT_EQ(lines(contents().description()), eight);
}

TEST_F(RecordContentsTest, TheDescriptionOfAFewRecordsIsTheRecordsThatExist) {
    make({indexRecord({{3, "D1"}, {2, "Один"}}), indexRecord({{3, "D2"}, {2, "Два"}}),
          indexRecord({{3, "D3"}, {2, "Три"}})});
    EXPECT_EQ(lines(contents().description()),
              std::vector<std::string>({win("D1 Один"), win("D2 Два"), win("D3 Три")}));
}

TEST_F(RecordContentsTest, TheDescriptionNeedsAFirstRecordThatShowsSomething) {
    make({indexRecord({{5, "нечего показать"}}), indexRecord({{3, "D2"}, {2, "Второе"}})});
    EXPECT_FALSE(contents().description().has_value());
}

TEST_F(RecordContentsTest, AFirstRecordThatCleansToNothingStillOpensTheDescription) {
    // The format makes "<<>>   " of record 1: not nothing, though nothing is left to show.
    make({indexRecord({{3, "<>"}}), indexRecord({{3, "D2"}, {2, "Второе"}})});
    EXPECT_EQ(lines(contents().description()), std::vector<std::string>({win("D2 Второе")}));
}

}  // namespace
}  // namespace veskoudc
