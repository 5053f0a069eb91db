// SPDX-License-Identifier: GPL-3.0-or-later
// The compiled matcher against the plain one on the simple-present rule, the largest of the table, over the
// same sentences in the same run, and the one-time costs a search pays before its first sentence.
#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "grammar/CompiledRule.h"
#include "grammar/RuleTable.h"
#include "grammar/TextRules.h"

using namespace lectoria::grammar;

namespace {

// Rule key looked up in the built-in table; the header names it as the table's largest rule.
constexpr const char* kSimplePresent = "时态+现在一般时";

// Each benchmark here, except BM_BuildRuleTable, reads this shared built-in table.
const RuleTable& Table()
{
    return lectoria::grammar::BuiltInRuleTable();
}

// Splits a '/' list and trims its spaces, so " go / goes " gives "go" and "goes". Entries made
// only of spaces are dropped, and find_last_not_of cannot return npos once find_first_not_of has
// found a character.
std::vector<std::string> Words(std::string_view list)
{
    std::vector<std::string> words;
    for (const std::string& entry : SplitList(list, '/')) {
        const std::size_t first = entry.find_first_not_of(' ');
        if (first != std::string::npos) {
            words.push_back(entry.substr(first, entry.find_last_not_of(' ') - first + 1));
        }
    }
    return words;
}

// Textbook-like sentences: the demo library's own, then generated ones built from a subject, a
// verb form of the built-in lists (a third of them a present form, so the rule's anyAfter decides
// late as often as early), a little of everything else, and final marks.
std::vector<std::string> Sentences(std::size_t count)
{
    // At most count/10 sentences come from the demo library, which is 400 of the 4000.
    std::vector<std::string> sentences;
    std::ifstream demo(LECTORIA_DEMO_MANIFEST);
    std::string line;
    while (std::getline(demo, line) && sentences.size() < count / 10) {
        // Takes lines shaped like "12 Text": a digit first and a space at index 2, with the
        // sentence from index 3 on.
        if (line.size() > 3 && line[0] >= '0' && line[0] <= '9' && line[2] == ' ') {
            sentences.push_back(ToLowerAscii(line.substr(3)));
        }
    }

    // Six verb lists, each chosen with equal chance. Two of them, the base and third-person forms,
    // are present forms, which gives the third of all sentences noted above.
    const VerbForms verbs = BuildVerbForms();
    const std::vector<std::vector<std::string>> verbLists = {
        Words(verbs.BaseVerbs),        Words(verbs.ThirdPersonVerbs),   Words(verbs.IngForms),
        Words(verbs.RegularPastForms), Words(verbs.IrregularPastForms), Words(verbs.IrregularParticiples)};
    static const char* const kSubjects[] = {"i",    "you",     "he",        "she",       "it",          "we",
                                            "they", "the boy", "my mother", "mr. blake", "the teacher", "our friends"};
    static const char* const kMiddles[] = {"is",  "are",   "was",     "has",  "have", "will",   "would", "can",
                                           "not", "don't", "doesn't", "it's", "very", "always", "never", "been"};
    static const char* const kObjects[] = {
        "the book",      "a letter",      "his car",   "some milk", "the children", "every day", "at five o'clock",
        "in the garden", "at the moment", "last week", "tomorrow",  "to school",    "very well", "quickly"};
    static const char* const kEnds[] = {".", ".", ".", "?", "!", ", isn't it?"};
    // A fixed seed makes every run generate the same sentences, so results can be compared across
    // runs.
    std::mt19937 random(42);
    // Returns a uniform index in [0, size-1]; `pick(3) == 0` is true about one time in three.
    auto pick = [&random](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size - 1)(random); };
    while (sentences.size() < count) {
        std::string sentence = kSubjects[pick(std::size(kSubjects))];
        if (pick(3) == 0) {
            sentence += ' ';
            sentence += kMiddles[pick(std::size(kMiddles))];
        }
        const std::vector<std::string>& verbsOfKind = verbLists[pick(verbLists.size())];
        sentence += ' ' + verbsOfKind[pick(verbsOfKind.size())];
        // Adds zero to two objects.
        for (std::size_t n = pick(3); n > 0; --n) {
            sentence += ' ';
            sentence += kObjects[pick(std::size(kObjects))];
        }
        sentence += kEnds[pick(std::size(kEnds))];
        // Lowercased, as the demo sentences are.
        sentences.push_back(ToLowerAscii(sentence));
    }
    return sentences;
}

const std::vector<std::string>& BenchSentences()
{
    // Built on the first call and kept for the whole process, so every benchmark and both engines
    // see the same 4000 sentences.
    static const std::vector<std::string> sentences = Sentences(4000);
    return sentences;
}

