// SPDX-License-Identifier: GPL-3.0-or-later
#include "grammar/CompiledRule.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <limits>
#include <unordered_map>

namespace lectoria::grammar {

namespace {

// Marks "no entry" in StateInfo and Hits and ends the NextErase loop; since entry numbers are
// compared with <, any real entry number beats kNone.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
// High bit of a transition cell, set when the target state ends at least one entry, so that Scan
// looks up StateInfo only for those states. Row offsets never reach this bit because Build keeps
// the table within kMaxTableCells, far below 2^31.
constexpr std::uint32_t kEndsEntry = 0x8000'0000u;
constexpr std::uint32_t kOffsetMask = ~kEndsEntry;
constexpr std::size_t kMaxTableCells = std::size_t{16} << 20; // 64 MB of transitions
// Distinct allOf end states that fit in StateInfo::allOfMask; beyond this many, allOf entries are
// searched with find instead.
constexpr int kMaskBits = 64;

} // namespace

// What the entries ending in one state contribute: for anyOf and anyAfter the lowest entry
// number (its length locates the occurrence), for the rest flags.
struct CompiledRule::StateInfo
{
    // Lowest anyOf entry number ending in this state or in any of its suffix states; kNone when
    // none does.
    std::uint32_t anyOf = kNone;
    std::uint32_t anyOfLength = 0;
    std::uint32_t anyAfter = kNone;
    std::uint32_t anyAfterLength = 0;
    // Half-open range into m_eraseIds; equal bounds mean no erase entry ends here.
    std::uint32_t eraseBegin = 0;
    std::uint32_t eraseEnd = 0;
    // One bit per distinct allOf end state, including the bits of suffix states.
    std::uint64_t allOfMask = 0;
    bool noneOf = false;

