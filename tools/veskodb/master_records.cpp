/*
 * Opens a master file through the engine with its messages off and the database's code page kept,
 * and takes the next MFN once. It then reads records by MFN into the handle's record area and
 * makes each directory entry a FieldView over the handle's field data, so one read's views are
 * overwritten by the next.
 */
#include "master_records.h"

#include "mst_layout.h"

namespace vesko::tool {

bool MasterRecords::open(const std::string& db) {
    MstOpenOptions options;
    options.quiet = true;
    options.keepDatabaseCodePage = true;
    handle_.reset(openMasterFile(db.c_str(), 0, options));
    if (!handle_) return false;
    nextMfn_ = isismaxmfn(handle_.get());
    // A next MFN below 1 means the control record could not be read, so open fails.
    return nextMfn_ >= 1;
}

int MasterRecords::read(std::int32_t mfn, std::vector<iso2709::FieldView>* fields) {
    fields->clear();
    // The engine's reading pieces, without the fresh look at the control record that each
    // isisrecord takes.
    bool logicallyDeleted = false;
    std::int64_t position = 0;
    int result = locateRecord(handle_.get(), mfn, &logicallyDeleted, &position);
    // Logically deleted records get the physically deleted code, so callers pass over both alike.
    if (result == VESKO_OK && logicallyDeleted) return VESKO_PHYSICALLY_DELETED;
    if (result == VESKO_OK) result = readRecordAt(handle_.get(), position, RecordTarget::RecordArea);
    if (result != VESKO_OK) return result;
    const unsigned char* leader = handle_->record_area;
    int count = getI16(leader + kLeaderFieldCount);
    for (int i = 0; i < count; ++i) {
        const unsigned char* entry = leader + kLeaderSize + i * kEntrySize;
        int pos = getI16(entry + kEntryPos), len = getI16(entry + kEntryLen);
        fields->push_back({getI16(entry + kEntryTag), std::string_view(handle_->field_data + pos, static_cast<std::size_t>(len))});
    }
    return VESKO_OK;
}

}  // namespace vesko::tool
