/*
 * Scripts operator input into the number keypad frmNumKey and the letter keypad frmANumKey. A Step
 * is a button press, a single key or a typed string. play replays the steps on the window while it
 * is shown modally, and each case then checks ShowInput2's answer and the value it left behind.
 * The last test calls both keypads in turn, and each call's title, status, preset and password
 * echo must come only from that call's own arguments.
 */
#include "TestSupport.h"
#include "dialogs/ElasticPanel.h"
#include "dialogs/frmANumKey.h"
#include "dialogs/frmNumKey.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One step of the operator: a button by name, or a key pressed on the window.
struct Step {
    // play tries button first, then text if it is not empty, and otherwise falls back to key.
    const char* button = nullptr;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text; // typed as keyboard input, one character at a time
};

Step press(const char* button) {
    return Step{button, Qt::Key_unknown, Qt::NoModifier, {}};
}
// Keys default to no modifier; keys of the number block pass Qt::KeypadModifier.
Step key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    return Step{nullptr, k, m, {}};
}
Step type(const char* text) {
    return Step{nullptr, Qt::Key_unknown, Qt::NoModifier, QString::fromLatin1(text)};
}

void play(QWidget* pad, const QList<Step>& steps) {
    for (const Step& s : steps) {
        // Once a step has closed the window, the rest are skipped, so steps after a confirm or a
        // leave do nothing.
        if (!pad->isVisible())
            return;
        // Keys go to the focused child, the display, when there is one, and otherwise to the
        // window.
        QWidget* focus = pad->focusWidget() ? pad->focusWidget() : pad;
        if (s.button)
            QTest::mouseClick(pad->findChild<QPushButton*>(s.button), Qt::LeftButton);
        else if (!s.text.isEmpty())
            QTest::keyClicks(focus, s.text);
        else
            QTest::keyClick(focus, s.key, s.modifiers);
    }
}

// value is what the reference holds after the call; "untouched" means ShowInput2 left it as it
// was.
struct Case {
    const char* name;
    QList<Step> steps;
    bool confirmed;
    QString value;
};