    bool EndsEntry() const
    {
        // Decides the kEndsEntry flag: false only for states where nothing is recorded, so Scan
        // can skip them.
        return anyOf != kNone || anyAfter != kNone || noneOf || allOfMask != 0 || eraseBegin != eraseEnd;
    }
};

// One scan's findings. Occurrences are reported in order of their end, and entries of one length
// end in that order too, so the first report of the deciding entry is its first occurrence.
struct CompiledRule::Hits
{
    std::uint32_t anyOf = kNone;
    // Start offset of the anyOf occurrence in the scanned text, used for the inOrder test.
    std::size_t anyOfPosition = 0;
    std::uint32_t anyAfter = kNone;
    std::size_t anyAfterPosition = 0;
    std::uint64_t allOfMask = 0;
    bool noneOf = false;
    // Lowest erase entry number that occurs anywhere in the text; kNone when none does.
    std::uint32_t erase = kNone;
};

std::shared_ptr<const CompiledRule> CompiledRule::Compile(const TopicRule& rule)
{
    // The constructor is private, so make_shared cannot be used here.
    std::shared_ptr<CompiledRule> compiled(new CompiledRule());
    if (!compiled->Build(rule)) {
        return nullptr;
    }
    return compiled;
}

bool CompiledRule::Build(const TopicRule& rule)
{
    // Erase entries are trimmed, as MatchRulePlain trims them before ReplaceAll, so the trie holds
    // exactly the text that will be deleted.
    for (const std::string& phrase : rule.erase) {
        m_erasePhrases.emplace_back(TrimOneBlank(phrase));
    }

    // Every byte of an entry adds at most one state, which bounds the table before it is built.
    std::array<bool, 256> used{};
    // The trie has at most entryBytes + 1 states, counting the root, so this sum bounds the table
    // before anything is built.
    std::size_t entryBytes = 0;
    const std::vector<std::string>* lists[] = {&rule.allOf, &rule.anyOf, &rule.noneOf, &rule.anyAfter, &m_erasePhrases};
    for (const std::vector<std::string>* list : lists) {
        for (const std::string& entry : *list) {
            entryBytes += entry.size();
            for (const char c : entry) {
                used[static_cast<unsigned char>(c)] = true;
            }
        }
    }
    // Class 0 is for bytes absent from every entry; used bytes get 1, 2, ... in byte order. With
    // entries "ab" and "b", 'a' is class 1, 'b' is class 2, and classCount is 3.
    unsigned classCount = 1;
    for (std::size_t b = 0; b < used.size(); ++b) {
        m_classOf[b] = used[b] ? static_cast<std::uint16_t>(classCount++) : 0;
    }
    m_classCount = classCount;
    // The extra column holds each state's own number.
    const std::size_t width = m_classCount + 1;
    // Refuses when states × width could exceed kMaxTableCells. It is written as a division, so it
    // cannot overflow. For example, a width of 4 allows up to 4 Mi states.
    if (entryBytes + 1 > kMaxTableCells / width) {
        return false;
    }

    // The trie, with state numbers in the cells and 0 (the root) for "no child".
    std::vector<std::uint32_t> next(width, 0);
    std::vector<StateInfo> info(1);
    // Walks or extends the trie and returns the state where the entry ends. Each new state gets a
    // zeroed row. Cell value 0 can mean "no child" because the root is never anyone's child. An
    // empty entry returns the root, so callers skip empty entries.
    auto insert = [&](std::string_view entry) {
        std::uint32_t state = 0;
        for (const char c : entry) {
            const std::size_t cell = std::size_t{state} * width + m_classOf[static_cast<unsigned char>(c)];
            if (next[cell] == 0) {
                next[cell] = static_cast<std::uint32_t>(info.size());
                info.emplace_back();
                next.resize(next.size() + width, 0);
            }
            state = next[cell];
        }
        return state;
    };

    // The pointers to members let one loop fill either the anyOf or the anyAfter fields. Indices
    // rise, so the first assignment keeps the lowest entry number for each end state; repeated
    // entries keep their earliest position. Empty entries are handled by the WhenNoneOccurs flags
    // instead.
    auto addFirstDeciding = [&](const std::vector<std::string>& list, std::uint32_t StateInfo::*number,
                                std::uint32_t StateInfo::*length) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].empty()) {
                continue;
            }
            StateInfo& own = info[insert(list[i])];
            if (own.*number == kNone) {
                own.*number = static_cast<std::uint32_t>(i);
                own.*length = static_cast<std::uint32_t>(list[i].size());
            }
        }
    };
    addFirstDeciding(rule.anyOf, &StateInfo::anyOf, &StateInfo::anyOfLength);
    addFirstDeciding(rule.anyAfter, &StateInfo::anyAfter, &StateInfo::anyAfterLength);

    for (const std::string& entry : rule.noneOf) {
        if (!entry.empty()) {
            info[insert(entry)].noneOf = true;
        }
    }

    // Equal allOf entries end in the same state and share one bit.
    std::unordered_map<std::uint32_t, int> bitOfState;
    for (const std::string& entry : rule.allOf) {
        int bit = -1;
        if (!entry.empty()) {
            // try_emplace hands a new end state the next bit and reuses the bit of a seen one.
            // Entries "a", "b", "a" get bits 0, 1, 0.
            bit = bitOfState.try_emplace(insert(entry), static_cast<int>(bitOfState.size())).first->second;
        }
        m_allOfBit.push_back(bit);
    }
    // In find mode no mask bits are set, so MatchNormalized ignores allOfMask and searches the
    // strings.
    m_allOfByFind = bitOfState.size() > kMaskBits;
    if (!m_allOfByFind) {
        for (const auto& [state, bit] : bitOfState) {
            info[state].allOfMask |= std::uint64_t{1} << bit;
        }
    }

    std::vector<std::pair<std::uint32_t, std::uint32_t>> eraseEnds; // (state, entry number)
    for (std::size_t i = 0; i < m_erasePhrases.size(); ++i) {
        if (!m_erasePhrases[i].empty()) {
            eraseEnds.emplace_back(insert(m_erasePhrases[i]), static_cast<std::uint32_t>(i));
        }
    }
    // Sorting by (state, entry number) makes each state's own erase entries one contiguous,
    // ascending run.
    std::sort(eraseEnds.begin(), eraseEnds.end());
    const std::size_t states = info.size();
    std::vector<std::uint32_t> firstEraseEnd(states, kNone);
    // Going backwards leaves the lowest index of each state's run; states with no erase entry keep
    // kNone.
    for (std::size_t k = eraseEnds.size(); k-- > 0;) {
        firstEraseEnd[eraseEnds[k].first] = static_cast<std::uint32_t>(k);
    }

    // Breadth first, so that a state's fallback (its longest proper suffix in the trie) is complete
    // before the state: missing cells take the fallback's cell, and each state inherits what ends in
    // its suffixes. A row still holds only trie children when its state is taken from the queue.
    std::vector<std::uint32_t> fallback(states, 0);
    std::deque<std::uint32_t> queue;
    // The root's children fall back to the root, which the zero-initialized fallback already says.
    // The root's missing cells stay 0 and lead back to the root.
    for (std::size_t c = 0; c < m_classCount; ++c) {
        if (next[c] != 0) {
            queue.push_back(next[c]);
        }
    }
    std::vector<std::uint32_t> ownErase;
    std::vector<std::uint32_t> merged;
    while (!queue.empty()) {
        const std::uint32_t state = queue.front();
        queue.pop_front();
        StateInfo& own = info[state];
        const StateInfo& inherited = info[fallback[state]];
        // An entry ending in a suffix state also ends wherever this state is reached, so the lower
        // entry number of the two wins.
        if (inherited.anyOf < own.anyOf) {
            own.anyOf = inherited.anyOf;
            own.anyOfLength = inherited.anyOfLength;
        }
        if (inherited.anyAfter < own.anyAfter) {
            own.anyAfter = inherited.anyAfter;
            own.anyAfterLength = inherited.anyAfterLength;
        }
        own.noneOf = own.noneOf || inherited.noneOf;
        own.allOfMask |= inherited.allOfMask;

        ownErase.clear();
        // For states without their own erase entries, k starts at kNone and the loop does not run.
        for (std::size_t k = firstEraseEnd[state]; k < eraseEnds.size() && eraseEnds[k].first == state; ++k) {
            ownErase.push_back(eraseEnds[k].second);
        }
        // Merging two ascending lists keeps the range ascending. Scan relies on this to read the
        // lowest number first, and NextErase relies on it for upper_bound. States with nothing
        // keep the empty range 0..0.
        if (!ownErase.empty() || inherited.eraseBegin != inherited.eraseEnd) {
            merged.clear();
            std::merge(ownErase.begin(), ownErase.end(), m_eraseIds.begin() + inherited.eraseBegin,
                       m_eraseIds.begin() + inherited.eraseEnd, std::back_inserter(merged));
            own.eraseBegin = static_cast<std::uint32_t>(m_eraseIds.size());
            m_eraseIds.insert(m_eraseIds.end(), merged.begin(), merged.end());
            own.eraseEnd = static_cast<std::uint32_t>(m_eraseIds.size());
        }

        // next is not resized during this loop, so these pointers stay valid. The fallback is
        // shallower and was dequeued earlier, so its row is already complete.
        std::uint32_t* row = next.data() + std::size_t{state} * width;
        const std::uint32_t* fallbackRow = next.data() + std::size_t{fallback[state]} * width;
        for (std::size_t c = 0; c < m_classCount; ++c) {
            if (row[c] != 0) {
                // A child's fallback is where the fallback state goes on the same class, the
                // standard Aho–Corasick step.
                fallback[row[c]] = fallbackRow[c];
                queue.push_back(row[c]);
            } else {
                row[c] = fallbackRow[c];
            }
        }
    }

    // Flags are taken from state numbers before the next loop overwrites the cells with offsets.
    std::vector<std::uint32_t> flag(states);
    for (std::size_t state = 0; state < states; ++state) {
        flag[state] = info[state].EndsEntry() ? kEndsEntry : 0;
    }
    for (std::size_t state = 0; state < states; ++state) {
        std::uint32_t* row = next.data() + state * width;
        for (std::size_t c = 0; c < m_classCount; ++c) {
            // Turns a target state number into its row offset plus the flag; with width 4, target
            // state 3 becomes 12, with the high bit set if state 3 ends an entry.
            row[c] = static_cast<std::uint32_t>(row[c] * width) | flag[row[c]];
        }
        // Scan reads this column to map a row offset back to a StateInfo index.
        row[m_classCount] = static_cast<std::uint32_t>(state);
    }
    m_next = std::move(next);
    m_info = std::move(info);
    m_stateCount = states;

    m_allOf = rule.allOf;
    m_anyOf = rule.anyOf;
    m_anyAfter = rule.anyAfter;
    // When no entry occurs, FirstOccurring returns the flag of the last entry examined, which is
    // the last one. The result is true only if that entry is empty or the list is empty, and this
    // flag mirrors that.
    m_anyOfWhenNoneOccurs = rule.anyOf.empty() || rule.anyOf.back().empty();
    m_anyAfterWhenNoneOccurs = rule.anyAfter.empty() || rule.anyAfter.back().empty();
    return true;
}

