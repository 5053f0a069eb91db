// SPDX-License-Identifier: GPL-3.0-or-later
#include "Analyse.h"

#include <istream>
#include <memory>
#include <optional>
#include <ostream>

#include "CliChecks.h"
#include "LinkGrammarParser.h"
#include "ProgramParser.h"
#include "analysis/Analysis.h"
#include "analysis/ParseCache.h"
#include "analysis/ParserSearch.h"
#include "analysis/RuleTopics.h"
#include "grammar/RuleTable.h"
#include "library/Library.h"

namespace lectoria::cli {

namespace {

// Which findings analyse prints; Both is used when no --by is given.
enum class Source
{
    Rules,
    Parser,
    Both,
};

// Matches the --by value exactly and case by case, so "Rules" or an empty value gives nothing and
// the caller reports it.
std::optional<Source> SourceNamed(const std::string& name)
{
    if (name == "rules") {
        return Source::Rules;
    }
    if (name == "parser") {
        return Source::Parser;
    }
    if (name == "both") {
        return Source::Both;
    }
    return std::nullopt;
}

// Compiling every rule of the table costs more than matching one sentence, so it is done only
// when a sentence asks the rules and then kept for the other sentences.
class RulesAnswer
{
public:
    explicit RulesAnswer(const grammar::RuleTable& table) : m_table(table) {}
    void Print(const std::string& sentence, std::ostream& out);

private:
    const grammar::RuleTable& m_table;
    // Stays empty until the first Print, so a run that never asks the rules never compiles the
    // table.
    std::optional<grammar::TopicTableMatcher> m_matcher;
};

// Prints one "rules", selection, matched-words line per topic that the compiled matcher finds in
// the sentence, building the matcher on the first call only.
void RulesAnswer::Print(const std::string& sentence, std::ostream& out)
{
    if (!m_matcher) {
        m_matcher.emplace(m_table);
    }
    for (const analysis::RuleTopic& topic : analysis::RuleTopicsOf(*m_matcher, sentence)) {
        out << "rules\t" << OneLine(topic.selection) << '\t' << OneLine(topic.matchedWords) << '\n';
    }
}

} // namespace

// Parses --by and at most one sentence, sets up the parser when asked, then analyses the sentence
// or each input line; a bad argument returns 2 before anything is printed.
int Analyse(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
            const grammar::RuleTable& table)
{
    const auto fail = [&err](const std::string& message) {
        err << "lectoria-cli: " << message << '\n';
        return 2;
    };
    Source source = Source::Both;
    std::vector<std::string> operands;
    // Starts at 1 because args[0] is the command name; a later --by overrides an earlier one, so
    // "--by rules --by=parser" ends as Parser.
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string by;
        if (args[i] == "--by") {
            if (i + 1 == args.size()) {
                return fail("option '--by' needs a value");
            }
            by = args[++i];
        } else if (args[i].rfind("--by=", 0) == 0) {
            by = args[i].substr(5);
        } else if (args[i].size() > 2 && args[i].rfind("--", 0) == 0) {
            // Only arguments longer than "--" count as options, so a bare "--" or "-x" is kept as
            // an operand.
            return fail("unknown option '" + args[i] + "' (see --help)");
        } else {
            operands.push_back(args[i]);
            continue;
        }
        // Both spellings of --by arrive here; "--by=" with nothing after it fails this check.
        const std::optional<Source> named = SourceNamed(by);
        if (!named) {
            return fail("--by takes 'rules', 'parser' or 'both', not '" + by + "'");
        }
        source = *named;
    }
    // Each word of an unquoted sentence would be its own operand, hence the hint.
    if (operands.size() > 1) {
        return fail("too many arguments (quote the sentence)");
    }

    std::unique_ptr<platform::LinkGrammarParser> parser;
    // Rules alone never builds the parser. A parser that is not ready is dropped, so every later
    // sentence takes the rules branches below.
    if (source != Source::Rules) {
        parser = std::make_unique<platform::LinkGrammarParser>();
        if (!parser->IsReady()) {
            err << "lectoria-cli: " << parser->Error() << "; the word-list rules answer alone\n";
            parser.reset();
        }
    }
    RulesAnswer rules(table);
    // With a parser, Both prints its findings and then the rules; Parser prints only its findings,
    // falling back to the rules when it finds no reading. Without a parser, both sources print the
    // rules, and Rules always does.
    const auto analyse = [&](const std::string& sentence) {
        // A blank line is no sentence, though some rules would match its emptiness.
        if (sentence.find_first_not_of(" \t") == std::string::npos) {
            return;
        }
        // Keeps the final step from printing the rules a second time after the Parser fallback.
        bool rulesDone = false;
        if (source != Source::Rules && parser) {
            const analysis::ParserAnalysis result = analysis::AnalyseByParser(*parser, sentence);
            if (result.status == analysis::ParseStatus::Complete) {
                for (const analysis::Finding& finding : result.findings) {
                    out << "parser\t" << finding.topic << '\t' << OneLine(finding.words) << '\n';
                }
            } else {
                // With Both the rules follow anyway, so only Parser adds that they answer instead.
                err << "lectoria-cli: the parser found no reading of \"" << OneLine(sentence) << "\" ("
                    << result.message << ")" << (source == Source::Parser ? "; the word-list rules answer instead" : "")
                    << '\n';
                if (source == Source::Parser) {
                    rules.Print(sentence, out);
                    rulesDone = true;
                }
            }
        } else if (source == Source::Parser) {
            rules.Print(sentence, out);
            rulesDone = true;
        }
        // The rules print here for Rules, and for Both in either parser outcome.
        if (source != Source::Parser && !rulesDone) {
            rules.Print(sentence, out);
        }
    };

    // A sentence given as an operand means standard input is not read at all.
    if (operands.size() == 1) {
        analyse(operands.front());
        return 0;
    }
    std::string line;
    bool first = true;
    // An empty line goes before every sentence but the first; a blank input line still adds its
    // separator, though analyse prints nothing for it.
    while (std::getline(in, line)) {
        // Drops the carriage return of CRLF input so it is not taken as part of the sentence.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!first) {
            out << '\n';
        }
        first = false;
        analyse(line);
    }
    return 0;
}

// A selection the parser does not cover gives an empty matcher and leaves `error` untouched, so
// the search decides that topic by the rules.
analysis::TopicMatcher ParserTopicMatcher(const std::string& selection, std::string& error)
{
    if (!analysis::ParserCovers(selection)) {
        return {};
    }
    return analysis::ParserTopicMatcher(platform::ProgramParserDesk(error), selection);
}

std::string ParseCacheNotice()
{
    std::string ignored;
    // Only the desk's cache notice matters here, so its error text is thrown away; no desk means
    // no notice.
    const std::shared_ptr<analysis::ParserDesk> desk = platform::ProgramParserDesk(ignored);
    const std::string path = desk ? desk->TakeCacheNotice() : std::string();
    return path.empty() ? std::string()
                        : "the parse cache '" + path + "' is held by another program; sentences were parsed without it";
}

} // namespace lectoria::cli
