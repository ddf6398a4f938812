// create, import and dump: making a database and moving records in and out as
// tagged text.
#include <algorithm>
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
    };
}

}  // namespace vesko::tool
