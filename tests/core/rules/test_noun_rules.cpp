// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "RuleTesting.h"
#include "grammar/CategoryBuilders.h"
#include "grammar/WordListData.h"

using namespace lectoria::grammar;
using lectoria::test::BuiltRuleTable;
using lectoria::test::ExpectTopicCases;
using lectoria::test::TopicCase;

namespace {

// Pairs a noun word list with its expected entry count. name is streamed so a failure names the
// list.
struct NamedList
{
    const char* name;
    std::string_view words;
    std::size_t size;
};

// In child order, starting at child 1.
const NamedList kNounLists[] = {
    {"NounCountableModifiers", lists::NounCountableModifiers, 11},
    {"NounUncountableModifiers", lists::NounUncountableModifiers, 6},
    {"NounMixedModifiers", lists::NounMixedModifiers, 7},
    {"NounPluralsO", lists::NounPluralsO, 30},
    {"NounPluralsF", lists::NounPluralsF, 22},
    {"NounPluralOnly", lists::NounPluralOnly, 14},
    {"NounSameInBothNumbers", lists::NounSameInBothNumbers, 11},
    {"NounPluralFormSingularSense", lists::NounPluralFormSingularSense, 5},
    {"NounSuffixAge", lists::NounSuffixAge, 30},
    {"NounSuffixAn", lists::NounSuffixAn, 36},
    {"NounSuffixAnce", lists::NounSuffixAnce, 22},
    {"NounSuffixDom", lists::NounSuffixDom, 4},
    {"NounSuffixEnce", lists::NounSuffixEnce, 24},
    {"NounSuffixEr", lists::NounSuffixEr, 218},
    {"NounSuffixEse", lists::NounSuffixEse, 3},
    {"NounSuffixHood", lists::NounSuffixHood, 5},
    {"NounSuffixIng", lists::NounSuffixIng, 70},
    {"NounSuffixIst", lists::NounSuffixIst, 23},
    {"NounSuffixIty", lists::NounSuffixIty, 38},
    {"NounSuffixMan", lists::NounSuffixMan, 24},
    {"NounSuffixMent", lists::NounSuffixMent, 50},
    {"NounSuffixNess", lists::NounSuffixNess, 19},
    {"NounSuffixOr", lists::NounSuffixOr, 39},
    {"NounSuffixRess", lists::NounSuffixRess, 6},
    {"NounSuffixShip", lists::NounSuffixShip, 15},
    {"NounSuffixSion", lists::NounSuffixSion, 23},
    {"NounSuffixSure", lists::NounSuffixSure, 5},
    {"NounSuffixTh", lists::NounSuffixTh, 25},
    {"NounSuffixTion", lists::NounSuffixTion, 129},
    {"NounSuffixTure", lists::NounSuffixTure, 18},
};

// Child c reads kNounLists[c - 1]. Children 1 to 8 are the fixed-form lists, so child 9,
// NounSuffixAge, is the first suffix class.
constexpr int kFirstSuffixChild = 9;

// Lowers byte by byte. Taking unsigned char keeps negative char values away from std::tolower,
// whose argument must be representable as unsigned char or be EOF.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// True as soon as one byte is upper case, so " France " and " the United States " both count.
bool HasCapital(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isupper(c) != 0; });
}

TEST(NounLists, SizesAsListed)
{
    // Splits each list on '/' and compares the piece count with its pinned size.
    for (const NamedList& list : kNounLists) {
        EXPECT_EQ(SplitList(list.words, '/').size(), list.size) << list.name;
    }
}

// A lost blank would turn a whole-word test into a prefix or suffix test.
TEST(NounLists, EveryEntryHasOneBlankOnEachSide)
{
    // Each entry must look like " word ", with exactly one blank at each end. " city " passes,
    // while "  city " and " city" fail.
    for (const NamedList& list : kNounLists) {
        for (const std::string& entry : SplitList(list.words, '/')) {
            // At least three bytes are needed for entry[1] and entry[size - 2] to be characters
            // inside the end blanks. This ASSERT ends the whole test at the first entry that is
            // too short.
            ASSERT_GT(entry.size(), 2u) << list.name;
            EXPECT_TRUE(entry.front() == ' ' && entry[1] != ' ' && entry.back() == ' ' &&
                        entry[entry.size() - 2] != ' ')
                << list.name << ": \"" << entry << '"';
        }
    }
}

