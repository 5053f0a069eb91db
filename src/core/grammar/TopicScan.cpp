// SPDX-License-Identifier: GPL-3.0-or-later
#include "grammar/TopicTableMatcher.h"

#include <algorithm>
#include <memory>

namespace lectoria::grammar {

using topic_table::kEndsLiteral;
using topic_table::kNone;
using topic_table::kOffsetMask;

// Per-rule arrays are sized by rule count, per-group arrays by erase-group count and both
// occurrence tables by literal count; every stamp starts at zero.
TopicScan::TopicScan(const TopicTableMatcher& matcher)
    : m_matcher(matcher), m_ruleStamp(matcher.m_rules.size(), 0), m_ruleState(matcher.m_rules.size()),
      m_verdict(matcher.m_rules.size()), m_erasedText(matcher.m_eraseGroups.size()),
      m_erased(matcher.m_eraseGroups.size()), m_groupStamp(matcher.m_eraseGroups.size(), 0)
{
    for (Occurrences* occurrences : {&m_occurrences, &m_erasedOccurrences}) {
        occurrences->stamp.assign(matcher.m_literals.size(), 0);
        occurrences->position.assign(matcher.m_literals.size(), 0);
    }
}

void TopicScan::Scan(std::string_view text, Occurrences& occurrences) const
{
    // Bumping the counter makes every older stamp stale, so the per-literal tables need no
    // clearing; `found` then lists this scan's literals in order of their first end.
    ++occurrences.current;
    occurrences.found.clear();
    const std::uint32_t* next = m_matcher.m_next.data();
    const std::size_t width = m_matcher.m_classCount;
    std::uint32_t cell = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A cell holds the target row's offset (state times width) in its low bits plus the
        // kEndsLiteral flag, so each step is one addition. Bytes that no literal uses fall into
        // class 0, which always leads back to the root.
        cell = next[(cell & kOffsetMask) + m_matcher.m_classOf[static_cast<unsigned char>(text[i])]];
        if ((cell & kEndsLiteral) == 0) {
            continue;
        }
        std::uint32_t state = (cell & kOffsetMask) / static_cast<std::uint32_t>(width);
        // The flag is also set when the state ends no literal itself but one of its suffixes does;
        // the output chain then starts at m_outLink.
        if (m_matcher.m_outLiteral[state] == kNone) {
            state = m_matcher.m_outLink[state];
        }
        // Reports come in order of their end, so a literal's first report is its first occurrence.
        for (; state != kNone; state = m_matcher.m_outLink[state]) {
            const std::uint32_t literal = m_matcher.m_outLiteral[state];
            if (occurrences.stamp[literal] != occurrences.current) {
                occurrences.stamp[literal] = occurrences.current;
                // Start of the occurrence: "the" ending at i = 5 is recorded at position 3.
                occurrences.position[literal] =
                    static_cast<std::uint32_t>(i + 1 - m_matcher.m_literals[literal].size());
                occurrences.found.push_back(literal);
            }
        }
    }
}

// Counters per field in list order: the AllOf count, then for AnyOf, NoneOf and AnyAfter the
// lowest list index seen so far, kNone meaning none yet. Stamping with m_pass marks the rule as
// woken in this pass.
inline void TopicScan::ResetRule(std::uint32_t r)
{
    m_ruleStamp[r] = m_pass;
    m_ruleState[r].counters = {0, kNone, kNone, kNone};
}

// Postings are one per rule, field and distinct literal, and each literal is in `found` once, so
// the AllOf count reaches allOfNeeded exactly when every distinct allOf entry occurs. For the
// other fields the minimum keeps the first-listed occurring entry; any NoneOf hit moves its slot
// off kNone.
inline void TopicScan::Count(const TopicTableMatcher::Posting& posting, RuleState& state)
{
    if (posting.field == TopicTableMatcher::AllOf) {
        ++state.counters[TopicTableMatcher::AllOf];
    } else {
        std::uint32_t& slot = state.counters[posting.field];
        slot = std::min<std::uint32_t>(slot, posting.index);
    }
}

