// veskodb: creates databases and works on them through the engine.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <map>

#include "command.h"
#include "message.h"

namespace vesko::tool {

// IsMember rejects any other name, with the "not in {utf8,cp1251,cp866}" message, before the
// callback runs, so at() only meets names that are in the map.
void addEncodingOption(CLI::App& app, Encoding* encoding) {
    static const std::map<std::string, Encoding> names = {
        {"utf8", Encoding::Utf8}, {"cp1251", Encoding::Cp1251}, {"cp866", Encoding::Cp866}};
    app.add_option_function<std::string>("--encoding", [encoding](const std::string& name) { *encoding = names.at(name); })
        ->check(CLI::IsMember({"utf8", "cp1251", "cp866"}));
}

// Writes the message and a pointer to the command's help on standard error, and returns the status
// for a wrong command line.
int usageError(const char* command, const std::string& message) {
    std::fprintf(stderr, "veskodb %s: %s\nTry 'veskodb %s --help'.\n", command, message.c_str(), command);
    return kExitUsage;
}

// For work that failed: prints the message alone, prefixed with the program's name, and returns
// the failed status.
int failure(const std::string& message) {
    std::fprintf(stderr, "veskodb: %s\n", message.c_str());
    return kExitFailed;
}

// The bar is drawn only for totals of at least kProgressFrom and only when standard error is a
// terminal, so output captured through a pipe never holds it.
ProgressBar::ProgressBar(std::int64_t total, const char* items)
    : total_(total), items_(items), shown_(total >= kProgressFrom && ::isatty(STDERR_FILENO) != 0) {}

void ProgressBar::show(std::int64_t done) {
    if (!shown_) return;
    // done is capped at total. A percent equal to the last one drawn returns early, so the line is
    // rewritten at most once per percent. For total 200 and done 50, that is 25%, with 10 of the
    // 40 cells filled.
    done = std::min(done, total_);
    int percent = static_cast<int>(done * 100 / total_);
    if (percent == percent_) return;
    percent_ = percent;
    constexpr int kWidth = 40;
    int filled = static_cast<int>(done * kWidth / total_);
    std::fprintf(stderr, "\r[%s%s] %3d%% %lld/%lld %s", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(kWidth - filled), '.').c_str(), percent,
                 static_cast<long long>(done), static_cast<long long>(total_), items_);
    std::fflush(stderr);
}

void ProgressBar::interrupt() {
    // There is nothing to erase when nothing has been drawn since the last erase.
    if (!shown_ || percent_ < 0) return;
    // A carriage return followed by ESC[K erases the bar, so a message can start on a clean line.
    // Setting percent_ to -1 makes the next show redraw the bar.
    std::fputs("\r\033[K", stderr);
    percent_ = -1;
}

void ProgressBar::finish() {
    if (!shown_) return;
    // Resetting percent_ makes show draw the full bar even if 100% is already on screen. Setting
    // shown_ to false afterwards turns every later call into a no-op.
    percent_ = -1;
    show(total_);
    std::fputc('\n', stderr);
    shown_ = false;
}

const std::vector<Command>& commands() {
    // Built once, on the first call. This order is the order of the overview's list and of the
    // lookup in main.
    static const std::vector<Command> all = [] {
        // create first, then the ways records come in and go out, then the rest.
        std::vector<Command> list = recordCommands();
        std::vector<Command> exchange = exchangeCommands();
        std::vector<Command> classification = classificationCommands();
        std::vector<Command> explain = explainCommands();
        classification.insert(classification.end(), explain.begin(), explain.end());
        exchange.insert(exchange.end(), classification.begin(), classification.end());
        // The exchange, classification and explain commands go in after the first record command,
        // so recordCommands must return at least one command.
        list.insert(list.begin() + 1, exchange.begin(), exchange.end());
        // The remaining groups are appended in this order.
        for (auto group : {termCommands, formatCommands, checkCommands}) {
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
        "    inverted file DB.cnt, .n01, .l01, .n02, .l02 and .ifp (terms and postings).\n"
        "    Options may be written --name value or --name=value, before or after the\n"
        "    arguments; -h or --help after a command prints its help.\n\n"
        "COMMANDS\n");
    // Names are padded to 21 columns so the summaries line up.
    for (const auto& c : vesko::tool::commands()) std::printf("    %-21s %s\n", c.name, c.summary);
    std::printf(
        "\nEXIT STATUS\n"
        "    0 success, 1 the work failed (the message says why), 2 a wrong command line,\n"
        "    3 import or export done but records left out (each one is named); for explain,\n"
        "    a number with a syntax error or a part that the database does not hold,\n"
        "    4 check found faults.\n");
}

// The engine's messages are its windows' texts, in Russian; every failure it reports also
// comes back as a result, which the commands say in their own words. So veskodb keeps the
// engine's messages to itself.
void keepEngineMessage(const char*, const char*) {}

// Parses the command's arguments (argv[0] is the command's name) and runs it.
int runCommand(const vesko::tool::Command& command, int argc, char** argv) {
    // declare registers the command's options and arguments on app before parsing, and returns the
    // runner that reads them once parse has filled them in.
    CLI::App app{command.summary, std::string("veskodb ") + command.name};
    vesko::tool::Runner run = command.declare(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // CLI11 signals -h and --help by throwing CallForHelp. The command's own help text is
        // printed instead of CLI11's, and the status is success.
        std::fputs(command.help, stdout);
        return vesko::tool::kExitOk;
    } catch (const CLI::ParseError& e) {
        // Any other parse error becomes a usage error carrying CLI11's message.
        return vesko::tool::usageError(command.name, e.what());
    }
    return run();
}

}  // namespace

int main(int argc, char** argv) {
    // Set before any command runs, so no engine message reaches the terminal.
    vesko::setMessageHandler(keepEngineMessage);
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        printOverview();
        // Without a command, the overview is printed but the exit status is 2, as for any wrong
        // command line.
        return argc < 2 ? vesko::tool::kExitUsage : vesko::tool::kExitOk;
    }
    // Passing argv + 1 makes the command's name argv[0] for the command's own parser.
    for (const auto& command : vesko::tool::commands())
        if (std::strcmp(argv[1], command.name) == 0) return runCommand(command, argc - 1, argv + 1);
    std::fprintf(stderr, "veskodb: no command \"%s\"; 'veskodb --help' lists them.\n", argv[1]);
    return vesko::tool::kExitUsage;
}
