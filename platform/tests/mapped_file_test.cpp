#include "mapped_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class MappedFileTest : public ::testing::Test {
protected:
    void write(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    // The mapping of path as a reader opening it now gets it.
    std::shared_ptr<const vesko::MappedFile> map(const std::filesystem::path& path) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        EXPECT_GE(fd, 0);
        auto file = vesko::MappedFile::of(path.string(), fd);
        ::close(fd);  // the mapping outlives the descriptor
        return file;
    }
    static std::string text(const vesko::MappedFile& file) {
        return std::string(reinterpret_cast<const char*>(file.data()), static_cast<std::size_t>(file.size()));
    }

    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vesko_mf_" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(MappedFileTest, OneMappingPerFileUntilItIsReplacedOrResized) {
    const auto path = dir / "db.ifp";
    write(path, "postings");
    auto first = map(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(text(*first), "postings");
    EXPECT_EQ(map(path), first);  // the next reader shares it

    // Written in place at the same size: the same mapping shows the new bytes.
    write(path, "POSTINGS");
    EXPECT_EQ(map(path), first);
    EXPECT_EQ(text(*first), "POSTINGS");

    // Replaced by a new file under the same name, as a rebuild does: a new mapping, while
    // a reader still holding the old one goes on reading the old file.
    const auto fresh = dir / "db.new";
    write(fresh, "rebuilt file");
    std::filesystem::rename(fresh, path);
    auto second = map(path);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(text(*second), "rebuilt file");
    EXPECT_EQ(text(*first), "POSTINGS");

    // Grown in place: mapped anew at its new size.
    std::ofstream(path, std::ios::binary | std::ios::app) << ", grown";
    EXPECT_FALSE(vesko::MappedFile::kept(path.string()));  // not at this size
    auto third = map(path);
    ASSERT_TRUE(third);
    EXPECT_NE(third, second);
    EXPECT_EQ(text(*third), "rebuilt file, grown");
}

// Found by name alone when the file the name gives now is the one mapped, at its size.
TEST_F(MappedFileTest, AKeptMappingIsFoundByTheNameOfItsFile) {
    const auto path = dir / "db.n01";
    write(path, "nodes");
    EXPECT_FALSE(vesko::MappedFile::kept(path.string()));  // never mapped
    auto first = map(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(vesko::MappedFile::kept(path.string()), first);

    const auto fresh = dir / "db.new";
    write(fresh, "NODES");  // the same size, another file
    std::filesystem::rename(fresh, path);
    EXPECT_FALSE(vesko::MappedFile::kept(path.string()));
    std::filesystem::remove(path);
    EXPECT_FALSE(vesko::MappedFile::kept(path.string()));
}

// Another program cuts the file short in place while it is mapped: what lay past the new
// end reads as zeros, what is left reads as it is, and the process goes on.
TEST_F(MappedFileTest, AFileCutShortUnderItsMappingReadsAsZerosPastItsNewEnd) {
    const auto path = dir / "cut.ifp";
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    write(path, std::string(3 * page, 'x'));
    auto file = map(path);
    ASSERT_TRUE(file);
    std::filesystem::resize_file(path, page / 2);
    const volatile unsigned char* bytes = file->data();
    EXPECT_EQ(bytes[0], 'x');
    EXPECT_EQ(bytes[page / 2], 0);  // the rest of the last page is the file system's zeros
    EXPECT_EQ(bytes[page + 17], 0);  // a page cut away
    EXPECT_EQ(bytes[3 * page - 1], 0);
    char buffer[4] = {'?', '?', '?', '?'};
    EXPECT_EQ(file->copy(buffer, 4, static_cast<std::int64_t>(2 * page)), 4);
    EXPECT_EQ(std::string(buffer, 4), std::string(4, '\0'));
}

TEST_F(MappedFileTest, EmptyFilesAreNotMappedAndCopiesStopAtTheEnd) {
    write(dir / "empty", "");
    EXPECT_FALSE(map(dir / "empty"));

    write(dir / "ten", "0123456789");
    auto file = map(dir / "ten");
    ASSERT_TRUE(file);
    char buffer[8] = {};
    EXPECT_EQ(file->copy(buffer, 4, 3), 4);
    EXPECT_EQ(std::string(buffer, 4), "3456");
    EXPECT_EQ(file->copy(buffer, 8, 7), 3);  // cut at the end
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(file->copy(buffer, 8, 10), 0);
    EXPECT_EQ(file->copy(buffer, 8, 1000), 0);
    EXPECT_EQ(file->copy(buffer, 8, -1), -1);
}

}  // namespace