CompiledRule::Hits CompiledRule::Scan(std::string_view text) const
{
    Hits hits;
    const std::uint32_t* next = m_next.data();
    // Cell 0 is the root's row offset without the flag.
    std::uint32_t cell = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        cell = next[(cell & kOffsetMask) + m_classOf[static_cast<unsigned char>(text[i])]];
        if ((cell & kEndsEntry) == 0) {
            continue;
        }
        // The state number is read from the last column of the current row.
        const StateInfo& info = m_info[next[(cell & kOffsetMask) + m_classCount]];
        const std::size_t end = i + 1;
        if (info.anyOf < hits.anyOf) {
            hits.anyOf = info.anyOf;
            // The start is the end minus the entry length: in " a cat ", "cat" ends at i = 5, so
            // end is 6 and the position is 3.
            hits.anyOfPosition = end - info.anyOfLength;
        }
        if (info.anyAfter < hits.anyAfter) {
            hits.anyAfter = info.anyAfter;
            hits.anyAfterPosition = end - info.anyAfterLength;
        }
        hits.noneOf = hits.noneOf || info.noneOf;
        hits.allOfMask |= info.allOfMask;
        if (info.eraseBegin != info.eraseEnd) {
            // Ranges are ascending, so the first id is the state's lowest erase entry.
            hits.erase = std::min(hits.erase, m_eraseIds[info.eraseBegin]);
        }
    }
    return hits;
}

