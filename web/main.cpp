// veskoweb [DIR] [--listen ADDR:PORT] [--workers N]: serves the classification of a
// working directory (veskor0.ini, the catalogue and the parameter files) over HTTP, read
// only. Without DIR it serves the installed sample, or, run from a build tree, the
// build's data directory.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "web/answer_cache.h"
#include "web/catalogue.h"
#include "web/server.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "usage: veskoweb [DIR] [--listen ADDR:PORT] [--workers N]\n";

std::string sampleDirectory() {
    std::error_code error;
    // On failure the path is empty, and the candidates below become relative to the current
    // directory.
    const fs::path program = fs::read_symlink("/proc/self/exe", error).parent_path();
    const fs::path installed = (program / VESKO_SHARE_FROM_PROGRAM / "workstation").lexically_normal();
    if (fs::is_regular_file(installed / "veskor0.ini", error)) return installed.string();
    const fs::path built = (program / VESKO_BUILD_DATA_FROM_PROGRAM).lexically_normal();
    if (fs::is_regular_file(built / "veskor0.ini", error)) return built.string();
    // Neither holds veskor0.ini: the installed path is still returned, so open() fails there and
    // prints its reason with that directory.
    return installed.string();
}

bool readNumber(std::string_view text, int* value) {
    // The whole text must be one int: "80x", "" and a value beyond int give false; a leading '-'
    // passes and is left to the callers' range checks.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    veskoweb::ServerOptions options;
    // hardware_concurrency() may give 0, hence at least one worker.
    options.workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    options.stopOnSignals = true;
    veskoweb::AnswerCache answers;
    // The cache lives in main's frame, so it outlasts the server that reads it through this
    // pointer.
    options.site.cache = &answers;
    std::string directory;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // A flag without its value, such as a trailing "--listen", fails this test and ends in the
        // usage error below.
        if (argument == "--listen" && i + 1 < argc) {
            const std::string_view value = argv[++i];
            // The port follows the last colon: "::1:8080" gives address "::1" and port 8080; port
            // 0 passes and lets the system choose.
            const std::size_t colon = value.rfind(':');
            int port = -1;
            if (colon == std::string_view::npos || !readNumber(value.substr(colon + 1), &port) || port < 0 || port > 65535) {
                std::fprintf(stderr, "veskoweb: --listen wants ADDR:PORT, not %s\n", argv[i]);
                return 2;
            }
            options.address = std::string(value.substr(0, colon));
            options.port = static_cast<uint16_t>(port);
        } else if (argument == "--workers" && i + 1 < argc) {
            if (!readNumber(argv[++i], &options.workers) || options.workers < 1 || options.workers > 256) {
                std::fprintf(stderr, "veskoweb: --workers wants a number from 1 to 256\n");
                return 2;
            }
        } else if (!argument.starts_with("-") && directory.empty()) {
            directory = argument;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (directory.empty()) directory = sampleDirectory();
    std::error_code error;
    directory = fs::absolute(directory, error).string();

    veskoweb::Catalogue catalogue(directory);
    // The server is never built over databases that did not open.
    if (const std::string why = catalogue.open(); !why.empty()) {
        std::fprintf(stderr, "veskoweb: %s (working directory %s)\n", why.c_str(), directory.c_str());
        return 1;
    }
    veskoweb::Server server(catalogue, options);
    std::string why;
    if (!server.listen(&why)) {
        std::fprintf(stderr, "veskoweb: %s\n", why.c_str());
        return 1;
    }
    // server.port(), not options.port, so with port 0 the line shows the port actually bound; the
    // flush gets the line out before run() blocks.
    std::printf("veskoweb listening on http://%s:%u/\n", options.address.c_str(), static_cast<unsigned>(server.port()));
    std::fflush(stdout);
    server.run();
    return 0;
}
