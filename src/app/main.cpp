// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <string>
#include <vector>

#include "CParlivoApp.h"
#include "ProcessExit.h"

// Runs the command-line answer when one applies, and otherwise the windowed app, ending the
// process with the chosen exit code.
int main(int argc, char* argv[])
{
    // The program name is left out, so args[0] is the first real argument.
    const std::vector<std::string> args(argv + 1, argv + argc);
    // When an answer comes back, the window is never built: its error text goes out first, and a
    // failed write or flush of stdout turns any exit code into 1.
    if (const auto answer = lectoria::ui::AnswerWithoutDisplay(args, lectoria::ui::SessionHasDisplay(args))) {
        std::fputs(answer->err.c_str(), stderr);
        const bool written = std::fputs(answer->out.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
        return written ? answer->exitCode : 1;
    }
    int code = 0;
    {
        // The inner scope destroys the app before EndProcess is handed Run's result.
        lectoria::ui::CParlivoApp app(argc, argv);
        code = app.Run();
    }
    lectoria::platform::EndProcess(code);
}
