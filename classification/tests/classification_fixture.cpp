/*
 * Builds small classification databases for tests and opens the database library on them.
 * indexRecord converts UTF-8 field texts to code page 866. writeRecords creates a master file,
 * opens it, begins a write, appends the records in order and commits. writeClassification then
 * adds an inverted file whose terms come from an index definition and from hand-added terms. Each
 * writer returns an error string, empty on success, and stops at the first failure.
 * ScratchDirectory gives each object a temporary directory of its own, and OpenedSpace holds a
 * library application with one space set to the given path.
 */
#include "classification/tests/classification_fixture.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "codepage.h"
#include "index_definition.h"
#include "inverted_file_builder.h"
#include "isis32.h"
#include "base/databases.h"
#include "base/databases.h"
#include "base/settings.h"

namespace veskoudc::testing {

// One rule a line, in the text form that IndexDefinition::parse reads in writeClassification.
const char* const kClassificationTerms =
    "3 field U=\n"
    "12 field D=\n"
    "10 subfields:B R=\n"
    "11 subfields:B R=\n";

vesko::Record indexRecord(const std::vector<std::pair<int, std::string>>& fields) {
    vesko::Record record;
    for (const auto& [tag, utf8] : fields) {
        std::string text;
        // A field that will not convert is kept as "?" rather than dropped, so the record keeps
        // its count and order of fields.
        if (!vesko::utf8ToDos(utf8, &text)) text = "?";  // shows in the test's failure as a wrong text
        record.fields.push_back({tag, text});
    }
    return record;
}

std::string writeRecords(const std::string& path, const std::vector<vesko::Record>& records) {
    std::string error;
    // create makes the empty database first. open and begin must then succeed before any append,
    // and nothing is written for good until commit.
    if (!vesko::DatabaseWriter::create(path, &error)) return error;
    vesko::DatabaseWriter writer;
    if (!writer.open(path, &error) || !writer.begin(&error)) return error;
    for (const vesko::Record& record : records) {
        if (!writer.append(record, &error)) return error;
    }
    if (!writer.commit(&error)) return error;
    return {};
}

std::string writeClassification(const std::string& path, const std::vector<vesko::Record>& records,
                                const std::string& definition, const std::vector<ExtraTerm>& extraTerms) {
    std::string error = writeRecords(path, records);
    if (!error.empty()) return error;

    vesko::IndexDefinition terms;
    if (!vesko::IndexDefinition::parse(definition, &terms, &error)) return error;
    vesko::InvertedFileBuilder builder;
    for (size_t i = 0; i < records.size(); ++i) {
        // MFN i + 1 matches the order in which writeRecords appended the records, so each posting
        // points at the record whose fields made it.
        if (!terms.indexRecord(static_cast<int32_t>(i + 1), records[i].fields, &builder, &error)) return error;
    }
    for (const ExtraTerm& extra : extraTerms) {
        std::string key;
        // Extra keys are converted to 866 like field texts, so they compare with the keys made
        // from record texts. A key that cannot be converted ends the write with a message naming
        // it.
        if (!vesko::utf8ToDos(extra.key, &key)) return "not a code page 866 key: " + extra.key;
        // Only the MFN comes from the extra term; the other three posting values are fixed.
        if (!builder.add(key, {extra.mfn, 3, 1, 1}, &error)) return error;
    }
    // A database without terms still gets its (empty) inverted file.
    if (!builder.write(path, &error)) return error;
    return {};
}

bool openSampleDatabases(Settings& settings, Databases* databases, const std::string& sampleDirectory) {
    // Both directories get a trailing slash, because file names are appended to them directly, as
    // with the message file below.
    const std::string data = sampleDirectory + "/";
    settings.workingDirectory = data;
    settings.dataDirectory = data;
    // The && stops early: databases are opened only after the message file has loaded.
    return settings.messages.load(data + "VESKOMSG.TXT") &&
           openDatabases(settings, databases).status == OpeningStatus::Opened;
}

ScratchDirectory::ScratchDirectory() {
    // The counter is shared by every ScratchDirectory in the process. Together with the process
    // id, it gives two objects in one run, or two runs at once, different directory names.
    static std::atomic<int> counter{0};
    directory_ = (std::filesystem::temp_directory_path() /
                  ("veskoudc_navigator_" + std::to_string(::getpid()) + "_" + std::to_string(counter++)))
                     .string();
    // A leftover directory of the same name is removed first, so each object starts with an empty
    // one.
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
}

// Removes the directory with everything the test wrote under it.
ScratchDirectory::~ScratchDirectory() { std::filesystem::remove_all(directory_); }

OpenedSpace::OpenedSpace(const std::string& path) {
    application_ = IsisAppNew();
    space_ = IsisSpaNew(application_);
    // The master file and the inverted file are given the same path, without extension.
    IsisSpaMf(space_, path.c_str());
    IsisSpaIf(space_, path.c_str());
}

OpenedSpace::~OpenedSpace() { IsisAppDelete(application_); }

}  // namespace veskoudc::testing
