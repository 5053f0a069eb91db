// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own decorations: the title strip, edge resizing, the flat buttons with their
// colours and icons, and the about box with its help page.
#include "TitleBar.h"
#include "WindowCommands.h"

#include <set>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "ButtonStyle.h"
#include "FramelessResizer.h"
#include "HelpDialog.h"
#include "IconDrawing.h"

using namespace lectoria;
using namespace lectoria::ui;

namespace {

// Pure red, so the inverse that the help label takes under the pointer is exactly (0, 255, 255),
// the colour the paint test looks for.
const settings::Rgb kTitleText{255, 0, 0};
const settings::Rgb kTitleBackground{1, 83, 173};

// Counts pixels in the inclusive rectangle that match the colour exactly. Antialiased edges are
// not counted, so callers only ask for a lower bound such as "more than 10".
int CountPixels(const QImage& image, const QRect& area, QRgb colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += image.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// Converts the grab to RGB32 so that pixel() returns opaque values that compare equal to
// qRgb(...), whatever format the grab came in.
QImage Grab(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Puts the bar at the top of a 640-pixel-wide window: zero margins give it the full width, and the
// stretch below keeps it at its own height. The window is shown so that mouse moves, cursors and
// closing act on a visible widget.
class TitleBarTest : public testing::Test
{
protected:
    TitleBarTest()
    {
        m_window.resize(640, 300);
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_bar = new TitleBar(&m_window);
        layout->addWidget(m_bar);
        layout->addStretch(1);
        m_window.show();
    }

    QWidget m_window;
    TitleBar* m_bar = nullptr;
};

// The help label sits centred within one pixel. Hovering it must switch both the hover flag and
// the pointing-hand cursor. Only a click inside the label emits helpRequested: the click 20 px to
// its left leaves the count at 1.
TEST_F(TitleBarTest, HelpLabelClickAsksForHelp)
{
    QSignalSpy help(m_bar, &TitleBar::helpRequested);
    const QRect label = m_bar->helpLabelRect();
    EXPECT_NEAR(label.center().x(), m_bar->width() / 2, 1);
    QTest::mouseMove(m_bar, label.center());
    EXPECT_TRUE(m_bar->isOverHelpLabel());
    EXPECT_EQ(m_bar->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(m_bar, Qt::LeftButton, {}, label.center());
    EXPECT_EQ(help.count(), 1);

    QTest::mouseMove(m_bar, QPoint(label.left() - 20, 20));
    EXPECT_FALSE(m_bar->isOverHelpLabel());
    EXPECT_NE(m_bar->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(m_bar, Qt::LeftButton, {}, QPoint(label.left() - 20, 20));
    EXPECT_EQ(help.count(), 1);
}

// A left click on the icon reports the global point one pixel below the icon's bottom-left corner,
// so a menu would open just under it. A right click elsewhere on the bar reports the clicked point
// itself, mapped to global coordinates.
TEST_F(TitleBarTest, IconClickAndRightClickOpenTheSystemMenu)
{
    QSignalSpy menu(m_bar, &TitleBar::systemMenuRequested);
    QTest::mouseClick(m_bar, Qt::LeftButton, {}, m_bar->iconRect().center());
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.at(0).at(0).toPoint(), m_bar->mapToGlobal(m_bar->iconRect().bottomLeft() + QPoint(0, 1)));
    QTest::mouseClick(m_bar, Qt::RightButton, {}, QPoint(200, 16));
    ASSERT_EQ(menu.count(), 2);
    EXPECT_EQ(menu.at(1).at(0).toPoint(), m_bar->mapToGlobal(QPoint(200, 16)));
}

// With title colours on, the background at a third of the width, row 1, is the given background.
// With them off, it follows the palette's Window colour. The help label keeps the text colour in
// both cases.
TEST_F(TitleBarTest, PaintsInTitleColoursOrInThePaletteWithTheHelpLabelInEntryZero)
{
    const QRgb text = qRgb(kTitleText.red, kTitleText.green, kTitleText.blue);
    m_bar->SetColors(true, kTitleText, kTitleBackground);
    QImage image = Grab(*m_bar);
    EXPECT_EQ(image.pixel(m_bar->width() / 3, 1), qRgb(1, 83, 173));
    EXPECT_GT(CountPixels(image, m_bar->helpLabelRect(), text), 10);

    m_bar->SetColors(false, kTitleText, kTitleBackground);
    image = Grab(*m_bar);
    EXPECT_EQ(image.pixel(m_bar->width() / 3, 1), m_bar->palette().color(QPalette::Window).rgb());
    EXPECT_GT(CountPixels(image, m_bar->helpLabelRect(), text), 10);

    // Under the pointer the label turns to the inverse of entry 0.
    QTest::mouseMove(m_bar, m_bar->helpLabelRect().center());
    // Under the pointer, no pixel of the label is the plain text colour any more. Pixels show (0,
    // 255, 255), which is 255 minus each channel of (255, 0, 0).
    image = Grab(*m_bar);
    EXPECT_EQ(CountPixels(image, m_bar->helpLabelRect(), text), 0);
    EXPECT_GT(CountPixels(image, m_bar->helpLabelRect(), qRgb(0, 255, 255)), 10);
}

// The buttons are measured from a point 16 px in from the right edge, with a 23 px pitch. On the
// 640 px bar this gives a right reference of 624. Close is centred at 623, Maximize at 600 and
// Minimize at 577. Clicking Close hides the whole window, not just the bar.
TEST_F(TitleBarTest, ButtonsSitOnTheirPitchAndCloseClosesTheWindow)
{
    const int right = m_bar->width() - 4 - 12;
    EXPECT_EQ(m_bar->buttonRect(TitleBar::Close).center().x(), right - 1);
    EXPECT_EQ(m_bar->buttonRect(TitleBar::Maximize).center().x(), right - 23 - 1);
    EXPECT_EQ(m_bar->buttonRect(TitleBar::Minimize).center().x(), right - 46 - 1);
    QTest::mouseClick(m_bar, Qt::LeftButton, {}, m_bar->buttonRect(TitleBar::Close).center());
    EXPECT_FALSE(m_window.isVisible());
}

// Records the id stored in each action's data and its text, skipping separators. The comparison
// below therefore checks both order and wording.
TEST(SystemMenuTest, HoldsTheWindowCommandsThenTheFourItemsThenClose)
{
    QWidget owner;
    WindowCommands commands(&owner);
    std::unique_ptr<QMenu> menu(commands.CreateSystemMenu(&owner));
    std::vector<std::pair<int, QString>> items;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            items.emplace_back(action->data().toInt(), action->text());
        }
    }
    // The ten entries in order: five window commands, four program items, then Close.
    const std::vector<std::pair<int, QString>> expected = {
        {0xF120, QStringLiteral("还原(&R)")},         {0xF010, QStringLiteral("移动(&M)")},
        {0xF000, QStringLiteral("大小(&S)")},         {0xF020, QStringLiteral("最小化(&N)")},
        {0xF030, QStringLiteral("最大化(&X)")},       {1202, QStringLiteral("取消标题栏颜色(&Q)")},
        {1203, QStringLiteral("设置标题栏颜色(&C)")}, {1201, QStringLiteral("全屏显示开关(&F)       F8")},
        {1204, QStringLiteral("帮助系统")},           {0xF060, QStringLiteral("关闭(&C)\tAlt+F4")},
    };
    // Indices 5 and 10 count separators too. So there are five items at 0–4, a separator, four
    // items at 6–9, a separator, then Close at 11.
    EXPECT_EQ(items, expected);
    // Separators stand between the three groups.
    EXPECT_TRUE(menu->actions().at(5)->isSeparator());
    EXPECT_TRUE(menu->actions().at(10)->isSeparator());

    // A window that cannot change its size offers neither Size nor Maximise.
    owner.setFixedSize(300, 200);
    // After setFixedSize, a new menu built for the same owner must disable Size and Maximize. Only
    // those two ids are checked; other items may have any state.
    std::unique_ptr<QMenu> fixed(commands.CreateSystemMenu(&owner));
    for (QAction* action : fixed->actions()) {
        const int id = action->data().toInt();
        if (id == kSizeCommand || id == kMaximizeCommand) {
            EXPECT_FALSE(action->isEnabled()) << id;
        }
    }
}

// ResizeEdgesAt uses a 5-pixel border. Offsets 0 to 4 from an edge count and offset 5 does not.
// With a width of 400, x = 395 is the first column of the right border. A point near two edges
// reports both. One side edge gives a horizontal cursor, top or bottom a vertical one, and the
// top-left/bottom-right corners and top-right/bottom-left corners take the two diagonal shapes.
TEST(FramelessResizerTest, EdgesAndCursors)
{
    const QSize size(400, 300);
    struct Case
    {
        QPoint point;
        Qt::Edges edges;
        Qt::CursorShape cursor;
    };
    const Case cases[] = {
        {{200, 150}, {}, Qt::ArrowCursor},
        {{0, 150}, Qt::LeftEdge, Qt::SizeHorCursor},
        {{4, 150}, Qt::LeftEdge, Qt::SizeHorCursor},
        {{5, 150}, {}, Qt::ArrowCursor},
        {{395, 150}, Qt::RightEdge, Qt::SizeHorCursor},
        {{200, 2}, Qt::TopEdge, Qt::SizeVerCursor},
        {{200, 299}, Qt::BottomEdge, Qt::SizeVerCursor},
        {{1, 1}, Qt::LeftEdge | Qt::TopEdge, Qt::SizeFDiagCursor},
        {{399, 299}, Qt::RightEdge | Qt::BottomEdge, Qt::SizeFDiagCursor},
        {{399, 0}, Qt::RightEdge | Qt::TopEdge, Qt::SizeBDiagCursor},
        {{0, 299}, Qt::LeftEdge | Qt::BottomEdge, Qt::SizeBDiagCursor},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResizeEdgesAt(size, c.point, 5), c.edges) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(ResizeCursor(c.edges), c.cursor) << c.point.x() << "," << c.point.y();
    }
}

// The resizer is a child of the window, so the window owns it. It works through the application's
// override cursor. Near an edge or corner it pushes the sizing shape. In the middle no override is
// left at all, not just an arrow.
TEST(FramelessResizerTest, ShowsSizingCursorsNearTheEdgesOnly)
{
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.resize(400, 300);
    new FramelessResizer(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseMove(&window, QPoint(2, 150));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SizeHorCursor);
    QTest::mouseMove(&window, QPoint(398, 298));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SizeFDiagCursor);
    QTest::mouseMove(&window, QPoint(200, 150));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Hover is 255 minus each channel. Focus subtracts 30 and wraps: 10 becomes 236, 29 becomes 255,
// 30 becomes 0, and 255 becomes 225.
TEST(ButtonStyleTest, HoverInvertsAndFocusSubtracts30Modulo256)
{
    struct Case
    {
        settings::Rgb background;
        settings::Rgb hover;
        settings::Rgb focus;
    };
    const Case cases[] = {
        {{10, 200, 40}, {245, 55, 215}, {236, 170, 10}},
        {{64, 128, 128}, {191, 127, 127}, {34, 98, 98}},
        {{0, 29, 30}, {255, 226, 225}, {226, 255, 0}},
        {{255, 255, 255}, {0, 0, 0}, {225, 225, 225}},
    };
    // Each case checks both derived colours from the same background.
    for (const Case& c : cases) {
        EXPECT_EQ(HoverColor(c.background), c.hover);
        EXPECT_EQ(FocusColor(c.background), c.focus);
    }
}

// Pixel (2, 24) lies on the button's left edge, away from the icon, so it shows only the
// background, focus or hover fill.
TEST(ButtonStyleTest, FlatButtonShowsItsColoursAndSwapsItsIcons)
{
    QWidget window;
    window.resize(200, 100);
    auto* other = new QPushButton(QStringLiteral("x"), &window);
    other->setGeometry(150, 60, 40, 30);
    auto* button = new IconButton(QStringLiteral("start"), &window);
    button->setGeometry(20, 20, 48, 48);
    button->setIconSize(QSize(32, 32));
    const settings::Rgb background{10, 200, 40};
    button->SetBackground(background);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint edge(2, 24);
    EXPECT_EQ(Grab(*button).pixel(edge), qRgb(10, 200, 40));

    // Focus is only given to a widget in the active window, and it arrives asynchronously. Hence
    // the activation wait and the polling for hasFocus.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([button] { return button->hasFocus(); }, 2000));
    // Focused fill: (10, 200, 40) minus 30 per channel, wrapped, is (236, 170, 10).
    EXPECT_EQ(Grab(*button).pixel(edge), qRgb(236, 170, 10));

    QTest::mouseMove(button, QPoint(24, 24));
    ASSERT_TRUE(QTest::qWaitFor([button] { return button->underMouse(); }, 2000));
    // Hover wins over focus: the fill is the inverse (245, 55, 215) while the button still has
    // focus.
    EXPECT_EQ(Grab(*button).pixel(edge), qRgb(245, 55, 215));
    // The button spans x 20 to 67 in the window, so (120, 80) is outside it. The wait ensures the
    // leave has been handled before the background changes.
    QTest::mouseMove(&window, QPoint(120, 80));
    ASSERT_TRUE(QTest::qWaitFor([button] { return !button->underMouse(); }, 2000));

    // On a dark background the hover colour is light, so the icon swaps to its dark-stroked tint.
    button->SetBackground({30, 30, 30});
    // Background (30, 30, 30) gives hover colour (225, 225, 225). The hover icon must be a
    // different pixmap, tinted for that light colour. Cache keys compare identity, and the images
    // compare content.
    EXPECT_NE(button->normalIcon().cacheKey(), button->hoverIcon().cacheKey());
    EXPECT_EQ(button->hoverIcon().pixmap(32, 32).toImage(),
              TintedIcon(QStringLiteral("start"), {225, 225, 225}, 32).pixmap(32, 32).toImage());
    // Outside the button the normal icon shows. Entering swaps in the hover icon, and leaving
    // swaps back.
    EXPECT_EQ(button->icon().cacheKey(), button->normalIcon().cacheKey());
    QTest::mouseMove(button, QPoint(24, 24));
    ASSERT_TRUE(QTest::qWaitFor([button] { return button->underMouse(); }, 2000));
    EXPECT_EQ(button->icon().cacheKey(), button->hoverIcon().cacheKey());
    QTest::mouseMove(&window, QPoint(120, 80));
    ASSERT_TRUE(QTest::qWaitFor([button] { return !button->underMouse(); }, 2000));
    EXPECT_EQ(button->icon().cacheKey(), button->normalIcon().cacheKey());
}

// Pixel (5, 12) lies on the stop square's outline at 24 px. Lightness above 200 on the dark
// background and below 80 on the light one shows the stroke colour follows the background.
TEST(ButtonStyleTest, IconsStandOutOnDarkAndLightBackgrounds)
{
    // The stop square's outline is drawn in the stroke colour: light on a dark background,
    // dark on a light one.
    const QImage onDark = TintedIcon(QStringLiteral("stop"), {64, 128, 128}, 24).pixmap(24, 24).toImage();
    const QImage onLight = TintedIcon(QStringLiteral("stop"), {240, 240, 240}, 24).pixmap(24, 24).toImage();
    ASSERT_FALSE(onDark.isNull());
    ASSERT_FALSE(onLight.isNull());
    const QColor darkEdge = onDark.pixelColor(5, 12);
    const QColor lightEdge = onLight.pixelColor(5, 12);
    EXPECT_GT(darkEdge.lightness(), 200);
    EXPECT_LT(lightEdge.lightness(), 80);
}

// Separators are recorded as 0 in the id lists, so these comparisons rely on no listed command
// having id 0.
TEST(CommandTableTest, EachMenuListsItsRowsInTableOrderWithSeparatorsBetweenGroups)
{
    QWidget owner;
    WindowCommands commands(&owner);
    constexpr int kSeparator = 0;
    const std::vector<std::pair<CommandPlace, std::vector<int>>> cases = {
        {CommandPlace::ClientMenu,
         {kCancelClientColorCommand, kSetClientColorCommand, kSeparator, kSetGrammarColorCommand, kSeparator,
          kToggleListCommand, kToggleGrammarCommand, kToggleWholeCommand, kSeparator, kWordBookCommand, kSeparator,
          kHelpCommand}},
        {CommandPlace::CurrentMenu,
         {kSeparator, kCurrentPaneColorCommand, kSeparator, kTopicOfSelectionCommand, kGrammarAnalysisCommand,
          kSeparator, kShadowingCommand, kPlayBackRecordingCommand, kReplayRecordingCommand, kSpeechPictureCommand,
          kSeparator, kHelpCommand, kSeparator}},
        {CommandPlace::WholeMenu, {kSeparator, kWholePaneColorCommand, kSeparator, kHelpCommand, kSeparator}},
    };
    for (const auto& [place, expected] : cases) {
        std::unique_ptr<QMenu> menu(commands.CreateMenu(place, &owner));
        std::vector<int> ids;
        for (QAction* action : menu->actions()) {
            // Besides the order, each item must be the very QAction the window holds for that id,
            // not a copy.
            ids.push_back(action->isSeparator() ? kSeparator : action->data().toInt());
            if (!action->isSeparator()) {
                // The menu holds the window's own action, so its key and its handler are the ones bound.
                EXPECT_EQ(action, commands.action(action->data().toInt()));
            }
        }
        EXPECT_EQ(ids, expected) << static_cast<int>(place);
    }
}

// Ids must be unique, and so must every key except 0, which means "no key". FindCommand must
// return the address of the row inside the table itself. CommandTable therefore has to hand out
// the stored rows, not copies.
TEST(CommandTableTest, EveryCommandHasOneRowAndEveryKeyOneCommand)
{
    std::set<int> ids;
    std::set<int> keys;
    for (const CommandRow& row : CommandTable()) {
        EXPECT_TRUE(ids.insert(row.id).second) << "two rows for " << row.id;
        if (row.key != 0) {
            EXPECT_TRUE(keys.insert(row.key).second) << "two commands on key " << row.key;
        }
        EXPECT_EQ(FindCommand(row.id), &row);
        // A bottom-bar button needs its icon and its tool tip.
        if (row.IsIn(CommandPlace::BottomBar)) {
            EXPECT_NE(row.icon, nullptr) << row.id;
            EXPECT_NE(row.tip, nullptr) << row.id;
        }
    }
    // An id that no row has yields null.
    EXPECT_EQ(FindCommand(4242), nullptr);
}

TEST(ButtonStyleTest, EveryNamedIconIsShipped)
{
    // Registers the UI resources so that the ":/icons/..." paths below resolve.
    EnsureUiResources();
    for (const CommandRow& row : CommandTable()) {
        if (row.icon == nullptr) {
            // A row without an icon name must yield a null icon rather than a fallback image.
            EXPECT_TRUE(CommandIcon(row.id).isNull()) << row.id;
            continue;
        }
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(row.icon)))) << row.icon;
        // The resource file exists, and the command's icon also renders to a non-null 16-pixel
        // pixmap.
        EXPECT_FALSE(CommandIcon(row.id).pixmap(16, 16).isNull()) << row.id;
    }
    EXPECT_TRUE(CommandIcon(4242).isNull());
}

