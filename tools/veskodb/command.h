// The subcommands of veskodb: each has a name, a one-line summary for the overview, a
// manual-page-like help text and a function that runs it on its arguments.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vesko::tool {

// Exit codes of every command.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // the work could not be done (bad data, file errors)
constexpr int kExitUsage = 2;   // the command line was wrong

struct Command {
    const char* name;
    const char* summary;
    const char* help;
    int (*run)(const std::vector<std::string>& args);
};

// Arguments split into positional ones and "--name value" options.
struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;

    // Parses args; every option takes a value. False (with error) on an unknown option
    // or a missing value.
    bool parse(const std::vector<std::string>& args, const std::vector<std::string>& known, std::string* error);
    bool has(const std::string& name) const { return options.count(name) != 0; }
    // The option as a whole number, or fallback when absent; false when it is not a number.
    bool number(const std::string& name, long long fallback, long long* value, std::string* error) const;
};

// Text conversions between the database (code page 866) and the tool's input and
// output, chosen by --encoding: utf8 (default), cp1251 or cp866.
enum class Encoding { Utf8, Cp1251, Cp866 };
bool parseEncoding(const Arguments& args, Encoding* encoding, std::string* error);
bool toDatabaseText(const std::string& text, Encoding encoding, std::string* out);
std::string fromWindowText(const std::string& text1251, Encoding encoding);

int usageError(const char* command, const std::string& message);
int failure(const std::string& message);

// Every command, for dispatch and the overview.
const std::vector<Command>& commands();

// The commands of each group, defined beside their code.
std::vector<Command> recordCommands();
std::vector<Command> termCommands();
std::vector<Command> formatCommands();

}  // namespace vesko::tool
