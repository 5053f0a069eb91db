// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/TimedText.h"

#include <algorithm>
#include <optional>

#include "import/SentenceText.h"

namespace lectoria::import {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Only ASCII letters are folded. Bytes of UTF-8 sequences pass unchanged, so tag names such as
// "ti:" still compare without regard to case.
std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

// Strips spaces, tabs and form feeds only. An all-blank view comes back empty.
std::string_view Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\f");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\f") - first + 1);
}

// Reads digits at `i`; nullopt when there are none.
std::optional<std::int64_t> ReadNumber(std::string_view text, std::size_t& i, std::size_t* digits = nullptr)
{
    // At most nine digits are read, which keeps the value below 10^9. Any further digits are left
    // at `i`, and callers that require reaching the end of the text then reject them. `digits`
    // receives how many digits were read, which FractionMs needs.
    const std::size_t start = i;
    std::int64_t value = 0;
    while (i < text.size() && IsDigit(text[i]) && i - start < 9) {
        value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (digits != nullptr) {
        *digits = i - start;
    }
    return i == start ? std::nullopt : std::optional<std::int64_t>(value);
}

// A fraction of a second written with `digits` digits, in milliseconds.
std::int64_t FractionMs(std::int64_t value, std::size_t digits)
{
    // The first three digits are kept and shorter runs are scaled up: ("5",1) gives 500, ("25",2)
    // gives 250 and ("1234",4) gives 123.
    while (digits > 3) {
        value /= 10;
        --digits;
    }
    while (digits < 3) {
        value *= 10;
        ++digits;
    }
    return value;
}

// Whether `text` starts like a time ("-0:01", "00:75.3", "12:"), so that failing to read it is
// worth telling rather than a tag or a line of some other kind.
bool LooksLikeTime(std::string_view text)
{
    // One sign is allowed, so "-0:01" counts. "ar:Someone" does not, since it starts with a
    // letter.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    return !text.empty() && IsDigit(text.front()) && text.find(':') != std::string_view::npos;
}

// A time read without any range checks, its sign kept: where a cue that cannot be used meant to
// start. 0 when not even that reads.
std::int64_t LooseTimeMs(std::string_view text)
{
    // Only the part before any arrow is read, so a bad timing line yields its start time.
    text = text.substr(0, text.find("-->"));
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string_view::npos) {
        return 0;
    }
    const bool negative = text[i] == '-';
    i += (text[i] == '-' || text[i] == '+') ? 1 : 0;
    std::int64_t ms = 0;
    // Each colon-separated number shifts the total by 60, as hours, minutes and seconds do. The
    // loop stops once the value passes 2^40, which keeps later multiplications far from overflow.
    // For "-0:75.3 --> x" it reads 0 and then 75, giving 75000 ms; ".3" adds 300 and the sign
    // makes -75300.
    while (const auto part = ReadNumber(text, i)) {
        ms = ms * 60 + *part;
        if (i >= text.size() || text[i] != ':' || ms > (std::int64_t{1} << 40)) {
            break;
        }
        ++i;
    }
    ms *= 1000;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        std::size_t digits = 0;
        if (const auto fraction = ReadNumber(text, i, &digits)) {
            ms += FractionMs(*fraction, digits);
        }
    }
    return negative ? -ms : ms;
}

// "mm:ss", "mm:ss.xx", "mm:ss.xxx" or "mm:ss:xx" filling the whole of `tag`.
std::optional<std::int64_t> ParseLrcTime(std::string_view tag)
{
    // Minutes are bounded only by ReadNumber's nine digits, while seconds must be below 60.
    std::size_t i = 0;
    const auto minutes = ReadNumber(tag, i);
    if (!minutes || i >= tag.size() || tag[i] != ':') {
        return std::nullopt;
    }
    ++i;
    const auto seconds = ReadNumber(tag, i);
    if (!seconds || *seconds >= 60) {
        return std::nullopt;
    }
    std::int64_t ms = (*minutes * 60 + *seconds) * 1000;
    // The fraction may follow '.' or ':' and is scaled by its digit count, so "01:02.5" and
    // "01:02:50" both give 62500. A separator with no digits after it fails.
    if (i < tag.size() && (tag[i] == '.' || tag[i] == ':')) {
        ++i;
        std::size_t digits = 0;
        const auto fraction = ReadNumber(tag, i, &digits);
        if (!fraction) {
            return std::nullopt;
        }
        ms += FractionMs(*fraction, digits);
    }
    // Anything left over, as in "01:02xyz", means the tag is no time.
    return i == tag.size() ? std::optional<std::int64_t>(ms) : std::nullopt;
}