// Gate postings lie in [begin, split) of a literal and wake their rule; the rest count only for
// rules already woken in this pass. The second loop starts only after the first has seen every
// found literal, because a rule's gate literal may come later in `found` than its other literals.
void TopicScan::Accumulate(const Occurrences& occurrences)
{
    const TopicTableMatcher::Posting* postings = m_matcher.m_postings.data();
    for (const std::uint32_t literal : occurrences.found) {
        const auto* posting = postings + m_matcher.m_postingBegin[literal];
        for (const auto* end = postings + m_matcher.m_postingSplit[literal]; posting != end; ++posting) {
            const std::uint32_t r = posting->rule;
            if (m_ruleStamp[r] != m_pass) {
                ResetRule(r);
                m_touched.push_back(r);
            }
            Count(*posting, m_ruleState[r]);
        }
    }
    // Every gate has been seen, so a rule not woken by now keeps its default verdict.
    for (const std::uint32_t literal : occurrences.found) {
        const auto* posting = postings + m_matcher.m_postingSplit[literal];
        for (const auto* end = postings + m_matcher.m_postingBegin[literal + 1]; posting != end; ++posting) {
            const std::uint32_t r = posting->rule;
            if (m_ruleStamp[r] == m_pass) {
                Count(*posting, m_ruleState[r]);
            }
        }
    }
}

// Used on erased text after RunNormalized has reset every rule of the group; it counts all
// postings of each literal, gate or not, but only for rules of this group, since the other rules
// keep their full-text state.
void TopicScan::AccumulateGroup(const Occurrences& occurrences, std::uint32_t group)
{
    const auto& rules = m_matcher.m_rules;
    const TopicTableMatcher::Posting* postings = m_matcher.m_postings.data();
    for (const std::uint32_t literal : occurrences.found) {
        const auto* end = postings + m_matcher.m_postingBegin[literal + 1];
        for (const auto* posting = postings + m_matcher.m_postingBegin[literal]; posting != end; ++posting) {
            if (rules[posting->rule].eraseGroup == group) {
                Count(*posting, m_ruleState[posting->rule]);
            }
        }
    }
}

// A rule passes when all distinct allOf literals occur, no noneOf literal occurs, and anyOf and
// anyAfter each have a hit unless that list allows none. With both hits, the first-listed
// occurring anyOf entry must start first: for anyOf "cat/dog", anyAfter "ran" and " the dog ran
// and the cat ", "cat" at 21 does not precede "ran" at 9, so the rule fails although "dog" does.
inline bool TopicScan::Decide(std::uint32_t r, const Occurrences& occurrences) const
{
    const TopicTableMatcher::Rule& rule = m_matcher.m_rules[r];
    const RuleState& state = m_ruleState[r];
    if (state.counters[TopicTableMatcher::AllOf] != rule.allOfNeeded ||
        state.counters[TopicTableMatcher::NoneOf] != kNone) {
        return false;
    }
    const std::uint32_t anyOf = state.counters[TopicTableMatcher::AnyOf];
    const std::uint32_t anyAfter = state.counters[TopicTableMatcher::AnyAfter];
    if ((anyOf == kNone && !rule.anyOfWhenNoneOccurs) || (anyAfter == kNone && !rule.anyAfterWhenNoneOccurs)) {
        return false;
    }
    if (anyOf != kNone && anyAfter != kNone) {
        return occurrences.position[rule.lists[TopicTableMatcher::AnyOf][anyOf]] <
               occurrences.position[rule.lists[TopicTableMatcher::AnyAfter][anyAfter]];
    }
    return true;
}