// Returns the lowest erase entry number above `after` that occurs in `text`, or kNone when there
// is none.
std::uint32_t CompiledRule::NextErase(std::string_view text, std::uint32_t after) const
{
    std::uint32_t lowest = kNone;
    std::uint32_t cell = 0;
    for (const char c : text) {
        cell = m_next[(cell & kOffsetMask) + m_classOf[static_cast<unsigned char>(c)]];
        if ((cell & kEndsEntry) == 0) {
            continue;
        }
        const StateInfo& info = m_info[m_next[(cell & kOffsetMask) + m_classCount]];
        const auto first = m_eraseIds.begin() + info.eraseBegin;
        const auto last = m_eraseIds.begin() + info.eraseEnd;
        // This skips the ids that are not greater than `after` in this state's ascending range.
        const auto later = std::upper_bound(first, last, after);
        if (later != last) {
            lowest = std::min(lowest, *later);
        }
    }
    return lowest;
}

MatchResult CompiledRule::Match(std::string_view sentence) const
{
    // Callers that already hold normalized text call MatchNormalized directly and skip this step.
    return MatchNormalized(NormalizeSentence(sentence));
}

MatchResult CompiledRule::MatchNormalized(std::string_view normalized) const
{
    MatchResult result;
    std::string_view s = normalized;
    Hits hits = Scan(s);

    // Erasing stays sequential because a deletion can join text into a new occurrence of a later
    // entry; entries that occur nowhere in the current text would delete nothing and are skipped.
    std::string erased;
    // The text is copied only when some erase entry occurs.
    if (hits.erase != kNone) {
        erased.assign(normalized);
        // Entries are applied in ascending number, as MatchRulePlain applies them in list order.
        // Each next entry is looked up in the text as it stands after the last deletion.
        for (std::uint32_t entry = hits.erase; entry != kNone; entry = NextErase(erased, entry)) {
            ReplaceAll(erased, m_erasePhrases[entry], "");
        }
        s = erased;
        // A rescan is needed because deletions move positions and can create or remove occurrences
        // of every kind.
        hits = Scan(s);
    }

    bool allOf = true;
    // Mirrors MatchRulePlain: an empty entry resets allOf to true, the first missing entry stops
    // the loop, and matchedWords keeps only the last occurring entry checked, followed by '/'.
    for (std::size_t i = 0; i < m_allOf.size(); ++i) {
        if (m_allOfBit[i] < 0) {
            allOf = true;
            continue;
        }
        const bool occurs =
            m_allOfByFind ? s.find(m_allOf[i]) != std::string_view::npos : ((hits.allOfMask >> m_allOfBit[i]) & 1) != 0;
        if (!occurs) {
            allOf = false;
            break;
        }
        allOf = true;
        result.matchedWords = m_allOf[i] + '/';
    }

    // anyOf holds when some entry occurs or, when none does, under the same rule as
    // FirstOccurring.
    const bool anyOf = hits.anyOf != kNone || m_anyOfWhenNoneOccurs;
    if (hits.anyOf != kNone) {
        result.matchedWords += m_anyOf[hits.anyOf];
        result.matchedWords += '/';
    }
    const bool anyAfter = hits.anyAfter != kNone || m_anyAfterWhenNoneOccurs;
    if (hits.anyAfter != kNone) {
        result.matchedWords += m_anyAfter[hits.anyAfter];
    }
    bool inOrder = true;
    // Order is tested only when both lists found an occurrence.
    if (hits.anyOf != kNone && hits.anyAfter != kNone) {
        inOrder = hits.anyOfPosition < hits.anyAfterPosition;
    }
    result.verdict = allOf && anyOf && !hits.noneOf && anyAfter && inOrder;
    return result;
}

} // namespace lectoria::grammar
