// Reading a database's records one after another, fields in code page 866 as stored: what
// export and classification-export walk through.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "iso2709.h"
#include "vesko32.h"

namespace vesko::tool {

class MasterRecords {
public:
    // False when the database cannot be opened or its control record read.
    bool open(const std::string& db);
    // The next MFN as it was when the database was opened.
    std::int32_t nextMfn() const { return nextMfn_; }
    // Reads record mfn: VESKO_OK with its fields (valid until the next read), a deleted
    // record as VESKO_PHYSICALLY_DELETED (logically deleted ones too), or the code of
    // vesko32.h why it cannot be read.
    int read(std::int32_t mfn, std::vector<iso2709::FieldView>* fields);

private:
    struct Closer {
        void operator()(MstHandle* h) const { isisclosemst(h); }
    };
    std::unique_ptr<MstHandle, Closer> handle_;
    std::int32_t nextMfn_ = 0;
};

}  // namespace vesko::tool
