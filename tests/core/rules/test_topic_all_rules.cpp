// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "RuleTesting.h"

using lectoria::test::ExpectTopicCases;
using lectoria::test::TopicCase;

namespace {

// Runs selections whose lower levels are 所有, and 感叹词+拟音词, against sentences that share no words,
// the empty one included, and expects each to match with no expected words given.
TEST(AllTopics, EveryParentsAllChildFindsEverySentence)
{
    const TopicCase cases[] = {
        {"所有+所有", "", true, ""},
        {"所有+所有+所有", "Anything at all.", true, ""},
        {"代词+所有+所有", "No pronoun here.", true, ""},
        {"感叹词+拟音词", "Oh!", true, ""},
    };
    ExpectTopicCases(cases);
}

} // namespace
