// The navigator's plain classes without a display: how texts are compared, the tables,
// and the classification as the navigator reads it, on the sample classification and on
// small databases made here.
#include <gtest/gtest.h>

#include <QLocale>
#include <algorithm>
#include <random>

#include "codepage.h"
#include "base/settings.h"
#include "classification/tests/classification_fixture.h"
#include "classification/classification.h"
#include "classification/navigator_tables.h"

namespace veskoudc {
namespace {

using testing::indexRecord;
using testing::OpenedSpace;
using testing::ScratchDirectory;
using testing::writeClassification;

// Window text (1251) of a UTF-8 literal.
std::string win(const std::string& utf8) { return vesko::win1251FromUtf8Literal(utf8); }

// Each case is checked both ways round. It also checks that sameText and upperKey agree with
// compareTexts on exactly the pairs that compare equal.
TEST(TextRules, ComparisonIgnoresLetterCaseOnly) {
    struct Case {
        const char *a, *b;
        int order;  // the sign of compareTexts(a, b)
    };
    // Texts pass through win into 1251 bytes before comparing, so between different letters the
    // byte values decide. That is why "Е" sorts after "Ё" and Latin comes before Cyrillic.
    const Case cases[] = {
        {"004.4", "004.4", 0},
        {"abc", "ABC", 0},
        {"Ёлка", "ёЛКА", 0},
        {"Жизнь", "жизнь", 0},
        {"004", "004.4", -1},      // a beginning comes first
        {"004.4", "004.41", -1},
        {"004.5", "004.41", 1},
        {"Е", "Ё", 1},             // different letters: the upper-cased bytes decide (Ё is 0xA8)
        {"а", "Я", -1},            // case does not put "Я" before "а"
        {"a", "A ", -1},
        {"Z", "а", -1},            // Latin before Cyrillic
    };
    for (const Case& c : cases) {
        const std::string a = win(c.a), b = win(c.b);
        const int order = compareTexts(a, b);
        // (order > 0) - (order < 0) reduces any int to -1, 0 or 1, so only the sign of
        // compareTexts is checked, not its size.
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " / " << c.b;
        // Swapping the texts must flip the sign: for a positive case compareTexts(b, a) is
        // negative, and otherwise it is not.
        EXPECT_EQ(-compareTexts(b, a) > 0, c.order > 0) << c.a << " / " << c.b;
        EXPECT_EQ(sameText(a, b), c.order == 0) << c.a << " / " << c.b;
        // upperKey must be equal for texts that compare equal and different otherwise, so it can
        // serve as a key that ignores case.
        EXPECT_EQ(upperKey(a) == upperKey(b), c.order == 0) << c.a << " / " << c.b;
    }
}

// notationOf stops at the first space. A leading space gives an empty notation, and text without a
// space comes back whole.
TEST(TextRules, NotationIsTheTextBeforeTheFirstSpace) {
    EXPECT_EQ(notationOf("004.4 Программное обеспечение"), "004.4");
    EXPECT_EQ(notationOf("004.4"), "004.4");
    EXPECT_EQ(notationOf(" leading"), "");
    EXPECT_EQ(notationOf(""), "");
}

TEST(TextRules, DisplayOrderIsTheLocalesWithoutLetterCase) {
    // sortForDisplay follows the default QLocale, so the test sets Russian here and puts the C
    // locale back at the end. Using EXPECT rather than ASSERT lets that reset run even when a
    // check fails.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    std::vector<std::string> texts;
    for (const char* text : {"в", "Ж", "Ё", "б", "е", "А"}) texts.push_back(win(text));
    sortForDisplay(texts);
    // Ё between Е and Ж, as the reader's alphabet has it; byte order would put it first.
    std::vector<std::string> expected;
    for (const char* text : {"А", "б", "в", "е", "Ё", "Ж"}) expected.push_back(win(text));
    EXPECT_EQ(texts, expected);

    // Texts that differ in case alone come in one order whatever order they came in.
    std::vector<std::string> one = {"b", "A", "a", "B"}, other = {"a", "B", "b", "A"};
    sortForDisplay(one);
    sortForDisplay(other);
    EXPECT_EQ(one, other);
    // Ties of case alone are broken with upper case first: "A" before "a", "B" before "b".
    EXPECT_EQ(one, (std::vector<std::string>{"A", "a", "B", "b"}));

    // In the locale's order, each notation comes before the longer notations that begin with it.
    std::vector<std::string> notations = {"004.41", "004.3", "004", "004.4"};
    sortForDisplay(notations);
    EXPECT_EQ(notations, (std::vector<std::string>{"004", "004.3", "004.4", "004.41"}));
    QLocale::setDefault(QLocale::c());
}

TEST(TextTable, LookUpFindsTheFirstEntryOfAnyCase) {
    // add returns the new entry's index (0, 1, 2) even when its text matches an earlier entry in
    // another case. indexOf then finds the first such entry.
    TextTable<int32_t> table;
    EXPECT_EQ(table.add(win("1А"), 10), 0);
    EXPECT_EQ(table.add("2", 20), 1);
    EXPECT_EQ(table.add(win("1а"), 30), 2);
    EXPECT_EQ(table.indexOf(win("1а")), 0);
    EXPECT_EQ(table.indexOf(win("1А")), 0);
    EXPECT_EQ(table.indexOf("2"), 1);
    EXPECT_EQ(table.indexOf("3"), -1);
    // The empty text is not found.
    EXPECT_EQ(table.indexOf(""), -1);

    // A copy is a separate table. Adding to the original and changing its values afterwards leaves
    // the copy's count, values and look-ups as they were.
    TextTable<int32_t> start = table;  // a copy goes its own way
    table.add("3", 40);
    table.setValue(1, 21);
    EXPECT_EQ(start.count(), 3);
    EXPECT_EQ(start.value(1), 20);
    EXPECT_EQ(start.indexOf("3"), -1);
    // After clear the table is empty and finds nothing it held before.
    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.indexOf("2"), -1);
}

TEST(NavigatorTables, ANodesRecordIsTheFirstEntryWithItsText) {
    NavigatorTables tables;
    // IndexTable pairs each node's notation with an MFN, in the order the nodes were added.
    tables.IndexTable.add("1", 10);
    tables.IndexTable.add("2", 20);
    tables.IndexTable.add("1", 30);  // the same notation met again further down
    EXPECT_EQ(tables.mfnOfNode(0), 10);
    EXPECT_EQ(tables.mfnOfNode(1), 20);
    // Node 2 repeats the text "1", so mfnOfNode gives the first entry's MFN, 10, not its own 30.
    EXPECT_EQ(tables.mfnOfNode(2), 10);
    // An index past the end, or a negative one, gives MFN 0.
    EXPECT_EQ(tables.mfnOfNode(3), 0);
    EXPECT_EQ(tables.mfnOfNode(-1), 0);
}

TEST(SortedTextSet, KeepsOneEntryPerTextInOrder) {
    SortedTextSet set;
    // insert keeps the set in compareTexts order and adds nothing for a text equal, ignoring case,
    // to one already there. The first spelling inserted is the one kept.
    for (const char* text : {"004.4", "B", "004", "a", "Ж", "A", "б", "004.41"}) set.insert(win(text));
    std::vector<std::string> order;
    for (int i = 0; i < set.count(); ++i) order.push_back(set.text(i));
    std::vector<std::string> expected;
    for (const char* text : {"004", "004.4", "004.41", "a", "B", "б", "Ж"}) expected.push_back(win(text));
    EXPECT_EQ(order, expected);  // "A" found "a" there already
    // indexOf ignores case: "b" finds the stored "B" at 4, and "Б" finds "б" at 5.
    EXPECT_EQ(set.indexOf("b"), 4);
    EXPECT_EQ(set.indexOf(win("Б")), 5);
    EXPECT_EQ(set.indexOf("004.5"), -1);
    // Inserting a text already present returns the index of the entry there and leaves the count
    // at 7.
    EXPECT_EQ(set.insert("A"), 3);
    EXPECT_EQ(set.count(), 7);
    // remove is true only when an entry went. The entries after it move down one, so "б" is then
    // at 4.
    EXPECT_TRUE(set.remove("b"));
    EXPECT_FALSE(set.remove("b"));
    EXPECT_EQ(set.indexOf(win("б")), 4);
}

TEST(SortedTextSet, BinarySearchAgreesWithALinearOne) {
    // The fixed seed 16 makes the 400 texts the same on every run.
    std::mt19937 random(16);
    // The alphabet mixes both cases, Ё, a point and a digit, so many texts differ in case alone
    // and insert must merge them.
    const std::string letters = win("aAbBёЁяЯ.1");
    SortedTextSet set;
    std::vector<std::string> inserted;
    for (int i = 0; i < 400; ++i) {
        std::string text;
        // Each text gets 1 to 4 characters.
        for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n) text += letters[random() % letters.size()];
        set.insert(text);
        inserted.push_back(text);
    }
    // Neighbours that strictly increase show that no two stored texts are equal ignoring case.
    for (int i = 1; i < set.count(); ++i) EXPECT_LT(compareTexts(set.text(i - 1), set.text(i)), 0);
    for (const std::string& text : inserted) {
        const int at = set.indexOf(text);
        ASSERT_GE(at, 0) << text;
        // Every inserted text is found, though the stored spelling may differ from it in case.
        EXPECT_TRUE(sameText(set.text(at), text));
    }
}

