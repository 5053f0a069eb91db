// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "HeldDatabase.h"
#include "LinkGrammarParser.h"
#include "TempFolder.h"
#include "analysis/Analysis.h"
#include "analysis/ParseCache.h"
#include "analysis/ParserSearch.h"
#include "analysis/RuleTopics.h"
#include "analysis/WordSpans.h"
#include "grammar/RuleTable.h"
#include "library/Library.h"
#include "search/TopicSearch.h"

namespace lectoria::analysis {
namespace {

namespace fs = std::filesystem;

// Tests the parser side of sentence analysis: the findings AnalyseByParser derives from Link
// Grammar linkages, what it returns for sentences the parser cannot join or runs out of time on,
// and the ParseCache that keeps findings per file under its canonical path and modification time.
// ParserDesk, which owns a parser and a cache, is checked for parsing side by side only when the
// parser says it can, and for carrying on without a cache when another program holds the cache
// file. Further tests run topic searches and the census through the parser, and check rule topics,
// word spans and selection helpers. Parser() builds one LinkGrammarParser on first use and hands
// the same one to every test that calls it.
platform::LinkGrammarParser& Parser()
{
    static platform::LinkGrammarParser parser;
    return parser;
}

// A sentence, findings that must each appear in its analysis, and topics no finding may show.
struct Case
{
    const char* sentence;
    std::vector<Finding> expected;
    std::vector<std::string> absentTopics;
};

TEST(Derivation, FindsWhatATeacherWould)
{
    // Absent topics guard against a second reading: 'I'm going to visit my aunt.' is future, not
    // present continuous, and 'She is interested in music.' is no passive.
    const std::vector<Case> cases = {
        {"I have finished my homework.", {{"时态+现在完成时", "have finished"}}, {"时态+过去一般时"}},
        {"I'll see you tomorrow.", {{"时态+将来一般时", "'ll see"}}, {}},
        {"She doesn't like coffee.", {{"时态+现在一般时", "doesn't like"}}, {}},
        {"Did you see him?", {{"时态+过去一般时", "did see"}, {"句型+一般疑问句", "did"}}, {}},
        {"Where are you going?", {{"时态+现在进行时", "are going"}, {"句型+特殊疑问句", "where"}}, {}},
        {"Have you ever been to Paris?", {{"时态+现在完成时", "have been"}}, {}},
        {"I'm going to visit my aunt.", {{"时态+将来一般时", "'m going to visit"}}, {"时态+现在进行时"}},
        {"They said they were going to move.", {{"时态+过去将来一般时", "were going to move"}}, {}},
        {"I used to play football.",
         {{"时态+过去一般时", "used"}, {"情态动词+带to情态动词", "used to"}},
         {"非谓动词+不定式"}},
        {"You must have seen it.", {{"情态动词+情态动词加完成时态", "must have seen"}}, {"时态+现在完成时"}},
        {"He got hurt.", {{"语态+过去一般时被动语态", "got hurt"}}, {}},
        {"The work has been done.", {{"语态+现在完成时被动语态", "has been done"}}, {}},
        {"The house is being built.", {{"语态+现在进行时被动语态", "is being built"}}, {"时态+现在一般时"}},
        {"She hasn't been told.", {{"语态+现在完成时被动语态", "hasn't been told"}}, {}},
        {"She is interested in music.", {{"时态+现在一般时", "is"}}, {"语态+现在一般时被动语态"}},
        {"He had been waiting for an hour.", {{"时态+过去完成进行时", "had been waiting"}}, {}},
        {"I'd finished my lunch before she called.",
         {{"时态+过去完成时", "'d finished"}, {"从句+状语从句", "before"}},
         {}},
        {"He said he would come.", {{"时态+过去将来一般时", "would come"}, {"从句+名词从句", "said he"}}, {}},
        {"The man who lives next door is a doctor.", {{"从句+定语从句", "who"}}, {}},
        {"I wonder if it will rain.", {{"从句+名词从句", "if"}}, {"从句+状语从句"}},
        {"Open the door.", {{"句型+祈使句", "open"}}, {"时态+现在一般时"}},
        {"Go straight on and turn left.", {{"句型+祈使句", "go"}}, {}},
        {"There were no chairs in the room.", {{"句型+There be", "there were"}}, {}},
        {"What are you doing?", {{"时态+现在进行时", "are doing"}}, {"从句+定语从句"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        const ParserAnalysis analysis = AnalyseByParser(Parser(), c.sentence);
        // Stops this case when the parse is not complete, since its findings would be empty.
        ASSERT_EQ(analysis.status, ParseStatus::Complete);
        for (const Finding& expected : c.expected) {
            // A finding matches only with equal topic and words; their order among the findings
            // does not matter.
            EXPECT_NE(std::find(analysis.findings.begin(), analysis.findings.end(), expected), analysis.findings.end())
                << expected.topic << " / " << expected.words;
        }
        for (const std::string& topic : c.absentTopics) {
            EXPECT_FALSE(FindingsShow(analysis.findings, topic)) << topic;
        }
    }
}

TEST(Derivation, PrefersThePassiveReadingOverTheAdjectivalOne)
{
    // The parser's first linkage reads "done" as an adjective.
    const ParseResult result = Parser().Parse("The work has been done.");
    ASSERT_EQ(result.status, ParseStatus::Complete);
    // With a single linkage the choice would be forced, and the test would say nothing.
    ASSERT_GT(result.linkages.size(), 1u);
    // ChooseLinkage gives an index into the linkages; the chosen one must hold a link whose label
    // starts with 'Pv', since rfind from position 0 is a prefix test.
    const Linkage& chosen = result.linkages[ChooseLinkage(result.linkages)];
    EXPECT_TRUE(std::any_of(chosen.links.begin(), chosen.links.end(),
                            [](const Link& link) { return link.label.rfind("Pv", 0) == 0; }));
}

TEST(Parser, SaysSoWhenItCannotJoinTheWords)
{
    // Unjoinable word order, empty, blank-only and punctuation-only input must all give a status
    // other than Complete, a message and no findings.
    for (const char* sentence : {"the of and the to of.", "", "   ", "?!.", "Door the open quickly the of."}) {
        SCOPED_TRACE(sentence);
        const ParserAnalysis analysis = AnalyseByParser(Parser(), sentence);
        EXPECT_NE(analysis.status, ParseStatus::Complete);
        EXPECT_FALSE(analysis.message.empty());
        EXPECT_TRUE(analysis.findings.empty());
    }
}

TEST(Parser, ALongSentenceEndsWithinItsTimeLimit)
{
    std::string sentence;
    // The 82-character phrase repeats until the text reaches 580 characters: seven copies make
    // 574, so eight are used, 656 characters before the full stop.
    while (sentence.size() < 580) {
        sentence += "the old man who saw the dog that chased the cat near the house with the telescope ";
    }
    sentence += ".";
    platform::LinkGrammarParser parser(1);
    // This parser is built with the argument 1; the whole sentence must come back
    // NoCompleteLinkage.
    const ParseResult refused = parser.Parse(sentence);
    EXPECT_EQ(refused.status, ParseStatus::NoCompleteLinkage);
    // The first 400 characters are four whole copies and 72 characters of the fifth, ending after
    // 'with the '; that shorter sentence must get a status that is neither Complete nor Failed.
    const ParseResult limited = parser.Parse(sentence.substr(0, 400) + ".");
    EXPECT_NE(limited.status, ParseStatus::Complete);
    EXPECT_NE(limited.status, ParseStatus::Failed);
}

/// Counts the parses it is asked for and answers with one finding.
class CountingParser : public IParser
{
public:
    // Counts each call and keeps the sentence, then answers Complete whatever the sentence, with
    // one linkage whose Ss link joins 'he' and 'runs.v', which the analysis reads as 时态+现在一般时.
    ParseResult Parse(std::string_view sentence) override
    {
        ++calls;
        ParseResult result;
        result.status = ParseStatus::Complete;
        result.linkages.push_back(Linkage{{"LEFT-WALL", "he", "runs.v", "."}, {{1, 2, "Ss"}}, 0.0});
        lastSentence = std::string(sentence);
        return result;
    }
    int calls = 0;
    std::string lastSentence;
};

// A cache entry is reused while its file's modification time is unchanged, replaced when it
// changes and removed by DropMissing once the file is gone.
TEST(ParseCache, ParsesAChangedFileAgainAndDropsARemovedOne)
{
    test::TempFolder folder;
    std::string error;
    auto cache = ParseCache::Open((folder.path() / "data" / "parses.sqlite").string(), error);
    ASSERT_TRUE(cache) << error;
    const std::string file = (folder.path() / "1 He runs..sau").string();
    // The file only needs to exist for its modification time; the sentence is passed separately.
    std::ofstream(file) << "x";
    CountingParser parser;

    const ParserAnalysis first = AnalyseFile(*cache, parser, file, "He runs.");
    const ParserAnalysis second = AnalyseFile(*cache, parser, file, "He runs.");
    // The second call is answered from the cache, so the parser ran once.
    EXPECT_EQ(parser.calls, 1);
    EXPECT_EQ(second.findings, first.findings);
    ASSERT_FALSE(second.findings.empty());
    EXPECT_EQ(second.findings.front().topic, "时态+现在一般时");

    // Moving the modification time 5 seconds on makes the kept entry stale, so the next call
    // parses again.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
    AnalyseFile(*cache, parser, file, "He runs.");
    EXPECT_EQ(parser.calls, 2);
    // The new findings replace the old entry rather than adding a second one.
    EXPECT_EQ(cache->Size(), 1);

    std::filesystem::remove(file);
    // DropMissing returns how many entries it removed, here the one of the deleted file.
    EXPECT_EQ(cache->DropMissing(), 1);
    EXPECT_EQ(cache->Size(), 0);
}

/// Runs a piece of a test from another working folder and comes back, however it ends.
class WorkingFolder
{
public:
    // Saves the current folder before switching; the destructor switches back, also when an ASSERT
    // leaves the test early.
    explicit WorkingFolder(const fs::path& folder) : m_before(fs::current_path()) { fs::current_path(folder); }
    ~WorkingFolder() { fs::current_path(m_before); }
    // A copy would switch back a second time, so copying is deleted.
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path m_before;
};

// However a file is named — absolutely, from the working folder, through a linked folder or with
// dot folders — it is one entry, found again under any of its names.
TEST(ParseCache, AFileIsOneEntryWhateverItsPathLooksLike)
{
    test::TempFolder folder;
    const fs::path file = folder.Write("lib/Book/Lesson 001 A/1 He runs..sau");
    // 'linked' points at 'lib', giving a fourth name for the same file.
    fs::create_directory_symlink(folder.path() / "lib", folder.path() / "linked");
    const struct
    {
        const char* name;
        std::string path; // relative ones are taken from the temporary folder
    } names[] = {
        {"absolute", file.string()},
        {"relative", "lib/Book/Lesson 001 A/1 He runs..sau"},
        {"dot folders", "./lib/Book/../Book/Lesson 001 A/1 He runs..sau"},
        {"through a linked folder", (folder.path() / "linked/Book/Lesson 001 A/1 He runs..sau").string()},
    };
    std::string error;
    auto cache = ParseCache::Open((folder.path() / "parses.sqlite").string(), error);
    ASSERT_TRUE(cache) << error;
    CountingParser parser;
    // Relative names below resolve against the temporary folder while inside lives.
    const WorkingFolder inside(folder.path());
    for (const auto& first : names) {
        for (const auto& then : names) {
            SCOPED_TRACE(std::string(first.name) + ", then " + then.name);
            const int parsesBefore = parser.calls;
            // Moving the modification time 1 second on for every pair makes the first call of each
            // pair parse, so the second call, under the other name, must be a hit.
            fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(1));
            AnalyseFile(*cache, parser, first.path, "He runs.");
            const ParserAnalysis again = AnalyseFile(*cache, parser, then.path, "He runs.");
            EXPECT_EQ(parser.calls, parsesBefore + 1) << "parsed once";
            ASSERT_FALSE(again.findings.empty());
            // All 16 pairs leave one entry, found under the absolute name and the current
            // modification time.
            EXPECT_EQ(cache->Size(), 1);
            EXPECT_TRUE(cache->Find(file.string(), *ModificationTime(file)));
        }
    }
}

// A cache written before its keys were canonical may hold files named from some working folder.
// Those entries are never found again, so they must neither linger beside the file's new entry nor
// hide a key that is already right.
TEST(ParseCache, EntriesUnderOldRelativeNamesAreDroppedNotDuplicated)
{
    test::TempFolder folder;
    const fs::path file = folder.Write("lib/Book/Lesson 001 A/1 He runs..sau");
    const fs::path kept = folder.Write("lib/Book/Lesson 001 A/2 He sits..sau");
    const std::string path = (folder.path() / "parses.sqlite").string();
    {
        // Writes a cache file in the table layout directly: file 1 under a relative name, file 2
        // under its absolute name, both with their current modification times.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        const std::string rows =
            "CREATE TABLE parses (file TEXT PRIMARY KEY, modified INTEGER NOT NULL, status INTEGER NOT NULL, "
            "message TEXT NOT NULL, findings TEXT NOT NULL);"
            "INSERT INTO parses VALUES ('lib/Book/Lesson 001 A/1 He runs..sau', " +
            std::to_string(*ModificationTime(file.string())) +
            ", 0, '', 'x\ty\n');"
            "INSERT INTO parses VALUES ('" +
            kept.string() + "', " + std::to_string(*ModificationTime(kept.string())) + ", 0, '', 'old\tkept\n');";
        // Each findings column holds lines of topic, tab, words; 'old\tkept\n' reads back as one
        // finding with topic 'old'.
        ASSERT_EQ(sqlite3_exec(db, rows.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    std::string error;
    auto cache = ParseCache::Open(path, error);
    ASSERT_TRUE(cache) << error;
    // Opening drops the relative-named row and keeps the absolute one, so one entry is left.
    EXPECT_EQ(cache->Size(), 1);
    CountingParser parser;
    {
        const WorkingFolder inside(folder.path());
        const ParserAnalysis analysis = AnalyseFile(*cache, parser, "lib/Book/Lesson 001 A/1 He runs..sau", "He runs.");
        EXPECT_EQ(parser.calls, 1) << "the old entry is not a hit";
        ASSERT_FALSE(analysis.findings.empty());
        EXPECT_EQ(analysis.findings.front().topic, "时态+现在一般时");
    }
    const std::optional<ParserAnalysis> old = cache->Find(kept.string(), *ModificationTime(kept.string()));
    ASSERT_TRUE(old);
    ASSERT_EQ(old->findings.size(), 1u);
    EXPECT_EQ(old->findings.front().topic, "old");
    // The new entry for file 1 and the old one for file 2.
    EXPECT_EQ(cache->Size(), 2);
}

// Files that are gone leave the cache without a look at every file when it opens: when one of them
// is asked for, and a few at a time as findings are written.
TEST(ParseCache, EntriesOfRemovedFilesGoWhenAskedForOrAsOthersAreWritten)
{
    test::TempFolder folder;
    std::string error;
    auto cache = ParseCache::Open((folder.path() / "parses.sqlite").string(), error);
    ASSERT_TRUE(cache) << error;
    CountingParser parser;
    const auto lessonFile = [&folder](const std::string& lesson, int number) {
        return folder.Write("Book/" + lesson + "/" + std::to_string(number) + " He runs..sau").string();
    };
    std::vector<std::string> removed;
    for (int i = 0; i < 3; ++i) {
        removed.push_back(lessonFile("Lesson 001 Gone", i));
        AnalyseFile(*cache, parser, removed.back(), "He runs.");
    }
    const std::string asked = lessonFile("Lesson 002 Asked", 1);
    AnalyseFile(*cache, parser, asked, "He runs.");
    // The three entries of the removed lesson and the asked file's are all still there: removing
    // files alone changes nothing in the cache.
    fs::remove_all(folder.path() / "Book/Lesson 001 Gone");
    fs::remove(asked);
    ASSERT_EQ(cache->Size(), 4);

    AnalyseFile(*cache, parser, asked, "He runs.");
    // Asking for the removed file removes its entry, taking 4 to 3.
    EXPECT_EQ(cache->Size(), 3) << "the file asked for is gone";

    constexpr int kWritten = 20;
    // Twenty writes clear out the three stale entries along the way, leaving only the twenty new
    // ones.
    for (int i = 0; i < kWritten; ++i) {
        AnalyseFile(*cache, parser, lessonFile("Lesson 003 New", i), "He runs.");
    }
    EXPECT_EQ(cache->Size(), kWritten) << "only the files written since are left";
}

/// Answers like CountingParser, and tells whether two of its parses were ever under way at once:
/// each parse waits a while for another to begin. A parser that allows it waits as long as a
/// loaded machine may take to start the other thread (the wait ends as soon as it arrives); one
/// that does not can never see an overlap, so a short wait only keeps the test quick.
class OverlapParser : public IParser
{
public:
    explicit OverlapParser(bool concurrent) : m_concurrent(concurrent) {}
    // m_inside counts parses under way. Each parse announces itself, then waits until another is
    // inside or its time runs out; wait_for releases the mutex while waiting, so a second thread
    // can enter and wake the first.
    ParseResult Parse(std::string_view) override
    {
        std::unique_lock lock(m_mutex);
        ++m_inside;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::milliseconds(m_concurrent ? 60000 : 300), [this] { return m_inside > 1; });
        // overlapped stays true once any parse saw another beside it.
        overlapped = overlapped || m_inside > 1;
        --m_inside;
        ParseResult result;
        result.status = ParseStatus::Complete;
        result.linkages.push_back(Linkage{{"LEFT-WALL", "he", "runs.v", "."}, {{1, 2, "Ss"}}, 0.0});
        return result;
    }
    // Tells the desk whether Parse may run on two threads at once.
    bool ParsesConcurrently() const override { return m_concurrent; }
    // Written under m_mutex and read by the test only after both threads are joined.
    bool overlapped = false;

private:
    const bool m_concurrent;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_inside = 0;
};

// Two searching threads parse side by side when the parser allows it, and one at a time when not.
TEST(ParserDesk, ParsesOnTwoThreadsAtOnceOnlyWhenTheParserAllowsIt)
{
    for (const bool concurrent : {true, false}) {
        SCOPED_TRACE(concurrent ? "concurrent parser" : "one sentence at a time");
        test::TempFolder folder;
        std::string error;
        auto cache = ParseCache::Open((folder.path() / "parses.sqlite").string(), error);
        ASSERT_TRUE(cache) << error;
        // Keeps a reference before the desk takes ownership, so overlapped can be read afterwards.
        auto owned = std::make_unique<OverlapParser>(concurrent);
        OverlapParser& parser = *owned;
        ParserDesk desk(std::move(owned), std::move(cache));
        const std::string first = folder.Write("1 He runs..sau").string();
        const std::string second = folder.Write("2 He runs..sau").string();
        // The second file is analysed on another thread while this one analyses the first.
        std::thread other([&desk, &second] { desk.AnalyseFile(second, "He runs."); });
        const ParserAnalysis analysis = desk.AnalyseFile(first, "He runs.");
        other.join();
        // When the parser is not concurrent each parse waits its 300 ms alone, so no overlap is
        // seen; a concurrent one overlaps as soon as the second thread arrives.
        EXPECT_EQ(parser.overlapped, concurrent);
        EXPECT_FALSE(analysis.findings.empty());
        // Both threads' findings were written to the cache.
        EXPECT_TRUE(desk.IsKept(first));
        EXPECT_TRUE(desk.IsKept(second));
    }
}

// One Link Grammar parser on several threads at once reads every sentence as it does alone.
TEST(Parser, ReadsTheSameOnSeveralThreadsAsOnOne)
{
    const std::vector<std::string> sentences = {"I have finished my homework.",
                                                "The house is being built.",
                                                "Where are you going?",
                                                "He said he would come.",
                                                "The man who lives next door is a doctor.",
                                                "Open the door.",
                                                "They said they were going to move.",
                                                "She hasn't been told.",
                                                "the of and the to of.",
                                                "I wonder if it will rain.",
                                                "He had been waiting for an hour.",
                                                "There were no chairs in the room."};
    platform::LinkGrammarParser parser;
    std::vector<ParserAnalysis> alone;
    // The single-thread results are the reference.
    for (const std::string& sentence : sentences) {
        alone.push_back(AnalyseByParser(parser, sentence));
    }
    constexpr int kThreads = 3;
    std::vector<std::vector<ParserAnalysis>> together(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread starts at another sentence, so different sentences are parsed at once.
            together[static_cast<std::size_t>(t)].resize(sentences.size());
            for (std::size_t k = 0; k < sentences.size(); ++k) {
                // With 12 sentences, thread 0 starts at sentence 0, thread 1 at 4 and thread 2 at
                // 8, wrapping round; results are stored by sentence so they line up with alone.
                const std::size_t i = (k + static_cast<std::size_t>(t) * 4) % sentences.size();
                together[static_cast<std::size_t>(t)][i] = AnalyseByParser(parser, sentences[i]);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        for (std::size_t i = 0; i < sentences.size(); ++i) {
            SCOPED_TRACE(sentences[i]);
            const ParserAnalysis& got = together[static_cast<std::size_t>(t)][i];
            // Status and findings must equal the single-thread reading for every sentence, the
            // unjoinable one included.
            EXPECT_EQ(got.status, alone[i].status);
            EXPECT_EQ(got.findings, alone[i].findings);
        }
    }
}

TEST(ParserSearch, FindsWhatTheRulesMissInSearchOrderOnEveryThread)
{
    test::TempFolder folder;
    const std::string book = library::BookNames().front();
    // Many lessons, so that two threads each take some; the word-list rule for the present perfect
    // misses both the active and the passive sentence.
    for (int lesson = 1; lesson <= 6; ++lesson) {
        const std::string name = book + "/Lesson 00" + std::to_string(lesson) + " Homework/";
        folder.Write(name + "01 I have finished my homework..sau");
        folder.Write(name + "02 She finished her work..sau");
        folder.Write(name + "03 The work has been done..sau");
    }
    grammar::RuleTable table;
    grammar::BuildRuleTable(table);
    std::string error;
    std::unique_ptr<ParseCache> cache = ParseCache::Open((folder.path() / "parses.sqlite").string(), error);
    ASSERT_TRUE(cache) << error;
    ParseCache& kept = *cache;
    auto parser = std::make_unique<platform::LinkGrammarParser>();
    ASSERT_TRUE(parser->IsReady()) << parser->Error();
    auto desk = std::make_shared<ParserDesk>(std::move(parser), std::move(cache));

    search::SearchRequest request;
    request.strFullPath = (folder.path() / book / "Lesson 001 Homework").string();
    request.strSubjectBook = book;
    request.strSubjectGrammar = "时态+现在完成时";
    request.threads = 2;
    // With the rules alone this present perfect search finds nothing here.
    EXPECT_TRUE(search::RunTopicSearch(table, request).Items().empty());

    // ParserTopicMatcher makes the search ask the desk's parser instead.
    request.topicMatcher = ParserTopicMatcher(desk, request.strSubjectGrammar);
    ASSERT_TRUE(request.topicMatcher);
    const search::SearchResults results = search::RunTopicSearch(table, request);
    std::vector<std::string> expected;
    for (int lesson = 1; lesson <= 6; ++lesson) {
        // Result items use backslashes and drop '.sau', in lesson then file order; sentence 02,
        // simple past, is not listed.
        const std::string lessonItem = book + "\\Lesson 00" + std::to_string(lesson) + " Homework\\";
        expected.push_back(lessonItem + "01 I have finished my homework.");
        expected.push_back(lessonItem + "03 The work has been done.");
    }
    EXPECT_EQ(results.Items(), expected);
    // All 18 files were parsed and kept, the ones that did not match included.
    EXPECT_EQ(kept.Size(), 18);
    // For a topic the parser does not cover the matcher is empty.
    EXPECT_FALSE(ParserTopicMatcher(desk, "名词+er后缀")) << "a topic the parser does not cover";
}

TEST(ParserSearch, FillParsesWhatIsNotKeptAndStopsWhenCancelled)
{
    test::TempFolder folder;
    const std::string book = library::BookNames().front();
    for (const char* name :
         {"/Lesson 001 A/01 He runs..sau", "/Lesson 001 A/02 He sits..sau", "/Lesson 002 B/01 He walks..sau"}) {
        folder.Write(book + name);
    }
    std::string error;
    std::unique_ptr<ParseCache> cache = ParseCache::Open((folder.path() / "parses.sqlite").string(), error);
    ASSERT_TRUE(cache) << error;
    auto counting = std::make_unique<CountingParser>();
    CountingParser& parser = *counting;
    ParserDesk desk(std::move(counting), std::move(cache));
    std::vector<std::pair<int, int>> reports;
    // Progress arrives as (done, total) pairs.
    const auto progress = [&reports](int done, int total) { reports.emplace_back(done, total); };

    // Three parses for three files; progress counts two steps, one per lesson, starting from 0.
    EXPECT_TRUE(FillParseCache(desk, folder.path().string(), book, progress, nullptr));
    EXPECT_EQ(parser.calls, 3);
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_TRUE(desk.IsKept((folder.path() / (book + "/Lesson 002 B/01 He walks..sau")).string()));

    // Kept findings are not parsed again; a changed file is.
    const fs::path changed = folder.path() / (book + "/Lesson 001 A/02 He sits..sau");
    fs::last_write_time(changed, fs::last_write_time(changed) + std::chrono::seconds(5));
    // An empty progress function is allowed; only the changed file is parsed, making 4.
    EXPECT_TRUE(FillParseCache(desk, folder.path().string(), book, {}, nullptr));
    EXPECT_EQ(parser.calls, 4);

    // Cancelled before it starts: FillParseCache returns false and the stale file is not parsed.
    const std::atomic<bool> cancelled{true};
    fs::last_write_time(changed, fs::last_write_time(changed) + std::chrono::seconds(5));
    EXPECT_FALSE(FillParseCache(desk, folder.path().string(), book, {}, &cancelled));
    EXPECT_EQ(parser.calls, 4);
}

// The topic dialog's counts by the parser: each count is what a search by the parser without topic
// words lists, marks included, so the learner sees the number the search will give.
TEST(ParserSearch, TheCensusCountsWhatASearchByTheParserFinds)
{
    test::TempFolder folder;
    const std::string book = library::BookNames().front();
    const std::string lesson = "Lesson 001 Mixed";
    const char* const titles[] = {
        "01 I have finished my homework.", "02 She finished her work.",          "03 Go straight on and turn left at the bank.",
        "04 This is the man who helped me.", "05 I know the boy who lives here.", "06 Open the door, please.",
    };
    for (const char* title : titles) {
        folder.Write(book + "/" + lesson + "/" + title + ".sau");
    }
    folder.Write(book + "/Lesson 002 More/01 Have you seen my keys?.sau");
    // Only sentence 04 carries the mark a relative clause needs.
    folder.Write("marks.txt", library::SentenceId(book + "\\" + lesson + "\\04 This is the man who helped me.") +
                                  "#定语从句\n");
    std::string error;
    std::unique_ptr<ParseCache> cache = ParseCache::Open((folder.path() / "parses.sqlite").string(), error);
    ASSERT_TRUE(cache) << error;
    auto parser = std::make_unique<platform::LinkGrammarParser>();
    ASSERT_TRUE(parser->IsReady()) << parser->Error();
    auto desk = std::make_shared<ParserDesk>(std::move(parser), std::move(cache));

    // The present perfect holds in 01 and in Lesson 002's 'Have you seen my keys?', the imperative
    // in 03 and 06, and the relative clause counts 04 alone, since 05 has no mark.
    const struct
    {
        const char* selection;
        std::optional<std::uint64_t> count; // none: the parser does not cover it
    } cases[] = {
        {"时态+现在完成时", 2},
        {"时态+现在完成时+所有", 2},
        {"句型+祈使句", 2},
        {"从句+定语从句", 1},
        {"时态+过去一般时", 2}, // "finished" and the clause's "helped"
        {"名词+er后缀", std::nullopt},
    };
    std::vector<std::string> selections;
    for (const auto& c : cases) {
        selections.emplace_back(c.selection);
    }
    // Counts are keyed by selection; a topic the parser does not cover gets no key.
    const auto counts = RunParserCensus(*desk, folder.path().string(), book, selections, nullptr);
    ASSERT_TRUE(counts.has_value());
    grammar::RuleTable table;
    grammar::BuildRuleTable(table);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selection);
        const auto found = counts->find(c.selection);
        if (!c.count) {
            EXPECT_EQ(found, counts->end());
            continue;
        }
        ASSERT_NE(found, counts->end());
        EXPECT_EQ(found->second, *c.count);
        search::SearchRequest request;
        request.strFullPath = (folder.path() / book / lesson).string();
        request.strSubjectBook = book;
        request.strSubjectGrammar = c.selection;
        request.topicMatcher = ParserTopicMatcher(desk, request.strSubjectGrammar);
        // A search by the parser must list as many sentences as the census counted.
        EXPECT_EQ(search::RunTopicSearch(table, request).Items().size(), found->second);
    }

    const std::atomic<bool> cancelled{true};
    // A cancelled census gives no counts at all.
    EXPECT_FALSE(RunParserCensus(*desk, folder.path().string(), book, selections, &cancelled).has_value());
}

// A second program holding the cache file in a write transaction: the cache is set aside after
// one short wait, every sentence is parsed as if there were no cache, and the caller is told once.
TEST(ParseCache, AFileAnotherProgramHoldsIsSetAsideAndToldOnce)
{
    const struct
    {
        const char* name;
        bool madeByUs; // the cache file exists, in write-ahead-log mode, before the other holds it
        test::HeldDatabase::Hold hold;
    } cases[] = {
        {"writer on our file", true, test::HeldDatabase::Hold::Writing},
        {"exclusive lock on our file", true, test::HeldDatabase::Hold::Exclusive},
        {"exclusive lock on a file we never opened", false, test::HeldDatabase::Hold::Exclusive},
        {"writer on a file we never opened", false, test::HeldDatabase::Hold::Writing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const std::string path = (folder.path() / "parses.sqlite").string();
        std::string error;
        // Opening once and dropping the cache at once leaves the file on disk before the other
        // program takes it.
        if (c.madeByUs) {
            ASSERT_TRUE(ParseCache::Open(path, error)) << error;
        }
        std::vector<std::string> files;
        for (int i = 0; i < 20; ++i) {
            files.push_back(folder.Write("Lesson 001 A/" + std::to_string(i) + " He runs..sau").string());
        }
        test::HeldDatabase other(path, c.hold);
        ASSERT_TRUE(other.held());

        std::unique_ptr<ParseCache> cache = ParseCache::Open(path, error);
        // Open itself still succeeds while the file is held.
        ASSERT_TRUE(cache) << error;
        auto counting = std::make_unique<CountingParser>();
        CountingParser& parser = *counting;
        ParserDesk desk(std::move(counting), std::move(cache));
        // Two rounds of 20 files: with nothing kept, every call parses, 40 in all.
        for (int round = 0; round < 2; ++round) {
            for (const std::string& file : files) {
                const ParserAnalysis analysis = desk.AnalyseFile(file, "He runs.");
                ASSERT_FALSE(analysis.findings.empty());
                EXPECT_EQ(analysis.findings.front().topic, "时态+现在一般时");
            }
        }
        EXPECT_EQ(parser.calls, 40) << "nothing could be kept, so every sentence was parsed";
        // The first notice names the cache file; later ones are empty.
        EXPECT_EQ(desk.TakeCacheNotice(), path);
        EXPECT_EQ(desk.TakeCacheNotice(), "") << "told once";
        // Nothing was kept, not even for the first file.
        EXPECT_FALSE(desk.IsKept(files.front()));
    }
}

TEST(ParseCache, AnUnwritableFolderIsAnError)
{
    std::string error;
    // No folder can be made under /proc, so Open returns nothing and fills error.
    EXPECT_FALSE(ParseCache::Open("/proc/lectoria/parses.sqlite", error));
    EXPECT_FALSE(error.empty());
}

TEST(RuleTopics, EveryMatchingTopicWithItsWords)
{
    grammar::RuleTable table;
    grammar::BuildRuleTable(table);
    const grammar::TopicTableMatcher matcher(table);
    // RuleTopicsOf gets the sentence as written, while the direct grammar calls below get it
    // lower-cased.
    const std::vector<RuleTopic> found = RuleTopicsOf(matcher, "There is a book on the table.");
    const std::vector<grammar::TopicMatch> everyTopic = grammar::AllTopicsOf(matcher, "there is a book on the table.");
    // AllTopicsOf reports 句型+主谓, whose rule holds no word; RuleTopicsOf must leave such topics
    // out.
    ASSERT_TRUE(std::any_of(everyTopic.begin(), everyTopic.end(),
                            [](const grammar::TopicMatch& topic) { return topic.selection == "句型+主谓"; }));
    const auto thereBe = std::find_if(found.begin(), found.end(),
                                      [](const RuleTopic& topic) { return topic.selection == "句型+There be"; });
    ASSERT_NE(thereBe, found.end());
    EXPECT_FALSE(thereBe->matchedWords.empty());
    for (const RuleTopic& topic : found) {
        // No reported selection contains the 所有 level.
        EXPECT_EQ(topic.selection.find(grammar::kAllTopics), std::string::npos) << topic.selection;
        // Topics whose rule holds no word ("句型+主谓", "感叹词+拟音词") pass every sentence and say
        // nothing about this one.
        EXPECT_NE(grammar::SelectedRuleString(table, topic.selection), "++++") << topic.selection;
        // Each reported topic's own rule must pass the sentence when tried alone.
        const grammar::MatchResult single =
            grammar::MatchRule(grammar::SelectRule(table, topic.selection), "there is a book on the table.");
        EXPECT_TRUE(single.verdict) << topic.selection;
    }
}

TEST(WordSpans, WholeWordsIgnoringCaseWithContractionsAndWordEdges)
{
    struct SpanCase
    {
        const char* sentence;
        const char* words;
        bool fromRules;
        std::vector<WordSpan> expected;
    };
    // Spans are start and length: in 'I have finished my homework.' have starts at 2 for 4 and
    // finished at 7 for 8; 'have' inside 'Behave' is skipped, and 'HAVE' matches whatever its
    // case.
    const std::vector<SpanCase> cases = {
        {"I have finished my homework.", "have finished", false, {{2, 4}, {7, 8}}},
        {"I'll see you tomorrow.", "'ll see", false, {{1, 3}, {5, 3}}},
        {"Have you HAVE?", "have", false, {{0, 4}, {9, 4}}},
        {"Behave, have.", "have", false, {{8, 4}}},
        // Rules: a blank asks for a word edge; no blank lets the piece sit inside a word.
        {"I see the sea.", " see /", true, {{2, 3}}},
        {"Seeing is seeing.", " see/", true, {{0, 3}, {10, 3}}},
        {"It has been done.", " has been / done ", true, {{3, 8}, {12, 4}}},
        {"Nothing here.", " see /", true, {}},
        {"Anything.", "", true, {}},
    };
    for (const SpanCase& c : cases) {
        const std::vector<WordSpan> spans =
            c.fromRules ? MatchedWordSpans(c.sentence, c.words) : FindingSpans(c.sentence, c.words);
        EXPECT_EQ(spans, c.expected) << c.sentence << " / " << c.words;
    }
}

TEST(Selections, TwoLevelsAndCoverage)
{
    // TwoLevels keeps the first two levels and stops at a 所有 level: '名词+er后缀+teacher' gives
    // '名词+er后缀' and '时态+所有+所有' gives '时态'.
    EXPECT_EQ(TwoLevels("时态+现在完成时"), "时态+现在完成时");
    EXPECT_EQ(TwoLevels("名词+er后缀+teacher"), "名词+er后缀");
    EXPECT_EQ(TwoLevels("时态+所有+所有"), "时态");
    EXPECT_TRUE(ParserCovers("语态+现在完成时被动语态"));
    EXPECT_FALSE(ParserCovers("语态+形式上的被动语态"));
    EXPECT_FALSE(ParserCovers("名词+er后缀"));
    EXPECT_TRUE(ParserCovers("句型+There be"));
}

} // namespace
} // namespace lectoria::analysis
