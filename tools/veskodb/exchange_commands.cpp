// import and export: records in from files and out to them, as tagged text or as ISO 2709
// exchange files.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>

#include "command.h"
#include "database_writer.h"
#include "iso2709.h"
#include "master_records.h"
#include "tagged_text.h"
#include "vesko32.h"

namespace vesko::tool {
namespace {

// runExport writes its output buffer to the file once the buffer holds this many bytes (1 MiB).
// Memory then stays near one chunk plus one record, and the whole export is never held at once.
constexpr std::size_t kWriteChunk = 1 << 20;

// A whole file, mapped read-only.
class MappedFile {
public:
    // Unmaps only when open() mapped something. An empty file leaves data_ null, so there is
    // nothing to release.
    ~MappedFile() {
        if (data_) ::munmap(data_, size_);
    }
    // Accepts only regular files (S_ISREG), so a directory or a pipe reports "cannot open". On
    // failure it returns false with *error set. The descriptor is closed on every path, because
    // the mapping stays valid after it is closed.
    bool open(const std::string& path, std::string* error) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info;
        if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            if (fd >= 0) ::close(fd);
            *error = "cannot open " + path;
            return false;
        }
        // A zero-length file is not mapped at all. data_ stays null and bytes() yields an empty
        // view, so the reader simply finds no records.
        size_ = static_cast<std::size_t>(info.st_size);
        if (size_ > 0) {
            void* data = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
            if (data == MAP_FAILED) {
                ::close(fd);
                *error = "cannot read " + path;
                return false;
            }
            // The madvise hint matches how FileReader walks the mapping, from front to back in one
            // pass.
            data_ = data;
            ::madvise(data_, size_, MADV_SEQUENTIAL);
        }
        ::close(fd);
        return true;
    }
    // The view is valid only while this MappedFile lives. It is empty when nothing was mapped.
    std::string_view bytes() const { return {static_cast<const char*>(data_), data_ ? size_ : 0}; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

// Filled by the parser through the bindings made in declareImport. --strict is accepted only
// together with --iso2709.
struct ImportOptions {
    std::string db, file;
    bool iso2709 = false, strict = false;
    Encoding encoding = Encoding::Utf8;
};

// Builds one Record from a <1000> line up to the next <1000> line or the end of input, and appends
// each record to a single writer batch. Any error rolls the batch back, so the database gains
// either every record of the file or none.
int importTaggedText(const ImportOptions& o) {
    std::string error;
    std::ifstream in(o.file, std::ios::binary);
    if (!in) return failure("cannot open " + o.file);
    DatabaseWriter writer;
    if (!writer.open(o.db, &error) || !writer.begin(&error)) return failure(error);

    // Everything lands at once at the end, or nothing does.
    auto stop = [&](long lineNumber, const std::string& why) {
        writer.rollback();
        return failure(o.file + ":" + std::to_string(lineNumber) + ": " + why + "; nothing was imported");
    };
    Record record;
    bool inRecord = false;
    long count = 0, lineNumber = 0;
    // Returns true with nothing appended while no record has started yet. That makes the call
    // harmless both before the first <1000> line and at the end of input.
    auto finishRecord = [&]() -> bool {
        if (!inRecord) return true;
        ++count;
        return writer.append(record, &error);
    };
    std::string line;
    while (std::getline(in, line)) {
        ++lineNumber;
        // Strips a trailing CR so CRLF files parse like LF ones. Blank lines are skipped but still
        // counted, so reported line numbers match the file.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        auto parsed = parseTaggedLine(line, &error);
        if (!parsed) return stop(lineNumber, error);
        if (parsed->startsRecord()) {
            if (!finishRecord()) return stop(lineNumber, error);
            // The previous record was appended just above, so nextMfn() already counts it. With
            // next MFN 41, "<1000>41</1000>" and "<1000>0</1000>" pass, while "<1000>40</1000>"
            // stops the import.
            std::int64_t mfn = recordStartMfn(*parsed);
            if (mfn != 0 && mfn != writer.nextMfn())
                return stop(lineNumber, "MFN " + std::to_string(mfn) + " is neither 0 nor the next MFN " +
                                            std::to_string(writer.nextMfn()));
            record = Record{};
            inRecord = true;
            continue;
        }
        // A field line is only meaningful inside a record, so text before the first <1000> line is
        // an error rather than being dropped.
        if (!inRecord) return stop(lineNumber, "a field before the first <1000> line");
        Field field{parsed->tag, {}};
        // Converts the field from the --encoding page into the database's text. A conversion
        // failure stops the whole import.
        if (!toDatabaseText(parsed->text, o.encoding, &field.text))
            return stop(lineNumber, "the text is not valid in the input encoding or holds a character the database's code page lacks");
        record.fields.push_back(std::move(field));
    }
    // getline ends on end of file as well as on errors. bad() separates a real read error from the
    // normal end.
    if (in.bad()) return stop(lineNumber, "read error");
    // The last record has no following <1000> line to close it, so it is appended here.
    if (!finishRecord()) return stop(lineNumber, error);
    if (!writer.commit(&error)) return failure(error + "; nothing was imported");
    std::fprintf(stderr, "veskodb: imported %ld records into %s\n", count, o.db.c_str());
    return kExitOk;
}

// Maps the file and reads records with iso2709::FileReader. A record that the reader reports
// damaged, or that fails to decode, is named and skipped; with --strict it instead ends the import
// with a rollback. A failure of the writer itself always rolls back. Any skipped record makes the
// exit code kExitPartly.
int importIso2709(const ImportOptions& o) {
    std::string error;
    MappedFile file;
    if (!file.open(o.file, &error)) return failure(error);
    DatabaseWriter writer;
    if (!writer.open(o.db, &error) || !writer.begin(&error)) return failure(error);

    const std::string_view bytes = file.bytes();
    // The bar's total is the number of terminator bytes, counted in one pass over the mapping
    // before reading starts.
    ProgressBar bar(std::count(bytes.begin(), bytes.end(), iso2709::kRecordTerminator), "records");
    iso2709::FileReader reader(bytes);
    iso2709::FileRecord found;
    Record record;
    long long taken = 0, skipped = 0;
    std::string why;
    while (reader.next(&found)) {
        // why starts as the reader's damage report, and decodeRecord runs only when that is empty
        // and may set why itself. The single check below therefore covers both kinds of refusal.
        why = found.damage;
        if (why.empty()) iso2709::decodeRecord(found.bytes, o.encoding, &record, &why);
        if (!why.empty()) {
            std::string where =
                o.file + ": record " + std::to_string(found.number) + " at offset " + std::to_string(found.offset) + ": " + why;
            // Clears the bar's line so the message is not drawn over it.
            bar.interrupt();
            if (o.strict) {
                writer.rollback();
                return failure(where + "; nothing was imported");
            }
            std::fprintf(stderr, "veskodb: %s; skipped\n", where.c_str());
            ++skipped;
            continue;
        }
        if (!writer.append(record, &error)) {
            bar.interrupt();
            writer.rollback();
            return failure(o.file + ": record " + std::to_string(found.number) + ": " + error + "; nothing was imported");
        }
        ++taken;
        // Progress is the record's number in the file, which also advances past skipped records.
        bar.show(found.number);
    }
    bar.finish();
    if (!writer.commit(&error)) return failure(error + "; nothing was imported");
    std::fprintf(stderr, "veskodb: imported %lld records into %s, skipped %lld\n", taken, o.db.c_str(), skipped);
    return skipped > 0 ? kExitPartly : kExitOk;
}

// The options live in a shared_ptr so that the parser's bindings and the returned runner share one
// object that outlives this function. The parser fills it before the runner is called.
Runner declareImport(CLI::App& app) {
    auto o = std::make_shared<ImportOptions>();
    app.add_option("DB", o->db)->required();
    app.add_option("FILE", o->file)->required();
    CLI::Option* iso = app.add_flag("--iso2709", o->iso2709);
    app.add_flag("--strict", o->strict)->needs(iso);
    addEncodingOption(app, &o->encoding);
    return [o] { return o->iso2709 ? importIso2709(*o) : importTaggedText(*o); };
}

// The defaults of from and to cover every possible MFN. runExport narrows them to the records that
// exist.
struct ExportOptions {
    std::string db, file;
    bool iso2709 = false, skipLongTags = false;
    long long from = 1, to = INT32_MAX;
    Encoding encoding = Encoding::Utf8;
};

// Appends a record as tagged text that 'veskodb import' appends to any database. False
// with why when a field holds a line break, which a tagged line cannot.
bool appendTaggedText(const std::vector<iso2709::FieldView>& fields, Encoding encoding, std::string* out,
                      std::string* why) {
    // Checks every field before anything is appended. A refused record therefore leaves *out
    // untouched and adds nothing to the export.
    for (const auto& field : fields) {
        if (field.text.find_first_of("\r\n") != std::string_view::npos) {
            *why = "field " + std::to_string(field.tag) + " holds a line break, which tagged text cannot hold";
            return false;
        }
    }
    *out += "<1000>0</1000>\n";
    for (const auto& field : fields) {
        std::string tag = std::to_string(field.tag);
        *out += "<" + tag + ">";
        appendFromDatabaseText(field.text, encoding, out);
        *out += "</" + tag + ">\n";
    }
    return true;
}

// Walks MFNs from..to, passing over physically deleted records and encoding the rest as ISO 2709
// or tagged text into a buffer that is written in chunks. Each record that cannot be read or
// encoded is named on standard error and left out, giving kExitPartly. A write error fails at
// once.
int runExport(const ExportOptions& o) {
    MasterRecords records;
    if (!records.open(o.db)) return failure("cannot open " + o.db);
    // With next MFN 101, --to 500 becomes 100 and --from 0 becomes 1. If from ends up above to,
    // the loop does nothing and an empty file is written.
    const long long from = std::max(1LL, o.from), to = std::min<long long>(o.to, records.nextMfn() - 1);

    // fclose as the deleter closes the file on every early return. At the end the pointer is
    // released so that fclose's result can be checked.
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(o.file.c_str(), "wb"), std::fclose);
    if (!out) return failure("cannot create " + o.file);
    std::string buffer, why;
    iso2709::RecordEncoder encoder;
    iso2709::EncodeOptions encodeOptions{o.encoding, o.skipLongTags};
    std::vector<iso2709::FieldView> fields;
    long long written = 0, deleted = 0, leftOut = 0;
    int skippedFields = 0;
    // show() receives mfn - from, the number of MFNs handled before this one.
    ProgressBar bar(to - from + 1, "records");
    // The records below next_mfn as it was at the start.
    for (long long mfn = from; mfn <= to; ++mfn) {
        bar.show(mfn - from);
        int result = records.read(static_cast<std::int32_t>(mfn), &fields);
        // Deleted records are counted apart from left-out ones and do not affect the exit code.
        if (result == VESKO_PHYSICALLY_DELETED) {
            ++deleted;
            continue;
        }
        bool done = false;
        // Any other read result is treated as an unreadable record, named with its code and left
        // out.
        if (result != VESKO_OK) {
            why = "cannot be read (code " + std::to_string(result) + ")";
        } else {
            done = o.iso2709 ? encoder.encode(fields, encodeOptions, &buffer, &skippedFields, &why)
                             : appendTaggedText(fields, o.encoding, &buffer, &why);
            // Tells the user the option that would let such a record through.
            if (!done && o.iso2709 && encoder.refusedLongTag()) why += " (--skip-long-tags leaves such fields out)";
        }
        if (!done) {
            bar.interrupt();
            std::fprintf(stderr, "veskodb export: MFN %lld: %s; left out\n", mfn, why.c_str());
            ++leftOut;
            continue;
        }
        ++written;
        // Writes only after a successful record and keeps the buffer bounded, failing with exit 1
        // on a short write.
        if (buffer.size() >= kWriteChunk) {
            if (std::fwrite(buffer.data(), 1, buffer.size(), out.get()) != buffer.size()) return failure("cannot write " + o.file);
            buffer.clear();
        }
    }
    bar.finish();
    // Writes the remainder, flushes and closes, checking each step. release() hands the FILE to
    // fclose so the unique_ptr does not close it a second time.
    if (std::fwrite(buffer.data(), 1, buffer.size(), out.get()) != buffer.size() || std::fflush(out.get()) != 0 ||
        std::fclose(out.release()) != 0)
        return failure("cannot write " + o.file);
    std::string summary = "exported " + std::to_string(written) + " records to " + o.file;
    if (deleted > 0) summary += ", passed over " + std::to_string(deleted) + " deleted";
    if (leftOut > 0) summary += ", left out " + std::to_string(leftOut);
    if (skippedFields > 0) summary += ", left out " + std::to_string(skippedFields) + " fields with tags above 999";
    std::fprintf(stderr, "veskodb: %s\n", summary.c_str());
    return leftOut > 0 ? kExitPartly : kExitOk;
}

// Uses the same shared-options pattern as declareImport. --skip-long-tags is accepted only
// together with --iso2709.
Runner declareExport(CLI::App& app) {
    auto o = std::make_shared<ExportOptions>();
    app.add_option("DB", o->db)->required();
    app.add_option("FILE", o->file)->required();
    CLI::Option* iso = app.add_flag("--iso2709", o->iso2709);
    app.add_flag("--skip-long-tags", o->skipLongTags)->needs(iso);
    app.add_option("--from", o->from);
    app.add_option("--to", o->to);
    addEncodingOption(app, &o->encoding);
    return [o] { return runExport(*o); };
}

}  // namespace