// ---- The classification -------------------------------------------------------------

TEST(CleanText, AnglesAndRunsOfSpacesGo) {
    // cleanText turns each angle bracket into a blank, collapses runs of spaces into one and trims
    // both ends. "a<>b" gives two blanks that collapse into one space.
    const std::pair<const char*, const char*> cases[] = {
        {"<Библиотечное дело>", "Библиотечное дело"},
        {"  a  <b>  c  ", "a b c"},
        {"a<>b", "a b"},
        {"<<  >>", ""},
        {"", ""},
        {"a\tb", "a\tb"},  // only spaces are blanks here
    };
    for (const auto& [text, cleaned] : cases) EXPECT_EQ(ClassificationReader::cleanText(win(text)), win(cleaned)) << text;
}

TEST(CleanText, TreeTextsAreCutTo255Characters) {
    // treeText joins notation and text with one space and cuts the result to 255 characters: "1 "
    // plus 300 x keeps 253 x.
    EXPECT_EQ(ClassificationReader::treeText("1", std::string(300, 'x')), "1 " + std::string(253, 'x'));
    // A result of exactly 255 characters is kept whole.
    EXPECT_EQ(ClassificationReader::treeText("1", std::string(253, 'x')).size(), 255u);
    EXPECT_EQ(ClassificationReader::treeText("1", "x"), "1 x");
}

