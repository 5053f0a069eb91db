// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cli.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <ostream>

#include "Analyse.h"
#include "Census.h"
#include "Define.h"
#include "Stretch.h"
#include "Words.h"
#include "CliChecks.h"
#include "ImportCommand.h"
#include "Interrupts.h"
#include "grammar/RuleTable.h"
#include "grammar/TextRules.h"
#include "grammar/WordListData.h"
#include "library/Library.h"
#include "library/SentenceAudio.h"
#include "search/TopicSearch.h"
#include "settings/Settings.h"

namespace lectoria::cli {

namespace {

/// Each command's part of the usage, in the order --help lists them; `name` is how the command is
/// typed.
struct CommandUsage
{
    // Compared exactly with the typed command by CommandUsageOf.
    const char* name;
    const char* text;
};

// The order here is the order of the full --help text. A command with no entry has no help branch
// in RunCli and gets "--help" as an ordinary argument.
constexpr CommandUsage kCommandUsage[] = {
    {"normalize", "  normalize [SENTENCE]            print the normalised token text of SENTENCE\n"
                  "                                  (without SENTENCE: one line per input line)\n"},
    {"match", "  match --rule RULE [SENTENCE]    lower-case SENTENCE, evaluate RULE on it and print\n"
              "                                  'true' or 'false', a tab and the matched words\n"
              "                                  (without SENTENCE: one line per input line)\n"
              "  match --topic SELECTION [SENTENCE]\n"
              "                                  the same with the rule of a grammar topic such as\n"
              "                                  \"时态+现在完成时\"\n"
              "        [--engine plain|fast]     match with the entry-by-entry reference matcher or\n"
              "                                  the compiled one (default fast); both give the same\n"
              "                                  results\n"},
    {"rules", "  rules                           print every selectable topic, a tab and its rule\n"},
    {"rule", "  rule SELECTION                  print the rule a topic selection takes\n"},
    {"wordlist", "  wordlist NAME                   print a built-in word list, '/'-joined\n"},
    {"lesson", "  lesson LESSON_DIR               print the lesson's sentence titles in reading order\n"},
    {"search", "  search [--root ROOT] --books \"BOOK/BOOK\" [--all WORDS] [--any WORDS]\n"
               "         [--topic SELECTION] [--highlights] [--engine plain|fast]\n"
               "         [--by rules|parser]\n"
               "                                  run a topic search over the chosen books of the\n"
               "                                  library at ROOT and print each sentence found as\n"
               "                                  book\\lesson\\title, in search order; all of the\n"
               "                                  '/'-joined --all WORDS and one of the --any WORDS\n"
               "                                  must occur; SELECTION defaults to \"所有+所有+所有\";\n"
               "                                  --highlights adds a tab and the highlight patterns;\n"
               "                                  --by parser decides the topics the parser covers\n"
               "                                  by its findings (kept in a cache in the data folder)\n"},
    {"census", "  census [--root ROOT] --books \"BOOK/BOOK\"\n"
               "                                  print every selectable topic, a tab and how many\n"
               "                                  sentences of the books a search for it finds\n"},
    {"analyse", "  analyse [--by rules|parser|both] [SENTENCE]\n"
                "                                  print the grammar of SENTENCE, one line per finding:\n"
                "                                  'rules' or 'parser', a tab, the topic, a tab and the\n"
                "                                  words that show it (default both; without SENTENCE:\n"
                "                                  one per input line, an empty line between sentences)\n"},
    {"scramble", "  scramble IN OUT                 write IN XOR 0xA6 to OUT (scrambles and unscrambles)\n"},
    {"stretch", "  stretch IN OUT --speed SPEED    write the sentence IN (.sau, or plain audio) to the\n"
                "                                  WAV file OUT read at SPEED (0.5 to 1.5) times its\n"
                "                                  pace with its pitch kept; prints OUT, a tab, the\n"
                "                                  input's and a tab and the output's length in seconds\n"},
    {"import", LECTORIA_IMPORT_USAGE},
    {"words", "  words LESSON_DIR                print when each word of the lesson's spoken sentences\n"
              "                                  starts and ends, one line per word in reading order:\n"
              "                                  sentence number, word, start ms and end ms, tab-\n"
              "                                  separated; sentences without timings (lessons not\n"
              "                                  made from text) print nothing\n"},
    {"define", "  define WORD [--dictionary FILE]\n"
               "                                  print WORD's entry in the English-Chinese\n"
               "                                  dictionary on one line: the headword, a tab, the\n"
               "                                  IPA, a tab, the Chinese meanings, a tab and the\n"
               "                                  exam lists (中考 高考 四级 六级 考研 托福 雅思 GRE);\n"
               "                                  an inflected form gives its lemma ('went': go);\n"
               "                                  exits 1 when the word is not in the dictionary\n"},
};

constexpr const char* kUsageHead = "Usage: lectoria-cli COMMAND [ARGUMENTS]\n"
                                   "\n"
                                   "Commands:\n";

constexpr const char* kUsageHelp = "  COMMAND --help                  show the part of this text about COMMAND\n"
                                   "  --help                          show this text\n"
                                   "\n";

constexpr const char* kUsageNotes =
    "ROOT, the library folder that holds the books, defaults to the learner's own\n"
    "library, the one the window opens: $XDG_DATA_HOME/Lectoria/library\n"
    "(~/.local/share/Lectoria/library).\n"
    "Titles print on one line: line breaks, tabs and other control characters are\n"
    "written as \\n, \\t, \\xHH.\n"
    "Exit status: 0 done; 1 the output could not be written; 2 a bad argument, an\n"
    "unknown topic or book (the message names the nearest ones), or a file or folder\n"
    "that cannot be read or written; import exits 1 when the import fails, define\n"
    "when the word is not in the dictionary.\n";

// Head, every command's text in table order, the help lines, then the notes.
std::string Usage()
{
    std::string usage = kUsageHead;
    for (const CommandUsage& command : kCommandUsage) {
        usage += command.text;
    }
    return usage + kUsageHelp + kUsageNotes;
}

/// The usage of `command` alone, or null when there is no such command.
const char* CommandUsageOf(const std::string& command)
{
    for (const CommandUsage& usage : kCommandUsage) {
        if (command == usage.name) {
            return usage.text;
        }
    }
    return nullptr;
}

/// Whether the arguments after the command ask for its usage: "--help" anywhere (no command takes
/// it as a value), or "-h" first.
bool AsksForHelp(const std::vector<std::string>& args)
{
    // Needs args to hold the command itself, which RunCli makes sure of; "-h" is only looked for
    // right after the command.
    return std::find(args.begin() + 1, args.end(), "--help") != args.end() || (args.size() > 1 && args[1] == "-h");
}

/// Parsed arguments: options with a value ("--rule X" or "--rule=X") and plain operands.
struct Arguments
{
    // A map, so an option given twice keeps its last value.
    std::map<std::string, std::string> options;
    std::vector<std::string> operands;
};

// Holds references to the caller's streams, which must outlive every command run with it.
struct Context
{
    std::istream& in;
    std::ostream& out;
    std::ostream& err;