TEST(NounLists, CapitalisedEntriesAreExactlyTheListedOnes)
{
    // Gathered across all lists, in the same child-then-list order as expected, so the two can be
    // compared as one sequence.
    std::vector<std::string> capitalised;
    for (const NamedList& list : kNounLists) {
        for (const std::string& entry : SplitList(list.words, '/')) {
            if (HasCapital(entry)) {
                capitalised.push_back(entry);
            }
        }
    }
    // In child order, then list order.
    const std::vector<std::string> expected = {
        " the United States ",
        " the United Kingdoms ",
        " the United Nations ",
        " France ",
        " December ",
        " November ",
        " October ",
        " Prime Minister ",
        " September ",
        " Perth ",
        " Portsmouth ",
        " Devotion ",
        " Inquisition ",
    };
    // Whole-vector equality means one extra capitalised entry, one missing, or one moved to
    // another position all fail.
    EXPECT_EQ(capitalised, expected);
}

TEST(NounLists, OddEntriesStayAsListed)
{
    // Each pair is an entry that must be present, spelled exactly so, in that list. " roman " and
    // " chinese " are each pinned in two different lists.
    const struct
    {
        std::string_view list;
        const char* entry;
    } oddities[] = {
        {lists::NounMixedModifiers, " quantites of "},
        {lists::NounPluralsF, " wifves "},
        {lists::NounPluralsF, " youselves "},
        {lists::NounPluralsF, " handkerchieves "},
        {lists::NounPluralsF, " wildlives "},
        {lists::NounSuffixAn, " clectrician "},
        {lists::NounSuffixAnce, " correspondance "},
        {lists::NounSuffixOr, " reserior "},
        {lists::NounSuffixOr, " taxcollector "},
        {lists::NounSuffixTion, " devotion "},
        {lists::NounSuffixAn, " roman "},
        {lists::NounSuffixMan, " roman "},
        {lists::NounSameInBothNumbers, " chinese "},
        {lists::NounSuffixEse, " chinese "},
        {lists::NounCountableModifiers, " many a "},
        {lists::NounSuffixMan, " fossil man "},
        {lists::NounSuffixMent, " train compartment "},
    };
    for (const auto& odd : oddities) {
        const std::vector<std::string> entries = SplitList(odd.list, '/');
        // The search compares whole entries, blanks included, so any change to the text of these
        // entries fails.
        EXPECT_NE(std::find(entries.begin(), entries.end(), odd.entry), entries.end()) << odd.entry;
    }
}

// The four long suffix lists are supplied words around fixed first and last entries.
TEST(NounLists, SuppliedSuffixListsAreAlphabeticalAroundTheirFixedEnds)
{
    // first and last are literal text that the list string must begin and end with, blanks and
    // separators included.
    const struct
    {
        std::string_view words;
        const char* suffix;
        const char* first;
        const char* last;
    } suppliedLists[] = {
        {lists::NounSuffixEr, "er",
         " advertiser / anger / announcer / astronomer / baby-sitter / backwater / baker / banker / beaver / "
         "beekeeper / beer / best-seller /",
         "/ woodcutter / worker / writer "},
        {lists::NounSuffixIng, "ing",
         " ageing / bearing / beginning / being / belonging / boating / boring / boxing / building / ceiling / "
         "clothing / conjuring /",
         "/ wedding / wing / wrestling "},
        {lists::NounSuffixMent, "ment",
         " abatement / accompaniment / accomplishment / achievement / adjustment / advertisement / agreement / "
         "amusement / announcement / appointment / argument / armament /",
         "/ statement / train compartment / treatment "},
        {lists::NounSuffixTion, "tion",
         " accommodation / accusation / acquisition / action / addition / allegation / ambition / application / "
         "appreciation / association / assumption / attention /",
         "/ ventilation / vibration / workstation "},
    };
    for (const auto& list : suppliedLists) {
        // starts_with and ends_with fix both ends of the list as exact text, so words can change
        // only between them.
        EXPECT_TRUE(list.words.starts_with(list.first)) << list.suffix;
        EXPECT_TRUE(list.words.ends_with(list.last)) << list.suffix;
        const std::vector<std::string> entries = SplitList(list.words, '/');
        for (std::size_t k = 0; k < entries.size(); ++k) {
            // TrimOneBlank removes the end blanks so the suffix test sees the word's own ending. "
            // baker " becomes "baker", which ends in "er". Lowering lets " December " pass as
            // "december".
            EXPECT_TRUE(TrimOneBlank(Lower(entries[k])).ends_with(list.suffix)) << entries[k];
            if (k > 0) {
                // Neighbours must not decrease in lowered order. " train compartment " before "
                // treatment " holds because 'a' < 'e' at the fourth byte, after the shared " tr".
                EXPECT_LE(Lower(entries[k - 1]), Lower(entries[k])) << entries[k];
                // Equal neighbours would pass the order check, so an exact repeat is rejected
                // separately.
                EXPECT_NE(entries[k - 1], entries[k]);
            }
        }
    }
}

