// SPDX-License-Identifier: GPL-3.0-or-later
#include "CParlivoApp.h"

#include <algorithm>
#include <cstdlib>

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSessionManager>
#include <QTimer>
#include <QTranslator>

#include "ButtonStyle.h"
#include "CParlivoDlg.h"
#include "QSettingsProfile.h"
#include "SingleInstance.h"
#include "TerminationSignals.h"
#include "library/UserLibrary.h"

namespace lectoria::ui {

// The application and organisation names are set first, since Qt builds its per-user settings and
// data paths from them; the resources are registered before ProgramIcon is asked for the window
// icon. A false result from InstallQtTranslations is ignored, so without the translation files
// Qt's dialogs keep their built-in language.
CParlivoApp::CParlivoApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Lectoria"));
    setOrganizationName(QStringLiteral("Lectoria"));
    setApplicationDisplayName(QStringLiteral("Lectoria"));
    setDesktopFileName(QStringLiteral("io.github.lectoria.Lectoria"));
    InstallQtTranslations(*this);
    EnsureUiResources();
    setWindowIcon(ProgramIcon());
}

// The translator is a child of `application`, so once installed it lives exactly as long as the
// application object does.
bool InstallQtTranslations(QCoreApplication& application)
{
    // Every text of the program is Chinese, so Qt's own dialogs (folder picker, colour dialog,
    // message-box buttons) speak it too, whatever the session's language.
    auto* qtTexts = new QTranslator(&application);
    // QTranslator looks in Qt's translations folder for a file made of the prefix "qt", the
    // separator "_" and the locale's name, trying shorter forms of the name in turn.
    if (!qtTexts->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A translator that found no file is deleted at once rather than left as an unused child
        // of the application.
        delete qtTexts;
        return false;
    }
    return QCoreApplication::installTranslator(qtTexts);
}

// Arguments are read in order and the first help or version option wins: for "-v --help" the
// version is printed. Example: for {"--library", "--help"} the loop sees "--library" at index 0,
// the step skips index 1 and the loop ends, so no help is given and the result depends only on
// `hasDisplay`.
std::optional<StartAnswer> AnswerWithoutDisplay(const std::vector<std::string>& args, bool hasDisplay)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Anything after "--" is an operand, not an option.
        if (arg == "--") {
            break;
        }
        if (arg == "--library" || arg == "-library") {
            // A trailing "--library" with no value makes `i` pass the end, and the loop then ends
            // normally.
            ++i; // its folder may be called anything, "--help" too
            continue;
        }
        if (arg == "-h" || arg == "--help" || arg == "-help" || arg == "-?" || arg == "--help-all") {
            std::string text = "用法：lectoria [--library 文件夹]\n\n"
                               "Lectoria：逐句朗读英语课文，跟读、查词、按语法主题查找例句。\n\n"
                               "选项：\n";
            std::string own = library::UserLibraryDirectory();
            // A trailing separator is dropped for the help text, but a one-character root such as
            // "/" is kept whole.
            if (own.size() > 1 && (own.back() == '/' || own.back() == '\\')) {
                own.pop_back();
            }
            text += "  --library 文件夹  打开这个文件夹中的课文库（默认：" + own + "）。\n";
            text += "                    不存在的文件夹会被建立并放进示范课文；已有的文件夹原样打开。\n"
                    "                    程序已经在运行时，改由运行中的窗口打开它。\n"
                    "  -h, --help        显示这段说明。\n"
                    "  -v, --version     显示版本。\n\n"
                    "不开窗口查找、导入和查词：lectoria-cli --help\n";
            // Help goes to the standard output with exit status 0, like the version below.
            return StartAnswer{0, text, {}};
        }
        if (arg == "-v" || arg == "--version") {
            return StartAnswer{0, std::string("Lectoria ") + LECTORIA_VERSION + "\n", {}};
        }
    }
    // The display check comes only after the loop, so help and version still work in a session
    // with no screen.
    if (!hasDisplay) {
        return StartAnswer{1, {},
                           "lectoria：没有可用的图形界面（DISPLAY 和 WAYLAND_DISPLAY 都没有设置），窗口无法打开。\n"
                           "请在桌面环境中启动；不开窗口的工作请用 lectoria-cli（lectoria-cli --help）。\n"};
    }
    return std::nullopt;
}

