// SPDX-License-Identifier: GPL-3.0-or-later
#include "Words.h"

#include <ostream>

#include "Cli.h"
#include "CliChecks.h"
#include "library/Library.h"
#include "library/WordTimings.h"

namespace lectoria::cli {

int Words(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const auto fail = [&err](const std::string& message) {
        err << "lectoria-cli: " << message << '\n';
        return kUsageError;
    };
    // Exactly one operand is accepted; an operand starting with "--" is taken as an option and
    // refused.
    if (args.size() != 2 || (args[1].size() > 1 && args[1].rfind("--", 0) == 0)) {
        return fail("words needs exactly one LESSON_DIR");
    }
    std::string lesson = args[1];
    // Trailing separators are dropped, but a path made only of a separator keeps one.
    while (lesson.size() > 1 && lesson.back() == library::kPathSeparator) {
        lesson.pop_back();
    }
    if (const std::string problem = FolderProblem(lesson); !problem.empty()) {
        return fail("cannot read lesson folder '" + lesson + "': " + problem);
    }
    if (!library::IsLessonFolder(lesson)) {
        return fail("'" + lesson + "' is not a lesson folder (a folder named \"Lesson ...\" with sentence files)");
    }
    // Timings are keyed by sentence file name, so each title is turned into that name before
    // lookup.
    const auto timings = library::LoadWordTimings(lesson);
    // Sentences come in FillLessonList's order; a sentence whose file has no timings entry prints
    // nothing.
    for (const std::string& title : library::FillLessonList(lesson)) {
        const auto found = timings.find(library::TitleToFileName(title) + ".sau");
        if (found == timings.end()) {
            continue;
        }
        const int number = library::SentenceNumber(title);
        for (const library::WordTime& word : found->second) {
            out << number << '\t' << OneLine(word.word) << '\t' << word.startMs << '\t' << word.endMs << '\n';
        }
    }
    return 0;
}

} // namespace lectoria::cli