// Each selection's rule is compared as the full composed string, spacing included. A class with no
// grandchild, such as dom, lists its four words and then their four plurals.
TEST(NounRules, ComposedRuleStrings)
{
    const struct
    {
        const char* selection;
        const char* rule;
    } cases[] = {
        {"名词+可数名词修饰语+number", " a + number ++ of +"},
        {"名词+不可数名词修饰语+amount", " a + amount ++ of +"},
        {"名词+不可数名词修饰语+little", "+ little +++"},
        {"名词+dom后缀", "+ boredom / freedom / kingdom / wisdom / boredoms / freedoms / kingdoms / wisdoms +++"},
        {"名词+ness后缀+business", "+ business / businesses +++"},
        {"名词+man后缀+fossil man", "+ fossil man / fossil men +++"},
        {"名词+o后缀名词数的变化+potatoes", "+ potatoes +++"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SelectedRuleString(BuiltRuleTable(), c.selection), c.rule) << c.selection;
    }
}

// Grandchild k+1 must test entry k and its plural, and grandchild 0 every entry and then every
// plural, so a name picked in the grandchild box always selects its own word.
TEST(NounRules, SuffixClassGrandchildrenLineUpWithTheirWords)
{
    const RuleTable& table = BuiltRuleTable();
    // ChildCount includes the "所有" child 0, so it is one more than the 30 lists.
    ASSERT_EQ(static_cast<std::size_t>(ChildCount(table, kParentNouns)), std::size(kNounLists) + 1);
    // Checks suffix children 9 to 30, pairing each with its list through kNounLists[c - 1].
    for (int c = kFirstSuffixChild; c < ChildCount(table, kParentNouns); ++c) {
        const std::vector<std::string> entries = SplitList(kNounLists[c - 1].words, '/');
        const std::vector<std::string>& rules = table.GrandchildRules[kParentNouns][static_cast<std::size_t>(c)];
        // There is one rule per entry, plus rule 0 for the whole class.
        ASSERT_EQ(rules.size(), entries.size() + 1) << c;
        const TopicRule all = ParseTopicRule(rules[0]);
        // Rule 0 holds every entry and then every plural. For dom, 4 words give 8 anyOf items,
        // matching the composed dom string.
        ASSERT_EQ(all.anyOf.size(), 2 * entries.size()) << c;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const TopicRule one = ParseTopicRule(rules[k + 1]);
            // Each single rule holds exactly its entry and that entry's plural.
            ASSERT_EQ(one.anyOf.size(), 2u) << rules[k + 1];
            EXPECT_EQ(one.anyOf[0], entries[k]);
            EXPECT_EQ(all.anyOf[k], entries[k]);
            // The second half of rule 0 must list plurals in the same order as the single rules,
            // with the plural of entry k at N + k.
            EXPECT_EQ(all.anyOf[entries.size() + k], one.anyOf[1]);
        }
    }
}