    // Returns kUsageError, so a command can report and exit in one `return context.Fail(...)`.
    int Fail(const std::string& message) const
    {
        err << "lectoria-cli: " << message << '\n';
        return kUsageError;
    }
};

// Sorts args from `first` on into options and operands. An unknown option or one missing its value
// prints its message here and gives nothing, so callers just return kUsageError. Only arguments
// longer than "--" are options, so "--" and "-x" are operands.
std::optional<Arguments> ParseArguments(const std::vector<std::string>& args, std::size_t first,
                                        const std::vector<std::string>& valueOptions, const Context& context)
{
    Arguments parsed;
    for (std::size_t i = first; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() > 2 && arg.rfind("--", 0) == 0) {
            const std::size_t equals = arg.find('=');
            // The name runs from after "--" to the first '=', so "--rule=a=b" gives name "rule"
            // and value "a=b".
            const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            bool known = false;
            for (const std::string& option : valueOptions) {
                known = known || option == name;
            }
            if (!known) {
                context.Fail("unknown option '" + arg + "' (see --help)");
                return std::nullopt;
            }
            if (equals != std::string::npos) {
                parsed.options[name] = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                // The next argument is taken as the value even when it starts with "--": "--rule
                // --topic" sets rule to "--topic".
                parsed.options[name] = args[++i];
            } else {
                context.Fail("option '--" + name + "' needs a value");
                return std::nullopt;
            }
        } else {
            parsed.operands.push_back(arg);
        }
    }
    return parsed;
}

// Applies `line` to the single operand, or to every line of standard input when there is none.
int ForEachSentence(const Arguments& arguments, const Context& context,
                    const std::function<void(const std::string&)>& line)
{
    if (arguments.operands.size() > 1) {
        return context.Fail("too many arguments (quote the sentence)");
    }
    if (arguments.operands.size() == 1) {
        line(arguments.operands.front());
        return 0;
    }
    std::string input;
    // Once the output is lost there is no use reading on.
    while (context.out && std::getline(context.in, input)) {
        if (!input.empty() && input.back() == '\r') {
            input.pop_back();
        }
        line(input);
    }
    return 0;
}

// Takes no options, so any "--name" argument is rejected as unknown.
int Normalize(const std::vector<std::string>& args, const Context& context)
{
    const std::optional<Arguments> arguments = ParseArguments(args, 1, {}, context);
    if (!arguments) {
        return kUsageError;
    }
    return ForEachSentence(*arguments, context, [&context](const std::string& sentence) {
        context.out << grammar::NormalizeSentence(sentence) << '\n';
    });
}

// Every command here shares the one built-in table returned by this call.
const grammar::RuleTable& BuiltRuleTable()
{
    return lectoria::grammar::BuiltInRuleTable();
}

// "--engine plain|fast", fast when absent; otherwise nothing, with `problem` set.
std::optional<grammar::MatchEngine> ParseEngine(const Arguments& arguments, std::string& problem)
{
    const auto engine = arguments.options.find("engine");
    if (engine == arguments.options.end() || engine->second == "fast") {
        return grammar::MatchEngine::Fast;
    }
    if (engine->second == "plain") {
        return grammar::MatchEngine::Plain;
    }
    problem = "--engine takes 'plain' or 'fast', not '" + engine->second + "'";
    return std::nullopt;
}

// Checks every argument before any sentence is read, then prints a verdict and the matched words
// for the operand or each input line.
int Match(const std::vector<std::string>& args, const Context& context)
{
    const std::optional<Arguments> arguments = ParseArguments(args, 1, {"rule", "topic", "engine"}, context);
    if (!arguments) {
        return kUsageError;
    }
    const auto rule = arguments->options.find("rule");
    const auto topic = arguments->options.find("topic");
    // True when both are present or both absent, so exactly one of --rule and --topic must be
    // given.
    if ((rule == arguments->options.end()) == (topic == arguments->options.end())) {
        return context.Fail("match needs either --rule RULE or --topic SELECTION");
    }
    std::string engineProblem;
    const std::optional<grammar::MatchEngine> engine = ParseEngine(*arguments, engineProblem);
    if (!engine) {
        return context.Fail(engineProblem);
    }
    if (rule != arguments->options.end()) {
        // A rule is checked before parsing so a malformed one is a usage error rather than a rule
        // that silently fails to match.
        if (const std::string problem = grammar::RuleStringProblem(rule->second); !problem.empty()) {
            return context.Fail("bad rule '" + rule->second + "': " + problem);
        }
    }
    if (topic != arguments->options.end()) {
        if (const std::string problem = CheckTopicSelection(BuiltRuleTable(), topic->second); !problem.empty()) {
            return context.Fail(problem);
        }
    }
    // Past the checks above exactly one iterator is valid, so the one dereferenced is always
    // there.
    grammar::TopicRule topicRule = rule != arguments->options.end()
                                       ? grammar::ParseTopicRule(rule->second)
                                       : grammar::SelectRule(BuiltRuleTable(), topic->second);
    // The engine is fixed once on the rule, before any sentence is matched.
    grammar::UseMatchEngine(topicRule, *engine);
    return ForEachSentence(*arguments, context, [&](const std::string& sentence) {
        // The sentence is lower-cased before matching; the verdict prints as "true" or "false", a
        // tab, then the matched words.
        const grammar::MatchResult result = grammar::MatchRule(topicRule, grammar::ToLowerAscii(sentence));
        context.out << (result.verdict ? "true" : "false") << '\t' << result.matchedWords << '\n';
    });
}

// Needs exactly one folder that exists and that FolderProblem finds nothing wrong with, then
// prints its titles in the order FillLessonList returns them.
int Lesson(const std::vector<std::string>& args, const Context& context)
{
    const std::optional<Arguments> arguments = ParseArguments(args, 1, {}, context);
    if (!arguments) {
        return kUsageError;
    }
    if (arguments->operands.size() != 1) {
        return context.Fail("lesson needs exactly one LESSON_DIR");
    }
    const std::string& lessonDir = arguments->operands.front();
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::path(lessonDir), error)) {
        return context.Fail("cannot read lesson folder '" + lessonDir + "'");
    }
    if (const std::string problem = FolderProblem(lessonDir); !problem.empty()) {
        return context.Fail("cannot read lesson folder '" + lessonDir + "': " + problem);
    }
    std::string path = lessonDir;
    // Trailing separators are removed but one character is always kept, so "L1//" becomes "L1"
    // while a lone separator stays as it is.
    while (path.size() > 1 && path.back() == library::kPathSeparator) {
        path.pop_back();
    }
    for (const std::string& title : library::FillLessonList(path)) {
        context.out << OneLine(title) << '\n';
    }
    return 0;
}