TEST(ButtonStyleTest, EveryButtonIconDrawnByTheBuildIsTheOneDrawnAtRunTime)
{
    EnsureUiResources();
    // "shadow" is checked in addition to every bottom-bar icon.
    std::vector<QString> names{QStringLiteral("shadow")};
    for (const CommandRow& row : CommandTable()) {
        if (row.IsIn(CommandPlace::BottomBar)) {
            names.push_back(QString::fromLatin1(row.icon));
        }
    }
    for (const QString& name : names) {
        QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray svg = file.readAll();
        for (const bool forDark : {false, true}) {
            for (const int pixels : kDrawnIconPixels) {
                // The PNG stored at DrawnIconPath for each light/dark variant and each size in
                // kDrawnIconPixels must match, pixel for pixel, a fresh render of the tinted SVG.
                // Both sides are converted to ARGB32 so that format differences do not count.
                const QImage drawn(DrawnIconPath(name, forDark, pixels), "PNG");
                ASSERT_FALSE(drawn.isNull()) << name.toStdString() << ' ' << pixels;
                const QImage now = DrawSvg(TintedSvg(svg, forDark), pixels);
                EXPECT_EQ(drawn.convertToFormat(QImage::Format_ARGB32), now.convertToFormat(QImage::Format_ARGB32))
                    << name.toStdString() << (forDark ? " on dark, " : " on light, ") << pixels << " pixels";
            }
        }
    }
    // The icon a button shows is the drawn one, at one and at two pixels to the point.
    const QIcon start = TintedIcon(QStringLiteral("start"), {64, 128, 128}, 24);
    // TintedIcon on background (64, 128, 128) must return the stored dark-background PNG at 24 px.
    // That background therefore counts as dark.
    EXPECT_EQ(start.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32),
              QImage(DrawnIconPath(QStringLiteral("start"), true, 24), "PNG").convertToFormat(QImage::Format_ARGB32));
}

