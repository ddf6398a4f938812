// Every file operation of an import, a replace and an index rebuild made to fail in turn
// (the nth read, write, sync or rename fails with EIO or ENOSPC, and every one after it):
// each must report the failure, never success, and leave a database that check finds
// sound, or one that a rebuild mends, with everything committed before still there.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "database_check.h"
#include "index_definition.h"
#include "mst_layout.h"
#include "shared_file.h"
#include "test_database.h"

namespace vesko::test {
namespace {

const char* const kDefinition = "10 words W=\n";

std::vector<Record> someRecords(int from, int count, std::size_t length) {
    std::vector<Record> records;
    for (int i = from; i < from + count; ++i)
        records.push_back(makeRecord({{10, "запись номер " + std::to_string(i)}, {20, std::string(length, 'x')}}));
    return records;
}

CheckReport checked(const std::string& db, bool deep) {
    CheckOptions options;
    options.deep = deep;
    CheckReport report;
    std::string error;
    EXPECT_TRUE(checkDatabase(db, options, &report, &error)) << error;
    for (const CheckFault& f : report.faults) ADD_FAILURE() << f.kind << ": " << f.message;
    return report;
}

// The field data of mfn as a reader sees it, code page 1251.
std::string textOf(const std::string& db, std::int32_t mfn) {
    MstPtr h(isisinitmst(db.c_str(), 0));
    if (!h || isisrecord(h.get(), mfn) != VESKO_OK) return "(unreadable)";
    return std::string(h->field_data, static_cast<std::size_t>(h->field_data_length));
}

// Runs operation with the nth file operation failing, for n = 1, 2, ... until the
// operation runs out of file operations before the nth; each time on a fresh copy that
// prepare makes, and verify looks at what is left. Returns the number of faults tried.
int walkFaults(const std::function<void(const std::string& db)>& prepare,
               const std::function<bool(const std::string& db)>& operation,
               const std::function<void(const std::string& db, bool succeeded)>& verify) {
    for (int n = 1;; ++n) {
        SCOPED_TRACE("failing operation " + std::to_string(n));
        TempDir dir;
        const std::string db = dir.path("db");
        prepare(db);
        injected_faults::arm(n, n % 2 ? EIO : ENOSPC);
        const bool succeeded = operation(db);
        const bool fired = injected_faults::fired();
        injected_faults::disarm();
        if (!fired) {
            EXPECT_TRUE(succeeded);
            verify(db, succeeded);
            return n - 1;
        }
        EXPECT_FALSE(succeeded) << "reported success though a file operation failed";
        verify(db, succeeded);
        if (::testing::Test::HasFailure()) return n;
    }
}

void indexed(const std::string& db) {
    IndexDefinition definition;
    std::string error;
    ASSERT_TRUE(IndexDefinition::parse(kDefinition, &definition, &error));
    ASSERT_TRUE(buildInvertedFile(db, definition, InvertedFileOptions{}, nullptr, nullptr, &error)) << error;
    std::filesystem::path idx = db + ".idx";
    FILE* f = std::fopen(idx.c_str(), "w");
    std::fputs(kDefinition, f);
    std::fclose(f);
}

TEST(InjectedFaults, Import) {
    // 600 records of 2 KB: the batch is flushed once before its commit.
    const std::vector<Record> batch = someRecords(4, 600, 2000);
    const int tried = walkFaults(
        [](const std::string& db) { writeDatabase(db, someRecords(1, 3, 10)); },
        [&](const std::string& db) {
            std::string error;
            DatabaseWriter writer;
            if (!writer.open(db, &error) || !writer.begin(&error)) return false;
            for (const Record& r : batch)
                if (!writer.append(r, &error)) return false;
            return writer.commit(&error);
        },
        [&](const std::string& db, bool succeeded) {
            CheckReport report = checked(db, false);
            // Either nothing of the batch or all of it; the records before it stay.
            EXPECT_TRUE(report.counts.records == 3 || report.counts.records == 603) << report.counts.records;
            EXPECT_TRUE(!succeeded || report.counts.records == 603);
            EXPECT_EQ(report.counts.active, report.counts.records);
            EXPECT_NE(textOf(db, 2).find("2"), std::string::npos);
            EXPECT_NE(textOf(db, 3).find("3"), std::string::npos);
            EXPECT_TRUE(report.counts.records == 3 || textOf(db, 603).find("603") != std::string::npos);
        });
    RecordProperty("faults_tried", tried);
    EXPECT_GT(tried, 5);
}

TEST(InjectedFaults, Replace) {
    const int tried = walkFaults(
        [](const std::string& db) { writeDatabase(db, someRecords(1, 3, 3000)); },
        [](const std::string& db) {
            MstPtr h(isisinitmst(db.c_str(), 2));
            if (!h || isisrecord(h.get(), 2) != VESKO_OK) return false;
            std::fill(h->field_data, h->field_data + h->field_data_length, 'y');
            return isisrecreplace(h.get()) == VESKO_OK;
        },
        [](const std::string& db, bool succeeded) {
            checked(db, false);
            const std::string text = textOf(db, 2);
            const bool old = text.find("x") != std::string::npos && text.find('y') == std::string::npos;
            const bool replaced = text == std::string(text.size(), 'y');
            EXPECT_TRUE(old || replaced);
            EXPECT_TRUE(!succeeded || replaced);
        });
    RecordProperty("faults_tried", tried);
    EXPECT_GT(tried, 3);
}

TEST(InjectedFaults, IndexRebuild) {
    IndexDefinition definition;
    std::string error;
    ASSERT_TRUE(IndexDefinition::parse(kDefinition, &definition, &error));
    const int tried = walkFaults(
        [](const std::string& db) {
            writeDatabase(db, someRecords(1, 3, 10));
            indexed(db);
            // Two more records: the new inverted file differs from the old one.
            std::string why;
            DatabaseWriter writer;
            ASSERT_TRUE(writer.open(db, &why) && writer.begin(&why));
            for (const Record& r : someRecords(4, 2, 10)) ASSERT_TRUE(writer.append(r, &why));
            ASSERT_TRUE(writer.commit(&why)) << why;
        },
        [&](const std::string& db) {
            std::string why;
            return buildInvertedFile(db, definition, InvertedFileOptions{}, nullptr, nullptr, &why);
        },
        [&](const std::string& db, bool succeeded) {
            CheckOptions options;
            CheckReport report;
            std::string why;
            ASSERT_TRUE(checkDatabase(db, options, &report, &why)) << why;
            if (succeeded || !report.sound()) {
                // Killed between its renames, the rebuild leaves a mix that a rebuild mends.
                if (!succeeded) {
                    EXPECT_FALSE(report.faults.empty());
                    ASSERT_TRUE(buildInvertedFile(db, definition, InvertedFileOptions{}, nullptr, nullptr, &why)) << why;
                }
                checked(db, true);
            } else {
                // The old inverted file, whole: only the two new records' terms are missing.
                options.deep = true;
                ASSERT_TRUE(checkDatabase(db, options, &report, &why)) << why;
                for (const CheckFault& f : report.faults) EXPECT_NE(f.kind, "term-extra") << f.message;
            }
        });
    RecordProperty("faults_tried", tried);
    EXPECT_GT(tried, 10);
}

}  // namespace
}  // namespace vesko::test