// Walks the parent list by index, reading ChildTopicLists[p] as that parent's children, and prints
// one line per selection with its rule.
int Rules(const std::vector<std::string>& args, const Context& context)
{
    if (args.size() != 1) {
        return context.Fail("rules takes no arguments");
    }
    const grammar::RuleTable& table = BuiltRuleTable();
    const std::vector<std::string> parents = grammar::SplitList(table.ParentTopicList, '/');
    for (std::size_t p = 0; p < parents.size(); ++p) {
        const std::vector<std::string> children = grammar::SplitList(table.ChildTopicLists[p], '/');
        for (std::size_t c = 0; c < children.size(); ++c) {
            const std::string selection = parents[p] + "+" + children[c];
            const grammar::GrandchildCombo combo =
                grammar::FillGrandchildCombo(table, static_cast<int>(p), static_cast<int>(c), "");
            // A child with at most one grandchild prints as "parent+child"; otherwise each
            // grandchild gets its own "parent+child+grandchild" line.
            if (combo.names.size() <= 1) {
                context.out << selection << '\t' << grammar::SelectedRuleString(table, selection) << '\n';
                continue;
            }
            for (const std::string& grandchild : combo.names) {
                const std::string full = selection + "+" + grandchild;
                context.out << full << '\t' << grammar::SelectedRuleString(table, full) << '\n';
            }
        }
    }
    return 0;
}

