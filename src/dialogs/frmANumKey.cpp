/*
 * Alphanumeric keypad, one instance for the whole run: letter and symbol keys in a six-column grid
 * on the left, the shared digit pad on the right. ShowInput2 sets the title and status from the
 * header, then KeypadWindow::run does the rest. Every key pressed in the window passes through
 * previewKey: Enter confirms, Esc is swallowed, and keys aimed elsewhere are resent to the
 * display. Button clicks send the caret and focus to the display's end.
 */
#include "dialogs/frmANumKey.h"

#include "dialogs/ElasticPanel.h"
#include "dialogs/UiFont.h"
#include "dialogs/WindowPlacement.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Captions of cmdAlpha(0) to cmdAlpha(30); 0 and 28 are hidden buttons.
const QStringList kAlphaCaptions = {
    QString(),           QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
    QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G"),
    QStringLiteral("H"), QStringLiteral("I"), QStringLiteral("J"), QStringLiteral("K"),
    QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("N"), QStringLiteral("O"),
    QStringLiteral("P"), QStringLiteral("Q"), QStringLiteral("R"), QStringLiteral("S"),
    QStringLiteral("T"), QStringLiteral("U"), QStringLiteral("V"), QStringLiteral("W"),
    QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("%"),
    QString(),           QStringLiteral("."), QStringLiteral("-")};

} // namespace

frmANumKey& frmANumKey::instance() {
    // Made on first use, without a parent, and never deleted; it is hidden between calls.
    static frmANumKey* window = new frmANumKey();
    return *window;
}

frmANumKey::frmANumKey(QWidget* parent) : KeypadWindow(QStringLiteral("frmANumKey"), parent) {
    setFixedWidth(twips(10530));
    m_txtDisp->setFont(uiFont(24, true, QStringLiteral("Times New Roman")));
    createKeys();

    auto* letters = new QGridLayout();
    letters->setSpacing(4);
    const QFont letterFont = uiFont(21.75, true, QStringLiteral("Times New Roman"));
    for (int i = 0; i < kAlphaCaptions.size(); ++i) {
        auto* button = new QPushButton(kAlphaCaptions[i], this);
        button->setObjectName(QStringLiteral("cmdAlpha(%1)").arg(i));
        button->setFont(letterFont);
        button->setFixedSize(twips(885), twips(885));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, button] {
            appendText(button->text());
            afterButton(button);
        });
        m_cmdAlpha << button;
        // cmdAlpha(0) stays in the list so indices match the object names, but it gets no cell.
        if (i == 0)
            continue;
        // Six per row from index 1: G (7) goes to row 1, column 0, and "-" (30) to row 4, column
        // 5.
        letters->addWidget(button, (i - 1) / 6, (i - 1) % 6);
    }
    m_cmdAlpha[0]->hide();
    m_cmdAlpha[28]->hide();

    auto* digits = new QGridLayout();
    addDigitKeys(digits);
    // Row 3 ends with clear; column 3 holds back, leave and confirm, which spans rows 2 and 3.
    digits->addWidget(m_cmdDel, 3, 2);
    digits->addWidget(m_cmdBack, 0, 3);
    digits->addWidget(m_cmdExit, 1, 3);
    digits->addWidget(m_cmdEnter, 2, 3, 2, 1);

    auto* right = new QVBoxLayout();
    right->addWidget(m_txtDisp);
    right->addLayout(digits);
    auto* body = new QHBoxLayout();
    body->addLayout(letters);
    body->addSpacing(12);
    body->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(m_elaSBar);
    watchKeys();
    setStatus(QStringLiteral("英文/數字輸入視窗"));
}

bool frmANumKey::ShowInput2(QString& pvInputText, const QString& pvHeader,
                            const std::optional<QString>& pvDefault, bool masked) {
    frmANumKey& pad = instance();
    pad.m_txtDisp->setFont(uiFont(24, true, QStringLiteral("Times New Roman")));
    // No header gives the default title and an empty status; otherwise the header shows in both.
    if (pvHeader.isEmpty()) {
        pad.setWindowTitle(QStringLiteral("英文數字輸入視窗"));
        pad.setStatus(QString());
    } else {
        pad.setWindowTitle(pvHeader);
        pad.setStatus(pvHeader);
    }
    return pad.run(pvInputText, pvDefault, masked);
}

void frmANumKey::afterButton(QPushButton*) {
    // Buttons append at the end, wherever the caret stood; typing goes on from there.
    m_txtDisp->setCursorPosition(int(m_txtDisp->text().size()));
    m_txtDisp->setFocus();
}

bool frmANumKey::event(QEvent* event) {
    // The display takes focus at each show and activation, so typing lands there.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        m_txtDisp->setFocus();
    return KeypadWindow::event(event);
}

bool frmANumKey::previewKey(QObject* watched, QKeyEvent* event) {
    const int key = event->key();
    // Confirms from anywhere in the window, even with a button focused; the key is consumed.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        cmdEnter_Click();
        return true;
    }
    // Swallowed, so Esc does not close the dialog the way QDialog would.
    if (key == Qt::Key_Escape)
        return true;
    if (watched == m_txtDisp)
        return m_forwarding; // ordinary typing; a forwarded key the display passed on ends
    // A key that reached a button or the window goes to the display instead.
    if (!m_forwarding) {
        // The flag keeps the resent key, or one passed up from the display, from being resent
        // again.
        m_forwarding = true;
        QCoreApplication::sendEvent(m_txtDisp, event);
        m_forwarding = false;
    }
    // Consumed, so a focused button never acts on the key itself.
    return true;
}
