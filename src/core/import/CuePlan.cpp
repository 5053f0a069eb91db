// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/CuePlan.h"

#include <algorithm>
#include <limits>

#include "import/SentenceText.h"

namespace lectoria::import {

namespace {

// Cues shorter than this hold no sentence worth reading aloud.
constexpr std::int64_t kShortestCueMs = 100;

// Puts a single blank between lines, leaving it out when either side is empty. For example, {"Hi",
// "", "there"} gives "Hi" after the first line, stays "Hi" after the empty one, and becomes "Hi
// there".
std::string JoinedLines(const Cue& cue)
{
    std::string text;
    for (const std::string& line : cue.lines) {
        if (!text.empty() && !line.empty()) {
            text += ' ';
        }
        text += line;
    }
    return CleanSentenceText(text);
}

} // namespace

CuePlan PlanCues(const TimedText& timedText, std::int64_t durationMs)
{
    // A negative duration means the audio length is unknown; the maximum then lets no cue count as
    // past the end.
    const std::int64_t audioEnd = durationMs < 0 ? std::numeric_limits<std::int64_t>::max() : durationMs;
    std::vector<Cue> cues = timedText.cues;
    // The stable sort keeps file order among cues with the same start, so their output order is
    // predictable.
    std::stable_sort(cues.begin(), cues.end(), [](const Cue& a, const Cue& b) { return a.startMs < b.startMs; });

    CuePlan plan;
    for (std::size_t i = 0; i < cues.size(); ++i) {
        const Cue& cue = cues[i];
        const SentenceWithNote sentence = SplitBilingual(cue.lines);
        const auto skip = [&](SkipReason reason) {
            plan.skipped.push_back(SkippedCue{cue.startMs, JoinedLines(cue), reason});
        };
        if (sentence.text.empty() && sentence.note.empty()) {
            skip(SkipReason::Empty);
            continue;
        }
        if (!HasEnglishLetter(sentence.text)) {
            skip(SkipReason::NotEnglish);
            continue;
        }
        if (cue.startMs >= audioEnd) {
            skip(SkipReason::PastEnd);
            continue;
        }
        // Every later cue, even one skipped for its text, still marks where this one's audio stops.
        // Cues sharing a start (two captions shown at once) share the audio up to the next start.
        std::size_t next = i + 1;
        while (next < cues.size() && cues[next].startMs == cue.startMs) {
            ++next;
        }
        const std::int64_t nextStart = next < cues.size() ? cues[next].startMs : audioEnd;
        std::int64_t end = cue.endMs < 0 ? nextStart : std::min(cue.endMs, nextStart);
        end = std::min(end, audioEnd);
        // The end stays at the maximum only when the length is unknown, no later cue exists and
        // the cue gives no end. Example: start 1000, endMs 1050, next start 3000 gives end 1050, a
        // length of 50 below 100, so NoLength.
        if (end == std::numeric_limits<std::int64_t>::max()) {
            end = -1; // to the end of audio of unknown length
        } else if (end - cue.startMs < kShortestCueMs) {
            skip(SkipReason::NoLength);
            continue;
        }
        plan.sentences.push_back(PlannedSentence{cue.startMs, end, sentence.text, sentence.note});
    }
    // Cues with bad times are appended after all ordered skips, labelled by their raw timing text
    // followed by a blank and the joined lines.
    for (const BadTimeCue& bad : timedText.badTimes) {
        Cue cue;
        cue.lines = bad.lines;
        const std::string text = JoinedLines(cue);
        plan.skipped.push_back(SkippedCue{bad.startMs, bad.timing + (text.empty() ? "" : " ") + text, SkipReason::BadTime});
    }
    return plan;
}

const char* SkipReasonText(SkipReason reason)
{
    switch (reason) {
    case SkipReason::Empty:
        return "empty";
    case SkipReason::NotEnglish:
        return "no English text";
    case SkipReason::PastEnd:
        return "starts after the end of the audio";
    case SkipReason::NoLength:
        return "no time left after clipping overlapping cues";
    case SkipReason::BadTime:
        return "its time is negative, out of range or cannot be read";
    }
    // Reached only for a value outside the listed reasons.
    return "";
}

const char* SkipReasonTextZh(SkipReason reason)
{
    switch (reason) {
    case SkipReason::Empty:
        return "空白";
    case SkipReason::NotEnglish:
        return "没有英文";
    case SkipReason::PastEnd:
        return "开始时间超出音频结尾";
    case SkipReason::NoLength:
        return "与其他句子重叠，没有剩余时长";
    case SkipReason::BadTime:
        return "时间为负、超出范围或无法识别";
    }
    // Reached only for a value outside the listed reasons.
    return "";
}

} // namespace lectoria::import
