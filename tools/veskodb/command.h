// The subcommands of veskodb: each has a name, a one-line summary for the overview, a
// manual-page-like help text (what 'veskodb COMMAND --help' prints, and the one source of
// the manual page) and a function that declares its arguments and options on the command
// line parser and returns what runs it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "text_encoding.h"

namespace CLI {
class App;
}

namespace vesko::tool {

// Exit codes of every command.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // the work could not be done (bad data, file errors)
constexpr int kExitUsage = 2;   // the command line was wrong
constexpr int kExitPartly = 3;  // done, but records were left out (each one named)
constexpr int kExitFaults = 4;  // check found faults

// Runs a command once the parser has filled what its declaration bound.
using Runner = std::function<int()>;

struct Command {
    const char* name;
    const char* summary;
    const char* help;
    Runner (*declare)(CLI::App& app);
};

// --encoding utf8|cp1251|cp866 on app, into *encoding (UTF-8 unless given).
void addEncodingOption(CLI::App& app, Encoding* encoding);

int usageError(const char* command, const std::string& message);
int failure(const std::string& message);

// A progress bar on standard error, drawn when standard error is a terminal and the work
// has kProgressFrom items or more; it redraws only when the percentage moves.
constexpr std::int64_t kProgressFrom = 2000;
class ProgressBar {
public:
    ProgressBar(std::int64_t total, const char* items);
    void show(std::int64_t done);
    // Clears the bar's line for a message; the next show() draws it again.
    void interrupt();
    // Draws the full bar and ends its line, when it was drawn at all.
    void finish();

private:
    std::int64_t total_;
    const char* items_;
    bool shown_;
    int percent_ = -1;
};

// Every command, for dispatch and the overview.
const std::vector<Command>& commands();

// The commands of each group, defined beside their code.
std::vector<Command> recordCommands();
std::vector<Command> exchangeCommands();
std::vector<Command> classificationCommands();
std::vector<Command> explainCommands();
std::vector<Command> termCommands();
std::vector<Command> formatCommands();
std::vector<Command> checkCommands();

}  // namespace vesko::tool
