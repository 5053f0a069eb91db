// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/WordClasses.h"

#include <algorithm>
#include <initializer_list>
#include <set>

#include "grammar/TextRules.h"
#include "grammar/WordListData.h"

namespace lectoria::analysis {

namespace {

// This is a linear, case-sensitive comparison, so callers must pass the word already lower-cased.
bool OneOf(std::string_view word, std::initializer_list<std::string_view> words)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// The set is built on first use by a static initialiser. `std::less<>` lets callers look up a
// string_view without building a string. Entries are split on '/', stripped of spaces and '\r',
// lower-cased, and dropped when empty.
const std::set<std::string, std::less<>>& IrregularParticiples()
{
    static const std::set<std::string, std::less<>> words = [] {
        std::set<std::string, std::less<>> built;
        for (const std::string& entry : grammar::SplitList(grammar::lists::IrregularParticiples, '/')) {
            std::string word;
            for (char c : entry) {
                if (c != ' ' && c != '\r') {
                    word += c;
                }
            }
            if (!word.empty()) {
                built.insert(grammar::ToLowerAscii(word));
            }
        }
        // Participles that the list leaves out because they look like other forms.
        for (const char* word : {"done", "been", "come", "become", "run", "overcome", "gone", "seen"}) {
            built.insert(word);
        }
        return built;
    }();
    return words;
}

// This works like the participle list but also strips '\n'. It builds a new set on every call, so
// callers keep the result in a static.
std::set<std::string, std::less<>> WordsOf(std::string_view list)
{
    std::set<std::string, std::less<>> words;
    for (const std::string& entry : grammar::SplitList(list, '/')) {
        std::string word;
        for (char c : entry) {
            if (c != ' ' && c != '\r' && c != '\n') {
                word += c;
            }
        }
        if (!word.empty()) {
            words.insert(grammar::ToLowerAscii(word));
        }
    }
    return words;
}

} // namespace

bool IsEdAdjective(std::string_view word)
{
    static const std::set<std::string, std::less<>> words = WordsOf(grammar::lists::EdAdjectives);
    return words.count(word) > 0;
}

std::string ToLower(std::string_view word)
{
    return grammar::ToLowerAscii(word);
}

bool IsFutureModal(std::string_view word)
{
    return OneOf(word, {"will", "shall", "'ll", "won't", "shan't"});
}

bool IsWould(std::string_view word)
{
    return OneOf(word, {"would", "'d", "wouldn't"});
}

bool IsModal(std::string_view word)
{
    return IsFutureModal(word) || IsWould(word) ||
           OneOf(word, {"can", "could", "may", "might", "must", "should", "cannot", "can't", "couldn't", "mightn't",
                        "mustn't", "shouldn't", "needn't"});
}

bool IsDoForm(std::string_view word)
{
    return OneOf(word, {"do", "does", "did", "don't", "doesn't", "didn't"});
}

// "'s" is both a have form and a be form, and "'d" is both a have form and IsWould. A true result
// does not tell which one the word is.
bool IsHaveForm(std::string_view word)
{
    return OneOf(word, {"have", "has", "had", "having", "'ve", "'s", "'d", "haven't", "hasn't", "hadn't"});
}

bool IsBeForm(std::string_view word)
{
    return OneOf(word, {"am", "is", "are", "was", "were", "be", "been", "being", "'m", "'re", "'s", "isn't", "aren't",
                        "wasn't", "weren't", "ain't"});
}

bool IsGetForm(std::string_view word)
{
    return OneOf(word, {"get", "gets", "got", "gotten", "getting"});
}

bool IsAuxiliary(std::string_view word)
{
    return IsModal(word) || IsDoForm(word) || IsHaveForm(word) || IsBeForm(word);
}

// Only auxiliaries and their negatives are here. A past main verb such as "went" is false.
bool IsPastForm(std::string_view word)
{
    return OneOf(word, {"was", "were", "had", "did", "wasn't", "weren't", "hadn't", "didn't"});
}

// For a word longer than three bytes, only the "ed" ending is checked: "walked" passes here. "fed"
// is too short for this test and passes only if the irregular set holds it.
bool IsParticipleForm(std::string_view word)
{
    if (word.size() > 3 && word.ends_with("ed")) {
        return true;
    }
    return IrregularParticiples().count(word) > 0;
}

// "once" is here and also in IsSubordinator, so both tests are true for it.
bool IsMidAdverb(std::string_view word)
{
    return OneOf(word, {"not",      "n't",      "never",   "ever",      "already",    "just",       "always", "still",
                        "also",     "often",    "usually", "really",    "probably",   "even",       "only",   "soon",
                        "yet",      "all",      "both",    "certainly", "sometimes",  "recently",   "seldom", "rarely",
                        "hardly",   "finally",  "almost",  "surely",    "definitely", "completely", "nearly", "once",
                        "suddenly", "actually", "quickly", "carefully"});
}

bool IsAdverb(std::string_view word)
{
    return IsMidAdverb(word) || OneOf(word, {"during", "nothing", "something", "anything", "everything"});
}

bool IsSubordinator(std::string_view word)
{
    return OneOf(word, {"if",       "when",     "because", "although", "though", "while",  "after",
                        "before",   "since",    "until",   "till",     "unless", "as",     "once",
                        "whenever", "wherever", "whereas", "so",       "than",   "whether"});
}

// This tests the word alone. Whether "to" follows is left to the caller. "have", "has", "had" and
// "having" are also have forms.
bool IsToModal(std::string_view word)
{
    return OneOf(word, {"have", "has", "had", "having", "ought", "used", "need", "needs"});
}

} // namespace lectoria::analysis