// The selection is checked against the built-in table first, so an unknown one fails with
// CheckTopicSelection's message instead of printing a rule.
int Rule(const std::vector<std::string>& args, const Context& context)
{
    if (args.size() != 2) {
        return context.Fail("rule needs exactly one SELECTION");
    }
    if (const std::string problem = CheckTopicSelection(BuiltRuleTable(), args[1]); !problem.empty()) {
        return context.Fail(problem);
    }
    context.out << grammar::SelectedRuleString(BuiltRuleTable(), args[1]) << '\n';
    return 0;
}

// The fixed lists are searched first; the verb-form lists are built only when the name is not
// among them.
int WordList(const std::vector<std::string>& args, const Context& context)
{
    if (args.size() != 2) {
        return context.Fail("wordlist needs exactly one NAME");
    }
    const std::string& name = args[1];
    for (const auto& [listName, list] : grammar::lists::kAllLists) {
        if (listName == name) {
            context.out << list << '\n';
            return 0;
        }
    }
    const grammar::VerbForms verbs = grammar::BuildVerbForms();
    // The pointers refer into `verbs`, which lives until this function returns, past their last
    // use.
    const std::map<std::string, const std::string*> derived = {
        {"ToInfinitives", &verbs.ToInfinitives},
        {"EdRemovals", &verbs.EdRemovals},
    };
    const auto found = derived.find(name);
    if (found == derived.end()) {
        return context.Fail("no built-in list named '" + name + "'");
    }
    context.out << *found->second << '\n';
    return 0;
}

