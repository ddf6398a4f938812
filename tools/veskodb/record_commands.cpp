// create, import and dump: making a database and moving records in and out as
// tagged text.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "command.h"
#include "database_writer.h"
#include "tagged_text.h"
#include "vesko32.h"

namespace vesko::tool {
namespace {

struct HandleCloser {
    void operator()(MstHandle* h) const { isisclosemst(h); }
};

int runCreate(const std::vector<std::string>& argv) {
    Arguments args;
    std::string error;
    if (!args.parse(argv, {}, &error)) return usageError("create", error);
    if (args.positional.size() != 1) return usageError("create", "expected one database path");
    if (!DatabaseWriter::create(args.positional[0], &error)) return failure(error);
    return kExitOk;
}

int runImport(const std::vector<std::string>& argv) {
    Arguments args;
    std::string error;
    Encoding encoding;
    if (!args.parse(argv, {"encoding"}, &error) || !parseEncoding(args, &encoding, &error))
        return usageError("import", error);
    if (args.positional.size() != 2) return usageError("import", "expected a database path and a file");
    const std::string& db = args.positional[0];
    const std::string& file = args.positional[1];

    std::ifstream in(file, std::ios::binary);
    if (!in) return failure("cannot open " + file);
    DatabaseWriter writer;
    if (!writer.open(db, &error) || !writer.begin(&error)) return failure(error);

    // Everything lands at once at the end, or nothing does.
    auto stop = [&](long lineNumber, const std::string& why) {
        writer.rollback();
        return failure(file + ":" + std::to_string(lineNumber) + ": " + why + "; nothing was imported");
    };
    Record record;
    bool inRecord = false;
    long count = 0, lineNumber = 0;
    auto finishRecord = [&]() -> bool {
        if (!inRecord) return true;
        ++count;
        return writer.append(record, &error);
    };
    std::string line;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        auto parsed = parseTaggedLine(line, &error);
        if (!parsed) return stop(lineNumber, error);
        if (parsed->startsRecord()) {
            if (!finishRecord()) return stop(lineNumber, error);
            std::int64_t mfn = recordStartMfn(*parsed);
            if (mfn != 0 && mfn != writer.nextMfn())
                return stop(lineNumber, "MFN " + std::to_string(mfn) + " is neither 0 nor the next MFN " +
                                            std::to_string(writer.nextMfn()));
            record = Record{};
            inRecord = true;
            continue;
        }
        if (!inRecord) return stop(lineNumber, "a field before the first <1000> line");
        Field field{parsed->tag, {}};
        if (!toDatabaseText(parsed->text, encoding, &field.text))
            return stop(lineNumber, "the text is not valid in the input encoding or holds a character the database's code page lacks");
        record.fields.push_back(std::move(field));
    }
    if (in.bad()) return stop(lineNumber, "read error");
    if (!finishRecord()) return stop(lineNumber, error);
    if (!writer.commit(&error)) return failure(error + "; nothing was imported");
    std::fprintf(stderr, "veskodb: imported %ld records into %s\n", count, db.c_str());
    return kExitOk;
}

int runDump(const std::vector<std::string>& argv) {
    Arguments args;
    std::string error;
    Encoding encoding;
    long long from, to;
    if (!args.parse(argv, {"from", "to", "encoding"}, &error) || !parseEncoding(args, &encoding, &error) ||
        !args.number("from", 1, &from, &error) || !args.number("to", INT32_MAX, &to, &error))
        return usageError("dump", error);
    if (args.positional.size() != 1) return usageError("dump", "expected one database path");

    std::unique_ptr<MstHandle, HandleCloser> h(isisinitmst(args.positional[0].c_str(), 0));
    if (!h) return failure("cannot open " + args.positional[0]);
    std::int32_t next = isismaxmfn(h.get());
    if (next < 1) return failure("cannot read the control record of " + args.positional[0]);
    to = std::min<long long>(to, next - 1);
    std::string dump(VESKO_DUMP_SIZE, '\0');
    int status = kExitOk;
    for (long long mfn = std::max(1LL, from); mfn <= to; ++mfn) {
        int result = isisrecord(h.get(), static_cast<std::int32_t>(mfn));
        if (result == VESKO_PHYSICALLY_DELETED) {
            std::fprintf(stderr, "veskodb: MFN %lld is deleted; left out\n", mfn);
            continue;
        }
        if (result < 0) {
            std::fprintf(stderr, "veskodb: MFN %lld cannot be read (code %d)\n", mfn, result);
            status = kExitFailed;
            continue;
        }
        if (result == VESKO_LOGICALLY_DELETED) std::fprintf(stderr, "veskodb: MFN %lld is marked deleted\n", mfn);
        isisrecdump(h.get(), dump.data());
        // The dump ends its lines with CR LF; the text file uses the platform's LF.
        std::string text;
        for (const char* p = dump.c_str(); *p; ++p)
            if (!(p[0] == '\r' && p[1] == '\n')) text += *p;
        std::string out = fromWindowText(text, encoding);
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return status;
}

// delete and undelete: one MFN after another, each reported when it cannot be done.
int changeDeletion(const std::vector<std::string>& argv, const char* name, int32_t (*change)(MstHandle*, int32_t)) {
    Arguments args;
    std::string error;
    if (!args.parse(argv, {}, &error)) return usageError(name, error);
    if (args.positional.size() < 2) return usageError(name, "expected a database path and MFNs");
    std::vector<std::int32_t> mfns;
    for (std::size_t i = 1; i < args.positional.size(); ++i) {
        char* end = nullptr;
        long long mfn = std::strtoll(args.positional[i].c_str(), &end, 10);
        if (args.positional[i].empty() || *end != '\0' || mfn < 1 || mfn > INT32_MAX)
            return usageError(name, "\"" + args.positional[i] + "\" is not an MFN");
        mfns.push_back(static_cast<std::int32_t>(mfn));
    }
    std::unique_ptr<MstHandle, HandleCloser> h(isisinitmst(args.positional[0].c_str(), 2));
    if (!h) return failure("cannot open " + args.positional[0] + " for writing");
    int status = kExitOk;
    for (std::int32_t mfn : mfns) {
        int32_t result = change(h.get(), mfn);
        if (result == 0) continue;
        status = kExitFailed;
        const char* why = result == VESKO_OUT_OF_RANGE ? "no such record"
                          : result == -2              ? (change == isisdelete ? "already deleted" : "not deleted")
                                                      : "write failed";
        std::fprintf(stderr, "veskodb %s: MFN %d: %s\n", name, mfn, why);
    }
    return status;
}

int runDelete(const std::vector<std::string>& argv) { return changeDeletion(argv, "delete", isisdelete); }
int runUndelete(const std::vector<std::string>& argv) { return changeDeletion(argv, "undelete", isisundelete); }

int runLocks(const std::vector<std::string>& argv) {
    Arguments args;
    std::string error;
    if (!args.parse(argv, {}, &error)) return usageError("locks", error);
    if (args.positional.size() != 1) return usageError("locks", "expected one database path");
    std::unique_ptr<MstHandle, HandleCloser> h(isisinitmst(args.positional[0].c_str(), 0));
    if (!h) return failure("cannot open " + args.positional[0]);
    int32_t writeLock = 0, entryLocks = 0;
    isislockinfo(h.get(), &writeLock, &entryLocks);
    std::printf("write_lock %d\nentry_locks %d\n", writeLock, entryLocks);
    return kExitOk;
}

int runUnlock(const std::vector<std::string>& argv) {
    Arguments args;
    std::string error;
    if (!args.parse(argv, {}, &error)) return usageError("unlock", error);
    if (args.positional.size() != 1) return usageError("unlock", "expected one database path");
    std::unique_ptr<MstHandle, HandleCloser> h(isisinitmst(args.positional[0].c_str(), 2));
    if (!h) return failure("cannot open " + args.positional[0] + " for writing");
    return isisunlock(h.get()) == 0 ? kExitOk : failure("cannot write the control record");
}

}  // namespace

std::vector<Command> recordCommands() {
    return {
        {"create", "create an empty database",
         "NAME\n    veskodb create - create an empty database\n\n"
         "SYNOPSIS\n    veskodb create DB\n\n"
         "DESCRIPTION\n    Writes DB.mst with a control record whose next MFN is 1, and an empty DB.xrf.\n"
         "    Existing files of that name are replaced.\n",
         runCreate},
        {"import", "append records from tagged text",
         "NAME\n    veskodb import - append records from a tagged text file\n\n"
         "SYNOPSIS\n    veskodb import DB FILE [--encoding utf8|cp1251|cp866]\n\n"
         "DESCRIPTION\n"
         "    Reads FILE, one field a line:\n"
         "        <1000>MFN</1000>     starts a record; MFN is 0 or the database's next MFN\n"
         "        <TAG>text</TAG>       a field, TAG from 1 to 32767 (1000 starts records);\n"
         "                              the closing tag ends the line, so the text may hold\n"
         "                              \"<\" and \">\"; it cannot hold a line break\n"
         "    and appends the records. The text is UTF-8 unless --encoding says otherwise; the\n"
         "    database stores code page 866. A record may have at most 247 fields and 6500\n"
         "    bytes of field data, and the master file can grow to about 512 MiB.\n\n"
         "    A malformed line stops the import with its line number; the database is then\n"
         "    left exactly as it was before.\n",
         runImport},
        {"dump", "print records as tagged text",
         "NAME\n    veskodb dump - print records as tagged text\n\n"
         "SYNOPSIS\n    veskodb dump DB [--from N] [--to M] [--encoding utf8|cp1251|cp866]\n\n"
         "DESCRIPTION\n"
         "    Prints the records from MFN N (default 1) to M (default the last) in the format\n"
         "    that 'veskodb import' reads, UTF-8 unless --encoding says otherwise. Deleted\n"
         "    records are left out and named on standard error.\n",
         runDump},
        {"delete", "mark records deleted",
         "NAME\n    veskodb delete - mark records logically deleted\n\n"
         "SYNOPSIS\n    veskodb delete DB MFN...\n\n"
         "DESCRIPTION\n    Marks each record deleted in DB.xrf; the record itself stays and 'undelete'\n"
         "    restores it. An MFN that does not exist or is already deleted is named on\n"
         "    standard error and the exit status is 1; the others are still done.\n",
         runDelete},
        {"undelete", "restore deleted records",
         "NAME\n    veskodb undelete - restore logically deleted records\n\n"
         "SYNOPSIS\n    veskodb undelete DB MFN...\n\n"
         "DESCRIPTION\n    Undoes 'delete'. Records marked physically deleted cannot be restored.\n",
         runUndelete},
        {"locks", "show the database-wide locks",
         "NAME\n    veskodb locks - show the database-wide locks\n\n"
         "SYNOPSIS\n    veskodb locks DB\n\n"
         "DESCRIPTION\n    Prints write_lock (above 0 while the database's write lock is held) and\n"
         "    entry_locks (the number of data-entry locks held), as kept in DB.mst.\n",
         runLocks},
        {"unlock", "clear the database-wide locks",
         "NAME\n    veskodb unlock - clear the database-wide locks\n\n"
         "SYNOPSIS\n    veskodb unlock DB\n\n"
         "DESCRIPTION\n    Sets write_lock and entry_locks to 0: the way out of locks left behind by a\n"
         "    program that ended without releasing them. Record locks are not touched.\n",
         runUnlock},
    };
}

}  // namespace vesko::tool
