/*
 * Wraps the engine's exports as test helpers. readRecords opens a master file, visits each MFN
 * below the value isismaxmfn returns, copies every record that reads with result 0 into a
 * tag-keyed map, keeping occurrences in field order, then closes the file. Dictionary keeps one
 * inverted-file handle for its lifetime and brings a 1251 term into the engine's key form before
 * it reads the term's postings.
 */
#include "built_database.h"

#include <gtest/gtest.h>

#include <cstring>

#include "codepage.h"
#include "vesko32.h"

namespace vesko::data_test {

const std::vector<std::string>& Record::all(int tag) const {
    // A static empty vector lets all() return a reference even for an absent tag.
    static const std::vector<std::string> none;
    auto it = fields.find(tag);
    return it == fields.end() ? none : it->second;
}

std::string Record::first(int tag) const {
    const auto& occurrences = all(tag);
    return occurrences.empty() ? std::string() : occurrences.front();
}

std::vector<Record> readRecords(const std::string& path) {
    std::vector<Record> records;
    MstHandle* h = isisinitmst(path.c_str(), 0);
    if (!h) {
        ADD_FAILURE() << "cannot open " << path;
        // The caller still gets an empty list, so its own emptiness check stops it.
        return records;
    }
    const std::int32_t next = isismaxmfn(h);
    for (std::int32_t mfn = 1; mfn < next; ++mfn) {
        // Records that do not read with result 0 are skipped, so MFNs can have gaps.
        if (isisrecord(h, mfn) != 0) continue;
        Record record;
        record.mfn = mfn;
        for (std::int32_t i = 1; i <= isisnfields(h); ++i)
            record.fields[isisfldtag(h, i)].push_back(isisfield(h, i, nullptr));
        records.push_back(std::move(record));
    }
    isisclosemst(h);
    return records;
}

Dictionary::Dictionary(const std::string& path) : handle_(isisinitterm(path.c_str())) {}

Dictionary::~Dictionary() { isiscloseterm(handle_); }

std::vector<Posting> Dictionary::postings(const std::string& term1251) {
    std::vector<Posting> found;
    // A term of VESKO_TERM_SIZE bytes or more would leave no terminating zero in key.
    if (!handle_ || term1251.size() >= VESKO_TERM_SIZE) return found;
    char key[VESKO_TERM_SIZE] = {};
    std::memcpy(key, term1251.data(), term1251.size());
    // Upper-casing works on the 1251 text, so it must come before the conversion.
    upper1251(key, term1251.size());
    winToDos(key, term1251.size());
    if (isisfind(handle_, key) != 0) return found;
    while (isisnxtpost(handle_) == 0)
        found.push_back({isisposting(handle_, 1), isisposting(handle_, 2), isisposting(handle_, 3)});
    return found;
}

std::string cp1251(const char* utf8) { return win1251FromUtf8Literal(utf8); }

}  // namespace vesko::data_test
