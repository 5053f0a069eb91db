// SPDX-License-Identifier: GPL-3.0-or-later
#include "CParlivoApp.h"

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

bool InstallQtTranslations(QCoreApplication& application)
{
    // Every text of the program is Chinese, so Qt's own dialogs (folder picker, colour dialog,
    // message-box buttons) speak it too, whatever the session's language.
    auto* qtTexts = new QTranslator(&application);
    if (!qtTexts->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qtTexts;
        return false;
    }
    return QCoreApplication::installTranslator(qtTexts);
}

int CParlivoApp::Run()
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lectoria：逐句朗读英语课文。"));
    parser.addHelpOption();
    const QCommandLineOption libraryOption(
        QStringLiteral("library"),
        QStringLiteral("打开文件夹 DIR 中的课文库（默认：%1）。")
            .arg(QFile::decodeName(QByteArray::fromStdString(library::UserLibraryDirectory()))),
        QStringLiteral("DIR"));
    parser.addOption(libraryOption);
    parser.process(*this);

    platform::QSettingsProfile profile;
    platform::SingleInstance instance(profile.fileName());
    const QString chosenLibrary =
        parser.isSet(libraryOption) ? QDir(parser.value(libraryOption)).absolutePath() : QString();
    switch (instance.Start(chosenLibrary)) {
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
        options.libraryRoot = QFile::encodeName(chosenLibrary).toStdString();
        options.libraryChosen = true;
    }
    options.demoLibrary = library::DemoLibraryDirectory();
    CParlivoDlg window(options);
    connect(&instance, &platform::SingleInstance::activationRequested, &window,
            [&window, demo = options.demoLibrary](const QString& library) {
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
        QTimer::singleShot(0, &window, [&window, problem] {
            QMessageBox::warning(&window, QStringLiteral("Lectoria"),
                                 problem + QStringLiteral("。\n本程序照常运行；请不要同时再启动一个 Lectoria。"));
        });
    }
    // Ctrl-C, shutdown and log-out write the notes and the profile, and leave without asking.
    platform::TerminationSignals termination;
    connect(&termination, &platform::TerminationSignals::terminationRequested, &window, &CParlivoDlg::EndOnSignal);
    connect(this, &QGuiApplication::commitDataRequest, &window, [&window](QSessionManager&) { window.SaveNotes(); });
    window.show();
    return exec();
}

} // namespace lectoria::ui
