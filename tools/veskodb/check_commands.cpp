// check and recover: finding the faults of a database, and rebuilding its
// cross-reference file from its master file.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "codepage.h"
#include "command.h"
#include "cross_reference_recovery.h"
#include "database_check.h"

namespace vesko::tool {
namespace {

// The values the command line fills in. They are set while the arguments are parsed, after
// declareCheck has returned, and read when the runner runs; index only counts together with deep,
// which the runner enforces.
struct CheckCommandOptions {
    std::string db, index;
    bool deep = false, json = false;
};

// Names where a fault lies for the text report. The file is appended to db as it stands, so it
// carries its own suffix. A negative offset and an MFN of zero or below mean that part does not
// apply and is left out: db "books", file ".mst", offset 1024 and MFN 0 give "books.mst byte
// 1024".
std::string placeOf(const std::string& db, const CheckFault& f) {
    std::string place = db + f.file;
    if (f.offset >= 0) place += " byte " + std::to_string(f.offset);
    if (f.mfn > 0) place += " MFN " + std::to_string(f.mfn);
    return place;
}

// The closing line of the text report. The term and posting counts appear only when the report
// found an inverted file, and the word takes the singular only for exactly one: 1 gives "1 fault",
// while 0 and 2 give "0 faults" and "2 faults".
std::string countsLine(const std::string& db, const CheckReport& r) {
    const CheckCounts& c = r.counts;
    auto n = [](std::int64_t v) { return std::to_string(v); };
    std::string line = "checked " + db + ": " + n(c.records) + " records (" + n(c.active) + " active, " +
                       n(c.logicallyDeleted) + " logically deleted, " + n(c.physicallyDeleted) +
                       " physically deleted, " + n(c.neverWritten) + " never written), " + n(c.unreachableRecords) +
                       " unreachable records (" + n(c.unreachableBytes) + " bytes), ";
    line += r.invertedFile ? n(c.terms) + " terms, " + n(c.postings) + " postings" : "no inverted file";
    if (r.deep) line += ", compared with the records";
    line += "; " + n(c.faults) + (c.faults == 1 ? " fault" : " faults");
    return line;
}

void printJson(const std::string& db, const CheckReport& r) {
    // ordered_json keeps members in the order they are set here, so the object lists them as the
    // manual page describes rather than sorted by name.
    nlohmann::ordered_json out;
    out["database"] = db;
    out["sound"] = r.sound();
    out["invertedFile"] = r.invertedFile;
    out["deep"] = r.deep;
    const CheckCounts& c = r.counts;
    out["counts"] = {{"records", c.records},
                     {"active", c.active},
                     {"logicallyDeleted", c.logicallyDeleted},
                     {"physicallyDeleted", c.physicallyDeleted},
                     {"neverWritten", c.neverWritten},
                     {"unreachableRecords", c.unreachableRecords},
                     {"unreachableBytes", c.unreachableBytes},
                     {"terms", c.terms},
                     {"postings", c.postings},
                     {"faults", c.faults}};
    // Set to an empty array first, so a sound report still prints "faults": [] and a reader always
    // finds an array.
    out["faults"] = nlohmann::ordered_json::array();
    for (const CheckFault& f : r.faults) {
        // Offset, MFN and term are added by the same tests as placeOf, so a fault carries only the
        // members that apply; the term goes through dosToUtf8 because nlohmann's dump expects
        // UTF-8 strings.
        nlohmann::ordered_json fault = {{"kind", f.kind}, {"file", db + f.file}};
        if (f.offset >= 0) fault["offset"] = f.offset;
        if (f.mfn > 0) fault["mfn"] = f.mfn;
        if (!f.term.empty()) fault["term"] = dosToUtf8(f.term);
        fault["message"] = f.message;
        out["faults"].push_back(std::move(fault));
    }
    out["notes"] = r.notes;
    std::printf("%s\n", out.dump(2).c_str());
}

int runCheck(const CheckCommandOptions& o) {
    CheckOptions options;
    options.deep = o.deep;
    options.indexDefinition = o.index;
    std::unique_ptr<ProgressBar> bar;
    // The bar is made at the first report of progress, once the total is known, so a check that
    // never reports makes no bar; the report with done equal to total closes it.
    options.progress = [&bar](std::int64_t done, std::int64_t total) {
        if (!bar) bar = std::make_unique<ProgressBar>(total, "bytes");
        if (done == total) bar->finish();
        else bar->show(done);
    };
    CheckReport report;
    std::string error;
    const bool ran = checkDatabase(o.db, options, &report, &error);
    // Closed again after the check, which also covers a check that stopped before reporting its
    // last step, so the bar is finished before the report or the error is printed.
    if (bar) bar->finish();
    if (!ran) return failure(error);
    if (o.json) {
        printJson(o.db, report);
    } else {
        for (const CheckFault& f : report.faults)
            std::printf("%s: %s: %s\n", placeOf(o.db, f).c_str(), f.kind.c_str(), f.message.c_str());
        // report.faults may hold fewer faults than counts.faults counts (the manual page gives
        // 1000 as the most listed); the rest are only counted. With 1250 counted and 1000 listed
        // this prints "... and 250 faults more".
        if (report.counts.faults > static_cast<std::int64_t>(report.faults.size()))
            std::printf("... and %lld faults more\n",
                        static_cast<long long>(report.counts.faults - static_cast<std::int64_t>(report.faults.size())));
        for (const std::string& note : report.notes) std::printf("note: %s\n", note.c_str());
        std::printf("%s\n", countsLine(o.db, report).c_str());
    }
    // The exit status follows sound() alone, whether JSON or text was printed.
    return report.sound() ? kExitOk : kExitFaults;
}

Runner declareCheck(CLI::App& app) {
    // The options live in a shared_ptr: CLI11 writes into the bound members when it parses, after
    // this function has returned, and the runner's copy of the pointer keeps them alive until it
    // runs.
    auto o = std::make_shared<CheckCommandOptions>();
    app.add_option("DB", o->db)->required();
    app.add_flag("--deep", o->deep);
    app.add_flag("--json", o->json);
    app.add_option("--index", o->index);
    return [o] {
        // This rule ties two options together, so it is checked when the runner runs, after
        // parsing; the check itself never starts then.
        if (!o->index.empty() && !o->deep) return usageError("check", "--index goes with --deep");
        return runCheck(*o);
    };
}

// Same lazy progress bar as runCheck. Everything recover says goes to standard error, the lost
// MFNs one a line before the summary line, and standard output stays empty.
int runRecover(const std::string& db) {
    std::unique_ptr<ProgressBar> bar;
    auto progress = [&bar](std::int64_t done, std::int64_t total) {
        if (!bar) bar = std::make_unique<ProgressBar>(total, "bytes");
        if (done == total) bar->finish();
        else bar->show(done);
    };
    RecoveryReport report;
    std::string error;
    if (!recoverCrossReference(db, progress, &report, &error)) return failure(error + "; " + db + ".xrf was left as it was");
    for (std::int32_t mfn : report.lost)
        std::fprintf(stderr, "veskodb: MFN %d: its record was not found; marked physically deleted\n", mfn);
    std::fprintf(stderr,
                 "veskodb: recovered %s.xrf: %lld records placed (%lld of them logically deleted), %lld physically "
                 "deleted kept, %lld never written, %lld lost; passed over: %lld older copies, %lld records of a "
                 "batch never committed, %lld unreadable bytes\n",
                 db.c_str(), static_cast<long long>(report.placed), static_cast<long long>(report.logicallyDeleted),
                 static_cast<long long>(report.physicallyDeleted), static_cast<long long>(report.neverWritten),
                 static_cast<long long>(report.lost.size()), static_cast<long long>(report.olderCopies),
                 static_cast<long long>(report.uncommitted), static_cast<long long>(report.unreadableBytes));
    // Lost records make the run only partly successful, kExitPartly (3 on the manual page), even
    // though the new file was written.
    return report.lost.empty() ? kExitOk : kExitPartly;
}

Runner declareRecover(CLI::App& app) {
    // Held by a shared_ptr for the same reason as in declareCheck.
    auto db = std::make_shared<std::string>();
    app.add_option("DB", *db)->required();
    return [db] { return runRecover(*db); };
}

}  // namespace

// Each entry gives the command's name, its one-line summary, its manual page and the function that
// declares its options and returns its runner; the EXIT STATUS sections there have to match the
// codes runCheck and runRecover return.
std::vector<Command> checkCommands() {
    return {
        {"check", "find every fault of a database's files",
         "NAME\n    veskodb check - find every fault of a database's files\n\n"
         "SYNOPSIS\n    veskodb check DB [--deep [--index DEFINITION]] [--json]\n\n"
         "DESCRIPTION\n"
         "    Reads the whole database and names every fault with its place: the file, the\n"
         "    byte within it, the MFN or the term. It only reads, and is meant for a\n"
         "    database that no program writes meanwhile.\n\n"
         "    DB.mst and DB.xrf: the control record and next_mfn; every cross-reference\n"
         "    pointer (it reaches a record of its MFN, or is a mark of a deleted record);\n"
         "    every record's leader, directory and field data (the lengths add up, the\n"
         "    fields lie inside the record, the tags are 1 to 32767); the database-wide\n"
         "    locks and record locks left set. Records that no pointer reaches (older\n"
         "    copies, batches of an import that never ended) are counted as space lost,\n"
         "    and are no fault, unless their MFN has no pointer at all.\n\n"
         "    The inverted file, when there is one: the control file DB.cnt; in both\n"
         "    dictionaries the order of keys in nodes and leaves and the chain of leaves;\n"
         "    every term's segments of postings (headers, counts against the size of\n"
         "    DB.ifp, postings ascending, MFNs below next_mfn).\n\n"
         "    --deep also builds the terms anew from the records by the database's index\n"
         "    definition (DB.idx beside the database, or DEFINITION) and compares them\n"
         "    with the inverted file term by term and posting by posting, naming the first\n"
         "    20 differences.\n\n"
         "    The report names one fault a line (file, byte, MFN, kind and what is wrong),\n"
         "    then remarks that are no faults (\"note:\"), and ends with one line of counts.\n"
         "    --json prints the same as one JSON object: database, sound, invertedFile,\n"
         "    deep, counts, faults (each with kind, file, offset, mfn, term, message;\n"
         "    the place's members only where they apply) and notes. At most 1000 faults\n"
         "    are listed; all are counted. On a terminal a progress bar shows how far\n"
         "    the check has come.\n\n"
         "    'veskodb recover' mends a cross-reference file; 'veskodb unlock' clears\n"
         "    the database-wide locks, with --records the record locks too; 'veskodb\n"
         "    index' builds the inverted file anew. docs/durability.md says which faults\n"
         "    a killed writer can leave, and which of these mends each.\n\n"
         "EXIT STATUS\n"
         "    0 no fault; 4 faults were found; 1 the check could not run (the files cannot\n"
         "    be opened or read, or --deep has no index definition); 2 usage.\n",
         declareCheck},
        {"recover", "rebuild the cross-reference file from the master file",
         "NAME\n    veskodb recover - rebuild the cross-reference file from the master file\n\n"
         "SYNOPSIS\n    veskodb recover DB\n\n"
         "DESCRIPTION\n"
         "    Walks DB.mst from front to back and gives every MFN below next_mfn the place\n"
         "    of its newest record, the one furthest into the file (records are only ever\n"
         "    appended). Where no record can be read the walk goes on byte by byte. Records\n"
         "    of MFNs not below next_mfn belong to a batch that never ended, and are passed\n"
         "    over. Logical and physical deletions are taken over from the old DB.xrf as\n"
         "    far as it can be read; an MFN that the old file pointed to but whose record\n"
         "    is not found is marked physically deleted and named on standard error.\n\n"
         "    The new file is written as DB.xrf.new, synced and renamed over DB.xrf: a kill\n"
         "    at any moment leaves the old file or the new one. Imports wait while it runs;\n"
         "    no other program may have the database open. Run 'veskodb check DB' after it.\n\n"
         "EXIT STATUS\n"
         "    0 recovered; 3 recovered, but records were lost (each MFN named); 1 DB.mst\n"
         "    cannot be read or the new file cannot be written (the old one stays); 2 usage.\n",
         declareRecover},
    };
}

}  // namespace vesko::tool