TEST(frmNumKey, ButtonsAndKeysBuildTheTextWithoutCheckingIt) {
    // cmdNum(10) adds "00". cmdBack and Backspace each remove the last character, so "789" becomes
    // "7" and then "74". Delete clears the whole display. Letters and Space add nothing, and
    // points are not checked, so "1.2.3" is accepted.
    const Case cases[] = {
        {"digits and confirm",
         {press("cmdNum(0)"), press("cmdNum(3)"), press("cmdNum(3)"), press("cmdNum(0)"),
          press("cmdEnter")},
         true,
         "0330"},
        {"00 twice", {press("cmdNum(10)"), press("cmdNum(10)"), press("cmdEnter")}, true, "0000"},
        {"points unchecked",
         {press("cmdNum(1)"), press("cmdDot"), press("cmdNum(2)"), press("cmdDot"),
          press("cmdNum(3)"), key(Qt::Key_Return)},
         true,
         "1.2.3"},
        {"number block decimal key",
         {type("12"), key(Qt::Key_Period, Qt::KeypadModifier), key(Qt::Key_5, Qt::KeypadModifier),
          key(Qt::Key_Enter)},
         true,
         "12.5"},
        {"back and clear",
         {type("789"), press("cmdBack"), key(Qt::Key_Backspace), press("cmdNum(4)"),
          press("cmdEnter")},
         true,
         "74"},
        {"delete key clears",
         {type("55"), key(Qt::Key_Delete), type("1"), press("cmdEnter")},
         true,
         "1"},
        {"letters ignored", {type("a1b"), key(Qt::Key_Space), press("cmdEnter")}, true, "1"},
        {"empty confirm", {press("cmdEnter")}, true, ""},
        {"leave button", {type("12"), press("cmdExit")}, false, "untouched"},
        {"escape", {type("12"), key(Qt::Key_Escape)}, false, "untouched"},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a leave shows the call did not write to the value.
        QString value = QStringLiteral("untouched");
        whenModal([&](QWidget* pad) { play(pad, c.steps); });
        // whenModal was armed before this call, which blocks while the keypad is shown.
        const bool confirmed =
            frmNumKey::ShowInput2(value, QStringLiteral("同步時間(四碼數字)"), QString());
        EXPECT_EQ(confirmed, c.confirmed) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
}

TEST(frmANumKey, ButtonsAppendAtTheEndAndTheKeyboardTypesIntoTheDisplay) {
    // cmdAlpha(1) gives "A", cmdAlpha(27) "%", cmdAlpha(30) "-", and cmdNum(10) "00". With the
    // caret after x, the button still adds A at the end, and the q typed next also lands at the
    // end, so the button leaves the caret there. Escape does not close this keypad, and cmdDel
    // clears the display.
    const Case cases[] = {
        {"typed lower case", {type("abc"), press("cmdEnter")}, true, "abc"},
        {"letter buttons",
         {press("cmdAlpha(1)"), press("cmdAlpha(27)"), press("cmdAlpha(30)"), press("cmdNum(10)"),
          press("cmdNum(7)"), press("cmdEnter")},
         true,
         "A%-007"},
        {"caret in the middle",
         {type("xyz"), key(Qt::Key_Left), key(Qt::Key_Left), press("cmdAlpha(1)"), type("q"),
          key(Qt::Key_Return)},
         true,
         "xyzAq"},
        {"escape does nothing", {type("k"), key(Qt::Key_Escape), press("cmdEnter")}, true, "k"},
        {"back and clear", {type("abc"), press("cmdBack"), press("cmdEnter")}, true, "ab"},
        {"clear then confirm", {type("abc"), press("cmdDel"), press("cmdEnter")}, true, ""},
        {"leave", {type("abc"), press("cmdExit")}, false, "untouched"},
    };
    for (const Case& c : cases) {
        QString value = QStringLiteral("untouched");
        whenModal([&](QWidget* pad) { play(pad, c.steps); });
        const bool confirmed = frmANumKey::ShowInput2(value, QStringLiteral("請輸登入帳號"));
        EXPECT_EQ(confirmed, c.confirmed) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
}

// What a keypad shows at the moment it opens.
struct Look {
    QString title, status, display;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
};

Look lookAt(QWidget* pad) {
    auto* display = pad->findChild<QLineEdit*>("txtDisp");
    // The status text comes from the "elaMsg" ElasticPanel.
    return {pad->windowTitle(), pad->findChild<ElasticPanel*>("elaMsg")->text(), display->text(),
            display->echoMode()};
}

TEST(Keypads, TitleStatusPresetAndMaskStartAfreshOnEveryCall) {
    using Show = bool (*)(QString&, const QString&, const std::optional<QString>&, bool);
    // Both ShowInput2 functions fit one pointer type: value, header, preset and mask.
    struct Call {
        Show show;
        QString header;
        std::optional<QString> preset;
        bool masked;
        Look expected;
    } calls[] = {
        {&frmNumKey::ShowInput2, "", std::nullopt, false, {"數字輸入視窗", "數字輸入視窗", ""}},
        {&frmNumKey::ShowInput2,
         "上傳時間(四碼數字)",
         QString("12"),
         false,
         {"上傳時間(四碼數字)", "上傳時間(四碼數字)", "12"}},
        {&frmNumKey::ShowInput2, "", std::nullopt, false, {"數字輸入視窗", "數字輸入視窗", ""}},
        {&frmANumKey::ShowInput2, "", std::nullopt, false, {"英文數字輸入視窗", "", ""}},
        {&frmANumKey::ShowInput2,
         "請輸登入密碼",
         QString("pw"),
         true,
         {"請輸登入密碼", "請輸登入密碼", "pw", QLineEdit::Password}},
        {&frmANumKey::ShowInput2,
         "請輸入上傳目錄",
         std::nullopt,
         false,
         {"請輸入上傳目錄", "請輸入上傳目錄", ""}},
    };
    for (const Call& call : calls) {
        Look seen;
        whenModal([&](QWidget* pad) {
            seen = lookAt(pad);
            // Leave something typed behind: the next call must not show it.
            QTest::mouseClick(pad->findChild<QPushButton*>("cmdNum(9)"), Qt::LeftButton);
            // Confirming makes the call answer true.
            QTest::mouseClick(pad->findChild<QPushButton*>("cmdEnter"), Qt::LeftButton);
        });
        QString value;
        EXPECT_TRUE(call.show(value, call.header, call.preset, call.masked));
        const std::string label = call.header.toStdString();
        EXPECT_EQ(seen.title, call.expected.title) << label;
        EXPECT_EQ(seen.status, call.expected.status) << label;
        EXPECT_EQ(seen.display, call.expected.display) << label;
        EXPECT_EQ(seen.echo, call.expected.echo) << label;
        // The value is the display's text plus the 9 pressed, so the preset "12" becomes "129".
        EXPECT_EQ(value, call.expected.display + QStringLiteral("9")) << label;
    }
}

} // namespace
