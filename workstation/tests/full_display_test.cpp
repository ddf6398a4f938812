// The full display of a dictionary term without a display: the record lines of a term's
// postings in field mode and in format mode, over a small database built here and read
// through the database library and the format library as the search window reads them.
#include "search/full_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "codepage.h"
#include "classification/tests/classification_fixture.h"
#include "tests/term_records_fixture.h"

namespace veskoudc {
namespace {

using Lines = std::vector<std::string>;

std::string win(const std::string& utf8) { return vesko::win1251FromUtf8Literal(utf8); }

class FullDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string error = testing::writeTermRecords(directory_.path("TEST"), testing::termRecordsSample(),
                                                            testing::termRecordsSamplePostings());
        ASSERT_EQ(error, "");
        space_ = std::make_unique<testing::OpenedSpace>(directory_.path("TEST"));
    }

    // A format file of the database directory, written in code page 866 as it is kept.
    void writeFormat(const std::string& name, const std::string& text) {
        ASSERT_TRUE(testing::writeFile(directory_.path(name + ".pft"), text));
    }

    TermRecordsRequest request(const std::string& term, const std::string& format, int maxRecords = 5) {
        TermRecordsRequest r;
        r.space = space_->space();
        r.term = win(term);
        r.databaseDirectory = directory_.path("");
        r.formatName = format;
        r.maxRecords = maxRecords;
        r.convert = true;
        r.formatErrorText = "Format error";
        return r;
    }

    testing::ScratchDirectory directory_;
    std::unique_ptr<testing::OpenedSpace> space_;
    TermRecordsDisplay display_;
};

// "*", or a format that has no file, shows the field each posting names, with its
// subfield marks as "; "; a line equal to the one before it is shown once.
TEST_F(FullDisplayTest, FieldModeShowsThePostingsFields) {
    struct Case {
        const char* term;
        const char* format;
        Lines lines;
    };
    const Case cases[] = {
        {"K=SUB", "*", {"One; Two"}},
        {"K=TWICE", "*", {"Same"}},
        {"K=ECHO", "*", {"Same", "Other", "Same"}},
        {"K=TAGGED", "*", {"Alpha", "Beta"}},
        {"K=SEVEN", "*", {"Record 1", "Record 2", "Record 3", "Record 4", "Record 5", "..."}},
        {"K=БЕРЁЗА", "*", {win("Берёза")}},
        {"K=SUB", "NOSUCH", {"One; Two"}},
        // The record past the master file's end gives no line; the count still takes it.
        {"K=PAST", "*", {"Record 1"}},
        // A term that the dictionary does not hold (it lies between K=SEVEN and K=SUB) shows
        // no record of the term after it.
        {"K=SEVENTY", "*", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + c.format);
        EXPECT_EQ(display_.lines(request(c.term, c.format)), c.lines);
    }
}

// MaxCont postings are listed at most, and "..." stands for the rest; 0 or less lists
// none.
TEST_F(FullDisplayTest, MaxContLimitsThePostingsListed) {
    const Lines all = {"Record 1", "Record 2", "Record 3", "Record 4", "Record 5", "Record 6", "Record 7"};
    const struct {
        int maxRecords;
        Lines lines;
    } cases[] = {
        {7, all},
        {100, all},
        {6, {"Record 1", "Record 2", "Record 3", "Record 4", "Record 5", "Record 6", "..."}},
        {1, {"Record 1", "..."}},
        {0, {"..."}},
        {-3, {"..."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxRecords);
        EXPECT_EQ(display_.lines(request("K=SEVEN", "*", c.maxRecords)), c.lines);
    }
}

// A format shows the first line of each record as formatted (converted to window text);
// every "***" in it is the tag of the posting shown. A format that stops with an error
// shows what it wrote with the error's code.
TEST_F(FullDisplayTest, FormatModeShowsTheFirstLineOfEachFormattedRecord) {
    writeFormat("TAGS", "'F***: 'v***");
    writeFormat("TWOLINES", "v200/'second line'");
    writeFormat("BRIEF", "v200");
    writeFormat("EMPTY", "");
    writeFormat("BROKEN", "v200,~");
    std::string tooLong;
    for (int i = 0; i < 90; ++i) tooLong += "'" + std::string(100, 'x') + "',";
    writeFormat("TOOLONG", tooLong);

    struct Case {
        const char* term;
        const char* format;
        int maxRecords;
        Lines lines;
    };
    const Case cases[] = {
        {"K=TAGGED", "TAGS", 5, {"F200: Alpha", "F210: Beta"}},
        // The marks are put into the format afresh for every display, not once for all.
        {"K=TAGGED", "TAGS", 5, {"F200: Alpha", "F210: Beta"}},
        // Both postings of record 8 format the whole record alike (v200 gives both
        // occurrences): one line.
        {"K=TWICE", "TAGS", 5, {"F200: SameSame"}},
        {"K=SEVEN", "TWOLINES", 2, {"Record 1", "Record 2", "..."}},
        {"K=БЕРЁЗА", "BRIEF", 5, {win("Берёза")}},
        {"K=SEVEN", "EMPTY", 2, {"..."}},
        {"K=SUB", "BROKEN", 5, {"^aOne^bTwo (Format error 99)"}},
        {"K=ECHO", "BROKEN", 5, {"SameSame (Format error 99)", "Other (Format error 99)", "Same (Format error 99)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + c.format);
        EXPECT_EQ(display_.lines(request(c.term, c.format, c.maxRecords)), c.lines);
    }

    // More than the 8000 characters a record's output holds: the line is cut there.
    const Lines cut = display_.lines(request("K=SUB", "TOOLONG"));
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].substr(0, 100), std::string(100, 'x'));
    EXPECT_LE(cut[0].find_first_not_of('x'), 8000u);
}

// The format of the name loaded last is not read again: a changed file is read once
// another format has been shown.
TEST_F(FullDisplayTest, TheFormatIsReadAgainOnlyAfterAnotherOne) {
    writeFormat("A", "'one'");
    writeFormat("B", "'bee'");
    EXPECT_EQ(display_.lines(request("K=SUB", "A")), Lines{"one"});
    writeFormat("A", "'two'");
    EXPECT_EQ(display_.lines(request("K=SUB", "A")), Lines{"one"});
    EXPECT_EQ(display_.lines(request("K=SUB", "B")), Lines{"bee"});
    EXPECT_EQ(display_.lines(request("K=SUB", "A")), Lines{"two"});
    // A format whose file has gone shows the fields.
    std::remove(directory_.path("A.pft").c_str());
    EXPECT_EQ(display_.lines(request("K=SUB", "A")), Lines{"One; Two"});
}

}  // namespace
}  // namespace veskoudc
