// Index definitions: their syntax, and the terms and postings they yield from records.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "codepage.h"
#include "index_definition.h"
#include "inverted_fixture.h"
#include "test_database.h"
#include "vesko32.h"

namespace vesko::test {
namespace {

TEST(IndexDefinitionSyntax, RulesAndErrors) {
    IndexDefinition d;
    std::string error;
    // Lines starting with # and blank lines are skipped, and a CR before LF and runs of spaces are
    // accepted. Subfield codes are stored in upper case, and a rule without a prefix gets an empty
    // one.
    ASSERT_TRUE(IndexDefinition::parse("# a comment\n\n675 field U=\r\n200 subfields:a*E T=\n610   words\n", &d, &error))
        << error;
    ASSERT_EQ(d.rules().size(), 3u);
    EXPECT_EQ(d.rules()[0].tag, 675);
    EXPECT_EQ(d.rules()[0].technique, IndexTechnique::WholeField);
    EXPECT_EQ(d.rules()[0].prefix, "U=");
    EXPECT_EQ(d.rules()[1].technique, IndexTechnique::Subfields);
    EXPECT_EQ(d.rules()[1].subfieldCodes, "A*E");
    EXPECT_EQ(d.rules()[2].technique, IndexTechnique::Words);
    EXPECT_EQ(d.rules()[2].prefix, "");

    struct { const char* text; const char* error; } bad[] = {
        {"", "the definition holds no rule"},
        {"# only a comment\n", "the definition holds no rule"},
        {"200\n", "line 1: expected TAG TECHNIQUE [PREFIX]"},
        {"200 field A= more\n", "line 1: expected TAG TECHNIQUE [PREFIX], found more"},
        {"\n0 field\n", "line 2: the tag \"0\" is not a number from 1 to 65535"},
        {"65536 field\n", "line 1: the tag \"65536\" is not a number from 1 to 65535"},
        {"2x field\n", "line 1: the tag \"2x\" is not a number from 1 to 65535"},
        {"200 lines\n", "line 1: the technique \"lines\" is none of field, subfields:CODES, words, owner"},
        {"200 subfields:\n", "line 1: the technique \"subfields:\" is none of field, subfields:CODES, words, owner"},
        {"14 owner X=\n", "line 1: an owner rule takes no prefix"},
        {"200 subfields:a-\n", "line 1: a subfield code is a Latin letter, a digit or \"*\", not \"-\""},
        {"200 field \xE2\x9C\x93=\n", "line 1: the prefix is not UTF-8 text of code page 866 characters"},
        {"200 field 123456789012345678901234567890\n", "line 1: the prefix leaves no room in a term of 30 bytes"},
    };
    for (const auto& row : bad) {
        EXPECT_FALSE(IndexDefinition::parse(row.text, &d, &error)) << row.text;
        EXPECT_EQ(error, row.error) << row.text;
    }
}

// (term, mfn, tag, occurrence, word) of every posting of the inverted file, walking it.
using Entry = std::tuple<std::string, int, int, int, int>;
// Walks the inverted file in key order. Starting from an empty key, isisfind moves to the first
// term, and isisnxtterm rewrites key until it comes back empty. For each term, isisnxtpost steps
// through the postings while it returns 0, and isisposting 1 to 4 give mfn, tag, occurrence and
// word. Keys are held in code page 866 and are turned into UTF-8 for comparison.
std::vector<Entry> everyPosting(const std::string& db) {
    std::vector<Entry> all;
    TermHandle* h = isisinitterm(db.c_str());
    EXPECT_NE(h, nullptr);
    if (!h) return all;
    char key[VESKO_TERM_SIZE] = "";
    for (isisfind(h, key); key[0]; isisnxtterm(h, key))
        while (isisnxtpost(h) == 0)
            all.emplace_back(dosToUtf8(key), isisposting(h, 1), isisposting(h, 2), isisposting(h, 3), isisposting(h, 4));
    isiscloseterm(h);
    return all;
}

TEST(IndexDefinitionBuild, FieldsSubfieldsAndWords) {
    TempDir dir;
    std::string db = dir.path("cat");
    writeDatabase(db, {
        makeRecord({{675, " 621.3 "}, {200, "^aЭлектро-техника^eучебник 2-е изд."}, {675, "621.39"}}),
        makeRecord({{200, "Intro^aAlpha^bbeta^aGamma  "}, {675, ""}}),
        makeRecord({{675, "Ключевое слово длиннее тридцати байтов"}}),
        makeRecord({{675, "DELETED"}}),
    });
    // Record 4 is deleted before the build, so none of its terms appear among the expected
    // postings.
    MstHandle* m = isisinitmst(db.c_str(), 2);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(isisdelete(m, 4), 0);
    isisclosemst(m);

    IndexDefinition d;
    std::string error;
    ASSERT_TRUE(IndexDefinition::parse("675 field U=\n200 subfields:a* T=\n200 words K=\n", &d, &error)) << error;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    std::uint64_t postings = 0;
    ASSERT_TRUE(buildInvertedFile(db, d, {}, [&](std::int64_t done, std::int64_t total) { progress.push_back({done, total}); },
                                  &postings, &error))
        << error;
    // The progress total counts all four records, the deleted one included, and the last report
    // reaches it.
    EXPECT_EQ(progress.back(), std::make_pair(std::int64_t{4}, std::int64_t{4}));

    // In byte order: the prefix first, Latin below Cyrillic in code page 866.
    const std::vector<Entry> expected = {
        {"K=2", 1, 200, 1, 4},
        {"K=ALPHA", 2, 200, 1, 2},
        {"K=BETA", 2, 200, 1, 3},
        {"K=GAMMA", 2, 200, 1, 4},
        {"K=INTRO", 2, 200, 1, 1},
        {"K=Е", 1, 200, 1, 5},
        {"K=ИЗД", 1, 200, 1, 6},
        {"K=ТЕХНИКА", 1, 200, 1, 2},
        {"K=УЧЕБНИК", 1, 200, 1, 3},
        {"K=ЭЛЕКТРО", 1, 200, 1, 1},
        {"T=ALPHA", 2, 200, 1, 2},
        {"T=GAMMA", 2, 200, 1, 3},
        {"T=INTRO", 2, 200, 1, 1},
        {"T=ЭЛЕКТРО-ТЕХНИКА", 1, 200, 1, 1},
        {"U=621.3", 1, 675, 1, 1},
        {"U=621.39", 1, 675, 2, 1},
        {"U=КЛЮЧЕВОЕ СЛОВО ДЛИННЕЕ ТРИДЦ", 3, 675, 1, 1},  // cut to 30 bytes
    };
    // Terms are trimmed and upper-cased. The empty 675 of record 2 yields nothing, and the second
    // 675 of record 1 is occurrence 2. With *, the text before the first subfield counts as piece
    // 1 when it is not empty, ^b is skipped and Gamma's trailing spaces are cut. Words split the
    // whole field at spaces, hyphens and punctuation and drop subfield markers, so record 1 gives
    // six words. The long term is 30 bytes: the 2-byte prefix plus 28 letters and spaces.
    EXPECT_EQ(everyPosting(db), expected);
    // The count of postings is one per expected entry, 17 here.
    EXPECT_EQ(postings, expected.size());
}

TEST(IndexDefinitionBuild, ARecordWithAnOwnerFieldGivesItsTermsToThatRecord) {
    TempDir dir;
    std::string db = dir.path("cls");
    writeDatabase(db, {
        makeRecord({{3, "5"}, {12, "51"}, {13, "3"}}),
        makeRecord({{3, "6"}, {12, "61"}}),
        makeRecord({{14, " 1 "}, {12, "52"}, {12, "53"}}),
    });
    IndexDefinition d;
    std::string error;
    // A field 14 holds, after its spaces are trimmed, the MFN of the record whose terms this
    // record adds to.
    ASSERT_TRUE(IndexDefinition::parse("3 field U=\n12 field D=\n14 owner\n", &d, &error)) << error;
    ASSERT_TRUE(buildInvertedFile(db, d, {}, nullptr, nullptr, &error)) << error;
    // Record 3 names record 1, so its two 12 fields are posted under MFN 1 with their own
    // occurrences, 1 and 2, and nothing is posted under MFN 3. Field 13 has no rule, and field 14
    // itself yields no term.
    const std::vector<Entry> expected = {
        {"D=51", 1, 12, 1, 1}, {"D=52", 1, 12, 1, 1}, {"D=53", 1, 12, 2, 1},
        {"D=61", 2, 12, 1, 1}, {"U=5", 1, 3, 1, 1},   {"U=6", 2, 3, 1, 1},
    };
    EXPECT_EQ(everyPosting(db), expected);

    // An owner field that names no record stops the build.
    for (const char* owner : {"", "x", "0", "16777216", "2 3"}) {
        writeDatabase(db, {makeRecord({{3, "5"}}), makeRecord({{14, owner}, {12, "51"}})});
        EXPECT_FALSE(buildInvertedFile(db, d, {}, nullptr, nullptr, &error)) << owner;
        EXPECT_EQ(error, "record 2: field 14 names the record it continues by \"" + std::string(owner) + "\", which is no MFN");
    }
}

TEST(IndexDefinitionBuild, RefusalsStopTheBuildAndKeepTheOldFiles) {
    TempDir dir;
    std::string db = dir.path("cat");
    writeDatabase(db, {makeRecord({{10, "one"}})});
    IndexDefinition d;
    std::string error;
    ASSERT_TRUE(IndexDefinition::parse("10 field\n", &d, &error));
    MessageCatcher catcher;
    // A database without a master file is refused before anything is built.
    EXPECT_FALSE(buildInvertedFile(dir.path("absent"), d, {}, nullptr, nullptr, &error));
    EXPECT_EQ(error, "cannot open the master file of " + dir.path("absent"));
    ASSERT_TRUE(buildInvertedFile(db, d, {}, nullptr, nullptr, &error)) << error;
    // With the options {19, 7, 10, false} in place of the default {}, the build is refused. The
    // walk still finds the single posting of the earlier build, which has no prefix and an
    // upper-cased term.
    EXPECT_FALSE(buildInvertedFile(db, d, {19, 7, 10, false}, nullptr, nullptr, &error));
    EXPECT_EQ(everyPosting(db), (std::vector<Entry>{{"ONE", 1, 10, 1, 1}}));
}

}  // namespace
}  // namespace vesko::test