int Scramble(const std::vector<std::string>& args, const Context& context)
{
    const std::optional<Arguments> arguments = ParseArguments(args, 1, {}, context);
    if (!arguments) {
        return kUsageError;
    }
    if (arguments->operands.size() != 2) {
        return context.Fail("scramble needs IN and OUT");
    }
    // The cleanup object is kept alive until ScrambleSafely has returned.
    const InterruptCleanup cleanup;
    if (const std::string problem = ScrambleSafely(arguments->operands[0], arguments->operands[1]); !problem.empty()) {
        return context.Fail(problem);
    }
    return 0;
}

// Parses and checks every option, runs the topic search over the chosen books and prints each
// result, optionally with its highlight patterns; checking problems return kUsageError.
int Search(const std::vector<std::string>& args, const Context& context)
{
    // "--highlights" is a switch, while ParseArguments knows only options that carry a value.
    std::vector<std::string> valueArgs;
    bool withHighlights = false;
    // Every "--highlights" is taken out wherever it stands, so in "--all --highlights" the --all
    // option then takes the argument after it.
    for (const std::string& arg : args) {
        if (arg == "--highlights") {
            withHighlights = true;
        } else {
            valueArgs.push_back(arg);
        }
    }
    const std::optional<Arguments> arguments =
        ParseArguments(valueArgs, 1, {"root", "books", "all", "any", "topic", "engine", "by"}, context);
    if (!arguments) {
        return kUsageError;
    }
    if (!arguments->operands.empty()) {
        return context.Fail("search takes no operands (quote the book list)");
    }
    const auto option = [&arguments](const std::string& name, const std::string& fallback) {
        const auto found = arguments->options.find(name);
        return found == arguments->options.end() ? fallback : found->second;
    };
    // An absent --root is passed on as an empty path.
    const LibraryRoot library = ChosenLibraryRoot(option("root", ""));
    const std::string& root = library.path;
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::path(root), error)) {
        return context.Fail(library.Unreadable());
    }
    search::SearchRequest request;
    request.strSubjectBook = option("books", "");
    if (request.strSubjectBook.empty()) {
        return context.Fail("choose one or more books with --books \"BOOK/BOOK\"");
    }
    // The lesson folders are checked by the search as it reads them; only what it cannot tell
    // (a book that is not there at all) is looked at first. Whenever something is wrong, the
    // whole check names the first fault in book and lesson order, as it would have beforehand.
    const auto bookProblem = [&] { return CheckBooks(root, request.strSubjectBook); };
    // The full book check runs up front only when some book is not a folder.
    if (!BooksAreFolders(root, request.strSubjectBook)) {
        if (const std::string problem = bookProblem(); !problem.empty()) {
            return context.Fail(problem);
        }
    }
    // Prefers a book fault to the given message, so a bad book is reported first even when a later
    // option is also wrong.
    const auto fail = [&](const std::string& message) {
        const std::string problem = bookProblem();
        return context.Fail(problem.empty() ? message : problem);
    };
    // Only the library root of the path counts; the default lesson gives it its two last parts. It is
    // made absolute once here, so that the parse cache resolves each lesson folder only once.
    request.strFullPath = (std::filesystem::absolute(std::filesystem::path(root), error) /
                           library::NativeRelativePath(library::kDefaultLesson))
                              .string();
    request.allText = option("all", "");
    request.anyText = option("any", "");
    // Without --topic the search takes the settings' default selection.
    request.strSubjectGrammar = option("topic", lectoria::settings::kDefaultSubjectGrammar);
    if (const std::string problem = CheckTopicSelection(BuiltRuleTable(), request.strSubjectGrammar);
        !problem.empty()) {
        return fail(problem);
    }
    std::string engineProblem;
    const std::optional<grammar::MatchEngine> engine = ParseEngine(*arguments, engineProblem);
    if (!engine) {
        return fail(engineProblem);
    }
    request.engine = *engine;
    const std::string by = option("by", "rules");
    if (by != "rules" && by != "parser") {
        return fail("--by takes 'rules' or 'parser', not '" + by + "'");
    }
    // A parser search checks the books fully before the parser and its cache are set up.
    if (by == "parser") {
        if (const std::string problem = bookProblem(); !problem.empty()) {
            return context.Fail(problem);
        }
        std::string problem;
        request.topicMatcher = ParserTopicMatcher(request.strSubjectGrammar, problem);
        // The search still runs after this warning.
        if (!problem.empty()) {
            context.err << "lectoria-cli: " << problem << "; the word-list rules decide instead\n";
        }
    }
    const search::SearchResults results = search::RunTopicSearch(BuiltRuleTable(), request);
    // The cache notice is asked for only when a parser matcher was in use.
    if (request.topicMatcher) {
        if (const std::string notice = ParseCacheNotice(); !notice.empty()) {
            context.err << "lectoria-cli: " << notice << '\n';
        }
    }
    // Problems from the search are reported only through the book check; when that finds nothing,
    // the results print as usual and the command succeeds.
    if (!results.problems.empty()) {
        if (const std::string problem = bookProblem(); !problem.empty()) {
            return context.Fail(problem);
        }
    }
    // Stops as soon as the output stream fails.
    for (std::size_t i = 0; i < results.size() && context.out; ++i) {
        context.out << OneLine(results.Item(i));
        if (withHighlights) {
            context.out << '\t' << OneLine(results.Highlight(i));
        }
        context.out << '\n';
    }
    return 0;
}

} // namespace

