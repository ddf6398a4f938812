/*
 * Builds test databases two ways: writeDatabase goes through DatabaseWriter's create, open, begin,
 * append and commit, while RawDatabase lays out master (.mst) and cross-reference (.xrf) bytes
 * directly with putLE. Tests can therefore make files the writer would never produce.
 */
#include "test_database.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "codepage.h"

namespace vesko::test {
namespace {

// Writes the low width bytes of value, least significant first, and zero-fills s up to the end of
// that span; value 0x0102 with width 2 gives the bytes 02 01.
void putLE(std::string& s, std::size_t at, std::int64_t value, int width) {
    if (s.size() < at + static_cast<std::size_t>(width)) s.resize(at + static_cast<std::size_t>(width), '\0');
    for (int i = 0; i < width; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

TempDir::TempDir() {
    // The counter and the process id together keep apart the directories of objects in one process
    // and of parallel test processes.
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("vesko_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // Clears anything left by an earlier process that had the same id.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

TempDir::~TempDir() { std::filesystem::remove_all(dir_); }

std::string dos(const std::string& utf8) {
    std::string out;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(utf8ToDos(utf8, &out)) << utf8;
    return out;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Record makeRecord(const std::vector<std::pair<int, std::string>>& fields) {
    Record record;
    for (const auto& [tag, utf8] : fields) {
        record.fields.push_back(Field{tag, dos(utf8)});
    }
    return record;
}

void writeDatabase(const std::string& path, const std::vector<Record>& records) {
    std::string error;
    // Each ASSERT returns from this void function at the first failure, so the later steps are not
    // done.
    ASSERT_TRUE(DatabaseWriter::create(path, &error)) << error;
    DatabaseWriter writer;
    ASSERT_TRUE(writer.open(path, &error)) << error;
    ASSERT_TRUE(writer.begin(&error)) << error;
    for (const Record& r : records) ASSERT_TRUE(writer.append(r, &error)) << error;
    ASSERT_TRUE(writer.commit(&error)) << error;
}

// A 32-byte control record that is all zero except for the next MFN at offset 4.
RawDatabase::RawDatabase(std::int32_t nextMfn) : mst_(32, '\0') { putLE(mst_, 4, nextMfn, 4); }

void RawDatabase::setPointer(std::int32_t mfn, std::int32_t pointer) {
    // The cross-reference file holds 127 four-byte pointers per 512-byte block, after a 4-byte
    // block header: MFN 1 lands at 4 and MFN 128 at 516.
    std::size_t at = static_cast<std::size_t>((mfn - 1) / 127 * 512 + 4 + (mfn - 1) % 127 * 4);
    putLE(xrf_, at, pointer, 4);
    // Pads the file to whole 512-byte blocks.
    if (xrf_.size() % 512) xrf_.resize((xrf_.size() / 512 + 1) * 512, '\0');
}

void RawDatabase::put(std::int64_t position, const std::string& bytes) {
    std::size_t at = static_cast<std::size_t>(position);
    if (mst_.size() < at + bytes.size()) mst_.resize(at + bytes.size(), '\0');
    mst_.replace(at, bytes.size(), bytes);
}

void RawDatabase::save(const std::string& path) const {
    std::ofstream(path + ".mst", std::ios::binary) << mst_;
    std::ofstream(path + ".xrf", std::ios::binary) << xrf_;
}

std::string RawDatabase::record(std::int32_t mfn, int recordLength, int base, int fieldCount,
                                const std::vector<Entry>& entries, const std::string& data) {
    std::string bytes;
    putLE(bytes, 0, mfn, 4);
    putLE(bytes, 4, recordLength, 2);
    // Bytes 6 to 11 stay zero from putLE's resize, bytes 16 and 17 are written as zero, and the
    // 6-byte entries begin at 18.
    putLE(bytes, 12, base, 2);
    putLE(bytes, 14, fieldCount, 2);
    putLE(bytes, 16, 0, 2);
    for (const Entry& e : entries) {
        std::size_t at = bytes.size();
        putLE(bytes, at, e.tag, 2);
        putLE(bytes, at + 2, e.pos, 2);
        putLE(bytes, at + 4, e.len, 2);
    }
    // No value is checked against the entries or the data, so tests can build leaders that
    // disagree with their contents.
    return bytes + data;
}

}  // namespace vesko::test
