// veskodb index, terms and postings, run as a user runs them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "run_veskodb.h"

namespace {

// Each test gets a database "cat" in its own temporary directory, filled by importing three
// records but not yet indexed, so every test starts before index has run.
class TermCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent test runs apart, and remove_all clears whatever an
        // earlier run left under the same name.
        dir = std::filesystem::temp_directory_path() / ("veskodb_terms_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Each record opens with <1000>0</1000>. The first two records put the same word into
        // field 200, once after a ^a subfield mark and once in another form.
        write("records.txt",
              "<1000>0</1000>\n<675>621.3</675>\n<200>Электротехника ^aучебник</200>\n"
              "<1000>0</1000>\n<675>621.39</675>\n<200>Учебник по электротехнике</200>\n"
              "<1000>0</1000>\n<675>53</675>\n");
        // Field 675 gives one term per field under U=, and field 200 one term per word under K=.
        // The first line is a comment.
        write("index.txt", "# notation and words\n675 field U=\n200 words K=\n");
        ASSERT_EQ(veskodb("create " + db()), 0);
        ASSERT_EQ(veskodb("import " + db() + " " + path("records.txt")), 0);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const std::string& name) { return (dir / name).string(); }
    std::string db() { return path("cat"); }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
    std::filesystem::path dir;
};

TEST_F(TermCommands, IndexThenListTermsAndPostings) {
    std::string out;
    ASSERT_EQ(veskodb("index " + db() + " " + path("index.txt"), &out, true), 0);
    // The 3 whole 675 fields plus the 5 words of field 200 (2 in the first record, 3 in the
    // second) make the 8 postings.
    EXPECT_EQ(out, "veskodb: indexed " + db() + ": 8 postings\n");  // no progress bar off a terminal
    ASSERT_EQ(veskodb("terms " + db(), &out), 0);
    EXPECT_EQ(out,
              "K=ПО\t1\nK=УЧЕБНИК\t2\nK=ЭЛЕКТРОТЕХНИКА\t1\nK=ЭЛЕКТРОТЕХНИКЕ\t1\n"
              "U=53\t1\nU=621.3\t1\nU=621.39\t1\n");
    // A lower-case prefix still finds the upper-case terms. Listing starts at the first term not
    // before u=6, and --count 1 stops after one term.
    ASSERT_EQ(veskodb("terms " + db() + " --from u=6 --count 1", &out), 0);
    EXPECT_EQ(out, "U=621.3\t1\n");
    // Z sorts after every term, so nothing is listed and the exit status is still 0.
    ASSERT_EQ(veskodb("terms " + db() + " --from Z", &out), 0);
    EXPECT_EQ(out, "");
    ASSERT_EQ(veskodb("terms " + db() + " --from k=\xE3 --count 1 --encoding cp866", &out), 0);
    EXPECT_EQ(out, "K=\x93\x97\x85\x81\x8D\x88\x8A\t2\n");  // УЧЕБНИК in code page 866

    // The last column is the word's place in the field: учебник is the second word of record 1's
    // field 200 and the first word of record 2's.
    ASSERT_EQ(veskodb("postings " + db() + " k=учебник", &out), 0);
    EXPECT_EQ(out, "1\t200\t1\t2\n2\t200\t1\t1\n");
    // postings takes a whole term: a prefix of one finds nothing and exits 1.
    EXPECT_EQ(veskodb("postings " + db() + " K=УЧЕБ", &out), 1);
    EXPECT_EQ(out, "");
}

TEST_F(TermCommands, FailuresAndUsage) {
    write("bad.txt", "675 lines U=\n");
    std::string out;
    EXPECT_EQ(veskodb("index " + db() + " " + path("bad.txt"), &out, true), 1);
    EXPECT_EQ(out, "veskodb: " + path("bad.txt") +
                       ": line 1: the technique \"lines\" is none of field, subfields:CODES, words, owner\n");
    // A bad definition is reported before any inverted file is written.
    EXPECT_FALSE(std::filesystem::exists(path("cat.cnt")));
    EXPECT_EQ(veskodb("index " + db() + " " + path("absent.txt")), 1);
    EXPECT_EQ(veskodb("index " + db()), 2);
    EXPECT_EQ(veskodb("terms " + db()), 1);  // no inverted file yet
    EXPECT_EQ(veskodb("terms " + db() + " --count x"), 2);
    EXPECT_EQ(veskodb("postings " + db()), 2);
    ASSERT_EQ(veskodb("index --help", &out), 0);
    EXPECT_NE(out.find("subfields:CODES"), std::string::npos);
}

}  // namespace
