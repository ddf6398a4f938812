// Small classification databases made by the tests, and the database library opened on
// them, for faults that the sample classification does not have.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "database_writer.h"

namespace veskoudc {
struct Databases;
struct Settings;
}

namespace veskoudc::testing {

// A record whose field texts are given in UTF-8 and stored in code page 866.
vesko::Record indexRecord(const std::vector<std::pair<int, std::string>>& fields);

// The terms of the sample classification: U= notation (field 3), D= subordinate (field
// 12, leading to its parent), R= referenced notation (subfield b of fields 10 and 11).
extern const char* const kClassificationTerms;

// A term added by hand: its key (UTF-8, stored in 866) and the MFN of its one posting.
struct ExtraTerm {
    std::string key;
    int32_t mfn;
};

// Writes the master file of the database at path (without extension) with records as
// MFN 1, 2, ... Returns what went wrong, empty when nothing did.
std::string writeRecords(const std::string& path, const std::vector<vesko::Record>& records);

// Writes the database at path (without extension) with records as MFN 1, 2, ... and its
// inverted file with the terms of definition and the extra terms. Returns what went
// wrong, empty when nothing did.
std::string writeClassification(const std::string& path, const std::vector<vesko::Record>& records,
                                const std::string& definition = kClassificationTerms,
                                const std::vector<ExtraTerm>& extraTerms = {});

// Points settings at the sample data, loads its message file and opens its databases
// (closeDatabases releases them); false when any of it fails.
bool openSampleDatabases(Settings& settings, Databases* databases, const std::string& sampleDirectory);

// A directory of its own, removed with the object.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    std::string path(const std::string& name) const { return directory_ + "/" + name; }

private:
    std::string directory_;
};

// The database library's application with one space opened on the database at path;
// everything is released with the object.
class OpenedSpace {
public:
    explicit OpenedSpace(const std::string& path);
    ~OpenedSpace();
    OpenedSpace(const OpenedSpace&) = delete;
    OpenedSpace& operator=(const OpenedSpace&) = delete;
    int32_t space() const { return space_; }

private:
    int32_t application_ = 0;
    int32_t space_ = 0;
};

}  // namespace veskoudc::testing