class ClassificationTest : public ::testing::Test {
protected:
    // Writes the database and opens it; false (with the failure recorded) when it cannot.
    void make(const std::vector<vesko::Record>& records, const std::vector<testing::ExtraTerm>& extra = {}) {
        // The database is written as "UDC" in this test's own scratch directory, so no two tests
        // share one.
        const std::string path = directory_.path("UDC");
        const std::string error = writeClassification(path, records, testing::kClassificationTerms, extra);
        ASSERT_EQ(error, "");
        // The space is opened only after both the master and the inverted file are written.
        opened_ = std::make_unique<OpenedSpace>(path);
    }
    // A fresh reader is made on each call. The last checks in
    // HeadingsNotationsAndSubordinatesAreWindowText change settings_ after the reader exists and
    // expect the change to apply, so the reader sees settings_ itself.
    ClassificationReader reader() const { return ClassificationReader(opened_->space(), settings_); }

    ScratchDirectory directory_;
    std::unique_ptr<OpenedSpace> opened_;
    Settings settings_;  // conversion on
};

TEST_F(ClassificationTest, LookUpsLandOnTheFirstTermNotBelowTheKey) {
    // 28 nines is the longest notation whose key fits: "U=" plus 28 characters is 30 bytes.
    const std::string notation28(28, '9');
    make({
        indexRecord({{3, "."}, {12, "1"}, {12, "2"}}),                 // 1
        indexRecord({{3, "1"}, {2, "Один"}, {12, "1.5"}}),            // 2
        indexRecord({{3, "2"}, {2, "Два"}}),                          // 3
        indexRecord({{3, notation28 + "8"}, {2, "Длинный"}}),         // 4: its term is cut to 30 bytes
        indexRecord({{3, notation28}, {2, "Ровно 28"}}),              // 5
    });
    const ClassificationReader classification = reader();

    const auto root = classification.lookUpRoot();
    // The root's key is "U=" followed by its notation ".".
    EXPECT_EQ(root.key, "U=.");
    EXPECT_EQ(root.mfn, 1);
    const auto one = classification.lookUpIndex("1");
    EXPECT_TRUE(one.found());
    EXPECT_EQ(one.mfn, 2);
    // No term of its own: the next term in key order answers.
    const auto missing = classification.lookUpIndex("1.5");
    EXPECT_EQ(missing.key, "U=2");
    EXPECT_EQ(missing.mfn, 3);
    // lookUpParent goes through D= terms: record 2 lists "1.5" in field 12, so the parent is MFN
    // 2, even though "1.5" has no record of its own.
    EXPECT_EQ(classification.lookUpParent("1.5").mfn, 2);
    // 28 characters fit a key; 29 are refused rather than cut onto the record of another.
    const auto fits = classification.lookUpIndex(notation28);
    EXPECT_TRUE(fits.found());
    EXPECT_EQ(fits.key, "U=" + notation28);
    // Record 4's own U= term is cut to the same 30 bytes as record 5's. Without the refusal, a
    // 29-character look-up could land on either record.
    EXPECT_FALSE(classification.lookUpIndex(notation28 + "8").found());
    EXPECT_FALSE(classification.lookUpParent(notation28 + "8").found());
    EXPECT_FALSE(ClassificationReader::fitsKey(notation28 + "8"));
    // Past the last term nothing is found.
    EXPECT_FALSE(classification.lookUpIndex("ZZZ").found());
}

