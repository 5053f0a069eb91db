// SPDX-License-Identifier: GPL-3.0-or-later
// The reading session: the playlist's rows and what it announces, and the profile it writes.
#include "reading/ReadingSession.h"

#include <gtest/gtest.h>

#include "MemoryProfile.h"
#include "library/Library.h"

using namespace lectoria;
using reading::ReadingSession;
using reading::SentenceRef;
using Change = ReadingSession::Change;

namespace {

// Each ref carries the given string in its first field, the text that TextsOf reads back, and
// leaves the other two empty, so a playlist can be written and compared as plain strings.
std::vector<SentenceRef> Titles(std::initializer_list<const char*> titles)
{
    std::vector<SentenceRef> refs;
    for (const char* title : titles) {
        refs.push_back({title, "", ""});
    }
    return refs;
}

// Collects the text of each row in playlist order, which lets a whole playlist be compared against
// one vector of strings.
std::vector<std::string> TextsOf(const ReadingSession& session)
{
    std::vector<std::string> texts;
    for (const SentenceRef& ref : session.sentences()) {
        texts.push_back(ref.text);
    }
    return texts;
}

/// "R-1,2" is a removal of rows 1 and 2 announced before it happens, "r-1,2" the same after it.
std::string Describe(const ReadingSession::Notice& notice)
{
    // Only removals and moves fall through to the shared tail that adds first, count and target;
    // every other change returns its bare name, because the test needs no row numbers from those.
    std::string text;
    switch (notice.change) {
    case Change::Source:
        return "source";
    case Change::Reset:
        // Capitals mark the notice sent before the reset (about set), lower case the one sent
        // after it, as the removal and move prefixes below do.
        return notice.about ? "RESET" : "reset";
    case Change::Chosen:
        return "chosen";
    case Change::Position:
        return "position";
    case Change::RepeatRound:
        return "round";
    case Change::Removed:
        text = notice.about ? "R-" : "r-";
        break;
    case Change::Moved:
        text = notice.about ? "M-" : "m-";
        break;
    }
    // Worked example: a move notice with about set, first 0, count 1 and target 3 comes out as
    // "M-0,1>3".
    text += std::to_string(notice.first) + "," + std::to_string(notice.count);
    if (notice.change == Change::Moved) {
        text += ">" + std::to_string(notice.target);
    }
    return text;
}

// Each case starts from the same five rows a to e and checks both the rows left afterwards and
// every notice, in order.
TEST(ReadingSession, RowChangesReorderThePlaylistAndAreAnnouncedAroundTheChange)
{
    struct Case
    {
        const char* name;
        std::function<void(ReadingSession&)> change;
        std::vector<std::string> rows;
        std::vector<std::string> notices;
    };
    // Move targets are row numbers in the playlist before the move: moving row 0 before row 3
    // gives b c a d e, and a target of -1 is announced as 5, the row count. Moving row 2 before
    // itself or before row 3 leaves the order as it was, so no notice is sent, and neither is one
    // for a row outside the playlist.
    const std::vector<Case> cases = {
        {"move down",
         [](ReadingSession& s) { s.MoveSentence(0, 3); },
         {"b", "c", "a", "d", "e"},
         {"M-0,1>3@5", "m-0,1>3@5"}},
        {"move up",
         [](ReadingSession& s) { s.MoveSentence(4, 1); },
         {"a", "e", "b", "c", "d"},
         {"M-4,1>1@5", "m-4,1>1@5"}},
        {"move to the end",
         [](ReadingSession& s) { s.MoveSentence(1, -1); },
         {"a", "c", "d", "e", "b"},
         {"M-1,1>5@5", "m-1,1>5@5"}},
        {"before itself", [](ReadingSession& s) { s.MoveSentence(2, 2); }, {"a", "b", "c", "d", "e"}, {}},
        {"before its neighbour", [](ReadingSession& s) { s.MoveSentence(2, 3); }, {"a", "b", "c", "d", "e"}, {}},
        {"a row outside", [](ReadingSession& s) { s.MoveSentence(7, 0); }, {"a", "b", "c", "d", "e"}, {}},
        {"remove runs",
         [](ReadingSession& s) {
             // The list is unsorted, repeats row 1 and holds 9 and -1, which lie outside. The four
             // valid rows 0, 1, 3 and 4 are expected as two runs, the later one removed first:
             // rows 3-4 go while five rows remain, leaving three, then rows 0-1 go, leaving only
             // c.
             s.RemoveSentences({4, 0, 1, 3, 1, 9, -1});
         },
         {"c"},
         {"R-3,2@5", "r-3,2@3", "R-0,2@3", "r-0,2@1"}},
        {"remove nothing", [](ReadingSession& s) { s.RemoveSentences({}); }, {"a", "b", "c", "d", "e"}, {}},
        {"replace", [](ReadingSession& s) { s.SetSentences(Titles({"x"})); }, {"x"}, {"RESET@5", "reset@1"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ReadingSession session;
        session.SetSentences(Titles({"a", "b", "c", "d", "e"}));
        // Each notice with the row count the listener sees then: before a change, the rows as
        // they still are.
        std::vector<std::string> notices;
        // The listener reads the row count at the moment each notice arrives, so the "@" suffix
        // shows whether the notice came before the change (old count) or after it (new count).
        session.Listen([&](const ReadingSession::Notice& notice) {
            notices.push_back(Describe(notice) + "@" + std::to_string(session.sentenceCount()));
        });
        test.change(session);
        EXPECT_EQ(TextsOf(session), test.rows);
        EXPECT_EQ(notices, test.notices);
    }
}

// Opening a topic or a lesson puts both the position and the repeat round back to 1, whatever they
// were.
TEST(ReadingSession, OpeningALessonOrATopicStartsFromTheFirstSentenceWithAFullCount)
{
    ReadingSession session;
    session.SetPosition(4);
    session.SetRepeatRound(3);
    std::vector<std::string> notices;
    // Listen returns an id; it is kept so the listener can be removed with Unlisten further down.
    const int id = session.Listen([&](const ReadingSession::Notice& notice) { notices.push_back(Describe(notice)); });
    session.OpenTopic({"cat+", "Book A", "所有+所有+所有"});
    EXPECT_TRUE(session.isTopic());
    EXPECT_EQ(session.position(), 1);
    EXPECT_EQ(session.repeatRound(), 1);
    // The expected order is the source change first, then the position, then the repeat round.
    EXPECT_EQ(notices, (std::vector<std::string>{"source", "position", "round"}));

    session.SetPosition(2);
    // Switching back to a lesson keeps the topic search but resets the position set just above to
    // 1.
    session.OpenLesson("/lib/Book A/Lesson 1");
    EXPECT_FALSE(session.isTopic());
    EXPECT_EQ(session.lessonPath(), "/lib/Book A/Lesson 1");
    EXPECT_EQ(session.topic().word, "cat+") << "the last topic search is kept for the topic dialog";
    EXPECT_EQ(session.position(), 1);

    // Once the id is unlistened, later changes must reach no callback, so the notice list stays
    // empty.
    session.Unlisten(id);
    notices.clear();
    session.SetPosition(3);
    EXPECT_TRUE(notices.empty());
}

// SetChosen sorts the rows it is given, and ChosenRow maps a 1-based position into that list:
// position 1 is chosen[0], row 0, and position 3 is chosen[2], row 3. Positions 0 and 4 fall
// outside the three chosen rows and give -1.
TEST(ReadingSession, ChosenRowsAreSortedAndPositionsOutsideThemHaveNoRow)
{
    ReadingSession session;
    session.SetSentences(Titles({"01 a", "02 b", "03 c", "04 d"}));
    session.SetChosen({3, 0, 2});
    EXPECT_EQ(session.chosen(), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(session.ChosenRow(1), 0);
    EXPECT_EQ(session.ChosenRow(3), 3);
    EXPECT_EQ(session.ChosenRow(0), -1);
    EXPECT_EQ(session.ChosenRow(4), -1);
}

TEST(ReadingSession, EachRowKnowsItsLessonAndAudioInEitherMode)
{
    // Paths are built with the library's own separator, so the expectations hold whichever
    // separator the platform uses.
    const std::string root = std::string("/lib") + library::kPathSeparator;
    const std::string lesson = root + "Book A" + library::kPathSeparator + "Lesson 1";
    ReadingSession session;
    session.OpenLesson(lesson);
    session.SetSentences(Titles({"01 Hello."}));
    EXPECT_EQ(session.LessonOf(0), lesson);
    EXPECT_EQ(session.AudioPathOf(0), library::SentenceAudioPath(lesson, false, "01 Hello.", ""));
    // Row 1 does not exist in a one-row playlist, so it has no lesson and an empty string comes
    // back.
    EXPECT_EQ(session.LessonOf(1), "");

    session.OpenTopic({"hello+", "Book B", "所有+所有+所有"});
    // In topic mode the second field holds a backslash-separated path relative to the library
    // root, ending in the sentence name.
    session.SetSentences({{"02 Hi.", "Book B\\Lesson 7\\02 Hi.", "hi"}});
    // LessonOf rebuilds that relative path under the root with the platform separator and drops
    // the sentence name: "Book B\Lesson 7\02 Hi." becomes root + "Book B" + separator + "Lesson
    // 7".
    EXPECT_EQ(session.LessonOf(0), root + "Book B" + library::kPathSeparator + "Lesson 7");
    // In topic mode the audio path is expected to match SentenceAudioPath called with the topic
    // flag set and the row's relative path.
    EXPECT_EQ(session.AudioPathOf(0), library::SentenceAudioPath(lesson, true, "02 Hi.", "Book B\\Lesson 7\\02 Hi."));
    EXPECT_EQ(session.AudioPathOf(-1), "");
}

// Loading an old profile and saving it through the session must write the same keys, in the same
// order and with the same values, as saving the loaded settings directly.
TEST(ReadingSession, AnOldProfileIsWrittenBackWithTheSameKeysAndValues)
{
    struct Case
    {
        const char* name;
        std::map<std::string, int> ints;
        std::map<std::string, std::string> strings;
    };
    for (const Case& test : {
             Case{"text mode",
                  {{"nNowPlayNum", 4}, {"isSelectSubject", 0}, {"nRepeatPlayNum", 3}},
                  {{"strFullPath", "/lib/Book A/Lesson 1"}}},
             Case{"topic mode",
                  {{"nNowPlayNum", 12}, {"isSelectSubject", 1}, {"isSearchByParser", 1}},
                  {{"strFullPath", "/lib/Book A/Lesson 1"},
                   {"strSubjectWord", "cat+dog+"},
                   {"strSubjectBook", "Book A/Book B"},
                   {"strSubjectGrammar", "时态+现在完成时"}}},
         }) {
        SCOPED_TRACE(test.name);
        test::MemoryProfile old;
        old.ints = test.ints;
        old.strings = test.strings;
        // The button face colour only matters when client colours are off; any value works here
        // because both paths load the same settings.
        const settings::Settings loaded = settings::LoadSettings(old, settings::Rgb{1, 2, 3});
        test::MemoryProfile straight;
        // `straight` is the reference profile: the loaded settings saved without passing through a
        // session.
        settings::SaveSettings(straight, loaded);

        // The window keeps the preferences and hands the live fields to the session; saving puts
        // them back.
        ReadingSession session;
        session.Restore(loaded);
        settings::Settings preferences = loaded;
        // Each live field is set to a wrong value on purpose, so the comparison only succeeds if
        // WriteTo puts every one of them back from the session.
        preferences.nNowPlayNum = 1;
        preferences.strFullPath.clear();
        preferences.isSelectSubject = !loaded.isSelectSubject;
        preferences.strSubjectWord.clear();
        session.WriteTo(preferences);
        test::MemoryProfile throughSession;
        settings::SaveSettings(throughSession, preferences);

        // Comparing the write log as well as the maps checks the order of the keys, not just which
        // keys end up stored.
        EXPECT_EQ(throughSession.writes, straight.writes);
        EXPECT_EQ(throughSession.ints, straight.ints);
        EXPECT_EQ(throughSession.strings, straight.strings);
        // The original keys must also keep their stored values, so a round trip that agreed with
        // itself but changed the profile would still fail.
        for (const auto& [key, value] : test.ints) {
            EXPECT_EQ(throughSession.ints[key], value) << key;
        }
        for (const auto& [key, value] : test.strings) {
            EXPECT_EQ(throughSession.strings[key], value) << key;
        }
    }
}

} // namespace
