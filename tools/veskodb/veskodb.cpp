// veskodb: creates databases and works on them through the engine.
#include <cstdio>
#include <cstring>
#include <iostream>

#include "codepage.h"
#include "command.h"

namespace vesko::tool {

bool Arguments::parse(const std::vector<std::string>& args, const std::vector<std::string>& known, std::string* error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) != 0 || arg == "--") {
            positional.push_back(arg);
            continue;
        }
        std::string name = arg.substr(2);
        bool isKnown = false;
        for (const std::string& k : known) isKnown |= k == name;
        if (!isKnown) {
            *error = "unknown option " + arg;
            return false;
        }
        if (i + 1 >= args.size()) {
            *error = "option " + arg + " needs a value";
            return false;
        }
        options[name] = args[++i];
    }
    return true;
}

bool Arguments::number(const std::string& name, long long fallback, long long* value, std::string* error) const {
    auto it = options.find(name);
    if (it == options.end()) {
        *value = fallback;
        return true;
    }
    char* end = nullptr;
    *value = std::strtoll(it->second.c_str(), &end, 10);
    if (it->second.empty() || *end != '\0') {
        *error = "--" + name + " takes a whole number, not \"" + it->second + "\"";
        return false;
    }
    return true;
}

bool parseEncoding(const Arguments& args, Encoding* encoding, std::string* error) {
    auto it = args.options.find("encoding");
    std::string name = it == args.options.end() ? "utf8" : it->second;
    if (name == "utf8") *encoding = Encoding::Utf8;
    else if (name == "cp1251") *encoding = Encoding::Cp1251;
    else if (name == "cp866") *encoding = Encoding::Cp866;
    else {
        *error = "--encoding takes utf8, cp1251 or cp866, not \"" + name + "\"";
        return false;
    }
    return true;
}

bool toDatabaseText(const std::string& text, Encoding encoding, std::string* out) {
    switch (encoding) {
    case Encoding::Utf8: return utf8ToDos(text, out);
    case Encoding::Cp1251:
        *out = text;
        winToDos(out->data(), out->size());
        return true;
    case Encoding::Cp866: *out = text; return true;
    }
    return false;
}

std::string fromWindowText(const std::string& text1251, Encoding encoding) {
    if (encoding == Encoding::Utf8) return win1251ToUtf8(text1251);
    std::string out = text1251;
    if (encoding == Encoding::Cp866) winToDos(out.data(), out.size());
    return out;
}

int usageError(const char* command, const std::string& message) {
    std::fprintf(stderr, "veskodb %s: %s\nTry 'veskodb %s --help'.\n", command, message.c_str(), command);
    return kExitUsage;
}

int failure(const std::string& message) {
    std::fprintf(stderr, "veskodb: %s\n", message.c_str());
    return kExitFailed;
}

const std::vector<Command>& commands() {
    static const std::vector<Command> all = [] {
        std::vector<Command> list;
        for (auto group : {recordCommands, termCommands, formatCommands}) {
            std::vector<Command> more = group();
            list.insert(list.end(), more.begin(), more.end());
        }
        return list;
    }();
    return all;
}

}  // namespace vesko::tool

namespace {

void printOverview() {
    std::printf(
        "NAME\n"
        "    veskodb - create, fill and inspect databases of the catalogue engine\n\n"
        "SYNOPSIS\n"
        "    veskodb COMMAND [ARGUMENTS]\n"
        "    veskodb COMMAND --help\n\n"
        "DESCRIPTION\n"
        "    A database is named by its path without extension (DB below); its files are\n"
        "    DB.mst (records), DB.xrf (where each record lies) and, once indexed, the\n"
        "    inverted file DB.cnt, .n01, .l01, .n02, .l02 and .ifp (terms and postings).\n\n"
        "COMMANDS\n");
    for (const auto& c : vesko::tool::commands()) std::printf("    %-10s %s\n", c.name, c.summary);
    std::printf(
        "\nEXIT STATUS\n"
        "    0 success, 1 the work failed (the message says why), 2 a wrong command line.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        printOverview();
        return argc < 2 ? vesko::tool::kExitUsage : vesko::tool::kExitOk;
    }
    for (const auto& command : vesko::tool::commands()) {
        if (std::strcmp(argv[1], command.name) != 0) continue;
        std::vector<std::string> args(argv + 2, argv + argc);
        for (const auto& arg : args) {
            if (arg == "--help" || arg == "-h") {
                std::fputs(command.help, stdout);
                return vesko::tool::kExitOk;
            }
        }
        return command.run(args);
    }
    std::fprintf(stderr, "veskodb: no command \"%s\"; 'veskodb --help' lists them.\n", argv[1]);
    return vesko::tool::kExitUsage;
}