// Erasing stays sequential, as in MatchRule: a deletion can join text into a new occurrence of a
// later phrase, so the text is scanned again after each one. A list may hold a thousand phrases
// and a sentence a few dozen literals: the next phrase to erase is found from the literals.
bool TopicScan::Erase(std::uint32_t group, std::string& text, Occurrences& occurrences) const
{
    const std::uint32_t* places = m_matcher.m_phrasePlaces.data();
    bool changed = false;
    // `from` is a place in the group's phrase list; each round picks, among the literals still in
    // the text, the smallest place at or after it, so phrases are erased in list order and each
    // place is tried once. Each literal's places are ascending, which lower_bound needs.
    for (std::uint32_t from = 0;;) {
        std::uint32_t next = kNone;
        std::uint32_t phrase = kNone;
        for (const std::uint32_t literal : occurrences.found) {
            for (std::uint32_t k = m_matcher.m_groupsBegin[literal]; k < m_matcher.m_groupsBegin[literal + 1]; ++k) {
                const TopicTableMatcher::GroupUse& use = m_matcher.m_groupsOfLiteral[k];
                if (use.group != group) {
                    continue;
                }
                const std::uint32_t* place = std::lower_bound(places + use.placesBegin, places + use.placesEnd, from);
                if (place != places + use.placesEnd && *place < next) {
                    next = *place;
                    phrase = literal;
                }
                // A literal has at most one entry per group, so the search for this group ends
                // here.
                break;
            }
        }
        if (next == kNone) {
            return changed;
        }
        // Every occurrence of the phrase is deleted, then the rescan brings `found` and the
        // positions in line with the new text, including occurrences that the deletion joined.
        ReplaceAll(text, m_matcher.m_literals[phrase], "");
        Scan(text, occurrences);
        changed = true;
        from = next + 1;
    }
}

// Verdict and Result read the state this leaves, so they always refer to the last sentence run.
void TopicScan::Run(std::string_view sentence)
{
    NormalizeSentenceInto(sentence, m_normalized);
    RunNormalized(m_normalized);
}

void TopicScan::RunNormalized(std::string_view normalized)
{
    // A new pass makes all rule stamps stale; only rules woken now get a fresh verdict here.
    ++m_pass;
    m_touched.clear();
    Scan(normalized, m_occurrences);
    Accumulate(m_occurrences);
    for (const std::uint32_t r : m_touched) {
        m_verdict[r] = Decide(r, m_occurrences) ? 1 : 0;
    }

    // Only groups erased in the previous pass get their flag cleared, instead of walking every
    // group.
    for (const std::uint32_t g : m_erasedGroups) {
        m_erased[g] = 0;
    }
    m_erasedGroups.clear();
    m_touchedGroups.clear();
    // A group none of whose phrases occurs cannot erase anything, so its rules keep the full-text
    // verdict.
    for (const std::uint32_t literal : m_occurrences.found) {
        for (std::uint32_t k = m_matcher.m_groupsBegin[literal]; k < m_matcher.m_groupsBegin[literal + 1]; ++k) {
            const std::uint32_t g = m_matcher.m_groupsOfLiteral[k].group;
            if (m_groupStamp[g] != m_pass) {
                m_groupStamp[g] = m_pass;
                m_touchedGroups.push_back(g);
            }
        }
    }
    for (const std::uint32_t g : m_touchedGroups) {
        const TopicTableMatcher::EraseGroup& group = m_matcher.m_eraseGroups[g];
        std::string& text = m_erasedText[g];
        text.assign(normalized);
        // The erased-text occurrences are seeded from the full-text scan by restamping just the
        // found literals, rather than scanning the copy; one table serves all groups, so it is
        // reseeded for each.
        m_erasedOccurrences.found = m_occurrences.found;
        ++m_erasedOccurrences.current;
        for (const std::uint32_t literal : m_occurrences.found) {
            m_erasedOccurrences.stamp[literal] = m_erasedOccurrences.current;
            m_erasedOccurrences.position[literal] = m_occurrences.position[literal];
        }
        // Nothing erased means the text equals the full text, so the verdicts already computed
        // stand.
        if (!Erase(g, text, m_erasedOccurrences)) {
            continue;
        }
        m_erased[g] = 1;
        m_erasedGroups.push_back(g);
        // Every rule of the group is reset and decided again on the erased text, including rules
        // the full text never woke; ResetRule stamps them, so each enters m_touched once.
        for (const std::uint32_t r : group.rules) {
            // The erased text is counted afresh, also for rules the full text touched.
            if (m_ruleStamp[r] != m_pass) {
                m_touched.push_back(r);
            }
            ResetRule(r);
        }
        AccumulateGroup(m_erasedOccurrences, g);
        for (const std::uint32_t r : group.rules) {
            m_verdict[r] = Decide(r, m_erasedOccurrences) ? 1 : 0;
        }
    }
}

