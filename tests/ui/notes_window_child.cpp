// SPDX-License-Identifier: GPL-3.0-or-later
// The main window in a process of its own, for the termination-signal test: opens the lesson
// that FOLDER/profile.ini names from the library FOLDER/program, moves to the second sentence,
// types TEXT into the grammar pane, says "typed" on stdout and runs until a signal ends it
// through the path the program itself takes.
#include <iostream>
#include <memory>

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include "ActiveWindow.h"
#include "CParlivoDlg.h"
#include "FakeMediaPlayer.h"
#include "ProcessExit.h"
#include "QSettingsProfile.h"
#include "TerminationSignals.h"

using namespace lectoria;

// The window-system and font libraries keep a few allocations until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libglib\nleak:libgobject\nleak:libdbus\nleak:libQt6Gui\n";
}

int main(int argc, char* argv[])
{
    if (argc != 3) {
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int code = 0;
    {
        QApplication app(argc, argv);
        const std::string folder = argv[1];
        test::FakeMediaPlayer player;
        platform::QSettingsProfile profile(QString::fromStdString(folder + "/profile.ini"));
        ui::MainWindowOptions options;
        options.profile = &profile;
        options.player = &player;
        options.tempDir = folder + "/TemporaryQenReading/";
        options.libraryRoot = folder + "/program/";
        auto window = std::make_unique<ui::CParlivoDlg>(options);
        window->resize(900, 600);
        platform::TerminationSignals termination;
        QObject::connect(&termination, &platform::TerminationSignals::terminationRequested, window.get(),
                         &ui::CParlivoDlg::EndOnSignal);
        if (!test::ShowActive(window.get())) {
            return 3;
        }
        window->RestoreLastState();
        QTest::keyClick(window->sentenceList(), Qt::Key_F3);
        QTest::keyClick(window->sentenceList(), Qt::Key_PageDown);
        window->grammarPane()->setFocus();
        window->grammarPane()->moveCursor(QTextCursor::End);
        QTest::keyClicks(window->grammarPane(), QString::fromUtf8(argv[2]));
        std::cout << "typed" << std::endl;
        code = app.exec();
        window.reset();
    }
    platform::EndProcess(code);
}
