// SPDX-License-Identifier: GPL-3.0-or-later
// `lectoria-cli search --by parser` over a generated library of 10,000 real sentences
// (LECTORIA_BENCH_SENTENCES sets another size), each run a process of its own with a parse cache of
// its own, as a learner's command would be:
//
//   - with an empty cache: every sentence is parsed. Given LECTORIA_BASELINE_CLI (an older build),
//     that build runs in turn with this one and the ratio of their wall times is reported;
//   - with a full cache, against the rules search of the same library (its floor): nothing needs
//     parsing, so it should cost little more than the rules search;
//   - with a full cache reached through a relative --root, which must find the same entries.
//
// LECTORIA_CLI picks the program measured (default: this build's). Wall and CPU time (user +
// system, from the kernel's accounting of the child) are both reported; on a shared machine the
// CPU time is the steadier one.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "GeneratedLibrary.h"
#include "library/Library.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace lectoria;

namespace {

constexpr int kSentencesPerLesson = 111;
constexpr const char* kTopic = "时态+现在完成时";

std::string CliPath(const char* variable, const char* fallback)
{
    const char* chosen = std::getenv(variable);
    return chosen != nullptr && *chosen != '\0' ? chosen : fallback;
}

/// The labelled sentences: real English of the length learners read, which the parser has to work on.
std::vector<std::string> Sentences()
{
    std::ifstream file(LECTORIA_LABELLED_SENTENCES);
    std::vector<std::string> sentences;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        sentences.push_back(line.substr(0, line.find('\t')));
    }
    if (sentences.empty()) {
        throw std::runtime_error("no sentences in " LECTORIA_LABELLED_SENTENCES);
    }
    return sentences;
}

int LessonsPerBook()
{
    const char* wanted = std::getenv("LECTORIA_BENCH_SENTENCES");
    const long sentences = wanted != nullptr ? std::atol(wanted) : 10'000;
    return std::max(1, static_cast<int>(sentences / (9 * kSentencesPerLesson)));
}

const fs::path& GeneratedLibrary()
{
    static const fs::path root = [] {
        const std::vector<std::string> sentences = Sentences();
        std::size_t next = 0;
        return bench::GenerateLibrary("parser", LessonsPerBook(), kSentencesPerLesson, [&](int number) {
            char prefix[8];
            std::snprintf(prefix, sizeof prefix, "%03d ", number);
            return prefix + sentences[next++ % sentences.size()];
        });
    }();
    return root;
}

struct Run
{
    double wallSeconds = 0;
    double cpuSeconds = 0;
};

/// Runs one search in a child process with its own data folder (so its own parse cache), its
/// output thrown away.
Run Search(const std::string& cli, const fs::path& dataHome, const std::string& root, const char* by,
           const fs::path& workingFolder)
{
    const std::string books = library::BookList();
    std::vector<std::string> args = {cli, "search", "--root", root, "--books", books, "--topic", kTopic, "--by", by};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::string_view(*variable).rfind("XDG_DATA_HOME=", 0) != 0) {
            environment.emplace_back(*variable);
        }
    }
    environment.push_back("XDG_DATA_HOME=" + dataHome.string());
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, cli.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + cli);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(cli + " search failed");
    }
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return {std::chrono::duration<double>(end - start).count(), seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

fs::path FreshDataHome(const std::string& name)
{
    const fs::path home = GeneratedLibrary().parent_path() / (GeneratedLibrary().filename().string() + "-" + name);
    fs::remove_all(home);
    fs::create_directories(home);
    return home;
}

/// Every sentence parsed, the cache empty at each start. With LECTORIA_BASELINE_CLI set the older
/// build runs before each run of this one.
void BM_EmptyCache(benchmark::State& state)
{
    const std::string cli = CliPath("LECTORIA_CLI", LECTORIA_CLI_PATH);
    const std::string baseline = CliPath("LECTORIA_BASELINE_CLI", "");
    const fs::path& root = GeneratedLibrary();
    Run total;
    Run before;
    for (auto _ : state) {
        if (!baseline.empty()) {
            const Run old = Search(baseline, FreshDataHome("baseline"), root.string(), "parser", root.parent_path());
            before.wallSeconds += old.wallSeconds;
            before.cpuSeconds += old.cpuSeconds;
        }
        const Run run = Search(cli, FreshDataHome("empty"), root.string(), "parser", root.parent_path());
        state.SetIterationTime(run.wallSeconds);
        total.wallSeconds += run.wallSeconds;
        total.cpuSeconds += run.cpuSeconds;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["wall_s"] = total.wallSeconds / runs;
    state.counters["cpu_s"] = total.cpuSeconds / runs;
    if (!baseline.empty()) {
        state.counters["baseline_wall_s"] = before.wallSeconds / runs;
        state.counters["baseline_cpu_s"] = before.cpuSeconds / runs;
        state.counters["wall_over_baseline"] = total.wallSeconds / before.wallSeconds;
    }
}
BENCHMARK(BM_EmptyCache)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

/// A search whose every sentence is in the cache against the rules search of the same library, in
/// turns. Argument: 0 for the library's absolute path, 1 for a relative --root (the same cache
/// entries must serve it).
void BM_FullCacheOverRules(benchmark::State& state)
{
    const std::string cli = CliPath("LECTORIA_CLI", LECTORIA_CLI_PATH);
    const fs::path& root = GeneratedLibrary();
    const fs::path home = FreshDataHome("full");
    Search(cli, home, root.string(), "parser", root.parent_path());
    const std::string asked = state.range(0) == 0 ? root.string() : root.filename().string();
    const auto cacheBytes = [&home] {
        std::error_code ignored;
        const fs::path cache = home / "Lectoria" / "parses.sqlite";
        return fs::file_size(cache, ignored) + fs::file_size(cache.string() + "-wal", ignored);
    };
    const std::uintmax_t filled = cacheBytes();
    Run rules;
    Run parser;
    for (auto _ : state) {
        const Run byRules = Search(cli, home, asked, "rules", root.parent_path());
        const Run byParser = Search(cli, home, asked, "parser", root.parent_path());
        state.SetIterationTime(byParser.wallSeconds);
        rules.wallSeconds += byRules.wallSeconds;
        rules.cpuSeconds += byRules.cpuSeconds;
        parser.wallSeconds += byParser.wallSeconds;
        parser.cpuSeconds += byParser.cpuSeconds;
    }
    state.SetLabel(state.range(0) == 0 ? "absolute root" : "relative root");
    const double runs = static_cast<double>(state.iterations());
    state.counters["rules_wall_s"] = rules.wallSeconds / runs;
    state.counters["parser_wall_s"] = parser.wallSeconds / runs;
    state.counters["wall_over_rules"] = parser.wallSeconds / rules.wallSeconds;
    state.counters["cpu_over_rules"] = parser.cpuSeconds / rules.cpuSeconds;
    // A relative root that missed the cache would parse everything again and store it twice.
    state.counters["cache_growth_bytes"] = static_cast<double>(cacheBytes()) - static_cast<double>(filled);
}
BENCHMARK(BM_FullCacheOverRules)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    for (const char* name : {"baseline", "empty", "full"}) {
        fs::remove_all(GeneratedLibrary().parent_path() / (GeneratedLibrary().filename().string() + "-" + name),
                       ignored);
    }
    fs::remove_all(GeneratedLibrary(), ignored);
    return 0;
}