MatchResult TopicScan::Evaluate(std::uint32_t r, const Occurrences& occurrences) const
{
    const TopicTableMatcher::Rule& rule = m_matcher.m_rules[r];
    const auto& literals = m_matcher.m_literals;
    MatchResult result;
    result.verdict = RuleVerdict(r);
    // allOf entries are visited in list order, empty ones skipped, and the walk stops at the first
    // one that does not occur.
    for (const std::uint32_t literal : rule.lists[TopicTableMatcher::AllOf]) {
        if (literal == kNone) {
            continue;
        }
        if (!occurrences.Has(literal)) {
            break;
        }
        result.matchedWords = literals[literal] + '/';
    }
    // The first-listed occurring entry, the same one Decide compares through the counters.
    auto firstOccurring = [&](TopicTableMatcher::Field field) {
        for (const std::uint32_t literal : rule.lists[field]) {
            if (literal != kNone && occurrences.Has(literal)) {
                return literal;
            }
        }
        return kNone;
    };
    if (const std::uint32_t anyOf = firstOccurring(TopicTableMatcher::AnyOf); anyOf != kNone) {
        result.matchedWords += literals[anyOf];
        result.matchedWords += '/';
    }
    if (const std::uint32_t anyAfter = firstOccurring(TopicTableMatcher::AnyAfter); anyAfter != kNone) {
        result.matchedWords += literals[anyAfter];
    }
    return result;
}

MatchResult TopicScan::Result(std::size_t topic) const
{
    const std::uint32_t r = m_matcher.m_ruleOfTopic[topic];
    const std::uint32_t group = m_matcher.m_rules[r].eraseGroup;
    if (group != kNone && m_erased[group] != 0) {
        // m_erasedOccurrences holds whichever group RunNormalized handled last, so this group's
        // erased text is scanned again before its words are read.
        Scan(m_erasedText[group], m_erasedOccurrences);
        return Evaluate(r, m_erasedOccurrences);
    }
    return Evaluate(r, m_occurrences);
}

std::vector<TopicMatch> AllTopicsOf(const TopicTableMatcher& matcher, std::string_view sentence)
{
    // One scan per thread, rebuilt whenever the matcher differs; the serial is unique per
    // constructed matcher, so a new matcher at a recycled address is not mistaken for the old one.
    thread_local std::unique_ptr<TopicScan> cached;
    thread_local std::uint64_t cachedSerial = 0;
    if (!cached || cachedSerial != matcher.m_serial) {
        cached = std::make_unique<TopicScan>(matcher);
        cachedSerial = matcher.m_serial;
    }
    TopicScan& scan = *cached;
    scan.Run(sentence);
    std::vector<TopicMatch> matches;
    for (std::size_t topic = 0; topic < matcher.Topics().size(); ++topic) {
        // Result is asked only for matching topics, which spares rescanning erased texts for the
        // rest.
        if (scan.Verdict(topic)) {
            matches.push_back({matcher.Topics()[topic], scan.Result(topic).matchedWords, topic});
        }
    }
    return matches;
}

} // namespace lectoria::grammar
