// Fixtures for the engine tests: a temporary directory, databases made by the writer,
// and databases laid out byte by byte from the file layout tables, so that the reader
// and the writer cannot share a mistake.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database_writer.h"
#include "vesko32.h"

namespace vesko::test {

// A directory that is removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

// An open master file that closes itself.
struct MstCloser {
    void operator()(MstHandle* h) const { isisclosemst(h); }
};
using MstPtr = std::unique_ptr<MstHandle, MstCloser>;

// A UTF-8 text in code page 866 (fails the test when it holds what 866 lacks).
std::string dos(const std::string& utf8);

// The whole content of a file.
std::string fileBytes(const std::string& path);

// Field texts given in UTF-8, stored in code page 866.
Record makeRecord(const std::vector<std::pair<int, std::string>>& fields);

// Creates the database at path with these records (MFN 1, 2, ...).
void writeDatabase(const std::string& path, const std::vector<Record>& records);

// Hand-laid files: the control record, raw pointers and raw bytes at chosen places.
class RawDatabase {
public:
    explicit RawDatabase(std::int32_t nextMfn);
    void setPointer(std::int32_t mfn, std::int32_t pointer);
    // Puts bytes into the master file at position (growing it as needed).
    void put(std::int64_t position, const std::string& bytes);
    void save(const std::string& path) const;

    // A record's bytes from its parts: leader fields as given, then entries and data.
    struct Entry { int tag, pos, len; };
    static std::string record(std::int32_t mfn, int recordLength, int base, int fieldCount,
                              const std::vector<Entry>& entries, const std::string& data);

private:
    std::string mst_, xrf_;
};

}  // namespace vesko::test
