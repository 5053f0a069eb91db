// SPDX-License-Identifier: GPL-3.0-or-later
// Precision and recall of the parser's findings and of the rule table's topics, per tense, voice and
// clause topic, on the labelled sentence set. Prints a table; takes the set's path as an optional
// argument.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "LinkGrammarParser.h"
#include "analysis/Analysis.h"
#include "analysis/RuleTopics.h"
#include "grammar/RuleTable.h"
#include "grammar/TextRules.h"

namespace {

using namespace lectoria;

// Keeps a topic only if its name starts with one of the three group prefixes (tense, voice,
// clause). `rfind(prefix, 0) == 0` is a starts-with test, so the prefix must sit at index 0.
bool Measured(const std::string& topic)
{
    return topic.rfind("时态+", 0) == 0 || topic.rfind("语态+", 0) == 0 || topic.rfind("从句+", 0) == 0;
}

// Tallies for one topic, or for one group once the rows are summed.
struct Counts
{
    int truePositive = 0;
    int falsePositive = 0;
    int falseNegative = 0;
};

// Scores one sentence. For example, gold {A, B} and found {B, C} give B a true positive, C a false
// positive and A a false negative. `counts[topic]` creates a zeroed entry the first time a topic
// is seen.
void Tally(std::map<std::string, Counts>& counts, const std::set<std::string>& gold, const std::set<std::string>& found)
{
    for (const std::string& topic : found) {
        (gold.count(topic) ? counts[topic].truePositive : counts[topic].falsePositive)++;
    }
    for (const std::string& topic : gold) {
        if (!found.count(topic)) {
            counts[topic].falseNegative++;
        }
    }
}

// Returns five characters so the columns line up: " 75.0" for Percent(3, 4), or "    -" when the
// denominator is zero (for example, a topic that was never found has no precision).
std::string Percent(int part, int whole)
{
    if (whole == 0) {
        return "    -";
    }
    char text[16];
    std::snprintf(text, sizeof text, "%5.1f", 100.0 * part / whole);
    return text;
}

// Each side prints precision TP/(TP+FP) then recall TP/(TP+FN). The labelled column, TP+FN, is the
// number of sentences whose gold set holds the topic; it is the same for both sides, since both
// are tallied against the same gold sets.
void Row(const std::string& name, const Counts& parser, const Counts& rules)
{
    std::cout << Percent(parser.truePositive, parser.truePositive + parser.falsePositive) << ' '
              << Percent(parser.truePositive, parser.truePositive + parser.falseNegative) << "   "
              << Percent(rules.truePositive, rules.truePositive + rules.falsePositive) << ' '
              << Percent(rules.truePositive, rules.truePositive + rules.falseNegative) << "   "
              << parser.truePositive + parser.falseNegative << "  " << name << '\n';
}

} // namespace

int main(int argc, char* argv[])
{
    // The optional first argument replaces the labelled set's built-in path.
    const std::string path = argc > 1 ? argv[1] : LECTORIA_LABELLED_SENTENCES;
    std::ifstream file(path);
    if (!file) {
        std::cerr << "cannot read " << path << '\n';
        return 2;
    }
    grammar::RuleTable table;
    grammar::BuildRuleTable(table);
    const grammar::TopicTableMatcher matcher(table);
    platform::LinkGrammarParser parser;
    if (!parser.IsReady()) {
        std::cerr << parser.Error() << '\n';
        return 2;
    }
    // `--misses` is read only as the second argument, so a path must come before it.
    const bool verbose = argc > 2 && std::string(argv[2]) == "--misses";
    std::map<std::string, Counts> parserCounts;
    std::map<std::string, Counts> ruleCounts;
    int sentences = 0;
    int unparsed = 0;
    std::string line;
    while (std::getline(file, line)) {
        // Blank lines and lines starting with '#' are not sentences.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // A line is the sentence, a tab, then '/'-separated topics. A line without a tab is taken
        // whole as the sentence with an empty gold set, so every measured finding on it counts as
        // a false positive.
        const std::size_t tab = line.find('\t');
        const std::string sentence = line.substr(0, tab);
        std::set<std::string> gold;
        if (tab != std::string::npos) {
            for (const std::string& topic : grammar::SplitList(line.substr(tab + 1), '/')) {
                // Empty pieces, such as from "a//b" or a trailing '/', are dropped.
                if (!topic.empty()) {
                    gold.insert(topic);
                }
            }
        }
        ++sentences;
        std::set<std::string> byParser;
        const analysis::ParserAnalysis analysed = analysis::AnalyseByParser(parser, sentence);
        // An incomplete parse is counted, but its findings are still tallied like any other.
        if (analysed.status != analysis::ParseStatus::Complete) {
            ++unparsed;
        }
        for (const analysis::Finding& finding : analysed.findings) {
            // Findings outside the three groups are left out, so they never count as false
            // positives.
            if (Measured(finding.topic)) {
                byParser.insert(finding.topic);
            }
        }
        std::set<std::string> byRules;
        for (const analysis::RuleTopic& topic : analysis::RuleTopicsOf(matcher, sentence)) {
            // The rule's selection is compared in its TwoLevels form and passes the same prefix
            // filter as the parser's findings.
            const std::string two = analysis::TwoLevels(topic.selection);
            if (Measured(two)) {
                byRules.insert(two);
            }
        }
        Tally(parserCounts, gold, byParser);
        Tally(ruleCounts, gold, byRules);
        // Only the parser's differences from the labels are printed, not those of the rules.
        if (verbose && byParser != gold) {
            std::cout << sentence << "\n   want:";
            for (const std::string& topic : gold) {
                std::cout << ' ' << topic;
            }
            std::cout << "\n   got: ";
            for (const std::string& topic : byParser) {
                std::cout << ' ' << topic;
            }
            std::cout << '\n';
        }
    }

    std::cout << sentences << " sentences, " << unparsed << " without a complete parse\n"
              << " parser P/R %    rules P/R %   labelled  topic\n";
    // The topic list is the union of both maps, since a topic may be found by one side only.
    std::map<std::string, Counts> parserGroups;
    std::map<std::string, Counts> ruleGroups;
    std::set<std::string> topics;
    for (const auto& [topic, counts] : parserCounts) {
        topics.insert(topic);
    }
    for (const auto& [topic, counts] : ruleCounts) {
        topics.insert(topic);
    }
    for (const std::string& topic : topics) {
        // operator[] inserts zeroed Counts for a topic one side never met, which prints as "-" for
        // precision.
        Row(topic, parserCounts[topic], ruleCounts[topic]);
        // The group is the text before the first '+'; a name without '+' is its own group, because
        // substr(0, npos) takes the whole string.
        const std::string group = topic.substr(0, topic.find('+'));
        // Sums both maps in one loop, picking the per-topic map by comparing the pointer.
        for (auto* pair : {&parserGroups, &ruleGroups}) {
            const Counts& counts = pair == &parserGroups ? parserCounts[topic] : ruleCounts[topic];
            Counts& sum = (*pair)[group];
            sum.truePositive += counts.truePositive;
            sum.falsePositive += counts.falsePositive;
            sum.falseNegative += counts.falseNegative;
        }
    }
    std::cout << "all topics of a group together:\n";
    // Both group maps hold the same keys, since every topic adds to both.
    for (const auto& [group, counts] : parserGroups) {
        Row(group, counts, ruleGroups[group]);
    }
    return 0;
}