// The help strings here are what 'veskodb import --help' and 'veskodb export --help' print.
std::vector<Command> exchangeCommands() {
    return {
        {"import", "append records from tagged text or an ISO 2709 file",
         "NAME\n    veskodb import - append records from a tagged text or ISO 2709 file\n\n"
         "SYNOPSIS\n    veskodb import DB FILE [--encoding utf8|cp1251|cp866]\n"
         "    veskodb import DB FILE --iso2709 [--strict] [--encoding utf8|cp1251|cp866]\n\n"
         "DESCRIPTION\n"
         "    Appends the records of FILE to DB as one batch: they land together when the\n"
         "    command ends, or not at all. The database stores code page 866. A record may\n"
         "    have at most 247 fields and 6500 bytes of field data, and the master file can\n"
         "    grow to about 512 MiB.\n\n"
         "    Without --iso2709, FILE is tagged text, one field a line:\n"
         "        <1000>MFN</1000>     starts a record; MFN is 0 or the database's next MFN\n"
         "        <TAG>text</TAG>       a field, TAG from 1 to 32767 (1000 starts records);\n"
         "                              the closing tag ends the line, so the text may hold\n"
         "                              \"<\" and \">\"; it cannot hold a line break\n"
         "    The text is UTF-8 unless --encoding says otherwise. A malformed line stops the\n"
         "    import with its line number; the database is then left exactly as it was.\n\n"
         "    With --iso2709, FILE is an ISO 2709 exchange file (MARC 21, UNIMARC, RUSMARC):\n"
         "    records one after another, or with line breaks between them, or broken into\n"
         "    lines of 80 characters. Each record becomes a database record: its leader in\n"
         "    field 2709 and each directory entry a field with its tag; control fields (001\n"
         "    to 009) keep their text; data fields keep their two indicators as the first\n"
         "    characters and write \"^\" for the subfield delimiter 0x1F. A record whose\n"
         "    leader says UTF-8 (position 9 \"a\") is read as UTF-8, any other in the page\n"
         "    that --encoding names (UTF-8 when it names none).\n\n"
         "    A record that cannot be taken is named with its number and offset in FILE and\n"
         "    skipped: one whose length, base address or directory contradicts itself, whose\n"
         "    field runs past it or that the file cuts short; one with a tag that is not a\n"
         "    number from 001 to 999, with \"^\" in a data field, with a character that code\n"
         "    page 866 lacks (the field is named), or too large for a database record. The\n"
         "    import then says how many records it took and how many it skipped. --strict\n"
         "    stops at the first such record and imports nothing. On a terminal a progress\n"
         "    bar shows how far a file of 2000 records or more has come.\n\n"
         "EXIT STATUS\n"
         "    0 imported; 1 nothing was imported (the message says why); 2 usage; 3 imported,\n"
         "    but records were skipped.\n\n"
         "    docs/iso2709.md describes the mapping.\n",
         declareImport},
        {"export", "write records to tagged text or an ISO 2709 file",
         "NAME\n    veskodb export - write records to a tagged text or ISO 2709 file\n\n"
         "SYNOPSIS\n    veskodb export DB FILE [--from N] [--to M] [--encoding utf8|cp1251|cp866]\n"
         "    veskodb export DB FILE --iso2709 [--skip-long-tags] [--from N] [--to M]\n"
         "                   [--encoding utf8|cp1251|cp866]\n\n"
         "DESCRIPTION\n"
         "    Writes the records from MFN N (default 1) to M (default the last) to FILE,\n"
         "    UTF-8 unless --encoding says otherwise. Deleted records are passed over.\n\n"
         "    Without --iso2709, FILE is the tagged text that 'veskodb import' reads, every\n"
         "    field included; each record begins with <1000>0</1000>, so the file appends to\n"
         "    any database.\n\n"
         "    With --iso2709, FILE is an ISO 2709 exchange file, the reverse of 'veskodb\n"
         "    import --iso2709': the leader comes from field 2709 (a record without one gets\n"
         "    a leader with blank codes), with the record length, base address and entry\n"
         "    map \"4500\" set anew and position 9 \"a\" for UTF-8 or blank for a single-byte\n"
         "    page; each other field becomes a directory entry and its field, \"^\" in data\n"
         "    fields (tags 010 on) the subfield delimiter 0x1F. A record that 'veskodb\n"
         "    import --iso2709' took is written back byte for byte.\n\n"
         "    ISO 2709 tags go up to 999: a record with a field of a higher tag is left out\n"
         "    and named, unless --skip-long-tags leaves such fields out (and counts them).\n"
         "    A record with a field longer than 9999 bytes in the chosen encoding, or a byte\n"
         "    0x1D or 0x1E in a field, is left out and named too.\n\n"
         "EXIT STATUS\n"
         "    0 written; 1 the database or FILE could not be opened or written; 2 usage;\n"
         "    3 written, but records were left out.\n\n"
         "    docs/iso2709.md describes the mapping.\n",
         declareExport},
    };
}

}  // namespace vesko::tool
