// Running the veskodb program from the tests, as a user runs it.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Runs veskodb (from $VESKO_BIN) with the arguments; returns the exit status and fills
// out with what it printed (standard error too when withErrors).
inline int veskodb(const std::string& args, std::string* out = nullptr, bool withErrors = false) {
    std::string command = std::string(std::getenv("VESKO_BIN")) + "/veskodb " + args +
                          (withErrors ? " 2>&1" : " 2>/dev/null");
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    int status = pclose(pipe);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
