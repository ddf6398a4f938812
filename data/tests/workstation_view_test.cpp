// The built databases seen as the workstation sees them, through the outside library and
// the format library: the display format and the full-display formats format every
// record, and every key of the morphology database is found by the query text that the
// word-form expansion writes for it.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "built_database.h"
#include "codepage.h"
#include "isis32.h"
#include "scriba32.h"

namespace vesko::data_test {
namespace {

const std::string kDataDir = VESKO_DATA_DIR "/";

// One application with the catalogue's two databases in spaces 1 and 2, as the
// workstation opens them.
class Workstation : public testing::Test {
protected:
    void SetUp() override {
        app_ = IsisAppNew();
        udc_ = IsisSpaNew(app_);
        morph_ = IsisSpaNew(app_);
        ASSERT_EQ(IsisSpaMf(udc_, (kDataDir + "UDC").c_str()), 0);
        ASSERT_EQ(IsisSpaIf(udc_, (kDataDir + "UDC").c_str()), 0);
        ASSERT_EQ(IsisSpaMf(morph_, (kDataDir + "MORPH").c_str()), 0);
        ASSERT_EQ(IsisSpaIf(morph_, (kDataDir + "MORPH").c_str()), 0);
    }
    void TearDown() override { IsisAppDelete(app_); }

    std::int32_t lastMfn(std::int32_t space) {
        std::int32_t control[ISIS_CONTROL_SIZE / 4] = {};
        EXPECT_EQ(IsisRecControlMap(space, control), 0);
        return control[1] - 1;
    }
    // A field of the record on shelf 0 of the UDC space, in code page 1251.
    std::string field(std::int32_t tag, std::int32_t occurrence = 1) {
        std::vector<char> buffer(8192);
        if (IsisRecField(udc_, 0, tag, occurrence, buffer.data(), 8192) < 0) return {};
        std::string text = buffer.data();
        dosToWin(text.data(), text.size());
        return text;
    }
    // Loads the format file NAME of the data directory, with every "***" replaced by
    // tag when one is given, as the full display does for a posting's field.
    std::string loadFormat(const std::string& name, int tag = 0) {
        std::vector<char> buffer(SCRIBA32_FORMAT_SIZE);
        EXPECT_EQ(IsisFmtGet(buffer.data(), ("@" + kDataDir + name).c_str()), 0) << name;
        std::string format = buffer.data();
        for (std::size_t at; tag && (at = format.find("***")) != std::string::npos;)
            format.replace(at, 3, std::to_string(tag));
        return format;
    }
    // Formats the record on shelf 0 of the UDC space as the navigator does; the text is
    // returned in code page 1251.
    std::string format(const std::string& format, int* error) {
        std::vector<char> output(SCRIBA32_OUTPUT_SIZE);
        *error = IsisFmtNA(udc_, 0, format.c_str(), output.data(), 1, 0, 8192, "Scriba32");
        std::string text = output.data();
        dosToWin(text.data(), text.size());
        return text;
    }

