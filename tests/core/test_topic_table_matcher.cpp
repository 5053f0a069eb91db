// SPDX-License-Identifier: GPL-3.0-or-later
#include "grammar/TopicTableMatcher.h"

#include <random>
#include <set>

#include <gtest/gtest.h>

#include "RuleTesting.h"

using namespace lectoria::grammar;
using lectoria::test::BuiltRuleTable;

namespace {

// Builds the matcher from the whole built rule table once, on first call, as a function-local
// static. Each test that uses it therefore sees the same Topics() order, and indexes its own rule
// vectors by that order.
const TopicTableMatcher& Matcher()
{
    static const TopicTableMatcher matcher(BuiltRuleTable());
    return matcher;
}

// Sentences built from the table's own entries, so that most rules see hits, near misses,
// erase phrases that join their neighbours into new words, and entries in either order.
std::vector<std::string> GeneratedSentences(std::size_t count)
{
    // A std::set drops entries repeated across topics and fields and sorts the rest. With the
    // fixed seed below, the corpus is therefore the same on every run.
    std::set<std::string> pieces;
    for (const std::string& topic : Matcher().Topics()) {
        // Each rule string is split at '+' into fields and each field at '/' into entries. The
        // blanks at both ends are trimmed, so " not " becomes "not" and the glue below decides the
        // spacing.
        const std::vector<std::string> fields = SplitList(SelectedRuleString(BuiltRuleTable(), topic), '+');
        for (const std::string& field : fields) {
            for (const std::string& entry : SplitList(field, '/')) {
                std::string piece = entry;
                while (!piece.empty() && piece.front() == ' ') {
                    piece.erase(piece.begin());
                }
                while (!piece.empty() && piece.back() == ' ') {
                    piece.pop_back();
                }
                // An entry made only of blanks, or an empty one such as the one between "++",
                // gives no piece.
                if (!piece.empty()) {
                    pieces.insert(piece);
                }
            }
        }
    }
    const std::vector<std::string> all(pieces.begin(), pieces.end());
    // A plain blank appears three times, so ordinary spacing is picked 3 times in 8. "" glues two
    // pieces into one word, which is how erasing can form new words, and "'" builds contractions.
    static const char* const kGlue[] = {" ", " ", " ", "", ", ", "'", " the ", " and "};
    static const char* const kEnds[] = {".", "?", "!", "", "'s.", " o'clock."};
    // A fixed seed makes the random sentences repeat exactly, so a failing sentence shows up again
    // on the next run.
    std::mt19937 random(17);
    // Edge sentences come first: empty, one letter, a lone apostrophe, a blank before a full stop,
    // and a contraction in a question.
    std::vector<std::string> sentences = {"", "a", "'", " .", "i'm not going to do it, am i?"};
    while (sentences.size() < count) {
        std::string sentence;
        // Each sentence is 1 to 7 random pieces, each followed by random glue, and then one random
        // ending.
        for (int n = std::uniform_int_distribution<int>(1, 7)(random); n > 0; --n) {
            sentence += all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(random)];
            sentence += kGlue[std::uniform_int_distribution<std::size_t>(0, std::size(kGlue) - 1)(random)];
        }
        sentence += kEnds[std::uniform_int_distribution<std::size_t>(0, std::size(kEnds) - 1)(random)];
        sentences.push_back(ToLowerAscii(sentence));
    }
    return sentences;
}

TEST(TopicTableMatcher, EveryTopicOfEverySentenceEqualsMatchRule)
{
    const TopicTableMatcher& matcher = Matcher();
    // Requiring more than 1000 topics keeps the test from passing on an almost empty table.
    ASSERT_GT(matcher.Topics().size(), 1000u);
    // rules[t] is the rule for Topics()[t], so index t names the same topic for scan.Result(t) and
    // for MatchRulePlain.
    std::vector<TopicRule> rules;
    for (const std::string& topic : matcher.Topics()) {
        rules.push_back(SelectRule(BuiltRuleTable(), topic));
    }
    // One scan is reused for every sentence, so the checks also catch state carried from one Run
    // into the next.
    TopicScan scan(matcher);
    std::size_t verdicts = 0;
    std::size_t erasedTrue = 0;
    for (const std::string& sentence : GeneratedSentences(150)) {
        scan.Run(sentence);
        for (std::size_t t = 0; t < rules.size(); ++t) {
            // MatchRulePlain on a single rule is the reference. The table scan must agree with it
            // on the verdict, through both Verdict and Result, and on the matched words.
            const MatchResult expected = MatchRulePlain(rules[t], sentence);
            const MatchResult actual = scan.Result(t);
            ASSERT_EQ(scan.Verdict(t), expected.verdict) << matcher.Topics()[t] << " on \"" << sentence << '"';
            ASSERT_EQ(actual.verdict, expected.verdict) << matcher.Topics()[t] << " on \"" << sentence << '"';
            ASSERT_EQ(actual.matchedWords, expected.matchedWords) << matcher.Topics()[t] << " on \"" << sentence << '"';
            verdicts += expected.verdict ? 1 : 0;
            // Counts passing rules whose erase list has more than one element.
            erasedTrue += expected.verdict && rules[t].erase.size() > 1 ? 1 : 0;
        }
        // Counting trusts that a rule the sentence did not decide kept its default verdict.
        std::vector<bool> decided(matcher.RuleCount());
        // DecidedRules may list each rule index at most once; a second listing fails at once.
        for (const std::uint32_t r : scan.DecidedRules()) {
            ASSERT_FALSE(decided[r]) << "rule " << r << " listed twice on \"" << sentence << '"';
            decided[r] = true;
        }
        // Rule indices run up to RuleCount, apart from the topic index t. Any rule not listed as
        // decided must still report its DefaultVerdict, so callers may skip the undecided ones.
        for (std::uint32_t r = 0; r < matcher.RuleCount(); ++r) {
            if (!decided[r]) {
                ASSERT_EQ(scan.RuleVerdict(r), matcher.DefaultVerdict(r))
                    << "rule " << r << " on \"" << sentence << '"';
            }
        }
    }
    // The corpus must reach both verdicts, including rules that erase, or it proves little.
    EXPECT_GT(verdicts, 1000u);
    EXPECT_GT(erasedTrue, 10u);
}