// One pass of one engine over every sentence; returns the seconds it took.
double Pass(const TopicRule& rule, MatchEngine engine, std::size_t& found)
{
    // Timed here rather than by the framework, so the speedup benchmark can add up each engine's
    // time on its own.
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& sentence : BenchSentences()) {
        // Plain calls MatchRulePlain; any other engine value calls MatchRule.
        const MatchResult result =
            engine == MatchEngine::Plain ? MatchRulePlain(rule, sentence) : MatchRule(rule, sentence);
        // `found` adds up across passes; the speedup benchmark compares the totals of its two
        // engines.
        found += result.verdict ? 1 : 0;
        benchmark::DoNotOptimize(result);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SimplePresent(benchmark::State& state)
{
    // range(0) carries the MatchEngine value, cast to int when the benchmark is registered.
    const MatchEngine engine = static_cast<MatchEngine>(state.range(0));
    TopicRule rule = SelectRule(Table(), kSimplePresent);
    // The engine is applied to the rule once, before the timed loop.
    UseMatchEngine(rule, engine);
    std::size_t found = 0;
    for (auto _ : state) {
        Pass(rule, engine, found);
    }
    // Items are sentences, so the reported rate is sentences per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * BenchSentences().size()));
    // Averaged over iterations, this is the number of sentences that matched in one pass.
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.SetLabel(engine == MatchEngine::Plain ? "plain" : "fast");
}
BENCHMARK(BM_SimplePresent)->Arg(static_cast<int>(MatchEngine::Plain))->Arg(static_cast<int>(MatchEngine::Fast));

// Both engines alternately over the same sentences, so that the ratio is taken under the same
// conditions; the iteration time reported is the fast engine's.
void BM_SimplePresentSpeedup(benchmark::State& state)
{
    // One rule serves both engines, because Pass chooses the match function from its engine
    // argument.
    const TopicRule fast = SelectRule(Table(), kSimplePresent);
    std::size_t plainFound = 0;
    std::size_t fastFound = 0;
    double plainSeconds = 0;
    double fastSeconds = 0;
    for (auto _ : state) {
        // Plain runs first, then fast, in every iteration. Only the fast pass's time goes to
        // SetIterationTime, since the benchmark uses manual time.
        plainSeconds += Pass(fast, MatchEngine::Plain, plainFound);
        const double seconds = Pass(fast, MatchEngine::Fast, fastFound);
        fastSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    // Only the total match counts are compared. Both sides ran the same number of passes, so their
    // totals are directly comparable.
    if (plainFound != fastFound) {
        state.SkipWithError("the engines found different sentences");
        return;
    }
    // With 5 iterations of 4000 sentences, this is 20000.
    const double sentences = static_cast<double>(state.iterations() * BenchSentences().size());
    state.counters["plain_per_s"] = sentences / plainSeconds;
    state.counters["fast_per_s"] = sentences / fastSeconds;
    // Above 1 means the fast engine is quicker; a plain time of 2 s against a fast time of 0.5 s
    // gives 4.
    state.counters["ratio"] = plainSeconds / fastSeconds;
}
BENCHMARK(BM_SimplePresentSpeedup)->UseManualTime()->Iterations(5);

void BM_NormalizeSentence(benchmark::State& state)
{
    const bool plain = state.range(0) == static_cast<int>(MatchEngine::Plain);
    for (auto _ : state) {
        for (const std::string& sentence : BenchSentences()) {
            benchmark::DoNotOptimize(plain ? NormalizeSentencePlain(sentence) : NormalizeSentence(sentence));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * BenchSentences().size()));
    state.SetLabel(plain ? "plain" : "fast");
}
BENCHMARK(BM_NormalizeSentence)->Arg(static_cast<int>(MatchEngine::Plain))->Arg(static_cast<int>(MatchEngine::Fast));

void BM_CompileSimplePresent(benchmark::State& state)
{
    // Parsed once, outside the loop; each iteration compiles a fresh copy, so no iteration starts
    // from a rule already compiled.
    const TopicRule parsed = ParseTopicRule(SelectedRuleString(Table(), kSimplePresent));
    std::size_t states = 0;
    for (auto _ : state) {
        TopicRule rule = parsed;
        CompileRule(rule);
        // The state count of the last compile is reported as a counter.
        states = rule.compiled->StateCount();
    }
    state.counters["states"] = static_cast<double>(states);
}
BENCHMARK(BM_CompileSimplePresent)->Unit(benchmark::kMillisecond);

void BM_BuildRuleTable(benchmark::State& state)
{
    for (auto _ : state) {
        // A new table for each iteration, so every build starts empty.
        RuleTable table;
        BuildRuleTable(table);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_BuildRuleTable)->Unit(benchmark::kMillisecond);

} // namespace