// Drops <...> word timings and markup from a line.
std::string StripAngleTags(std::string_view line)
{
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A closed '<' drops everything through its '>'. An unclosed one is kept along with
        // everything after it.
        if (line[i] == '<') {
            const std::size_t close = line.find('>', i);
            if (close != std::string_view::npos) {
                i = close;
                continue;
            }
        }
        out += line[i];
    }
    return out;
}

// SRT/VTT "[HH:]MM:SS[,.]mmm".
std::optional<std::int64_t> ParseClock(std::string_view text)
{
    // Trimming first allows blanks on either side of the arrow.
    text = Trim(text);
    std::vector<std::int64_t> parts;
    std::size_t i = 0;
    while (true) {
        const auto value = ReadNumber(text, i);
        if (!value) {
            return std::nullopt;
        }
        parts.push_back(*value);
        if (i < text.size() && text[i] == ':') {
            ++i;
            continue;
        }
        break;
    }
    // Two parts are minutes and seconds, and three are hours, minutes and seconds. "12" alone or
    // "1:2:3:4" is rejected.
    if (parts.size() < 2 || parts.size() > 3) {
        return std::nullopt;
    }
    // Only the leading part may run past 59: "00:00:75,000" is no time.
    for (std::size_t k = 1; k < parts.size(); ++k) {
        if (parts[k] >= 60) {
            return std::nullopt;
        }
    }
    // "01:02:03,5" gives ((1*60+2)*60+3)*1000 + 500 = 3723500.
    std::int64_t ms = 0;
    for (const std::int64_t part : parts) {
        ms = ms * 60 + part;
    }
    ms *= 1000;
    if (i < text.size() && (text[i] == ',' || text[i] == '.')) {
        ++i;
        std::size_t digits = 0;
        const auto fraction = ReadNumber(text, i, &digits);
        if (!fraction) {
            return std::nullopt;
        }
        ms += FractionMs(*fraction, digits);
    }
    return i == text.size() ? std::optional<std::int64_t>(ms) : std::nullopt;
}

// "start --> end [settings]".
std::optional<Cue> ParseTimingLine(std::string_view line)
{
    const std::size_t arrow = line.find("-->");
    if (arrow == std::string_view::npos) {
        return std::nullopt;
    }
    // The end time is only the first word after the arrow, so WebVTT cue settings that follow it
    // are ignored. The start is everything before the arrow.
    std::string_view after = Trim(line.substr(arrow + 3));
    const std::size_t blank = after.find_first_of(" \t");
    const auto start = ParseClock(line.substr(0, arrow));
    const auto end = ParseClock(after.substr(0, blank));
    if (!start || !end) {
        return std::nullopt;
    }
    // Unlike LRC, both bounds are set here, so SRT and WebVTT cues carry an end time. Nothing
    // checks that the end follows the start.
    Cue cue;
    cue.startMs = *start;
    cue.endMs = *end;
    return cue;
}

std::string DecodeEntities(std::string line)
{
    // "&amp;" comes last, so "&amp;lt;" becomes "&lt;" and is not decoded a second time into '<'.
    static const std::pair<std::string_view, std::string_view> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"},    {"&nbsp;", " "}, {"&lrm;", ""},
        {"&rlm;", ""}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"},
    };
    for (const auto& [entity, replacement] : entities) {
        // The search resumes after the inserted replacement, so replaced text is never rescanned.
        for (std::size_t at = line.find(entity); at != std::string::npos;
             at = line.find(entity, at + replacement.size())) {
            line.replace(at, entity.size(), replacement);
        }
    }
    return line;
}

// "{\an8}" positioning codes some SRT files carry.
std::string StripBraceCodes(std::string_view line)
{
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Only a brace directly followed by a backslash starts a code. Other braces, and a code
        // that is never closed, stay as text.
        if (line[i] == '{' && i + 1 < line.size() && line[i + 1] == '\\') {
            const std::size_t close = line.find('}', i);
            if (close != std::string_view::npos) {
                i = close;
                continue;
            }
        }
        out += line[i];
    }
    return out;
}

