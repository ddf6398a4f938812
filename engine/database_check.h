// Checking a database whole: the master file and its cross-reference file, the locks
// kept in them, and the inverted file with its two dictionaries and its postings; with
// deep checking, also that the inverted file holds exactly the terms that the records
// yield by the database's index definition. Every fault is named with its place.
//
// The master file and the inverted file are read at once, on two threads, each front to
// back in large blocks, at the speed of the disk. The check only reads; it is meant for
// a database that nobody writes meanwhile (a record written during the check may be
// reported as a fault).
//
// Engine-internal: veskodb check and the tests use it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vesko {

// One fault and where it lies. kind is a short name that stays the same from release to
// release (the table in database_check.cpp lists them all); message says the rest in
// English.
struct CheckFault {
    std::string kind;
    std::string file;          // the file's extension: ".mst", ".xrf", ".cnt", ".n01", ... ".ifp", ".idx"
    std::int64_t offset = -1;  // the byte within the file, -1 when none fits
    std::int32_t mfn = 0;      // the record concerned, 0 when none
    std::string term;          // the term concerned (code page 866), empty when none
    std::string message;
};

struct CheckCounts {
    std::int64_t records = 0;             // MFNs 1 to next_mfn - 1
    std::int64_t active = 0;
    std::int64_t logicallyDeleted = 0;
    std::int64_t physicallyDeleted = 0;   // marked so in the cross-reference file
    std::int64_t neverWritten = 0;        // a pointer of 0, or none: the MFN never got a record
    std::int64_t unreachableRecords = 0;  // records in the master file that no pointer reaches:
    std::int64_t unreachableBytes = 0;    // space lost (older copies, batches never committed)
    std::int64_t terms = 0;
    std::int64_t postings = 0;
    std::int64_t faults = 0;              // all faults, also those beyond the listed ones
};

struct CheckOptions {
    bool deep = false;
    // Deep checking: the index definition; empty for DB.idx beside the database.
    std::string indexDefinition;
    // Called now and then with the bytes read so far and the bytes the check reads in all,
    // from either of the check's two threads, never from both at once.
    std::function<void(std::int64_t done, std::int64_t total)> progress;
    // The faults listed at most; those beyond are only counted.
    std::size_t faultLimit = 1000;
    // Deep checking: the differences listed at most (the first ones in term order).
    std::size_t differenceLimit = 20;
};

struct CheckReport {
    std::vector<CheckFault> faults;
    CheckCounts counts;
    bool invertedFile = false;  // the database has one (else its checks were not run)
    bool deep = false;          // the terms were compared with those of the records
    // Remarks that are no faults: temporary files of an interrupted index rebuild, ...
    std::vector<std::string> notes;

    bool sound() const { return counts.faults == 0; }
};

// Checks the database at path (without extension). False, with *error, when the check
// could not run: the master or cross-reference file cannot be opened or read, or deep
// checking has no index definition that parses. Faults in the files are no error: they
// are in the report.
bool checkDatabase(const std::string& path, const CheckOptions& options, CheckReport* report, std::string* error);

}  // namespace vesko