TEST_F(ClassificationTest, ContinuedSubordinatesAreReadOnTheOtherShelf) {
    // Record 1 lists 1.1, and its field 13 names MFN 3. Record 3 lists 1.2 and names MFN 4, which
    // lists 1.3. Records 3 and 4 carry class "1" in field 14.
    make({indexRecord({{3, "1"}, {2, "Класс"}, {12, "1.1"}, {13, "3"}}),
          indexRecord({{3, "2"}, {2, "Другой"}}),
          indexRecord({{14, "1"}, {12, "1.2"}, {13, "4"}}),
          indexRecord({{14, "1"}, {12, "1.3"}})});
    const ClassificationReader classification = reader();
    const std::vector<std::string> all{"1.1", "1.2", "1.3"};
    // From either shelf: the chain goes onto the other, and the class stays where it was.
    for (const auto shelf : {ClassificationReader::RecordShelf, ClassificationReader::ReferenceShelf}) {
        const auto other = shelf == ClassificationReader::RecordShelf ? ClassificationReader::ReferenceShelf
                                                                      : ClassificationReader::RecordShelf;
        // The other shelf first holds record 2, so the test can see the chain reading replace it.
        ASSERT_TRUE(classification.readRecord(other, 2));
        ASSERT_TRUE(classification.readRecord(shelf, 1));
        EXPECT_EQ(classification.recordMfn(shelf), 1);
        EXPECT_TRUE(classification.hasSubordinates(shelf));
        int32_t damagedAt = -1;
        // subordinates gathers field 12 from record 1 and from each record of the chain 3, 4.
        // damagedAt is set to 0 for this whole chain.
        EXPECT_EQ(classification.subordinates(shelf, &damagedAt), all);
        EXPECT_EQ(damagedAt, 0);
        // The asked shelf still holds record 1, while the other shelf ends on the chain's last
        // record, MFN 4.
        EXPECT_EQ(classification.notation(shelf), "1");
        EXPECT_EQ(classification.recordMfn(other), 4);
    }
}