    std::int32_t app_ = 0, udc_ = 0, morph_ = 0;
};

TEST_F(Workstation, DisplayFormatFormatsEveryRecord) {
    const std::string display = loadFormat("UDC");
    const std::int32_t last = lastMfn(udc_);
    ASSERT_GT(last, 600);
    for (std::int32_t mfn = 1; mfn <= last; ++mfn) {
        ASSERT_EQ(IsisRecRead(udc_, 0, mfn), 0) << mfn;
        int error = -1;
        std::string text = format(display, &error);
        EXPECT_EQ(error, 0) << "MFN " << mfn;
        std::string notation = field(3);
        if (notation.empty()) {
            EXPECT_NE(text.find(field(900)), std::string::npos) << "MFN " << mfn << " shows no title:\n" << text;
        } else {
            EXPECT_NE(text.find(cp1251("Индекс УДК: ") + notation + "\r\n"), std::string::npos) << text;
            EXPECT_NE(text.find(field(2)), std::string::npos) << text;
        }
    }
}

TEST_F(Workstation, DisplayFormatShowsSubordinatesAndReferences) {
    // 531 has subordinates and a see reference with both texts; 681.3 a synonym reference.
    struct Case {
        const char* notation;
        const char* line;
    };
    const Case cases[] = {
        {"531", "Подчиненные индексы: 531.1, 531.2, 531.3, 531.5\r\n"},
        {"531", "см. 621.01 <ср.> Прикладная механика\r\n"},
        {"681.3", "синоним: 004 <ныне> Информатика. Вычислительная техника\r\n"},
        {"658", "см. 005\r\n"},
    };
    const std::string display = loadFormat("UDC");
    for (const Case& c : cases) {
        char term[ISIS_TERM_SIZE] = {};
        std::snprintf(term, sizeof term, "U=%s", c.notation);
        ASSERT_GT(IsisTrmReadMap(udc_, 0, term), 0) << c.notation;
        std::int32_t mfn = 0;
        ASSERT_EQ(IsisTrmMfnMap(udc_, 0, 1, 1, &mfn), 1);
        ASSERT_EQ(IsisRecRead(udc_, 0, mfn), 0);
        int error = -1;
        std::string text = format(display, &error);
        EXPECT_EQ(error, 0);
        EXPECT_NE(text.find(cp1251(c.line)), std::string::npos) << c.notation << ":\n" << win1251ToUtf8(text);
    }
}

TEST_F(Workstation, FullDisplayFormatsGiveALinePerIndex) {
    const std::string brief = loadFormat("UDCBRF");
    const std::map<int, std::string> references{{10, loadFormat("UDCREF", 10)}, {11, loadFormat("UDCREF", 11)}};
    const std::int32_t last = lastMfn(udc_);
    for (std::int32_t mfn = 9; mfn <= last; ++mfn) {
        ASSERT_EQ(IsisRecRead(udc_, 0, mfn), 0) << mfn;
        int error = -1;
        std::string line = format(brief, &error);
        EXPECT_EQ(error, 0) << "MFN " << mfn;
        EXPECT_EQ(line.rfind(field(3) + " " + field(2), 0), 0u) << line;
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
        for (const auto& [tag, referenceFormat] : references) {
            if (field(tag).empty()) continue;
            std::string text = format(referenceFormat, &error);
            EXPECT_EQ(error, 0) << "MFN " << mfn << " field " << tag;
            std::string target = field(tag).substr(field(tag).find("^b") + 2);
            target = target.substr(0, target.find('^'));
            EXPECT_NE(text.find(" -> " + target), std::string::npos) << text;
        }
    }
}

TEST_F(Workstation, EveryMorphologyKeyIsFoundByTheQueryTheExpansionWrites) {
    std::map<std::string, std::vector<std::int32_t>> byKey;
    for (const Record& r : readRecords(kDataDir + "MORPH")) byKey[r.first(1)].push_back(r.mfn);
    ASSERT_FALSE(byKey.empty());
    for (const auto& [key1251, mfns] : byKey) {
        std::string query = key1251;  // lower case, as the expansion writes it
        winToDos(query.data(), query.size());
        std::int32_t header[ISIS_SEARCH_HEADER_SIZE / 4] = {};
        std::int32_t found = IsisSrcSearch(morph_, 0, query.c_str(), header);
        ASSERT_EQ(found, static_cast<std::int32_t>(mfns.size())) << win1251ToUtf8(key1251);
        EXPECT_EQ(header[1], found);
        std::vector<std::int32_t> got(static_cast<std::size_t>(found));
        ASSERT_EQ(IsisSrcMfnMap(app_, 0, 0, 1, found, got.data()), found);
        EXPECT_EQ(got, mfns) << win1251ToUtf8(key1251);
    }
}

}  // namespace
}  // namespace vesko::data_test
