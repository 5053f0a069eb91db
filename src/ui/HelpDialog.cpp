// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "ButtonStyle.h"

namespace lectoria::ui {

namespace {

constexpr int kCopyrightYear = 2026;

} // namespace

QString ProductVersion()
{
    // QStringLiteral needs a string literal, so LECTORIA_VERSION must expand to one.
    return QStringLiteral(LECTORIA_VERSION);
}

HelpDialog::HelpDialog(QWidget* parent) : QDialog(parent)
{
    // Called before the first ToolIcon lookup below.
    EnsureUiResources();
    setWindowTitle(QStringLiteral("关于 Lectoria"));

    auto* icon = new QLabel(this);
    icon->setPixmap(ToolIcon(QStringLiteral("lectoria")).pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);

    auto* name = new QLabel(QStringLiteral("Lectoria"), this);
    QFont nameFont = name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.8);
    nameFont.setBold(true);
    name->setFont(nameFont);

    auto* version = new QLabel(QStringLiteral("版本 %1").arg(ProductVersion()), this);
    auto* purpose = new QLabel(QStringLiteral("逐句朗读英语课文、按语法主题查找例句的英语学习软件。"), this);
    purpose->setWordWrap(true);
    auto* maker = new QLabel(QStringLiteral("© %1 Lectoria 开发组").arg(kCopyrightYear), this);
    auto* licence = new QLabel(QStringLiteral("本程序是自由软件，按 GNU 通用公共许可证第 3 版或更新版本（GPL-3.0-or-later）发布。"
                                              "随附的英汉词典取自 ECDICT（MIT 许可证）。"),
                               this);
    licence->setWordWrap(true);

    // The href's value is not used: linkActivated is connected to a signal with no arguments, so
    // any click on the link simply emits helpPageRequested.
    m_helpLink = new QLabel(QStringLiteral("<a href=\"help\">帮助系统</a>"), this);
    m_helpLink->setTextFormat(Qt::RichText);
    m_helpLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_helpLink->setToolTip(QStringLiteral("打开帮助页:课文库、朗读、主题查找、语法注释和热键"));
    connect(m_helpLink, &QLabel::linkActivated, this, &HelpDialog::helpPageRequested);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(version);
    text->addSpacing(6);
    text->addWidget(purpose);
    text->addWidget(maker);
    text->addWidget(licence);
    text->addSpacing(6);
    text->addWidget(m_helpLink);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    top->addLayout(text, 1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(18, 18, 18, 12);
    root->addLayout(top);
    root->addSpacing(8);
    root->addWidget(buttons);
    setMinimumWidth(380);
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    EnsureUiResources();
    // Closing the window destroys it, so the next OpenHelpWindow creates a fresh one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Lectoria 帮助系统"));
    setWindowIcon(ToolIcon(QStringLiteral("help")));
    m_browser = new QTextBrowser(this);
    // Only the page's own anchors are followed; nothing leaves the program.
    m_browser->setOpenExternalLinks(false);
    // Relative links and images in help.html resolve under the same resource folder.
    m_browser->setSearchPaths({QStringLiteral(":/help")});
    m_browser->setSource(QUrl(QStringLiteral("qrc:/help/help.html")));

    m_aboutButton = new QPushButton(QStringLiteral("关于 Lectoria"), this);
    m_aboutButton->setToolTip(QStringLiteral("版本、开发者和许可证"));
    // The about box is modal over this window. Its help link opens the help window of this
    // window's parent, and OpenHelpWindow finds this window there as a direct child, so no second
    // copy is made.
    connect(m_aboutButton, &QPushButton::clicked, this, [this] { ShowAbout(this, parentWidget()); });
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 6, 10, 8);
    buttons->addWidget(m_aboutButton);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_browser, 1);
    layout->addLayout(buttons);
    resize(820, 680);
}

HelpWindow* OpenHelpWindow(QWidget* parent)
{
    HelpWindow* window =
        parent != nullptr ? parent->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (window == nullptr) {
        window = new HelpWindow(parent);
    }
    // Both a new window and one found already open are shown, raised and activated.
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void ShowHelp(QWidget* parent)
{
    OpenHelpWindow(parent);
}

void ShowAbout(QWidget* parent, QWidget* helpOwner)
{
    // The box lives on the stack. exec() returns before it is destroyed, so the lambda's
    // references to it and to `wanted` stay valid while the lambda can run.
    HelpDialog about(parent);
    bool wanted = false;
    // The box is modal; the help window opens once it has closed, so that it takes input.
    QObject::connect(&about, &HelpDialog::helpPageRequested, &about, [&about, &wanted] {
        wanted = true;
        about.accept();
    });
    about.exec();
    // `wanted` stays false when the box was closed in any other way, so the help window opens only
    // after a link click.
    if (wanted) {
        OpenHelpWindow(helpOwner);
    }
}

} // namespace lectoria::ui