TEST_F(ClassificationTest, HeadingsNotationsAndSubordinatesAreWindowText) {
    // Fields 2, 4 and 5 make the heading. The empty field 12 must give no subordinate.
    make({indexRecord({{3, "1А"},
                       {2, "Основной <заголовок>"},
                       {4, " .  Уточнение "},
                       {5, "пояснение"},
                       {12, "1А.1"},
                       {12, ""},
                       {12, "1а.2"}}),
          indexRecord({{3, "2"}, {5, "Только пояснение"}})});
    const ClassificationReader classification = reader();
    ASSERT_TRUE(classification.readRecord(ClassificationReader::RecordShelf, 1));
    // readHeading gives the stored 866 bytes, angle brackets and the double space inside field 4
    // included. Only shownHeading cleans the text and converts it to 1251.
    EXPECT_EQ(classification.readHeading(ClassificationReader::RecordShelf),
              testing::indexRecord({{1, "Основной <заголовок> .  Уточнение пояснение"}}).fields[0].text);
    EXPECT_EQ(classification.shownHeading(ClassificationReader::RecordShelf),
              win("Основной заголовок . Уточнение пояснение"));
    EXPECT_EQ(classification.notation(ClassificationReader::RecordShelf), win("1А"));
    // The empty field 12 is dropped, and the others keep their letter case.
    EXPECT_EQ(classification.subordinates(ClassificationReader::RecordShelf),
              (std::vector<std::string>{win("1А.1"), win("1а.2")}));
    ASSERT_TRUE(classification.readRecord(ClassificationReader::RecordShelf, 2));
    // With neither field 2 nor field 4, field 5 alone is the heading.
    EXPECT_EQ(classification.shownHeading(ClassificationReader::RecordShelf), win("Только пояснение"));
    EXPECT_TRUE(classification.subordinates(ClassificationReader::RecordShelf).empty());
    // MFN 3 is past the last record and 0 is below the first, so both reads fail.
    EXPECT_FALSE(classification.readRecord(ClassificationReader::RecordShelf, 3));
    EXPECT_FALSE(classification.readRecord(ClassificationReader::RecordShelf, 0));

    // With the conversion switch off, texts stay as the database has them.
    settings_.conversionSwitch = false;
    ASSERT_TRUE(classification.readRecord(ClassificationReader::RecordShelf, 1));
    // The expected notation is the 866 bytes of "1А", as the master file stores them.
    EXPECT_EQ(classification.notation(ClassificationReader::RecordShelf), indexRecord({{3, "1А"}}).fields[0].text);
}

