// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinkGrammarParser.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include <link-grammar/link-includes.h>

namespace lectoria::platform {

struct LinkGrammarParser::State
{
    std::once_flag loading;
    Dictionary dictionary = nullptr;
    std::string error;

    ~State()
    {
        if (dictionary != nullptr) {
            dictionary_delete(dictionary);
        }
    }
};

namespace {

// Sentences past this length take the parser seconds and no learner's sentence is this long.
constexpr std::size_t kMaxSentenceBytes = 600;

void QuietLibrary()
{
    // The library prints its notes (the locale it falls back to) on standard output, which would
    // mix them into a command's results; the failures it reports reach us as return values. The
    // handler is kept per thread, so every parsing thread sets it.
    thread_local const bool quiet = [] {
        lg_error_set_handler([](lg_errinfo*, void*) {}, nullptr);
        return true;
    }();
    (void)quiet;
}

/// Whether the English dictionary is in Link Grammar's data folder (the one set for it, else the one
/// it was installed with), without loading it.
bool DictionaryIsInstalled()
{
    std::filesystem::path folder = LECTORIA_LINK_GRAMMAR_DATA;
    if (char* set = dictionary_get_data_dir(); set != nullptr) {
        folder = set;
        free(set); // NOLINT: the library hands over memory from malloc
    }
    std::error_code error;
    return std::filesystem::is_regular_file(folder / "en" / "4.0.dict", error);
}

/// Options for one parse: Link Grammar keeps a parse's timer and resources in its options, so two
/// threads parsing at once cannot share them.
class Options
{
public:
    Options(int maxSeconds, int maxLinkages) : m_options(parse_options_create())
    {
        parse_options_set_verbosity(m_options, 0);
        parse_options_set_max_parse_time(m_options, maxSeconds);
        parse_options_set_linkage_limit(m_options, maxLinkages);
        parse_options_set_min_null_count(m_options, 0);
        parse_options_set_max_null_count(m_options, 0);
    }
    ~Options() { parse_options_delete(m_options); }
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;
    Parse_Options get() const { return m_options; }

private:
    Parse_Options m_options;
};

} // namespace

LinkGrammarParser::LinkGrammarParser(int maxSeconds, int maxLinkages)
    : m_state(std::make_unique<State>()), m_maxSeconds(maxSeconds), m_maxLinkages(maxLinkages)
{}

LinkGrammarParser::~LinkGrammarParser() = default;

bool LinkGrammarParser::IsReady() const
{
    std::call_once(m_state->loading, [this] {
        QuietLibrary();
        m_state->dictionary = dictionary_create_lang("en");
        if (m_state->dictionary == nullptr) {
            m_state->error = "the Link Grammar English dictionary could not be opened";
        }
    });
    return m_state->dictionary != nullptr;
}

const std::string& LinkGrammarParser::Error() const
{
    return m_state->error;
}

analysis::ParseResult LinkGrammarParser::Parse(std::string_view sentence)
{
    analysis::ParseResult result;
    if (!IsReady()) {
        result.message = m_state->error;
        return result;
    }
    // Link Grammar aborts the whole program on a sentence without a word.
    if (std::none_of(sentence.begin(), sentence.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        })) {
        result.status = analysis::ParseStatus::NoCompleteLinkage;
        result.message = "no words to parse";
        return result;
    }
    if (sentence.size() > kMaxSentenceBytes) {
        result.status = analysis::ParseStatus::NoCompleteLinkage;
        result.message = "the sentence is too long to parse";
        return result;
    }
    QuietLibrary();
    const Options options(m_maxSeconds, m_maxLinkages);
    const std::string text(sentence);
    Sentence parsed = sentence_create(text.c_str(), m_state->dictionary);
    if (parsed == nullptr) {
        result.message = "the sentence could not be read";
        return result;
    }
    const int found = sentence_parse(parsed, options.get());
    if (parse_options_timer_expired(options.get()) || parse_options_resources_exhausted(options.get())) {
        result.status = analysis::ParseStatus::TimedOut;
        result.message = "the parse took too long";
    } else if (found <= 0) {
        result.status = analysis::ParseStatus::NoCompleteLinkage;
        result.message = "no complete linkage";
    } else {
        result.status = analysis::ParseStatus::Complete;
        const int count = std::min(found, m_maxLinkages);
        for (int k = 0; k < count; ++k) {
            Linkage linkage = linkage_create(k, parsed, options.get());
            if (linkage == nullptr) {
                continue;
            }
            analysis::Linkage out;
            out.cost = linkage_disjunct_cost(linkage);
            for (std::size_t w = 0; w < linkage_get_num_words(linkage); ++w) {
                out.words.emplace_back(linkage_get_word(linkage, w));
            }
            for (std::size_t l = 0; l < linkage_get_num_links(linkage); ++l) {
                out.links.push_back({static_cast<int>(linkage_get_link_lword(linkage, l)),
                                     static_cast<int>(linkage_get_link_rword(linkage, l)),
                                     linkage_get_link_label(linkage, l)});
            }
            linkage_delete(linkage);
            result.linkages.push_back(std::move(out));
        }
        if (result.linkages.empty()) {
            result.status = analysis::ParseStatus::NoCompleteLinkage;
            result.message = "no complete linkage";
        }
    }
    sentence_delete(parsed);
    return result;
}

std::unique_ptr<analysis::IParser> LinkGrammarParser::Open(std::string& error)
{
    auto parser = std::make_unique<LinkGrammarParser>();
    // Where the dictionary is not in its usual place, only loading it tells whether it can be had.
    if (!DictionaryIsInstalled() && !parser->IsReady()) {
        error = parser->Error();
        return nullptr;
    }
    return parser;
}

} // namespace lectoria::platform