TEST(HelpDialogTest, TheHelpCommandOpensTheHelpPageAtOnce)
{
    QWidget owner;
    // ShowHelp opens the help window directly, with no modal box first. The window is a child of
    // the owner, which is how findChild locates it.
    ShowHelp(&owner);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no box stands between the command and the help";
    auto* help = owner.findChild<HelpWindow*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    ShowHelp(&owner);
    // Calling again reuses the existing window instead of making a second one.
    EXPECT_EQ(owner.findChildren<HelpWindow*>().size(), 1) << "a second request brings the same window forward";

    // The page speaks of the program as it is now, not only of reading a lesson.
    const QString page = help->browser()->toPlainText();
    for (const char* phrase :
         {"New Concept English Book 1 Lesson001.txt", "05 Is it your coat^.sau", "设置目录", "确定并全选朗读", "F8",
          "PageDown", "lectoria-cli", "导入课文", "LRC", "跟读", "F9", "按句法分析", "生词本", "F1",
          "~/.local/share/Lectoria/library", "--library", "语速"}) {
        // Every listed phrase must appear in the page's plain text.
        EXPECT_TRUE(page.contains(QString::fromUtf8(phrase))) << phrase;
    }
    // What is no longer so is no longer said.
    for (const char* stale : {"必须和下面九本课本之一完全相同", "程序所在目录下"}) {
        // Each of these phrases must be absent.
        EXPECT_FALSE(page.contains(QString::fromUtf8(stale))) << stale;
    }
}