TEST_F(ClassificationTest, ReferenceMarkersFollowTheGatheredText) {
    // Referenced indexes: T1 with a heading and field 5, T2 with nothing to show, T3
    // without field 2.
    make({
        indexRecord({{3, "T1"}, {2, "Цель"}, {5, "пояснение"}}),
        indexRecord({{3, "T2"}, {6, "0"}}),
        indexRecord({{3, "T3"}, {4, "уточнение"}}),
        indexRecord({{3, "A1"}, {2, "x"}, {10, "^aсм.^bT1^cс текстом"}}),
        indexRecord({{3, "A2"}, {2, "x"}, {11, "^bT1"}}),
        indexRecord({{3, "A3"}, {2, "x"}, {10, "^cтекст"}, {10, "^bT2"}}),
        indexRecord({{3, "A4"}, {2, "x"}, {11, "^bZZZZ"}}),
        indexRecord({{3, "A5"}, {2, "x"}, {10, "^cодин"}, {11, "^cдругой"}}),
        indexRecord({{3, "A6"}, {2, "x"}}),
        indexRecord({{3, "A7"}, {2, "x"}, {10, "^bT2"}}),
        indexRecord({{3, "A8"}, {2, "x"}, {10, "^bT3"}, {11, "^bT2"}}),
    });
    struct Case {
        int32_t mfn;
        int atBuild, atExpansion, inIndexList;
        const char* why;
    };
    // Each row gives the marker expected from nodeMarker(false), from nodeMarker(true) and from
    // entryMarker. -1 is what comes back when a record has no references at all, as for MFN 9.
    const Case cases[] = {
        {4, 5, 5, 5, "a see reference with ^c"},
        {5, 4, 4, 4, "a synonym reference to an index with a heading"},
        {6, -1, 5, 5, "^c, then an index without field 2: replaced at the top, added to below it"},
        {7, 4, 4, 4, "a reference to a notation past every term keeps the notation; the list reads its own"},
        {8, 6, 6, 6, "both kinds"},
        {9, -1, -1, -1, "no references"},
        {10, -1, -1, 5, "an index with nothing to show; the index list reads the entry's own record"},
        {11, 5, 5, 6, "field 4 of an index without field 2; the list reads its own record for both"},
    };
    const ClassificationReader classification = reader();
    for (const Case& c : cases) {
        ASSERT_TRUE(classification.readRecord(ClassificationReader::RecordShelf, c.mfn));
        const std::string notation = classification.notation(ClassificationReader::RecordShelf);
        // The three markers can differ for one record: MFN 6 has none when the tree is built, but
        // one when it is expanded.
        EXPECT_EQ(classification.nodeMarker(false), c.atBuild) << c.why;
        EXPECT_EQ(classification.nodeMarker(true), c.atExpansion) << c.why;
        EXPECT_EQ(classification.entryMarker(notation), c.inIndexList) << c.why;
        // The referenced records went to the other shelf.
        EXPECT_EQ(classification.notation(ClassificationReader::RecordShelf), notation) << c.why;
    }
}

TEST(SampleClassification, TheRootListsTheMainClassesAndParentsLeadUp) {
    // Opens the sample database directly, with default Settings.
    OpenedSpace opened(VESKO_DATA_DIR "/UDC");
    Settings settings;
    const ClassificationReader classification(opened.space(), settings);
    const auto root = classification.lookUpRoot();
    ASSERT_TRUE(root.found());
    ASSERT_TRUE(classification.readRecord(ClassificationReader::RecordShelf, root.mfn));
    // The root's subordinates are the ten main classes followed by the notations of the auxiliary
    // tables, as the sample's root lists them.
    EXPECT_EQ(classification.subordinates(ClassificationReader::RecordShelf),
              (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "=...", "(0...)",
                                        "(1/9)", "(=...)", "\"...\"", "-02/-05", ".00"}));
    // The parent is the class whose field 12 lists the notation, here 004.738.5, one step shorter.
    const auto parent = classification.lookUpParent("004.738.52");
    ASSERT_TRUE(parent.found());
    ASSERT_TRUE(classification.readRecord(ClassificationReader::RecordShelf, parent.mfn));
    EXPECT_EQ(classification.notation(ClassificationReader::RecordShelf), "004.738.5");
    const auto index = classification.lookUpIndex("0");
    ASSERT_TRUE(classification.readRecord(ClassificationReader::RecordShelf, index.mfn));
    EXPECT_EQ(classification.shownHeading(ClassificationReader::RecordShelf),
              win("Общий отдел. Наука и знание. Информация. Документация. Организация Библиотечное дело"));
    // 004 has a synonym reference with its texts.
    ASSERT_TRUE(classification.readRecord(ClassificationReader::RecordShelf, classification.lookUpIndex("004").mfn));
    // When expanded, 004 gets the SynonymMarker constant itself.
    EXPECT_EQ(classification.nodeMarker(true), ClassificationReader::SynonymMarker);
}

}  // namespace
}  // namespace veskoudc
