// SPDX-License-Identifier: GPL-3.0-or-later
// Looking up a clicked word in the shipped dictionary: the popup waits for this, so it should take
// well under 5 ms. The words are every word of the demo library, as a learner would click them
// (capitals, punctuation, contractions, inflected forms).
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "dictionary/Dictionary.h"

namespace {

std::vector<std::string> DemoWords()
{
    std::ifstream manifest(LECTORIA_DEMO_MANIFEST);
    const std::regex sentence(R"(^\d+ (.*))");
    const std::regex word(R"([A-Za-z0-9'’-]+[,.!?;:]?)");
    std::vector<std::string> words;
    std::string line;
    std::smatch match;
    while (std::getline(manifest, line)) {
        if (std::regex_match(line, match, sentence)) {
            const std::string text = match[1];
            for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it) {
                words.push_back(it->str());
            }
        }
    }
    return words;
}

void LookUpDemoWords(benchmark::State& state)
{
    lectoria::dictionary::OpenFailure failure;
    const auto dictionary = lectoria::dictionary::Dictionary::Open(LECTORIA_DICTIONARY_FILE, failure);
    if (dictionary == nullptr) {
        state.SkipWithError("the dictionary file cannot be opened");
        return;
    }
    const std::vector<std::string> words = DemoWords();
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dictionary->LookUp(words[next]));
        next = (next + 1) % words.size();
    }
    state.SetLabel(std::to_string(words.size()) + " demo words in turn");
}
BENCHMARK(LookUpDemoWords)->Unit(benchmark::kMicrosecond);

void OpenDictionary(benchmark::State& state)
{
    for (auto _ : state) {
        lectoria::dictionary::OpenFailure failure;
        benchmark::DoNotOptimize(lectoria::dictionary::Dictionary::Open(LECTORIA_DICTIONARY_FILE, failure));
    }
}
BENCHMARK(OpenDictionary)->Unit(benchmark::kMillisecond);

} // namespace