bool SessionHasDisplay(const std::vector<std::string>& args)
{
#ifdef _WIN32
    (void)args;
    return true;
#else
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    // The "-platform" argument counts wherever it appears, even after "--" or as the value of
    // "--library".
    return std::find(args.begin(), args.end(), "-platform") != args.end() ||
           std::find(args.begin(), args.end(), "--platform") != args.end();
#endif
}

int CParlivoApp::Run()
{
    // --help and --version were answered before the application object needed a display.
    QCommandLineParser parser;
    const QCommandLineOption libraryOption(QStringLiteral("library"), QStringLiteral("课文库文件夹"),
                                           QStringLiteral("DIR"));
    parser.addOption(libraryOption);
    // QCommandLineParser::process prints an error and ends the program on an unknown option or a
    // "--library" with no value.
    parser.process(*this);

    platform::QSettingsProfile profile;
    platform::SingleInstance instance(profile.fileName());
    // The folder is made absolute here because it may be handed to a copy that is already running,
    // whose working folder can differ.
    const QString chosenLibrary =
        parser.isSet(libraryOption) ? QDir(parser.value(libraryOption)).absolutePath() : QString();
    switch (instance.Start(chosenLibrary)) {
    // Another running copy took over the request (and the folder, if one was given), so this one
    // leaves without opening a window.
    case platform::SingleInstance::Outcome::HandedOver:
        return 0;
    case platform::SingleInstance::Outcome::Failed:
        QMessageBox::critical(nullptr, QStringLiteral("Lectoria"),
                              instance.problem() + QStringLiteral("。\n请先关闭正在运行的 Lectoria，再重新启动。"));
        return 1;
    case platform::SingleInstance::Outcome::Unguarded:
    case platform::SingleInstance::Outcome::Primary:
        break;
    }

    MainWindowOptions options;
    options.profile = &profile;
    if (!chosenLibrary.isEmpty()) {
        // QFile::encodeName gives the path in the file system's local encoding, the form the
        // library code takes as a std::string.
        options.libraryRoot = QFile::encodeName(chosenLibrary).toStdString();
        options.libraryChosen = true;
    }
    options.demoLibrary = library::DemoLibraryDirectory();
    // The window lives on this stack frame until exec returns; every lambda below that captures it
    // uses the window as the connection's context, so the connection ends with the window.
    CParlivoDlg window(options);
    connect(&instance, &platform::SingleInstance::activationRequested, &window,
            [&window, demo = options.demoLibrary](const QString& library) {
                // Only the minimised bit is cleared; a maximised or full-screen state is kept and
                // the window is marked active.
                window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
                window.show();
                window.raise();
                window.activateWindow();
                if (!library.isEmpty()) {
                    window.OpenAnotherLibrary(QFile::encodeName(library).toStdString(), demo);
                }
            });
    if (!instance.problem().isEmpty()) {
        // This copy runs, but another may start beside it: the user is told why, once the window is up.
        const QString problem = instance.problem();
        qWarning("Lectoria: %s", qUtf8Printable(problem));
        // A zero-delay timer runs once the event loop has started, after window.show below, so the
        // warning gets a visible window as its parent.
        QTimer::singleShot(0, &window, [&window, problem] {
            QMessageBox::warning(&window, QStringLiteral("Lectoria"),
                                 problem + QStringLiteral("。\n本程序照常运行；请不要同时再启动一个 Lectoria。"));
        });
    }
    // Ctrl-C, shutdown and log-out write the notes and the profile, and leave without asking.
    platform::TerminationSignals termination;
    connect(&termination, &platform::TerminationSignals::terminationRequested, &window, &CParlivoDlg::EndOnSignal);
    // A session's save request writes only the notes; the profile is written when the window
    // actually closes.
    connect(this, &QGuiApplication::commitDataRequest, &window, [&window](QSessionManager&) { window.SaveNotes(); });
    window.show();
    return exec();
}

} // namespace lectoria::ui
