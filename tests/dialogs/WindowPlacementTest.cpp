/*
 * Checks that the message, confirmation, keypad and calendar windows open at the same place each
 * time, even after the operator has dragged one away, and that they carry no minimize or maximize
 * button. The helper open arms whenModal so that the window of the next modal call has its
 * geometry and flags recorded, is moved and is closed, which lets the call return.
 */
#include "TestSupport.h"
#include "dialogs/frmANumKey.h"
#include "dialogs/frmFgDate.h"
#include "dialogs/frmMsg.h"
#include "dialogs/frmNumKey.h"
#include "dialogs/frmSure.h"

#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Opening {
    QRect geometry;
    Qt::WindowFlags flags;
};

// Opens a window through its call, reads its place and flags while it shows, drags it
// elsewhere as the operator may, and closes it.
Opening open(const std::function<void()>& call) {
    Opening seen;
    whenModal([&](QWidget* w) {
        seen.geometry = w->geometry();
        seen.flags = w->windowFlags();
        // Without this move the second opening could not tell a fixed opening place from one that
        // remembers where the window was last dragged.
        w->move(w->pos() + QPoint(37, -41));
        w->close();
    });
    call();
    return seen;
}

TEST(WindowPlacement, MessageKeypadAndCalendarWindowsOpenAtTheSamePlaceWithoutMinOrMax) {
    const struct {
        const char* name;
        std::function<void()> call;
    } windows[] = {
        {"frmMsg", [] { frmMsg::ShowMsg(QStringLiteral("訊息"), 10); }},
        {"frmSure",
         [] { frmSure::SHOWMSG(QStringLiteral("確定嗎?"), QStringLiteral("確認"), QString()); }},
        {"frmNumKey",
         [] {
             QString text;
             frmNumKey::ShowInput2(text, QStringLiteral("同步時間(四碼數字)"));
         }},
        {"frmANumKey",
         [] {
             QString text;
             frmANumKey::ShowInput2(text, QStringLiteral("請輸登入帳號"));
         }},
        {"frmFgDate", [] { frmFgDate::PickDate(QDate(2024, 5, 3)); }},
    };
    for (const auto& window : windows) {
        SCOPED_TRACE(window.name);
        const Opening first = open(window.call);
        const Opening second = open(window.call);
        ASSERT_TRUE(first.geometry.isValid());
        EXPECT_EQ(second.geometry, first.geometry);
        // Qt leaves out the title-bar buttons whose hints are absent only when CustomizeWindowHint
        // is set.
        EXPECT_TRUE(first.flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_FALSE(first.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    }
}

} // namespace
