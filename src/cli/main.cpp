// SPDX-License-Identifier: GPL-3.0-or-later
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Cli.h"
#include "OutputBuffer.h"

int main(int argc, char* argv[])
{
    // A closed standard stream is held by /dev/null opened read-only, so no file the program opens
    // takes its place and receives the output, and writing to it still fails.
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        if (::fcntl(stream, F_GETFD) == -1) {
            ::open("/dev/null", O_RDONLY);
        }
    }
    // A reader that goes away (a closed pipe) makes the next write fail, so the command says
    // that its output was lost instead of ending without a word.
    std::signal(SIGPIPE, SIG_IGN);
    std::ios::sync_with_stdio(false);
    lectoria::cli::OutputBuffer buffer(STDOUT_FILENO);
    std::ostream out(&buffer);
    // Someone typing sentences sees each answer before typing the next; read from a file or a
    // pipe, the answers go out a buffer at a time.
    std::cin.tie(::isatty(STDIN_FILENO) ? &out : nullptr);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return lectoria::cli::RunCli(args, std::cin, out, std::cerr);
}
