// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up in topic mode over a library of 180,000 sentences (9 books × 200 lessons × 100 files):
// how long until the list is filled and reading starts, and the longest time the window's thread
// was kept from its event loop meanwhile (what the user feels as a freeze). And the sentence list
// alone: 180,000 results put into the session, shown, all selected and painted.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "BuiltInMediaModule.h"
#include "CParlivoDlg.h"
#include "FakeMediaPlayer.h"
#include "GeneratedLibrary.h"
#include "MemoryProfile.h"
#include "CSpecialListBox.h"
#include "library/Library.h"
#include "reading/ReadingSession.h"

namespace fs = std::filesystem;
using namespace lectoria;

namespace {

constexpr int kLessonsPerBook = 200;
constexpr int kSentencesPerLesson = 100;

// Built once per process through a function-local static. With 200 lessons and 100 sentences per
// lesson, each book holds 20,000 sentence files.
const fs::path& GeneratedLibrary()
{
    static const fs::path root =
        bench::GenerateLibrary("restore", kLessonsPerBook, kSentencesPerLesson, [](int sentence) {
            // Sentence 7 gives "007 The boy has seen sentence 7."; %03d pads the number to at
            // least three digits, and the 64-byte buffer is cut by snprintf if a title runs
            // longer.
            char title[64];
            std::snprintf(title, sizeof title, "%03d The boy has seen sentence %d.", sentence, sentence);
            return std::string(title);
        });
    return root;
}

void BM_TopicRestoreOf180000Results(benchmark::State& state)
{
    const fs::path root = GeneratedLibrary();
    // The book names are joined with '/' into the one string that strSubjectBook holds, such as
    // "A/B/C"; the empty check keeps a slash off the front.
    std::string books;
    for (const std::string& book : library::BookNames()) {
        books += (books.empty() ? "" : "/") + book;
    }
    qint64 longestStall = 0;
    int listed = 0;
    for (auto _ : state) {
        // A fresh in-memory profile each iteration, so every restore starts from the same stored
        // state: topic mode on, all books chosen and the topic "所有+所有+所有".
        test::MemoryProfile profile;
        profile.ints["isSelectSubject"] = 1;
        profile.strings["strSubjectBook"] = books;
        profile.strings["strSubjectWord"] = "+";
        profile.strings["strSubjectGrammar"] = "所有+所有+所有";
        profile.strings["strFullPath"] = (root / library::BookNames().front() / "Lesson 0001 Generated").string();
        test::FakeMediaPlayer player;
        ui::MainWindowOptions options;
        options.profile = &profile;
        options.player = &player;
        // The folder name carries the process id, so two benchmark processes running at once get
        // different temporary folders.
        options.tempDir =
            (fs::temp_directory_path() / ("lectoria-bench-temp-" + std::to_string(::getpid()))).string() + "/";
        // The window is built and shown before the clock starts, so the stall measure leaves out
        // construction and counts only the restore.
        auto window = std::make_unique<ui::CParlivoDlg>(options);
        window->show();

        // A ticking timer sees every turn of the event loop; the widest gap is the longest freeze.
        QElapsedTimer clock;
        qint64 lastTick = 0;
        qint64 stall = 0;
        QTimer ticker;
        // An idle loop fires this about every millisecond, so a wide gap means the thread was
        // busy; ticks at 10 ms and 250 ms record a 240 ms stall.
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            stall = std::max(stall, now - lastTick);
            lastTick = now;
        });
        clock.start();
        ticker.start();
        // The wait below spins the event loop until restoring() turns false, so ticks keep firing
        // during any work the restore leaves to the loop.
        window->RestoreLastState();
        // 600000 ms is the ten minutes named in the error; on timeout the run is marked failed and
        // the loop is left.
        if (!QTest::qWaitFor([&window] { return !window->restoring(); }, 600000)) {
            state.SkipWithError("the restore did not finish within ten minutes");
            break;
        }
        // One more pass handles events the restore queued last, and the next line counts the gap
        // since the final tick, which a stall at the very end would otherwise miss.
        QApplication::processEvents();
        stall = std::max(stall, clock.elapsed() - lastTick);
        ticker.stop();
        // The stall keeps the worst of all iterations, while listed is overwritten each time and
        // reports the last one.
        longestStall = std::max(longestStall, stall);
        listed = window->sentenceList()->count();
        // Reset inside the timed loop, so the window's teardown counts toward each iteration's
        // time.
        window.reset();
    }
    state.counters["results"] = listed;
    state.counters["longest_stall_ms"] = static_cast<double>(longestStall);
}
BENCHMARK(BM_TopicRestoreOf180000Results)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The list's owner when the list stands alone: its commands reach nothing.
class QuietOwner : public ui::SentenceListOwner
{
public:
    void UpdatePlaylist() override {}
    void OpenText() override {}
    void OpenTopic() override {}
    void ShowHelp() override {}
    // Reports topic mode to the list, matching the topic results it is given.
    bool IsTopicMode() const override { return true; }
    void ReloadLesson() override {}
};

void BM_ShowListOf180000Results(benchmark::State& state)
{
    // The 180,000 rows are built before timing, for example "Book 0\Lesson 0 Generated\0 The boy
    // has seen sentence 0.", each with the highlight "has seen?".
    std::vector<std::string> items;
    std::vector<std::string> highlights;
    for (int book = 0; book < 9; ++book) {
        for (int lesson = 0; lesson < kLessonsPerBook; ++lesson) {
            for (int sentence = 0; sentence < kSentencesPerLesson; ++sentence) {
                items.push_back("Book " + std::to_string(book) + "\\Lesson " + std::to_string(lesson) + " Generated\\" +
                                std::to_string(sentence) + " The boy has seen sentence " + std::to_string(sentence) +
                                ".");
                highlights.push_back("has seen?");
            }
        }
    }
    QuietOwner owner;
    reading::ReadingSession session;
    ui::CSpecialListBox list(owner, session);
    // A fixed 300×600 size gives every iteration the same area to paint.
    list.resize(300, 600);
    list.show();
    QApplication::processEvents();
    int shown = 0;
    for (auto _ : state) {
        // Each iteration times filling the session, selecting every row, scrolling to the last one
        // and forcing an immediate repaint.
        session.SetSentences(reading::TopicResultSentences(items, highlights));
        list.SelectAllItems();
        list.scrollToBottom();
        list.repaint();
        QApplication::processEvents();
        shown = list.count();
        // The session is emptied with timing paused, so only showing a full list is measured and
        // the next iteration starts from an empty list.
        state.PauseTiming();
        session.SetSentences({});
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = shown;
}
BENCHMARK(BM_ShowListOf180000Results)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Qt's offscreen platform lets the window and list run without a display; a platform the user
    // has already set is left unchanged.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    platform::UseMediaModule(platform::BuiltInMediaModule());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    // Calling GeneratedLibrary here builds the library if no benchmark has built it yet, then
    // removes it.
    fs::remove_all(GeneratedLibrary(), ignored);
    return 0;
}