// These rule strings are parsed from text rather than taken from the built table. That lets odd
// forms reach the matcher: empty fields, padded and repeated entries, and an erase list that joins
// words. Each is checked against MatchRulePlain on ParseTopicRule of the same string.
TEST(TopicTableMatcher, RulesOutsideATableKeepOrderErasingAndDuplicates)
{
    // Erasing " not" joins "can" and "go" into "cango"; erasing "x" joins "ab", which an earlier
    // phrase of the list does not erase again, nor the phrase itself where its erasing joins it anew;
    // duplicates count once; anyOf before anyAfter.
    const std::vector<std::string> rules = {
        "cango+++++ not", " a / a + b / c +++",    "+ x / y ++ z / x +",  "+x/+ ++", "ab++++ab/x/ab",
        "++ w + ++",      "a/a/ b ++++ b / b /zz", "+ he + she + is +is", "++++",    "ab++++ab/x",
    };
    // Names t0 to t9 only need to be distinct and in rule order, since results are read back by
    // index.
    std::vector<std::string> topics;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        topics.push_back("t" + std::to_string(i));
    }
    const TopicTableMatcher matcher(topics, rules);
    TopicScan scan(matcher);
    // "axb", "axxb" and "aabb" probe the erase rules: the first two form "ab" only once an "x" is
    // erased, and "aabb" holds "ab" from the start.
    for (const char* sentence : {"i can not go.", "a b c", " z x y", "y then x and z", "he is she", "w", "a zz b",
                                 "b and b", "x", "nothing", "can not not go", "axb", "axxb", "aabb"}) {
        scan.Run(sentence);
        for (std::size_t t = 0; t < rules.size(); ++t) {
            const MatchResult expected = MatchRulePlain(ParseTopicRule(rules[t]), sentence);
            EXPECT_EQ(scan.Verdict(t), expected.verdict) << rules[t] << " on " << sentence;
            EXPECT_EQ(scan.Result(t).matchedWords, expected.matchedWords) << rules[t] << " on " << sentence;
        }
    }
}

// PassesEverySentence must agree with the plain matcher run over five sentences, the empty one
// included.
TEST(TopicTableMatcher, OnlyARuleWithoutWordsIsSaidToPassEverySentence)
{
    // An erase list alone changes nothing; an anyOf list of empty entries is not passed.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"++++", true},  {"++++ab/x", true}, {"+ / ++ +", false}, {"a+++", false},
        {"+a++", false}, {"++a+", false},    {"+++a", false},     {"+++here/x", false},
    };
    std::vector<std::string> topics;
    std::vector<std::string> rules;
    // Because topics.size() is read before the push, the names run t0, t1 and so on, in step with
    // cases.
    for (const auto& [rule, passes] : cases) {
        topics.push_back("t" + std::to_string(topics.size()));
        rules.push_back(rule);
    }
    const TopicTableMatcher matcher(topics, rules);
    for (std::size_t t = 0; t < cases.size(); ++t) {
        EXPECT_EQ(matcher.PassesEverySentence(t), cases[t].second) << cases[t].first;
        bool passedAll = true;
        for (const char* sentence : {"", "a", "b a", "x ab", "nothing here"}) {
            // && short-circuits, so no sentence is matched after the first one that fails.
            passedAll = passedAll && MatchRulePlain(ParseTopicRule(cases[t].first), sentence).verdict;
        }
        EXPECT_EQ(passedAll, cases[t].second) << cases[t].first << " by the plain matcher";
    }
}

// AllTopicsOf must return exactly the topics whose plain match passes, in Topics() order, each
// with the same matched words.
TEST(AllTopicsOf, ListsThePassingTopicsInTableOrderWithTheirWords)
{
    const TopicTableMatcher& matcher = Matcher();
    const std::string sentence = "he has never seen a whale.";
    std::vector<TopicMatch> expected;
    for (const std::string& topic : matcher.Topics()) {
        const MatchResult result = MatchRulePlain(SelectRule(BuiltRuleTable(), topic), sentence);
        if (result.verdict) {
            expected.push_back({topic, result.matchedWords});
        }
    }
    const std::vector<TopicMatch> actual = AllTopicsOf(matcher, sentence);
    ASSERT_EQ(actual.size(), expected.size());
    // At least four matches are needed for the order comparison to test anything.
    ASSERT_GT(actual.size(), 3u);
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].selection, expected[i].selection);
        EXPECT_EQ(actual[i].matchedWords, expected[i].matchedWords);
    }
}

} // namespace
