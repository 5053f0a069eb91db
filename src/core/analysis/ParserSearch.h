// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/ParseCache.h"
#include "grammar/TextRules.h"

namespace lectoria::analysis {

/// One parser and its cache, shared by every thread that searches or fills the cache. The SQLite
/// connection serves one thread at a time, so the threads take turns at the cache; they parse side
/// by side when the parser allows it (Link Grammar does), else they take turns at the parser too.
class ParserDesk
{
public:
    ParserDesk(std::unique_ptr<IParser> parser, std::unique_ptr<ParseCache> cache);

    /// The findings for the sentence of a file: kept ones while the file is unchanged, else parsed.
    ParserAnalysis AnalyseFile(const std::string& file, std::string_view sentence);
    /// Whether the file's findings are kept for its present modification time.
    bool IsKept(const std::string& file);
    /// The parser alone, for a sentence that is no file.
    ParserAnalysis AnalyseSentence(std::string_view sentence);
    /// The cache file's path when the cache was set aside since the last call because another
    /// program held it (findings were parsed instead of kept); else empty.
    std::string TakeCacheNotice();

private:
    ParserAnalysis Parse(std::string_view sentence);

    std::mutex m_cacheTurn;
    std::mutex m_parseTurn; ///< for a parser that parses one sentence at a time
    std::unique_ptr<IParser> m_parser;
    std::unique_ptr<ParseCache> m_cache;
};

/// The program's one desk: made on first success from the parser `makeParser` gives and the user's
/// parse cache, then shared. Null, with `error`, while either cannot be opened; a later call tries
/// again.
std::shared_ptr<ParserDesk>
SharedParserDesk(const std::function<std::unique_ptr<IParser>(std::string& error)>& makeParser, std::string& error);

/// Decides a topic for a sentence file of a lesson folder, as a topic search's rule would.
using TopicMatcher = std::function<grammar::MatchResult(const std::string& lessonPath, const std::string& title)>;

/// The topic test of a search by the parser: a sentence passes when the parser's findings for its
/// file show the topic of `selection`; the words that show it are the matched words. Empty for a
/// selection the parser does not cover, which keeps its word-list rule.
TopicMatcher ParserTopicMatcher(std::shared_ptr<ParserDesk> desk, const std::string& selection);

/// Parses every sentence file of the chosen books ('/'-joined folder names under `libraryRoot`)
/// whose findings are not kept yet, so that a later search by the parser finds them ready.
/// `progress` hears (done, total) in lesson folders, from the filling threads one at a time;
/// returns false when `cancel` stopped it.
bool FillParseCache(ParserDesk& desk, const std::string& libraryRoot, const std::string& strSubjectBook,
                    const std::function<void(int done, int total)>& progress, const std::atomic<bool>* cancel);

/// How many sentences of the chosen books a search by the parser without topic words finds, for
/// each selection of `selections` the parser covers (the others are left out: their count is the
/// word-list rules'). A sentence counts when its findings show the topic and, for a topic that
/// needs a grammar mark, a mark confirms it. Sentences not kept yet are parsed. Nothing when
/// `cancel` stopped it.
std::optional<std::map<std::string, std::uint64_t>> RunParserCensus(ParserDesk& desk, const std::string& libraryRoot,
                                                                    const std::string& strSubjectBook,
                                                                    const std::vector<std::string>& selections,
                                                                    const std::atomic<bool>* cancel);

} // namespace lectoria::analysis
