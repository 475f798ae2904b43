/*
 * Checks the accessible names, roles and states of the program's dialogs. Windows that block while
 * shown are opened by the same static calls the program uses. whileOpen runs a check while each
 * such window is up and then closes it. frmCombo, fmStoreDisp, frmNumKey, frmANumKey and frmFgDate
 * are also inspected through instance() without being shown. unnamedControls, accessibleNameOf and
 * accessibleStateOf do the reading, and an empty string from unnamedControls means every control
 * has a name.
 */
#include "AccessibleControls.h"
#include "TestSupport.h"
#include "dialogs/fmStoreDisp.h"
#include "dialogs/frmANumKey.h"
#include "dialogs/frmCombo.h"
#include "dialogs/frmFgDate.h"
#include "dialogs/frmMsg.h"
#include "dialogs/frmNumKey.h"
#include "dialogs/frmSure.h"

#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Opens a window as its callers do and runs look on it while it is shown; closes it then.
void whileOpen(const std::function<void()>& open, const std::function<void(QWidget*)>& look) {
    // The callback is armed before open() runs, because open blocks until the window goes. Closing
    // the window inside the callback is what lets open return.
    whenModal([&](QWidget* w) {
        look(w);
        w->close();
    });
    open();
}

// neverShown lists controls that stay empty. They are handed to unnamedControls so it leaves them
// out.
struct Opening {
    const char* window;
    std::function<void()> open;
    QStringList neverShown = {};
};

// Every window the operator meets, opened as the program opens it. The pick windows fill
// themselves from the head office; their controls are all there before that.
const std::vector<Opening>& openings() {
    // The function-local static builds the list once, on the first call. Its lambdas capture
    // nothing, so they stay valid for the whole run.
    static const std::vector<Opening> all = {
        {"frmMsg", [] { frmMsg::ShowMsg(QStringLiteral("找不到您所設定的資料夾"), 10); }},
        {"frmSure",
         [] {
             frmSure::SHOWMSG(QStringLiteral("重轉全部分店的資料?"), QStringLiteral("訊息視窗"),
                              QStringLiteral("Y"));
         }},
        {"frmNumKey",
         [] {
             // text receives whatever the keypad returns; it is thrown away here.
             QString text;
             frmNumKey::ShowInput2(text, QStringLiteral("同步時間(四碼數字)"), QString());
         }},
        {"frmANumKey",
         [] {
             QString text;
             frmANumKey::ShowInput2(text, QStringLiteral("請輸登入帳號"));
         },
         // Two places of the letter block that stay empty.
         {QStringLiteral("cmdAlpha(0)"), QStringLiteral("cmdAlpha(28)")}},
        {"frmFgDate", [] { frmFgDate::PickDate(QDate(2024, 5, 3)); }},
    };
    return all;
}

TEST(DialogAccessibility, EveryControlOfEveryWindowHasAName) {
    for (const Opening& opening : openings()) {
        // Starts as a non-empty marker. If the window never appears and the look callback never
        // runs, the check below fails with "(not shown)".
        QString unnamed = QStringLiteral("(not shown)");
        whileOpen(opening.open,
                  [&](QWidget* w) { unnamed = unnamedControls(w, opening.neverShown); });
        EXPECT_TRUE(unnamed.isEmpty()) << opening.window << ": " << unnamed.toStdString();
    }
    // These two windows are checked through their instances without being opened.
    for (QWidget* w : {static_cast<QWidget*>(&frmCombo::instance()),
                       static_cast<QWidget*>(&fmStoreDisp::instance())}) {
        const QString unnamed = unnamedControls(w);
        EXPECT_TRUE(unnamed.isEmpty())
            << w->objectName().toStdString() << ": " << unnamed.toStdString();
    }
}

TEST(DialogAccessibility, PictureButtonsAndListsSayWhatTheyAre) {
    // Each case gives a window, the object name of a control in it, and the exact accessible name
    // that control must have.
    const struct {
        QWidget* window;
        const char* name;
        const char* words;
    } cases[] = {
        {&frmNumKey::instance(), "cmdBack", "退格"},
        {&frmANumKey::instance(), "cmdBack", "退格"},
        {&frmFgDate::instance(), "imgPrev", "上個月"},
        {&frmFgDate::instance(), "imgNext", "下個月"},
        {&frmFgDate::instance(), "fgCal", "月曆"},
        {&frmCombo::instance(), "cmdBottom", "下一頁"},
        {&frmCombo::instance(), "fgCode", "選取項目"},
        {&fmStoreDisp::instance(), "fgList", "分店"},
        // A shortcut letter is no word of a name.
        {&fmStoreDisp::instance(), "cmdCancel", "取消"},
    };
    for (const auto& c : cases) {
        QWidget* w = c.window->findChild<QWidget*>(QLatin1String(c.name));
        ASSERT_NE(w, nullptr) << c.name;
        // Compared as std::string so that a mismatch prints as readable text.
        EXPECT_EQ(accessibleNameOf(w).toStdString(), c.words)
            << c.window->objectName().toStdString() << "." << c.name;
    }
}

