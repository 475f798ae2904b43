#include "WindowTestSupport.h"
#include "window/BusyWindow.h"
#include "window/WindowWarningBox.h"
#include "common/Logs.h"
#include "common/WarningBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A failure reported in the middle of a long job, while the job has the window disabled:
// the operator must be able to close the warning box (a window of its own, which the
// disabled window does not disable), or the job never goes on.
TEST(WarningBox, CanBeClosedWhileTheMainWindowIsDisabled) {
    ProgramFolder folder;
    WindowWarningBox windowBox;
    WarningBox::install(&windowBox);
    QMainWindow window;
    window.show();
    window.activateWindow();
    // The box takes the active window as its parent, as when the operator pressed a button.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(QApplication::activeWindow(), &window);

    bool shown = false;
    bool enabled = false;
    bool closedByClick = false;
    whenModal([&](QWidget* modal) {
        shown = modal->parentWidget() == &window;
        enabled = modal->isEnabled();
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box && box->button(QMessageBox::Ok))
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        closedByClick = !modal->isVisible();
        // A box that took no click must not leave the test waiting for ever.
        if (!closedByClick && box)
            box->done(QMessageBox::Ok);
    });
    {
        BusyWindow busy(&window);
        EXPECT_FALSE(window.isEnabled());
        ReportError(QStringLiteral("MoveFile"), 75, QStringLiteral("Path/File access error"));
        EXPECT_FALSE(window.isEnabled());
    }
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    WarningBox::install(nullptr);

    EXPECT_TRUE(shown);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(closedByClick);
}

} // namespace
