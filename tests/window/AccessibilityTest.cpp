/*
 * Checks what assistive technology sees in the main window. Console builds the window inside a
 * fresh program folder with the missing-item page installed. Its control() looks controls up by
 * object name and records a failure for any that is missing. The tests cover names for every
 * control and names taken from nearby labels. They also cover the read-only state, the roles of
 * the lamp and the status line, and the order in which Tab walks the settings page.
 */
#include "AccessibleControls.h"
#include "QStringPrinter.h"
#include "WindowTestSupport.h"
#include "dialogs/ElasticPanel.h"
#include "window/ItemErrPage.h"
#include "window/SettingsPage.h"
#include "window/fmKestrun.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The window as the program builds it, with the missing-item page in place.
struct Console {
    // Installed before any test looks up controls, so fgItemErr, txtItemName and txtItemCode can
    // be found.
    Console() { w.setItemErrPage(new ItemErrPage); }
    // Declared before w, so the program folder exists before the window is built and outlives it.
    ProgramFolder folder;
    fmKestrun w;
    // Returns null for an unknown name after a failed expectation that names it, so callers skip
    // the control instead of dereferencing null.
    QWidget* control(const char* name) const {
        QWidget* found = w.findChild<QWidget*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

TEST(Accessibility, EveryControlOfEveryPageHasAName) {
    Console c;
    // unnamedControls lists the controls without a name; an empty result means every control has
    // one.
    const QString unnamed = unnamedControls(&c.w);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.toStdString();
}

TEST(Accessibility, ControlsWithoutCaptionAreNamedAfterTheTextBesideThem) {
    Console c;
    const struct {
        const char* name;
        const char* words;
    } cases[] = {
        {"fgSysLog", "系統訊息"},
        {"txtCheckTime", "本次資料傳送時間"},
        {"txtLastCheckTime", "上次資料傳送時間"},
        {"txtDownLoadTime", "同步時間"},
        {"txtDir", "資料檔路徑"},
        {"fgItemErr", "缺少代碼的產品"},
        {"txtItemName", "品項名稱"},
        {"txtItemCode", "產品代碼"},
        {"fgStore", "分店"},
        {"txtInvDateB", "發票開立日期(起)"},
        {"txtInvDateE", "發票開立日期(迄)"},
        // A shortcut letter is no word of a name.
        {"cmdExit", "結束"},
    };
    // The if skips controls that control() did not find; the failure is already recorded.
    for (const auto& expected : cases)
        if (QWidget* w = c.control(expected.name)) {
            EXPECT_EQ(accessibleNameOf(w), QString::fromUtf8(expected.words)) << expected.name;
        }
}

TEST(Accessibility, ReadOnlyFieldsSayTheyAreReadOnly) {
    Console c;
    const struct {
        const char* name;
        bool readOnly;
    } cases[] = {
        {"txtCheckTime", true}, {"txtLastCheckTime", true}, {"txtDownLoadTime", true},
        {"txtSendTime", true},  {"txtDataSource", false},   {"txtItemName", false},
        {"txtItemCode", false}, {"txtInvDateB", false},     {"txtInvDateE", false},
    };
    for (const auto& field : cases)
        if (QWidget* w = c.control(field.name)) {
            // The state flag is converted to bool so that EXPECT_EQ compares it with the expected
            // bool.
            EXPECT_EQ(bool(accessibleStateOf(w).readOnly), field.readOnly) << field.name;
        }
}

// The lamp is a status element that Tab reaches after the service buttons, named by the
// state; the status line is text, read on one line.
TEST(Accessibility, TheLampAndTheStatusLineAreReadAsStatusAndText) {
    Console c;
    // Shown and made active so that setFocus and the Tab key click below move the keyboard focus.
    c.w.show();
    c.w.activateWindow();
    QApplication::setActiveWindow(&c.w);
    QWidget* lamp = c.control("shpLamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(lamp)->role(), QAccessible::StatusBar);
    EXPECT_FALSE(accessibleNameOf(lamp).isEmpty());
    QWidget* clear = c.control("cmdClear");
    // Tab starts from cmdClear, and a disabled button cannot take focus, so it is enabled first.
    clear->setEnabled(true);
    clear->setFocus();
    QTest::keyClick(clear, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), lamp);

    // The CR LF in the text must be read as a single space, not as a line break.
    c.w.elaMsg()->setText(QStringLiteral("修改完成!\r\n共更新3筆資料"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(c.w.elaMsg())->role(), QAccessible::StaticText);
    EXPECT_EQ(accessibleNameOf(c.w.elaMsg()), QStringLiteral("修改完成! 共更新3筆資料"));
}

// Each next stop of Tab lies below the one before, or on its row further right.
TEST(Accessibility, TabWalksTheSettingsPageTopToBottomLeftToRight) {
    Console c;
    c.w.show();
    auto* tabs = c.w.findChild<QTabWidget*>("tabPage");
    tabs->setCurrentWidget(c.w.settingsPage());
    QApplication::processEvents();

    QWidget* page = c.w.settingsPage();
    QList<QWidget*> stops;
    QWidget* first = nullptr;
    // Walks the focus chain once around, starting after the page and stopping back at it. Only
    // visible widgets inside the page that take Tab focus count as stops. The break on first ends
    // the walk if the chain loops without returning to the page.
    for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisible())
            continue;
        if (w == first)
            break;
        if (!first)
            first = w;
        stops << w;
    }
    // Fewer stops than this would mean controls missing from the chain, which would make the order
    // checks below meaningless.
    ASSERT_GE(stops.size(), 17);
    QStringList order;
    for (QWidget* w : stops)
        order << w->objectName();
    for (int i = 1; i < stops.size(); ++i) {
        // Both rectangles are mapped into page coordinates, so controls inside different child
        // containers can be compared.
        const QRect before(stops[i - 1]->mapTo(page, QPoint(0, 0)), stops[i - 1]->size());
        const QRect next(stops[i]->mapTo(page, QPoint(0, 0)), stops[i]->size());
        // Two stops share a row when their centres are closer than half the smaller height. For
        // example, heights 20 and 24 with centres 6 apart give 6 < 10, the same row, so the next
        // stop must lie further right. With centres 12 apart it must lie lower.
        const bool sameRow = std::abs(next.center().y() - before.center().y()) <
                             std::min(next.height(), before.height()) / 2;
        const bool forward =
            sameRow ? next.left() > before.left() : next.center().y() > before.center().y();
        EXPECT_TRUE(forward) << "from " << before.x() << "," << before.y() << " to " << next.x()
                             << "," << next.y() << " in "
                             << order.join(QLatin1Char(' ')).toStdString();
    }
    // The walk must start at the download-time button and end at the setting button.
    EXPECT_EQ(order.first(), QStringLiteral("cmdDownLoadTime"));
    EXPECT_EQ(order.last(), QStringLiteral("cmdSetting"));
}

} // namespace
