// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramParser.h"

#include "LinkGrammarParser.h"

namespace lectoria::platform {

std::shared_ptr<analysis::ParserDesk> ProgramParserDesk(std::string& error)
{
    // Hands LinkGrammarParser::Open itself to SharedParserDesk, along with the caller's error
    // string, rather than a parser already made.
    return analysis::SharedParserDesk(&LinkGrammarParser::Open, error);
}

} // namespace lectoria::platform
