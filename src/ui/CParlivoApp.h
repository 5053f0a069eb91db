// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

#include <optional>
#include <string>
#include <vector>

namespace lectoria::ui {

/// Loads Qt's own Chinese texts (from Debian's qt6-translations-l10n) for the application's
/// lifetime; false when they are not installed.
bool InstallQtTranslations(QCoreApplication& application);

/// What the program says and its exit status when the command line asks only for its usage or
/// version.
struct StartAnswer
{
    int exitCode = 0;
    std::string out; ///< for the standard output
    std::string err; ///< for the standard error
};

/// Answers `--help`/`-h` and `--version`/`-v` among `args` (the program name excluded) before
/// anything needs a display, so that they work over ssh and in scripts; a value of `--library` is
/// a folder name, not an option. When the window is to start but `hasDisplay` is false, says so
/// instead of letting Qt abort. Nothing when the window can start.
std::optional<StartAnswer> AnswerWithoutDisplay(const std::vector<std::string>& args, bool hasDisplay);

/// Whether this session offers Qt a screen: an X or Wayland display, or a platform named by
/// QT_QPA_PLATFORM or `-platform` in `args`.
bool SessionHasDisplay(const std::vector<std::string>& args);

/// The application object: sets up Qt, shows the main window and runs until it closes.
class CParlivoApp : public QApplication
{
    Q_OBJECT

public:
    CParlivoApp(int& argc, char** argv);

    /// Builds the main window on the per-user profile and runs the event loop.
    int Run();
};

} // namespace lectoria::ui
