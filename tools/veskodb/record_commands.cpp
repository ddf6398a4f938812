// create, dump, delete, undelete, locks and unlock: making a database, printing its
// records as tagged text and changing their state.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <memory>

#include "command.h"
#include "database_writer.h"
#include "vesko32.h"

namespace vesko::tool {
namespace {

// Lets unique_ptr close an engine handle with isisclosemst on every return path of the commands
// below.
struct HandleCloser {
    void operator()(MstHandle* h) const { isisclosemst(h); }
};

Runner declareCreate(CLI::App& app) {
    // The option value lives in a shared_ptr: CLI fills it while parsing, and the runner, called
    // later, holds its own copy of the pointer.
    auto db = std::make_shared<std::string>();
    app.add_option("DB", *db)->required();
    return [db] {
        std::string error;
        if (!DatabaseWriter::create(*db, &error)) return failure(error);
        return kExitOk;
    };
}

struct DumpOptions {
    std::string db;
    // With no --to the range runs to INT32_MAX, which runDump cuts down to the last record, so the
    // default is the whole database.
    long long from = 1, to = INT32_MAX;
    Encoding encoding = Encoding::Utf8;
};

int runDump(const DumpOptions& o) {
    std::unique_ptr<MstHandle, HandleCloser> h(isisinitmst(o.db.c_str(), 0));
    if (!h) return failure("cannot open " + o.db);
    std::int32_t next = isismaxmfn(h.get());
    if (next < 1) return failure("cannot read the control record of " + o.db);
    // next is the MFN the next new record would get, so the last record is next - 1: with next 51
    // and --to 100, records 1 to 50 are read.
    const long long to = std::min<long long>(o.to, next - 1);
    std::string dump(VESKO_DUMP_SIZE, '\0');
    int status = kExitOk;
    // A --from below 1 starts at 1; when from lies above to, the loop never runs and the exit
    // status stays 0.
    for (long long mfn = std::max(1LL, o.from); mfn <= to; ++mfn) {
        int result = isisrecord(h.get(), static_cast<std::int32_t>(mfn));
        // A physically deleted record is only named and leaves the status alone; any other
        // negative code marks the run failed, but the remaining MFNs are still dumped.
        if (result == VESKO_PHYSICALLY_DELETED) {
            std::fprintf(stderr, "veskodb: MFN %lld is deleted; left out\n", mfn);
            continue;
        }
        if (result < 0) {
            std::fprintf(stderr, "veskodb: MFN %lld cannot be read (code %d)\n", mfn, result);
            status = kExitFailed;
            continue;
        }
        // A logically deleted record is still dumped; only a note goes to standard error.
        if (result == VESKO_LOGICALLY_DELETED) std::fprintf(stderr, "veskodb: MFN %lld is marked deleted\n", mfn);
        // The loop below reads the dump only up to its first zero byte.
        isisrecdump(h.get(), dump.data());
        // The dump ends its lines with CR LF; the text file uses the platform's LF.
        std::string text;
        // Drops each CR that stands just before an LF; a lone CR is kept. Reading p[1] stays
        // inside the text, because p[0] is not the terminating zero.
        for (const char* p = dump.c_str(); *p; ++p)
            if (!(p[0] == '\r' && p[1] == '\n')) text += *p;
        // The dump comes out in the Windows code page and is converted to the chosen output
        // encoding.
        std::string out = fromWindowText(text, o.encoding);
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return status;
}

Runner declareDump(CLI::App& app) {
    auto o = std::make_shared<DumpOptions>();
    app.add_option("DB", o->db)->required();
    app.add_option("--from", o->from);
    app.add_option("--to", o->to);
    addEncodingOption(app, &o->encoding);
    return [o] { return runDump(*o); };
}

// delete and undelete: one MFN after another, each reported when it cannot be done.
int changeDeletion(const std::string& db, const std::vector<std::string>& mfnTexts, const char* name,
                   int32_t (*change)(MstHandle*, int32_t)) {
    // Every MFN is parsed before the database is opened, so one bad argument ends with a usage
    // error before any record is changed.
    std::vector<std::int32_t> mfns;
    for (const std::string& text : mfnTexts) {
        char* end = nullptr;
        long long mfn = std::strtoll(text.c_str(), &end, 10);
        // The end pointer check refuses trailing text such as "12a", and the range check refuses
        // 0, negative values and anything above INT32_MAX; "007" passes as 7.
        if (text.empty() || *end != '\0' || mfn < 1 || mfn > INT32_MAX)
            return usageError(name, "\"" + text + "\" is not an MFN");
        mfns.push_back(static_cast<std::int32_t>(mfn));
    }
    // Mode 2 opens the database for writing, as the failure message below says.
    std::unique_ptr<MstHandle, HandleCloser> h(isisinitmst(db.c_str(), 2));
    if (!h) return failure("cannot open " + db + " for writing");
    int status = kExitOk;
    for (std::int32_t mfn : mfns) {
        int32_t result = change(h.get(), mfn);
        // A failure at one MFN sets exit status 1 but does not stop the others.
        if (result == 0) continue;
        status = kExitFailed;
        // -2 means "already deleted" for isisdelete and "not deleted" for isisundelete; comparing
        // the function pointer picks the wording.
        const char* why = result == VESKO_OUT_OF_RANGE ? "no such record"
                          : result == -2              ? (change == isisdelete ? "already deleted" : "not deleted")
                                                      : "write failed";
        std::fprintf(stderr, "veskodb %s: MFN %d: %s\n", name, mfn, why);
    }
    return status;
}

struct DeletionOptions {
    std::string db;
    std::vector<std::string> mfns;
};

Runner declareDeletion(CLI::App& app, const char* name, int32_t (*change)(MstHandle*, int32_t)) {
    auto o = std::make_shared<DeletionOptions>();
    app.add_option("DB", o->db)->required();
    app.add_option("MFN", o->mfns)->required();
    // name is a string literal and change a plain function, so capturing both by value keeps them
    // valid for the runner.
    return [o, name, change] { return changeDeletion(o->db, o->mfns, name, change); };
}

Runner declareDelete(CLI::App& app) { return declareDeletion(app, "delete", isisdelete); }
Runner declareUndelete(CLI::App& app) { return declareDeletion(app, "undelete", isisundelete); }

Runner declareLocks(CLI::App& app) {
    auto db = std::make_shared<std::string>();
    app.add_option("DB", *db)->required();
    return [db] {
        // Mode 0 is enough here: the counts are only read.
        std::unique_ptr<MstHandle, HandleCloser> h(isisinitmst(db->c_str(), 0));
        if (!h) return failure("cannot open " + *db);
        int32_t writeLock = 0, entryLocks = 0;
        isislockinfo(h.get(), &writeLock, &entryLocks);
        std::printf("write_lock %d\nentry_locks %d\n", writeLock, entryLocks);
        return kExitOk;
    };
}

struct UnlockOptions {
    std::string db;
    bool records = false;
};

Runner declareUnlock(CLI::App& app) {
    auto o = std::make_shared<UnlockOptions>();
    app.add_option("DB", o->db)->required();
    app.add_flag("--records", o->records);
    return [o] {
        std::unique_ptr<MstHandle, HandleCloser> h(isisinitmst(o->db.c_str(), 2));
        if (!h) return failure("cannot open " + o->db + " for writing");
        // The database-wide locks are cleared first; the record-lock pass below relies on that.
        if (isisunlock(h.get()) != 0) return failure("cannot write the control record");
        if (!o->records) return kExitOk;
        // With the database-wide locks clear, isisrunlock clears a record's lock (0), finds
        // none (3) or no record to hold one (2: physically deleted).
        long long cleared = 0;
        // last is fixed once, before any lock is cleared; in an empty database (next MFN 1) last
        // is 0 and the loop does nothing.
        for (std::int32_t mfn = 1, last = isismaxmfn(h.get()) - 1; mfn <= last; ++mfn) {
            const std::int32_t result = isisrunlock(h.get(), mfn);
            if (result == 0) {
                ++cleared;
                std::fprintf(stderr, "veskodb: MFN %d: its record lock cleared\n", mfn);
            } else if (result != 3 && result != 2) {
                return failure("cannot clear the lock of MFN " + std::to_string(mfn));
            }
        }
        std::fprintf(stderr, "veskodb: %lld record locks cleared\n", cleared);
        return kExitOk;
    };
}

}  // namespace

// Each entry gives a command's name, its one-line summary, its manual text and the function that
// declares its options and returns its runner.
std::vector<Command> recordCommands() {
    return {
        {"create", "create an empty database",
         "NAME\n    veskodb create - create an empty database\n\n"
         "SYNOPSIS\n    veskodb create DB\n\n"
         "DESCRIPTION\n    Writes DB.mst with a control record whose next MFN is 1, and an empty DB.xrf.\n"
         "    Existing files of that name are replaced.\n",
         declareCreate},
        {"dump", "print records as tagged text",
         "NAME\n    veskodb dump - print records as tagged text\n\n"
         "SYNOPSIS\n    veskodb dump DB [--from N] [--to M] [--encoding utf8|cp1251|cp866]\n\n"
         "DESCRIPTION\n"
         "    Prints the records from MFN N (default 1) to M (default the last) in the format\n"
         "    that 'veskodb import' reads, UTF-8 unless --encoding says otherwise. Deleted\n"
         "    records are left out and named on standard error.\n",
         declareDump},
        {"delete", "mark records deleted",
         "NAME\n    veskodb delete - mark records logically deleted\n\n"
         "SYNOPSIS\n    veskodb delete DB MFN...\n\n"
         "DESCRIPTION\n    Marks each record deleted in DB.xrf; the record itself stays and 'undelete'\n"
         "    restores it. An MFN that does not exist or is already deleted is named on\n"
         "    standard error and the exit status is 1; the others are still done.\n",
         declareDelete},
        {"undelete", "restore deleted records",
         "NAME\n    veskodb undelete - restore logically deleted records\n\n"
         "SYNOPSIS\n    veskodb undelete DB MFN...\n\n"
         "DESCRIPTION\n    Undoes 'delete'. Records marked physically deleted cannot be restored.\n",
         declareUndelete},
        {"locks", "show the database-wide locks",
         "NAME\n    veskodb locks - show the database-wide locks\n\n"
         "SYNOPSIS\n    veskodb locks DB\n\n"
         "DESCRIPTION\n    Prints write_lock (above 0 while the database's write lock is held) and\n"
         "    entry_locks (the number of data-entry locks held), as kept in DB.mst.\n",
         declareLocks},
        {"unlock", "clear the database-wide locks, and the record locks too",
         "NAME\n    veskodb unlock - clear the database-wide locks, and the record locks too\n\n"
         "SYNOPSIS\n    veskodb unlock DB [--records]\n\n"
         "DESCRIPTION\n    Sets write_lock and entry_locks to 0: the way out of locks left behind by a\n"
         "    program that ended without releasing them. With --records it also clears\n"
         "    every record lock left set (the sign of a record's stored length), naming\n"
         "    each MFN on standard error. A record lock belongs to no process (any program\n"
         "    may release it), so one left by a program that was killed stays until this\n"
         "    or an isisrunlock of that record; 'veskodb check' names each one.\n",
         declareUnlock},
    };
}

}  // namespace vesko::tool