TEST(HelpDialogTest, TheAboutBoxOpensFromTheHelpWindowAndLinksBack)
{
    // The version must be exactly three dot-separated numbers.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(ProductVersion()).hasMatch())
        << ProductVersion().toStdString();
    QWidget owner;
    HelpWindow* help = OpenHelpWindow(&owner);
    help->close();
    // Closing the window must schedule its deletion. Flushing deferred deletes then removes it
    // from the owner, so the next OpenHelpWindow builds a new one.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(owner.findChild<HelpWindow*>(), nullptr);

    // The about box is reached from a new help window, and its link brings the help back once closed.
    help = OpenHelpWindow(&owner);
    bool sawAbout = false;
    // Clicking the about button runs a modal loop that blocks the click. This zero-delay timer
    // fires inside that loop, where the box is the active modal widget. An ASSERT failure here
    // only leaves the lambda, which is why sawAbout is checked afterwards.
    QTimer::singleShot(0, [&sawAbout] {
        auto* about = qobject_cast<HelpDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        sawAbout = true;
        QStringList texts;
        for (const QLabel* label : about->findChildren<QLabel*>()) {
            texts << label->text();
        }
        const QString all = texts.join(QLatin1Char('\n'));
        EXPECT_TRUE(all.contains(QStringLiteral("Lectoria")));
        EXPECT_TRUE(all.contains(ProductVersion()));
        EXPECT_TRUE(all.contains(QStringLiteral("开发组")));
        EXPECT_TRUE(all.contains(QStringLiteral("GPL-3.0-or-later")));
        EXPECT_TRUE(about->helpLink()->text().contains(QStringLiteral("帮助系统")));
        // Activating the link must close the box and bring the help window back. Otherwise the
        // click below would not return.
        emit about->helpLink()->linkActivated(QStringLiteral("help"));
    });
    QTest::mouseClick(help->aboutButton(), Qt::LeftButton);
    EXPECT_TRUE(sawAbout);
    // After the box has closed, the help window is still the same object and still the only one.
    EXPECT_EQ(OpenHelpWindow(&owner), help);
    EXPECT_EQ(owner.findChildren<HelpWindow*>().size(), 1);
}

TEST(HelpDialogTest, ClosingTheAboutBoxOpensNoHelp)
{
    QWidget owner;
    // Runs inside ShowAbout's modal loop and accepts the box without touching the help link.
    QTimer::singleShot(0, [] {
        auto* about = qobject_cast<HelpDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        about->accept();
    });
    ShowAbout(&owner, &owner);
    // Closing the box by accepting it must leave the owner without any help window.
    EXPECT_EQ(owner.findChild<HelpWindow*>(), nullptr);
}

} // namespace
