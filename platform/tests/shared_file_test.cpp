/*
 * Checks that a name resolves to the existing file whatever its letter case, with backslashes
 * accepted as separators, and that two SharedFile objects opened under differently cased names
 * share that file: one writes to it, and the other reads it but may not write.
 */
#include "shared_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(SharedFile, FindsNamesWithoutRegardToCase) {
    auto dir = std::filesystem::temp_directory_path() / ("vesko_sf_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "DBNAM3.MNU") << "x";
    std::string base = dir.string();
    EXPECT_EQ(vesko::findFileIgnoringCase(base + "/dbnam3.mnu"), base + "/DBNAM3.MNU");
    EXPECT_EQ(vesko::findFileIgnoringCase(base + "\\DbNam3.Mnu"), base + "/DBNAM3.MNU");
    EXPECT_EQ(vesko::findFileIgnoringCase(base + "/DBNAM3.MNU"), base + "/DBNAM3.MNU");
    EXPECT_EQ(vesko::findFileIgnoringCase(base + "/absent.mnu"), "");

    vesko::SharedFile a, b;
    ASSERT_TRUE(a.open(base + "/dbnam3.mnu", vesko::FileAccess::ReadWrite));
    ASSERT_TRUE(b.open(base + "/Dbnam3.mnu", vesko::FileAccess::Read));  // shared: both open
    ASSERT_TRUE(a.writeExact("hello", 5, 3));
    char buffer[16] = {};
    // Five bytes written at offset 3 of a one-byte file make it 8 bytes long, so a 16-byte read
    // returns 8.
    EXPECT_EQ(b.readAt(buffer, sizeof buffer, 0), 8);
    EXPECT_EQ(std::string(buffer + 3, 5), "hello");
    EXPECT_FALSE(b.readExact(buffer, 4, 6));  // past the end
    EXPECT_FALSE(b.writeExact("z", 1, 0));    // opened read only
    std::filesystem::remove_all(dir);
}

}  // namespace
