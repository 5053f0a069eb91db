// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/Highlights.h"

#include <string>

#include "grammar/TextRules.h"

namespace lectoria::search {

std::vector<TextSpan> HighlightSpans(std::string_view text, std::string_view highlights)
{
    std::vector<TextSpan> spans;
    if (highlights.empty()) {
        return spans;
    }
    // Patterns are looked up in a lower-cased copy of the same length, so found offsets index the
    // original text; the patterns themselves are not lower-cased here.
    const std::string lower = grammar::ToLowerAscii(text);
    for (const std::string& entry : grammar::SplitList(highlights, '/')) {
        if (entry.empty()) {
            continue;
        }
        // Each digit byte gets its own one-byte span, so "in 1990" gives four. Each such pattern
        // in the list adds them again.
        if (entry[0] >= '0' && entry[0] <= '9') {
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (text[i] >= '0' && text[i] <= '9') {
                    spans.push_back(TextSpan{i, 1});
                }
            }
            continue;
        }
        const std::size_t at = lower.find(entry);
        if (at != std::string::npos) {
            spans.push_back(TextSpan{at, entry.size()});
        }
    }
    return spans;
}

} // namespace lectoria::search
