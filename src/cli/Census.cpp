// SPDX-License-Identifier: GPL-3.0-or-later
#include "Census.h"

#include <filesystem>
#include <ostream>

#include "Cli.h"
#include "CliChecks.h"
#include "grammar/RuleTable.h"
#include "grammar/TopicTableMatcher.h"
#include "search/TopicCensus.h"

namespace lectoria::cli {

// Reads --root and --books in either "--name value" or "--name=value" form, checks the library and
// the books, then prints each topic of the table with its sentence count; any argument problem
// returns kUsageError.
int Census(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    auto fail = [&err](const std::string& message) {
        err << "lectoria-cli: " << message << '\n';
        return kUsageError;
    };
    std::string root;
    std::string books;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string* target = nullptr;
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        // Only arguments starting with "--" are split at '=', so "--root=/lib" gives name
        // "--root", while "root=/lib" stays whole and is rejected below.
        if (const std::size_t equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            hasValue = true;
        }
        if (name == "--root") {
            target = &root;
        } else if (name == "--books") {
            target = &books;
        } else {
            return fail("census takes only --root ROOT and --books \"BOOK/BOOK\", not '" + arg + "'");
        }
        // The next argument is taken as the value even when it looks like an option: "--root
        // --books" sets root to "--books".
        if (!hasValue) {
            if (i + 1 == args.size()) {
                return fail("option '" + name + "' needs a value");
            }
            value = args[++i];
        }
        *target = value;
    }
    const LibraryRoot library = ChosenLibraryRoot(root);
    root = library.path;
    std::error_code error;
    // The error_code overload turns an unreadable path into a plain "not a directory" answer
    // instead of an exception.
    if (!std::filesystem::is_directory(std::filesystem::path(root), error)) {
        return fail(library.Unreadable());
    }
    // Books are checked only after the root is known to be a folder, so an unreadable root is
    // reported first.
    if (books.empty()) {
        return fail("choose one or more books with --books \"BOOK/BOOK\"");
    }
    if (const std::string problem = CheckBooks(root, books); !problem.empty()) {
        return fail(problem);
    }
    grammar::RuleTable table;
    grammar::BuildRuleTable(table);
    const grammar::TopicTableMatcher matcher(table);
    // One count per topic, read by topic position; the loop reads counts[t] for every index of
    // matcher.Topics(), so the two are taken to have the same length.
    const std::vector<std::uint64_t> counts = search::RunTopicCensus(matcher, root, books);
    for (std::size_t t = 0; t < matcher.Topics().size(); ++t) {
        out << matcher.Topics()[t] << '\t' << counts[t] << '\n';
    }
    return 0;
}

} // namespace lectoria::cli
