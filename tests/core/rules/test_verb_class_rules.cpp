// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "RuleTesting.h"
#include "grammar/CategoryBuilders.h"
#include "grammar/WordListData.h"
#include "grammar/builders/VerbClassRules.h"

using namespace lectoria::grammar;
using lectoria::test::BuiltRuleTable;
using lectoria::test::Entries;
using lectoria::test::ExpectTopicCases;
using lectoria::test::TopicCase;

namespace {

// Checks the verb-class word lists and the grandchild rules built from them under the 谓语动词 parent.
// kClasses pairs each class's six parallel lists with its expected sizes, row k - 1 serving child
// k. The data tests use it to prove that the form lists line up entry by entry with their bases.
// The table tests read rule strings from the shared BuiltRuleTable through GrandchildRulesOf and
// check how forms, owned participles and particles are laid into them, and the topic tests run
// sentences through selections. Child 8 holds the phrasal verbs read by verb, child 9 the same
// verbs keyed by particle.
constexpr int kPhrasalByVerb = 8;
// Child 9 has no row in kClasses: its grandchildren come from lists::Particles, so any loop over
// children 1 to 9 must treat it apart, as the table test below does.
constexpr int kPhrasalByParticle = 9;

// Returns the rule strings of one child's grandchildren under 谓语动词, read from BuiltRuleTable();
// index 0 is that child's 所有 grandchild and the words follow from index 1.
const std::vector<std::string>& GrandchildRulesOf(int child)
{
    return BuiltRuleTable().GrandchildRules[kParentPredicateVerbs][static_cast<std::size_t>(child)];
}

// One verb class's lists in matching order: bases, pasts, third persons, -ing forms, and
// participles paired by index with owners that name the base each participle belongs to.
struct ClassLists
{
    const char* name;
    std::string_view bases, pasts, thirdPersons, ingForms, participles, owners;
    // verbs is the expected entry count of each of the four form lists; participleCount is that of
    // participles and owners alike.
    std::size_t verbs, participleCount;
};

// In child order: child k of 谓语动词 is row k - 1.
const ClassLists kClasses[] = {
    {"linking", lists::LinkingVerbBases, lists::LinkingVerbPasts, lists::LinkingVerbThirdPersons,
     lists::LinkingVerbIngForms, lists::LinkingVerbParticiples, lists::LinkingVerbParticipleOwners, 31, 8},
    {"intransitive", lists::IntransitiveVerbBases, lists::IntransitiveVerbPasts, lists::IntransitiveVerbThirdPersons,
     lists::IntransitiveVerbIngForms, lists::IntransitiveVerbParticiples, lists::IntransitiveVerbParticipleOwners, 37,
     4},
    {"ditransitive", lists::DitransitiveVerbBases, lists::DitransitiveVerbPasts, lists::DitransitiveVerbThirdPersons,
     lists::DitransitiveVerbIngForms, lists::DitransitiveVerbParticiples, lists::DitransitiveVerbParticipleOwners, 23,
     5},
    {"object complement", lists::ObjectComplementVerbBases, lists::ObjectComplementVerbPasts,
     lists::ObjectComplementVerbThirdPersons, lists::ObjectComplementVerbIngForms,
     lists::ObjectComplementVerbParticiples, lists::ObjectComplementVerbParticipleOwners, 87, 10},
    {"perception", lists::PerceptionVerbBases, lists::PerceptionVerbPasts, lists::PerceptionVerbThirdPersons,
     lists::PerceptionVerbIngForms, lists::PerceptionVerbParticiples, lists::PerceptionVerbParticipleOwners, 11, 1},
    {"causative", lists::CausativeVerbBases, lists::CausativeVerbPasts, lists::CausativeVerbThirdPersons,
     lists::CausativeVerbIngForms, lists::CausativeVerbParticiples, lists::CausativeVerbParticipleOwners, 3, 1},
    {"auxiliary", lists::AuxiliaryVerbBases, lists::AuxiliaryVerbPasts, lists::AuxiliaryVerbThirdPersons,
     lists::AuxiliaryVerbIngForms, lists::AuxiliaryVerbParticiples, lists::AuxiliaryVerbParticipleOwners, 5, 18},
    {"phrasal", lists::PhrasalVerbBases, lists::PhrasalVerbPasts, lists::PhrasalVerbThirdPersons,
     lists::PhrasalVerbIngForms, lists::PhrasalVerbParticiples, lists::PhrasalVerbParticipleOwners, 33, 7},
};

TEST(VerbClassData, ParallelListsHaveTheClassSize)
{
    // SCOPED_TRACE tags each failure with the class name, since the same checks run for all eight
    // rows.
    for (const ClassLists& c : kClasses) {
        SCOPED_TRACE(c.name);
        // Entries splits a list into entries with their surrounding blanks kept, as the
        // comparisons with ' about ' and ' without ' below show; a form list one entry short would
        // shift every later form onto the wrong verb.
        EXPECT_EQ(Entries(c.bases).size(), c.verbs);
        EXPECT_EQ(Entries(c.pasts).size(), c.verbs);
        EXPECT_EQ(Entries(c.thirdPersons).size(), c.verbs);
        EXPECT_EQ(Entries(c.ingForms).size(), c.verbs);
        EXPECT_EQ(Entries(c.participles).size(), c.participleCount);
        EXPECT_EQ(Entries(c.owners).size(), c.participleCount);
    }
    // Particles has no parallel lists, so it is checked on its own; child 9's rules are built from
    // it.
    EXPECT_EQ(Entries(lists::Particles).size(), 45u);
    EXPECT_EQ(Entries(lists::Particles).front(), " about ");
    EXPECT_EQ(Entries(lists::Particles).back(), " without ");
}

// A base to find in bases and the form expected at the same index of forms.
struct AlignedForm
{
    std::string_view bases;
    std::string_view forms;
    const char* base;
    const char* form;
};

// Each odd spelling is looked up through its base, so a shifted list fails here too.
TEST(VerbClassData, OddFormsStayBesideTheirBase)
{
    // Entries are compared exactly, blanks included, so ' prove  ' only finds an entry written
    // with that doubled trailing blank; the odd spellings are the lists as they stand and must
    // survive any edit to them.
    const AlignedForm cases[] = {
        {lists::LinkingVerbBases, lists::LinkingVerbPasts, " prove  ", " proved "},
        {lists::LinkingVerbBases, lists::LinkingVerbPasts, " lie ", " lay "},
        {lists::IntransitiveVerbBases, lists::IntransitiveVerbIngForms, " agree ", " agree "},
        {lists::IntransitiveVerbBases, lists::IntransitiveVerbPasts, " slip ", " sliped "},
        {lists::IntransitiveVerbBases, lists::IntransitiveVerbPasts, " sweat ", " sweat "},
        {lists::IntransitiveVerbBases, lists::IntransitiveVerbThirdPersons, " compete ", " compets "},
        {lists::IntransitiveVerbBases, lists::IntransitiveVerbIngForms, " occur ", " occuring "},
        {lists::ObjectComplementVerbBases, lists::ObjectComplementVerbPasts, " catch ", " catched "},
        {lists::ObjectComplementVerbBases, lists::ObjectComplementVerbPasts, " forbid ", " forbad "},
        {lists::ObjectComplementVerbBases, lists::ObjectComplementVerbPasts, " learn ", " leaned "},
        {lists::ObjectComplementVerbBases, lists::ObjectComplementVerbPasts, " refer to ", " referred to "},
        {lists::ObjectComplementVerbBases, lists::ObjectComplementVerbThirdPersons, " qualify ", " qualifys "},
        {lists::ObjectComplementVerbBases, lists::ObjectComplementVerbThirdPersons, " watch ", " watchs "},
        {lists::ObjectComplementVerbBases, lists::ObjectComplementVerbThirdPersons, " have ", " has "},
        {lists::ObjectComplementVerbBases, lists::ObjectComplementVerbIngForms, " dye ", " dying "},
        {lists::ObjectComplementVerbBases, lists::ObjectComplementVerbIngForms, " think of ", " thinking of "},
        {lists::ObjectComplementVerbBases, lists::ObjectComplementVerbIngForms, " wish ", " wishing "},
        {lists::PerceptionVerbBases, lists::PerceptionVerbPasts, " look at ", " looked to "},
        {lists::CausativeVerbBases, lists::CausativeVerbIngForms, " let ", " lettimg "},
        {lists::AuxiliaryVerbBases, lists::AuxiliaryVerbIngForms, " will ", " will "},
        {lists::PhrasalVerbBases, lists::PhrasalVerbPasts, " through ", " throughed "},
        {lists::PhrasalVerbBases, lists::PhrasalVerbIngForms, " turn ", " turning "},
    };
    for (const AlignedForm& c : cases) {
        const std::vector<std::string> bases = Entries(c.bases);
        const std::vector<std::string> forms = Entries(c.forms);
        // std::find takes the first equal base, so for the doubled ' lie ' the form checked
        // belongs to the first entry, ' lay '.
        const auto at = std::find(bases.begin(), bases.end(), c.base);
        ASSERT_NE(at, bases.end()) << c.base;
        // k is the base's position; the same position in forms must hold the expected form.
        const auto k = static_cast<std::size_t>(at - bases.begin());
        // Stops the case before indexing when forms is shorter than bases.
        ASSERT_LT(k, forms.size()) << c.base;
        EXPECT_EQ(forms[k], c.form) << c.base;
    }
}

// Pins entries whose blanks or spelling differ from their neighbours, because rule building and
// the topic tests depend on them exactly: the owner ' break\t' ends in a tab and ' got ' matches
// no base.
TEST(VerbClassData, OwnersAndParticiplesKeepTheirOddities)
{
    const std::vector<std::string> linking = Entries(lists::LinkingVerbBases);
    // ' lie ' appears twice among the linking bases, which gives the two lie grandchildren, 19 and
    // 20.
    EXPECT_EQ(std::count(linking.begin(), linking.end(), " lie "), 2);
    EXPECT_EQ(Entries(lists::PhrasalVerbParticipleOwners).front(), " break\t");
    EXPECT_EQ(Entries(lists::ObjectComplementVerbParticipleOwners)[3], " got ");
    EXPECT_EQ(Entries(lists::CausativeVerbParticiples).front(), " let's ");
    const std::vector<std::string> auxiliary = Entries(lists::AuxiliaryVerbParticiples);
    EXPECT_EQ(auxiliary[4], "'m ");
    // ' havn't ' is the list's spelling, which is why 'I haven't seen it.' finds no auxiliary in
    // the topic tests below.
    EXPECT_EQ(auxiliary[14], " havn't ");
    // Owner 17 is ' will ', so the last auxiliary participle lands in will's rule.
    EXPECT_EQ(Entries(lists::AuxiliaryVerbParticipleOwners)[17], " will ");
}

// Each child 1 to 9 of 谓语动词 must filter by grandson, list 所有 followed by its words, and carry one
// rule per word plus one for its 所有 grandchild.
TEST(PredicateVerbTable, EveryChildListsItsWordsAsGrandchildren)
{
    const RuleTable& table = BuiltRuleTable();
    const auto& grandchildLists = table.GrandchildLists[kParentPredicateVerbs];
    // Ten lists: the parent's own 所有 child at 0 and the nine children after it.
    ASSERT_EQ(grandchildLists.size(), 10u);
    EXPECT_EQ(grandchildLists[0], "所有");
    // Child 0 has two grandchildren, both '++++', a rule with no word in any field.
    EXPECT_EQ(GrandchildRulesOf(0), (std::vector<std::string>{"++++", "++++"}));
    for (int child = 1; child <= kPhrasalByParticle; ++child) {
        SCOPED_TRACE(child);
        // Child k from 1 to 8 takes kClasses[k - 1].bases, so child 1 is the linking verbs; child
        // 9 takes the particles.
        const std::string_view words = child == kPhrasalByParticle ? lists::Particles : kClasses[child - 1].bases;
        EXPECT_EQ(table.ChildRules[kParentPredicateVerbs][static_cast<std::size_t>(child)], kGrandsonFilter);
        EXPECT_EQ(grandchildLists[static_cast<std::size_t>(child)], "所有/" + std::string(words));
        // One rule per entry plus grandchild 0: the 31 linking bases give 32 rules.
        EXPECT_EQ(GrandchildRulesOf(child).size(), Entries(words).size() + 1);
    }
}

// A grandchild name under a child of 谓语动词 and the index FindGrandchildIndex should give it.
struct GrandchildNumber
{
    int child;
    const char* name;
    int index;
};

// The grandchild numbers the topic box shows for the names used in the sentence cases below.
TEST(PredicateVerbTable, GrandchildNamesResolveToTheirPositions)
{
    // Indexes count the 所有 grandchild as 0, so 'become' at 2 under child 1 is the second linking
    // base; one name gets different indexes under different children, and 'lie' gives 19, the
    // first of its two entries.
    const GrandchildNumber cases[] = {
        {1, "become", 2}, {2, "become", 5},  {1, "fall asleep", 5}, {2, "fall", 19}, {3, "give", 5},
        {7, "be", 3},     {6, "let", 3},     {8, "give", 10},       {9, "up", 39},   {9, "after", 3},
        {9, "of", 30},    {9, "out of", 34}, {9, "out", 33},        {9, "in", 26},   {1, "lie", 19},
    };
    for (const GrandchildNumber& c : cases) {
        EXPECT_EQ(FindGrandchildIndex(BuiltRuleTable(), kParentPredicateVerbs, c.child, c.name), c.index) << c.name;
    }
}

// A per-verb rule lists base, past, third person and -ing form, then each participle whose owner
// equals that base, joined by ' / ' between '+' and '+++'.
TEST(PredicateVerbTable, EachVerbCollectsItsFormsAndOwnedParticiples)
{
    EXPECT_EQ(GrandchildRulesOf(1)[1], "+ appear / appeared / appears / appearing +++");
    // Be owns many auxiliary participles, so after its four forms its rule runs on from ' been '
    // to ' weren't '.
    EXPECT_EQ(GrandchildRulesOf(7)[3], "+ be / was / is / being / been / am / are / were /'m /'s /'re / isn't / aren't "
                                       "/ wasn't / weren't +++");
    // The base, third person and -ing form of will are all ' will ' and stay three entries,
    // followed by the one participle it owns.
    EXPECT_EQ(GrandchildRulesOf(7)[4], "+ will / would / will / will / won't +++");
    // Both entries of the doubled base get the participle.
    EXPECT_EQ(GrandchildRulesOf(1)[19], "+ lie / lay / lies / lying / lain +++");
    // Grandchild 20 is the second lie, with past ' lied '; both entries share ' lain '.
    EXPECT_EQ(GrandchildRulesOf(1)[20], "+ lie / lied / lies / lying / lain +++");
    // The owner " got " names no base of its class.
    for (const std::string& rule : GrandchildRulesOf(4)) {
        // The address comparison is true for the front rule alone, so ' gotten ' must appear in
        // grandchild 0 and in no per-verb rule.
        EXPECT_EQ(rule.find(" gotten ") != std::string::npos, &rule == &GrandchildRulesOf(4).front()) << rule;
    }
    // Grandchild 0 holds every form but none of the owners.
    const TopicRule whole = ParseTopicRule(GrandchildRulesOf(5)[0]);
    // 11 perception verbs times 4 forms plus 1 participle gives 45 entries.
    EXPECT_EQ(whole.anyOf.size(), 11u * 4 + 1);
    // The participle is added after all the forms, so it comes last.
    EXPECT_EQ(whole.anyOf.back(), " seen ");
}

// By-verb phrasal rules carry all 45 particles as words that must follow the verb; by-particle
// rules carry verb forms with just that particle after them and erase longer particles that begin
// with it.
TEST(PredicateVerbTable, PhrasalRulesPutTheParticleAfterTheVerb)
{
    const std::vector<std::string> particles = Entries(lists::Particles);
    // Every by-verb rule, grandchild 0 included, parses to the full particle list after it and an
    // erase list of one empty string.
    for (const std::string& rule : GrandchildRulesOf(kPhrasalByVerb)) {
        const TopicRule parsed = ParseTopicRule(rule);
        EXPECT_EQ(parsed.anyAfter, particles) << rule;
        EXPECT_EQ(parsed.erase, std::vector<std::string>{""}) << rule;
    }
    // The particle string is placed verbatim between '++' and the last '+', which ParseTopicRule
    // reads as the words allowed after the verb.
    EXPECT_EQ(GrandchildRulesOf(kPhrasalByVerb)[10],
              "+ give / gave / gives / giving / given ++" + std::string(lists::Particles) + "+");

    const std::vector<std::string>& byParticle = GrandchildRulesOf(kPhrasalByParticle);
    // Grandchild 0 is the same rule under both phrasal children.
    EXPECT_EQ(byParticle[0], GrandchildRulesOf(kPhrasalByVerb)[0]);
    const TopicRule up = ParseTopicRule(byParticle[39]);
    EXPECT_EQ(up.anyOf.size(), 139u);
    EXPECT_EQ(up.anyOf.back(), " taken ");
    EXPECT_EQ(up.anyAfter, std::vector<std::string>{" up "});
    // Particles that start with ' up ' are erased first, so ' up to ' in a sentence is not read as
    // ' up '.
    EXPECT_EQ(up.erase, (std::vector<std::string>{" up for ", " up to ", " up with "}));
    EXPECT_EQ(ParseTopicRule(byParticle[13]).erase, (std::vector<std::string>{" back on ", " back upon "}));
    // Grandchild 1, ' about ', has no longer particle beginning with it, so its erase list holds
    // only an empty string.
    EXPECT_EQ(ParseTopicRule(byParticle[1]).erase, std::vector<std::string>{""});
}

// One sentence can match several classes, since a verb such as become is listed in more than one
// of them.
TEST(PredicateVerbTopics, VerbClassesFindAnyFormOfTheirVerbs)
{
    const TopicCase cases[] = {
        {"谓语动词+所有", "Nothing to see.", true, ""},
        {"谓语动词+非be连系动词+所有", "He became a doctor.", true, " became /"},
        {"谓语动词+非be连系动词+become", "He became a doctor.", true},
        {"谓语动词+常用不及物动词+所有", "He became a doctor.", true},
        {"谓语动词+常用不及物动词+become", "He became a doctor.", true},
        {"谓语动词+非be连系动词+fall asleep", "She fell asleep.", true, " fell asleep /"},
        {"谓语动词+常用不及物动词+fall", "She fell asleep.", true},
        {"谓语动词+常用双宾动词+所有", "He gave me a book.", true},
        {"谓语动词+常用双宾动词+give", "He gave me a book.", true},
        {"谓语动词+助动词+所有", "He is a student.", true},
        {"谓语动词+助动词+be", "He is a student.", true},
        // The list holds " havn't ", so the correctly spelt word is no auxiliary here.
        {"谓语动词+助动词+所有", "I haven't seen it.", false},
        {"谓语动词+常用带宾补的动词+所有", "I haven't seen it.", true, " seen /"},
        {"谓语动词+感官动词+所有", "I haven't seen it.", true},
        {"谓语动词+感官动词+see", "I haven't seen it.", true},
        {"谓语动词+使欲动词+let", "Let's go.", true, " let's /"},
        {"谓语动词+助动词+be", "Let's go.", true, "'s /"},
        // The first lie has the past " lay "; only the second, which no name selects, has " lied ".
        {"谓语动词+非be连系动词+lie", "He lied to me.", false},
        {"谓语动词+非be连系动词+lie", "The book has lain there.", true},
        // " broken " belongs to no verb: its owner ends in a tab.
        {"谓语动词+动词短语按动词查询+break", "The cup was broken into pieces.", false},
        {"谓语动词+动词短语按动词查询+所有", "The cup was broken into pieces.", true},
    };
    ExpectTopicCases(cases);
}

TEST(PredicateVerbTopics, PhrasalVerbsNeedTheParticleAfterTheVerb)
{
    // The particle must come after the verb form, so 'Up he got.' fails; expected words pair the
    // form with its particle, as ' gave / up '.
    const TopicCase cases[] = {
        {"谓语动词+动词短语按动词查询+所有", "He gave up smoking.", true, " gave / up "},
        {"谓语动词+动词短语按动词查询+give", "He gave up smoking.", true},
        {"谓语动词+动词短语按副词或介词查询+所有", "He gave up smoking.", true},
        {"谓语动词+动词短语按副词或介词查询+up", "He gave up smoking.", true, " gave / up "},
        {"谓语动词+动词短语按副词或介词查询+after", "He looked after the baby.", true},
        {"谓语动词+动词短语按副词或介词查询+of", "He ran out of money.", true},
        {"谓语动词+动词短语按副词或介词查询+out of", "He ran out of money.", true, " ran / out of "},
        // " out of " is erased before " out " is looked for.
        {"谓语动词+动词短语按副词或介词查询+out", "He ran out of money.", false},
        {"谓语动词+动词短语按副词或介词查询+out", "Get out!", true},
        // " about " is the first particle of the list and stands before "came".
        {"谓语动词+动词短语按副词或介词查询+in", "About ten people came in.", true},
        {"谓语动词+动词短语按副词或介词查询+所有", "About ten people came in.", false},
        {"谓语动词+动词短语按动词查询+所有", "About ten people came in.", false},
        {"谓语动词+动词短语按动词查询+come", "About ten people came in.", false},
        {"谓语动词+动词短语按副词或介词查询+up", "Up he got.", false},
    };
    ExpectTopicCases(cases);
}

} // namespace