// Blocks of lines separated by blank lines.
std::vector<std::vector<std::string>> Blocks(std::string_view text)
{
    // Starting with one empty block lets back() be used at once. A blank line opens a new block
    // only when the current one has lines, so runs of blank lines make no empty blocks.
    std::vector<std::vector<std::string>> blocks(1);
    for (const std::string& line : SplitLines(text)) {
        if (Trim(line).empty()) {
            if (!blocks.back().empty()) {
                blocks.emplace_back();
            }
        } else {
            blocks.back().push_back(line);
        }
    }
    // This drops the trailing empty block left by a final blank line or by empty text. Every
    // returned block therefore has at least one line, which ParseWebVtt relies on when it calls
    // front().
    if (blocks.back().empty()) {
        blocks.pop_back();
    }
    return blocks;
}

// The cues of SRT or VTT blocks: the timing line may follow an identifier line.
void ReadCueBlocks(const std::vector<std::vector<std::string>>& blocks, bool vtt, TimedText& out)
{
    for (const std::vector<std::string>& block : blocks) {
        // Only the first two lines are tried, because the timing line is either first or follows
        // an identifier line. The identifier is passed over because it has no arrow, and a block
        // with neither kind of line yields nothing.
        for (std::size_t t = 0; t < block.size() && t < 2; ++t) {
            std::optional<Cue> cue = ParseTimingLine(block[t]);
            // A line that has an arrow but does not parse is kept as a BadTimeCue together with
            // the lines after it, and the block ends there.
            if (!cue && block[t].find("-->") != std::string::npos) {
                BadTimeCue bad{LooseTimeMs(block[t]), std::string(Trim(block[t])), {}};
                for (std::size_t k = t + 1; k < block.size(); ++k) {
                    bad.lines.push_back(StripAngleTags(vtt ? block[k] : StripBraceCodes(block[k])));
                }
                out.badTimes.push_back(std::move(bad));
                break;
            }
            if (!cue) {
                continue;
            }
            for (std::size_t k = t + 1; k < block.size(); ++k) {
                // For SRT, brace codes go first and angle tags second. For WebVTT, entities are
                // decoded only after the tags are gone, so "&lt;b&gt;" ends up as visible text and
                // is not stripped as a tag.
                std::string line = StripAngleTags(vtt ? block[k] : StripBraceCodes(block[k]));
                cue->lines.push_back(vtt ? DecodeEntities(line) : line);
            }
            out.cues.push_back(*cue);
            break;
        }
    }
}

} // namespace

TimedText ParseLrc(std::string_view text)
{
    TimedText out;
    out.format = TimedTextFormat::Lrc;
    // The offset applies to every line wherever its tag stands, because times become cues only
    // after all lines are read. The last valid offset tag wins.
    std::int64_t offset = 0;
    struct Line
    {
        std::vector<std::int64_t> times;
        std::string text;
    };
    std::vector<Line> lines;
    for (const std::string& raw : SplitLines(text)) {
        std::string_view rest = Trim(raw);
        Line line;
        std::string_view badTime;
        // A line may start with several tags. Each one is consumed, and the text after the last
        // tag is the line's text.
        while (!rest.empty() && rest.front() == '[') {
            const std::size_t close = rest.find(']');
            // An unclosed bracket ends the tag scan and leaves the rest of the line as text.
            if (close == std::string_view::npos) {
                break;
            }
            const std::string_view tag = Trim(rest.substr(1, close - 1));
            if (const auto time = ParseLrcTime(tag)) {
                line.times.push_back(*time);
            } else if (Lower(tag.substr(0, 7)) == "offset:") {
                std::string_view value = Trim(tag.substr(7));
                const bool negative = !value.empty() && value.front() == '-';
                if (!value.empty() && (value.front() == '-' || value.front() == '+')) {
                    value.remove_prefix(1);
                }
                std::size_t i = 0;
                if (const auto number = ReadNumber(value, i); number && i == value.size()) {
                    offset = negative ? -*number : *number;
                }
            } else if (Lower(tag.substr(0, 3)) == "ti:") {
                if (out.title.empty()) {
                    out.title = StripAngleTags(Trim(tag.substr(3)));
                }
            } else if (LooksLikeTime(tag)) {
                badTime = tag;
            }
            rest = Trim(rest.substr(close + 1));
        }
        // Lines without a valid time, such as [ar:...] metadata or plain text, produce no cue.
        // Only the ones carrying a time-like tag are kept as a BadTimeCue.
        if (line.times.empty()) {
            if (!badTime.empty()) {
                out.badTimes.push_back(BadTimeCue{LooseTimeMs(badTime), "[" + std::string(badTime) + "]",
                                                  {StripAngleTags(rest)}});
            }
            continue;
        }
        line.text = StripAngleTags(rest);
        lines.push_back(std::move(line));
    }
    for (const Line& line : lines) {
        for (const std::int64_t time : line.times) {
            // Subtracting makes a positive offset move text earlier: a tag of 10000 starts at 9500
            // with offset 500 and at 10500 with offset -500. A result below zero is clamped to 0.
            const std::int64_t start = std::max<std::int64_t>(0, time - offset);
            // A second line at the same time right after its first carries the translation.
            if (line.times.size() == 1 && !out.cues.empty() && out.cues.back().startMs == start && !line.text.empty()) {
                out.cues.back().lines.push_back(line.text);
                continue;
            }
            Cue cue;
            cue.startMs = start;
            cue.lines.push_back(line.text);
            out.cues.push_back(std::move(cue));
        }
    }
    return out;
}