TEST(DialogAccessibility, AKeypadsDisplayIsNamedAfterWhatItAsksFor) {
    QString numbers, letters;
    whileOpen(
        [] {
            QString text;
            // The number keypad's display takes its name from the header passed in.
            frmNumKey::ShowInput2(text, QStringLiteral("同步時間(四碼數字)"), QString());
        },
        [&](QWidget* w) { numbers = accessibleNameOf(w->findChild<QWidget*>("txtDisp")); });
    whileOpen(
        [] {
            QString text;
            // Given an empty header, the letter keypad's display takes the keypad's default title
            // instead.
            frmANumKey::ShowInput2(text, QString());
        },
        [&](QWidget* w) { letters = accessibleNameOf(w->findChild<QWidget*>("txtDisp")); });
    EXPECT_EQ(numbers.toStdString(), "同步時間(四碼數字)");
    EXPECT_EQ(letters.toStdString(), "英文數字輸入視窗");
}

// A box names itself by its title and its message, on one line; its message is read as
// text, not as a frame.
TEST(DialogAccessibility, BoxesAreNamedByTheirTitleAndMessageOnOneLine) {
    const struct {
        const char* what;
        std::function<void()> open;
        const char* name;
    } boxes[] = {
        {"frmSure with a title",
         [] {
             // The \r\n in the message becomes a single space in the window's name, and the title
             // goes in front with ":". Without a title, only the message remains.
             frmSure::SHOWMSG(QStringLiteral("修改完成!\r\n共更新3筆資料"),
                              QStringLiteral("訊息視窗"), QStringLiteral("N"));
         },
         "訊息視窗:修改完成! 共更新3筆資料"},
        {"frmSure without a title",
         [] { frmSure::SHOWMSG(QStringLiteral("請先暫停服務"), QString(), QStringLiteral("Y")); },
         "請先暫停服務"},
        {"frmMsg", [] { frmMsg::ShowMsg(QStringLiteral("找不到您所設定的資料夾"), 10); },
         "找不到您所設定的資料夾"},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.what);
        QString name, message;
        QAccessible::Role messageRole = QAccessible::NoRole;
        whileOpen(box.open, [&](QWidget* w) {
            name = accessibleNameOf(w);
            // Only some boxes have an elaMsg panel. Where it is absent the role stays NoRole and
            // the role checks below are skipped.
            if (QWidget* panel = w->findChild<QWidget*>(QStringLiteral("elaMsg"))) {
                message = accessibleNameOf(panel);
                messageRole = QAccessible::queryAccessibleInterface(panel)->role();
            }
        });
        EXPECT_EQ(name.toStdString(), box.name);
        if (messageRole != QAccessible::NoRole) {
            EXPECT_EQ(messageRole, QAccessible::StaticText);
            // The panel's own name must carry no line break either.
            EXPECT_FALSE(message.contains(u'\r') || message.contains(u'\n'));
        }
    }
}

// The operator cannot type into the message or into the number keypad's display; the letter
// keypad's display takes typing.
TEST(DialogAccessibility, DisplaysThatTakeNoTypingAreReadOnly) {
    bool messageReadOnly = false;
    whileOpen([] { frmMsg::ShowMsg(QStringLiteral("訊息"), 10); },
              [&](QWidget* w) {
                  // The frmMsg text box is read while the box is shown, but the two keypad
                  // displays are checked on their instances without opening them.
                  messageReadOnly = accessibleStateOf(w->findChild<QTextEdit*>("txtMsg")).readOnly;
              });
    EXPECT_TRUE(messageReadOnly);
    EXPECT_TRUE(accessibleStateOf(frmNumKey::instance().findChild<QWidget*>("txtDisp")).readOnly);
    EXPECT_FALSE(accessibleStateOf(frmANumKey::instance().findChild<QWidget*>("txtDisp")).readOnly);
}

} // namespace
