// Benchmarks of whole commands (veskodb beside the outside tools it is measured against):
// each iteration runs a shell command and is timed by the wall clock.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

// The veskodb built beside the benchmark program.
inline std::string veskodb() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "veskodb").string();
}

// Runs a shell command; its exit status.
inline int run(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Processor seconds (user and system) of the finished child processes so far.
inline double childCpuSeconds() {
    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Times command once an iteration, after prepare (not timed; none when empty), and counts
// itemsPerRun items for each run. Returns the processor seconds of one run (on a shared
// machine they say more than the wall time), or -1 after marking the benchmark failed
// when a command did not end with 0.
inline double timeCommandRuns(benchmark::State& state, const std::string& prepare, const std::string& command,
                              std::int64_t itemsPerRun) {
    const double cpuBefore = childCpuSeconds();
    double preparing = 0;
    for (auto _ : state) {
        if (!prepare.empty()) {
            const double before = childCpuSeconds();
            if (run(prepare) != 0) {
                state.SkipWithError(("failed: " + prepare).c_str());
                return -1;
            }
            preparing += childCpuSeconds() - before;
        }
        auto start = std::chrono::steady_clock::now();
        int status = run(command);
        auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            return -1;
        }
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * itemsPerRun);
    return (childCpuSeconds() - cpuBefore - preparing) / static_cast<double>(state.iterations());
}
