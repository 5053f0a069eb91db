// SPDX-License-Identifier: GPL-3.0-or-later
#include "grammar/RuleTable.h"

#include <gtest/gtest.h>

#include "grammar/CategoryBuilders.h"

using namespace lectoria::grammar;

namespace {

// Returns the shared built-in table by reference; tests that install rules take a copy first.
const RuleTable& Built()
{
    return lectoria::grammar::BuiltInRuleTable();
}

// A built table with the subject pronouns installed by hand, so the selection logic is tested
// apart from any category builder.
RuleTable WithSubjectPronouns()
{
    // The copy leaves the shared built-in table untouched for the other tests.
    RuleTable table = Built();
    // The pronoun parent (index 12, 代词) has twelve children, so twelve lists are passed; only
    // child 1 and child 5 get words and the rest stay empty.
    std::vector<std::string> lists(12);
    lists[1] = " i / we / you / he / she / it / they ";
    lists[5] = " myself /yourselves ";
    InstallGrandchildRules(table, kParentPronouns, 12, lists);
    return table;
}

TEST(TopicTree, ParentsAndChildrenAsListed)
{
    const RuleTable& table = Built();
    EXPECT_EQ(table.ParentTopicList,
              "所有/句型/从句/分词结构/时态/语态/语气/谓语动词/非谓动词/情态动词/名词/冠词/代词/数词/"
              "形容词/副词/介词/连词/感叹词");
    // Each count includes the leading 所有 entry that every child list starts with, so the parent 所有
    // has exactly one child.
    const int counts[] = {1, 14, 4, 3, 17, 18, 7, 10, 5, 4, 31, 5, 12, 7, 37, 14, 6, 7, 3};
    ASSERT_EQ(table.ChildTopicLists.size(), std::size(counts));
    for (int p = 0; p < static_cast<int>(std::size(counts)); ++p) {
        EXPECT_EQ(ChildCount(table, p), counts[p]) << p;
        EXPECT_EQ(table.ChildRules[p].size(), static_cast<std::size_t>(counts[p])) << p;
        EXPECT_EQ(table.GrandchildLists[p].size(), static_cast<std::size_t>(counts[p])) << p;
        // A child list's first entry must be 所有, which is why index 0 serves as the "everything"
        // choice throughout.
        EXPECT_EQ(SplitList(table.ChildTopicLists[p], '/').front(), "所有") << p;
    }
    EXPECT_EQ(table.ChildTopicLists[1],
              "所有/be动词主谓表/其他系动词/主谓/主谓宾/主谓宾宾/主谓宾宾补/There be/so(such)...that.../祈使句/感叹句/"
              "特殊疑问句/一般疑问句/反义疑问句");
    EXPECT_EQ(table.ChildTopicLists[13], "所有/基数词/序数词/阿拉伯数字/课文标题/带$价格/重量");
}

TEST(TopicTree, InterjectionsAndAllFindEverySentence)
{
    const RuleTable& table = Built();
    // "++++" is a rule whose fields are all empty, the form the table uses to match every
    // sentence.
    for (const char* selection : {"所有+所有", "所有+所有+所有", "感叹词+所有", "感叹词+拟音词", "感叹词+拟意词"}) {
        EXPECT_EQ(SelectedRuleString(table, selection), "++++") << selection;
    }
}

TEST(InstallGrandchildRules, OneRulePerWordAndTheWholeListFirst)
{
    const RuleTable table = WithSubjectPronouns();
    // A child with a word list has its child rule replaced by the kGrandsonFilter marker, so
    // selection goes on to the grandchild rules.
    EXPECT_EQ(table.ChildRules[kParentPronouns][1], kGrandsonFilter);
    EXPECT_EQ(table.GrandchildLists[kParentPronouns][1], "所有/ i / we / you / he / she / it / they ");
    const std::vector<std::string>& rules = table.GrandchildRules[kParentPronouns][1];
    ASSERT_EQ(rules.size(), 8u);
    // The first rule holds the whole list, spaces and slashes kept, and one rule per word follows
    // in list order: seven words give eight rules.
    EXPECT_EQ(rules[0], "+ i / we / you / he / she / it / they +++");
    EXPECT_EQ(rules[1], "+ i +++");
    EXPECT_EQ(rules[7], "+ they +++");
    // An empty list leaves only 所有, with two rules that match everything.
    EXPECT_EQ(table.GrandchildLists[kParentPronouns][0], "所有");
    EXPECT_EQ(table.GrandchildRules[kParentPronouns][0], (std::vector<std::string>{"++++", "++++"}));
}

struct SelectionCase
{
    const char* selection;
    const char* rule;
};

TEST(SelectRule, PicksChildOrGrandchildRuleWithFallbacks)
{
    const RuleTable table = WithSubjectPronouns();
    // The fallbacks run from narrow to wide. An unknown or 所有 grandchild falls back to the child's
    // whole-list rule, and an unknown parent or an empty selection falls back to the rule that
    // matches everything.
    const SelectionCase cases[] = {
        {"代词+主格人称代词+she", "+ she +++"},
        {"代词+主格人称代词", "+ i / we / you / he / she / it / they +++"},
        {"代词+主格人称代词+所有", "+ i / we / you / he / she / it / they +++"},
        {"代词+所有+所有", "++++"},
        // Names are compared trimmed of one blank on each side.
        {"代词+反身代词+yourselves", "+yourselves +++"},
        {"代词+主格人称代词+nobody", "+ i / we / you / he / she / it / they +++"},
        {"nonsense+主格人称代词+she", "++++"},
        {"", "++++"},
    };
    for (const SelectionCase& c : cases) {
        EXPECT_EQ(SelectedRuleString(table, c.selection), c.rule) << c.selection;
    }
    const TopicRule rule = SelectRule(table, "代词+主格人称代词+she");
    // The word is kept with a blank on each side, so the rule matches "she" as a word of its own
    // but not as the start of "shell".
    EXPECT_EQ(rule.anyOf, std::vector<std::string>{" she "});
    EXPECT_TRUE(MatchRule(rule, "she is here.").verdict);
    EXPECT_FALSE(MatchRule(rule, "shell.").verdict);
}

TEST(SelectRule, IndexLookups)
{
    const RuleTable table = WithSubjectPronouns();
    EXPECT_EQ(FindParentIndex(table, "代词"), kParentPronouns);
    // Lookups compare names exactly: a trailing blank misses and gives 0, the 所有 index, as does
    // any unknown name.
    EXPECT_EQ(FindParentIndex(table, "代词 "), 0);
    EXPECT_EQ(FindChildIndex(table, kParentTenses, "现在完成时"), 10);
    EXPECT_EQ(FindChildIndex(table, kParentTenses, "nothing"), 0);
    // Out-of-range parent or child indexes also give 0 rather than failing.
    EXPECT_EQ(FindChildIndex(table, 99, "所有"), 0);
    // Counting 所有 as 0, the list is 所有, i, we, you, he, she, so "she" is at 5; a padded " she "
    // does not match the trimmed name.
    EXPECT_EQ(FindGrandchildIndex(table, kParentPronouns, 1, "she"), 5);
    EXPECT_EQ(FindGrandchildIndex(table, kParentPronouns, 1, " she "), 0);
    EXPECT_EQ(FindGrandchildIndex(table, kParentPronouns, 99, "she"), 0);
}

TEST(FillGrandchildCombo, TrimmedNamesAndTheWantedEntry)
{
    const RuleTable table = WithSubjectPronouns();
    const GrandchildCombo she = FillGrandchildCombo(table, kParentPronouns, 1, "she");
    // Combo names are trimmed, and the index of the wanted name is selected; an empty or unknown
    // name selects 0, which is 所有.
    EXPECT_EQ(she.names, (std::vector<std::string>{"所有", "i", "we", "you", "he", "she", "it", "they"}));
    EXPECT_EQ(she.selected, 5);
    EXPECT_EQ(FillGrandchildCombo(table, kParentPronouns, 1, "").selected, 0);
    EXPECT_EQ(FillGrandchildCombo(table, kParentPronouns, 1, "nobody").selected, 0);
    EXPECT_EQ(FillGrandchildCombo(table, kParentPronouns, 0, "").names, std::vector<std::string>{"所有"});
}

} // namespace
