// Creating databases and appending records, laid out exactly as the readers expect.
// Engine-internal: the tools, the tests and the sample data use it to make real files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "byte_range_lock.h"
#include "shared_file.h"

namespace vesko {

struct Field {
    int tag = 0;
    std::string text;  // code page 866
};

struct Record {
    std::vector<Field> fields;
};

// Why a record cannot be stored, or empty when it can: tags 1 to 32767, at most 247
// fields and 6500 bytes of field data (what the readers' areas hold).
std::string checkRecordFits(const Record& record);

class DatabaseWriter {
public:
    // Creates an empty database: a control record with next_mfn 1 and an empty
    // cross-reference file. Existing files of that name are replaced.
    static bool create(const std::string& path, std::string* error);

    ~DatabaseWriter();

    bool open(const std::string& path, std::string* error);

    // A batch of appends that lands whole or not at all: records are written past the
    // database's end, and only commit() moves next_mfn over them. Until then readers see
    // the database as it was; rollback() (or a writer destroyed before commit) cuts the
    // files back to their sizes at begin(). From begin() to commit() or rollback() the
    // writer holds an OS lock on next_mfn: other writers (and isissetmaxmfn) wait, so
    // two processes never append at the same place. The batch never writes the pointers
    // of MFNs below next_mfn, so deletions done meanwhile stay. When commit() returns
    // true, the records, their pointers and next_mfn are on disk (synced).
    bool begin(std::string* error);
    // Appends record as MFN nextMfn(); false (with error) when it does not fit the
    // readers' areas or would lie beyond what a cross-reference pointer addresses.
    bool append(const Record& record, std::string* error);
    bool commit(std::string* error);
    void rollback();

    std::int32_t nextMfn() const { return nextMfn_; }

private:
    bool flush(std::string* error);

    SharedFile mst_, xrf_;
    std::unique_ptr<ByteRangeLock> nextMfnLock_;
    bool inBatch_ = false;
    std::int32_t committedNextMfn_ = 1;
    std::int32_t nextMfn_ = 1;
    std::int64_t mstStart_ = 0, xrfStart_ = 0;  // file sizes at begin()
    std::int64_t mstEnd_ = 0;                   // where the next record goes
    std::string mstPending_;                    // bytes to write at mstWriteAt_
    std::int64_t mstWriteAt_ = 0;
    std::int64_t xrfBlockBase_ = 0;  // byte offset of the first block in xrfPending_
    std::string xrfPending_;        // whole cross-reference blocks from xrfBlockBase_ on
    std::string xrfOriginalBlock_;  // the last block as it was at begin(), for rollback
    std::int64_t xrfOriginalBase_ = 0;
    std::int64_t xrfFirstWrite_ = 0;  // the first byte of the cross-reference file the batch writes
};

}  // namespace vesko