// Takes the command from args[0], prints usage or command help when asked, and otherwise
// dispatches; the status comes from the command unless the output could not be written.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    const Context context{in, out, err};
    // No command at all prints the full usage to the error stream and exits kUsageError.
    if (args.empty()) {
        err << Usage();
        return kUsageError;
    }
    const std::string& command = args.front();
    if (command == "help" && args.size() > 1) {
        // "help X" is answered as "X --help": a known X prints its own usage, an unknown one fails
        // as an unknown command.
        return RunCli({args[1], "--help"}, in, out, err);
    }
    int status = 0;
    // These full-usage answers go to out and still pass the write check below.
    if (command == "--help" || command == "-h" || command == "help") {
        out << Usage();
    } else if (const char* usage = CommandUsageOf(command); usage != nullptr && AsksForHelp(args)) {
        // A known command with a help request prints only its own part and the notes.
        out << "Usage:\n" << usage << '\n' << kUsageNotes;
    } else if (command == "import") {
        // Import returns its own status at once, skipping the write check below.
        return RunImportCommand(args, out, err);
    } else {
        using Command = int (*)(const std::vector<std::string>&, const Context&);
        // Built once on first use; the lambdas adapt commands that take the streams directly
        // instead of a Context.
        static const std::map<std::string, Command> commands = {
            {"normalize", Normalize},
            {"match", Match},
            {"lesson", Lesson},
            {"scramble", Scramble},
            {"rules", Rules},
            {"rule", Rule},
            {"wordlist", WordList},
            {"search", Search},
            {"define", [](const std::vector<std::string>& a, const Context& c) { return Define(a, c.out, c.err); }},
            {"words", [](const std::vector<std::string>& a, const Context& c) { return Words(a, c.out, c.err); }},
            {"census", [](const std::vector<std::string>& a, const Context& c) { return Census(a, c.out, c.err); }},
            {"stretch", [](const std::vector<std::string>& a, const Context& c) { return Stretch(a, c.out, c.err); }},
            {"analyse", [](const std::vector<std::string>& a,
                           const Context& c) { return Analyse(a, c.in, c.out, c.err, BuiltRuleTable()); }},
        };
        const auto found = commands.find(command);
        if (found == commands.end()) {
            return context.Fail("unknown command '" + command + "' (see --help)");
        }
        status = found->second(args, context);
    }
    // Output that never arrived is a failure, whatever the command itself thought.
    // Synced through the buffer itself, so a write that failed earlier still gives its reason.
    errno = 0;
    // A missing buffer counts as unwritten; good() also catches a failure set by an earlier write.
    const bool written = out.rdbuf() != nullptr && out.rdbuf()->pubsync() == 0 && out.good();
    if (!written) {
        const int error = errno;
        err << "lectoria-cli: cannot write the output" << (error != 0 ? std::string(": ") + std::strerror(error) : "")
            << '\n';
        // A command's own non-zero status is kept, so a usage error stays 2 while a success
        // becomes kOutputError.
        return status != 0 ? status : kOutputError;
    }
    return status;
}

} // namespace lectoria::cli