TEST(NounTopics, ModifiersOfCountAndAmount)
{
    // The number rule needs " a ", " number " and " of ". "The number of books is small." fails
    // without " a ", and "Wait a bit." fails without " of ". "Large quantities of rice." does not
    // contain the "quantites of" entry as it is spelled.
    const TopicCase cases[] = {
        {"名词+所有+所有", "No condition at all.", true, ""},
        {"名词+可数名词修饰语+number", "A number of books were lost.", true, " a / number / of "},
        {"名词+可数名词修饰语+number", "The number of books is small.", false},
        {"名词+可数名词修饰语+number", "Of a number, pick one.", false},
        {"名词+可数名词修饰语+所有", "The number is small.", true, " number /"},
        {"名词+不可数名词修饰语+bit", "Take a bit of cake.", true, " a / bit / of "},
        {"名词+不可数名词修饰语+bit", "Wait a bit.", false},
        {"名词+可数及不可数名词修饰语+所有", "A lot of rice.", true, " a lot of /"},
        {"名词+可数及不可数名词修饰语+quantites of", "Large quantities of rice.", false},
    };
    ExpectTopicCases(cases);
}

TEST(NounTopics, FixedFormLists)
{
    // "The United States is large." fails against a capitalised entry. "The Chinese arrived."
    // passes both lists that hold " chinese ".
    const TopicCase cases[] = {
        {"名词+o后缀名词数的变化+potatoes", "Two potatoes.", true, " potatoes /"},
        {"名词+f或fe后缀名词数的变化+所有", "The wolves ran.", true, " wolves /"},
        {"名词+复数形式单数概念+news", "No news is good news.", true, " news /"},
        {"名词+复数形式单数概念+the United States", "The United States is large.", false},
        {"名词+单复同形+chinese", "The Chinese arrived.", true},
        {"名词+ese后缀+chinese", "The Chinese arrived.", true},
    };
    ExpectTopicCases(cases);
}

TEST(NounTopics, SuffixClassesFindRegularPlurals)
{
    // Each suffix grandchild tests its word and one plural. The plural this class builds for "
    // city " is not " cities ", so "Two cities." fails while "The city." passes.
    const TopicCase cases[] = {
        {"名词+age后缀+village", "Two villages.", true, " villages /"},
        {"名词+age后缀+village", "The village.", true, " village /"},
        {"名词+ity后缀+city", "Two cities.", false},
        {"名词+ity后缀+city", "The city.", true, " city /"},
        {"名词+ness后缀+business", "Small businesses.", true, " businesses /"},
        {"名词+ress后缀+dress", "Two dresses.", true, " dresses /"},
        {"名词+dom后缀+所有", "Kingdoms fall.", true, " kingdoms /"},
        {"名词+an后缀+roman", "The Romans came.", true, " romans /"},
        {"名词+er后缀+worker", "The workers left.", true, " workers /"},
        {"名词+ment后缀+train compartment", "Two train compartments.", true, " train compartments /"},
        {"名词+ing后缀+所有", "Tall buildings.", true, " buildings /"},
    };
    ExpectTopicCases(cases);
}

TEST(NounTopics, CapitalisedEntriesNeverMatch)
{
    // Only lower-case entries can match. "Her devotion." passes the devotion grandchild, but "Her
    // Devotion." fails the Devotion one, so a sentence with the same capitals does not help a
    // capitalised entry.
    const TopicCase cases[] = {
        {"名词+er后缀+December", "In December.", false},
        {"名词+er后缀+Prime Minister", "The Prime Minister spoke.", false},
        {"名词+tion后缀+devotion", "Her devotion.", true, " devotion /"},
        {"名词+tion后缀+Devotion", "Her Devotion.", false},
        {"名词+tion后缀+Inquisition", "The Inquisition.", false},
        {"名词+ance后缀+France", "We love France.", false},
        {"名词+th后缀+Perth", "Perth is far.", false},
    };
    ExpectTopicCases(cases);
}

// The "men" plural replaces the regular ending of the man class instead of adding to it.
TEST(NounTopics, ManClassTakesMenPlurals)
{
    // "Two mans." fails and "The Romans came." fails this class, although the an class passes the
    // same sentence. The 所有 grandchild still finds " policewomen ".
    const TopicCase cases[] = {
        {"名词+man后缀+woman", "Two women.", true, " women /"},
        {"名词+man后缀+man", "Two men.", true, " men /"},
        {"名词+man后缀+man", "Two mans.", false},
        {"名词+man后缀+roman", "The Romans came.", false},
        {"名词+man后缀+fossil man", "Fossil men were found.", true, " fossil men /"},
        {"名词+man后缀+所有", "Two policewomen.", true, " policewomen /"},
    };
    ExpectTopicCases(cases);
}

} // namespace