TimedText ParseSrt(std::string_view text)
{
    TimedText out;
    out.format = TimedTextFormat::Srt;
    ReadCueBlocks(Blocks(text), false, out);
    return out;
}

TimedText ParseWebVtt(std::string_view text)
{
    TimedText out;
    out.format = TimedTextFormat::WebVtt;
    std::vector<std::vector<std::string>> blocks = Blocks(text);
    std::vector<std::vector<std::string>> cueBlocks;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const std::string first = std::string(Trim(blocks[b].front()));
        // Only the first block can be the header, and only when its first line starts with
        // "WEBVTT".
        const bool header = b == 0 && first.rfind("WEBVTT", 0) == 0;
        const bool skipped =
            first.rfind("NOTE", 0) == 0 || first.rfind("STYLE", 0) == 0 || first.rfind("REGION", 0) == 0;
        if (header) {
            // Header lines may run straight into the first cue without a blank line.
            std::vector<std::string> rest;
            for (std::size_t k = 1; k < blocks[b].size(); ++k) {
                // Header lines before the first line with an arrow are dropped. From that line on,
                // everything is kept as a cue block.
                if (!rest.empty() || blocks[b][k].find("-->") != std::string::npos) {
                    rest.push_back(blocks[b][k]);
                }
            }
            if (!rest.empty()) {
                cueBlocks.push_back(rest);
            }
        } else if (!skipped) {
            cueBlocks.push_back(blocks[b]);
        }
    }
    ReadCueBlocks(cueBlocks, true, out);
    return out;
}

TimedText ParseTimedText(std::string_view text, std::string_view fileName)
{
    const std::size_t dot = fileName.find_last_of('.');
    const std::string extension = dot == std::string_view::npos ? std::string() : Lower(fileName.substr(dot + 1));
    if (extension == "lrc") {
        return ParseLrc(text);
    }
    if (extension == "srt") {
        return ParseSrt(text);
    }
    if (extension == "vtt") {
        return ParseWebVtt(text);
    }
    // Without a known extension, "WEBVTT" at the trimmed start of the text picks WebVTT. Otherwise
    // any arrow in the text means SubRip, and anything else is read as LRC.
    if (Trim(text.substr(0, 16)).rfind("WEBVTT", 0) == 0) {
        return ParseWebVtt(text);
    }
    return text.find("-->") != std::string_view::npos ? ParseSrt(text) : ParseLrc(text);
}

const char* FormatName(TimedTextFormat format)
{
    switch (format) {
    case TimedTextFormat::Lrc:
        return "LRC";
    case TimedTextFormat::Srt:
        return "SRT";
    case TimedTextFormat::WebVtt:
        return "WebVTT";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

} // namespace lectoria::import
