// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "analysis/Parse.h"

namespace lectoria::platform {

/// The Link Grammar parser with its English dictionary behind the core's parser interface; each
/// parse is limited in time and in the number of readings kept. The dictionary takes a good part of
/// a second to load, so it is loaded by the first parse, never by a search whose findings are all
/// kept; it is then shared, and parses run on any number of threads at once, each with options of
/// its own (Link Grammar shares a loaded dictionary between threads).
class LinkGrammarParser : public analysis::IParser
{
public:
    /// `maxSeconds` bounds one parse; Link Grammar counts whole seconds.
    explicit LinkGrammarParser(int maxSeconds = 3, int maxLinkages = 20);
    ~LinkGrammarParser() override;
    LinkGrammarParser(const LinkGrammarParser&) = delete;
    LinkGrammarParser& operator=(const LinkGrammarParser&) = delete;

    /// Loads the dictionary when it is not loaded yet; false when it could not be opened, and every
    /// parse then fails with `Error()`.
    bool IsReady() const;
    /// Why the dictionary could not be opened; empty before IsReady or a parse has tried.
    const std::string& Error() const;

    analysis::ParseResult Parse(std::string_view sentence) override;
    bool ParsesConcurrently() const override { return true; }

    /// A parser whose dictionary can be opened; null, with `error`, when it cannot. The dictionary
    /// is looked for, and loaded here only when it is not where Link Grammar keeps it.
    static std::unique_ptr<analysis::IParser> Open(std::string& error);

private:
    struct State;
    std::unique_ptr<State> m_state;
    int m_maxSeconds;
    int m_maxLinkages;
};

} // namespace lectoria::platform
