/*
 * Builds the numeric keypad on the KeypadWindow base. The constructor adds a dot key and lays out
 * the shared digit and command keys. ShowInput2 sets the title and status on the single instance
 * and hands over to run. Key presses reach previewKey, which maps them onto the same actions as
 * the buttons and swallows every key, handled or not.
 */
#include "dialogs/frmNumKey.h"

#include "dialogs/ElasticPanel.h"
#include "dialogs/UiFont.h"
#include "dialogs/WindowPlacement.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("數字輸入視窗");
}

frmNumKey& frmNumKey::instance() {
    static frmNumKey* window = new frmNumKey();
    return *window;
}

frmNumKey::frmNumKey(QWidget* parent) : KeypadWindow(QStringLiteral("frmNumKey"), parent) {
    setFixedWidth(twips(4935));
    // Read-only and unfocusable, so typing reaches the display only through previewKey and
    // appendText.
    m_txtDisp->setReadOnly(true);
    m_txtDisp->setFocusPolicy(Qt::NoFocus);
    m_txtDisp->setFont(uiFont(36, true, QStringLiteral("Times New Roman")));
    createKeys();
    m_cmdDot = new QPushButton(QStringLiteral("."), this);
    m_cmdDot->setObjectName(QStringLiteral("cmdDot"));
    m_cmdDot->setFont(m_cmdNum[0]->font());
    // The dot key takes the same font and size as the digit keys.
    m_cmdDot->setFixedSize(m_cmdNum[0]->size());
    m_cmdDot->setAutoDefault(false);
    connect(m_cmdDot, &QPushButton::clicked, this, [this] { appendText(QStringLiteral(".")); });

    auto* keys = new QGridLayout();
    addDigitKeys(keys);
    keys->addWidget(m_cmdDot, 3, 2);
    // The right column holds back, clear, leave and confirm, one key per row: a confirm key
    // over two rows would cover the leave key.
    keys->addWidget(m_cmdBack, 0, 3);
    keys->addWidget(m_cmdDel, 1, 3);
    keys->addWidget(m_cmdExit, 2, 3);
    m_cmdEnter->setFixedSize(m_cmdNum[0]->size());
    keys->addWidget(m_cmdEnter, 3, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_txtDisp);
    layout->addLayout(keys);
    layout->addWidget(m_elaSBar);
    watchKeys();
    setStatus(kTitle);
}

bool frmNumKey::ShowInput2(QString& pvInputText, const QString& pvHead,
                           const std::optional<QString>& pvDefault, bool masked) {
    frmNumKey& pad = instance();
    // The status is reset on each call: the window is reused, so a header from an earlier call
    // would otherwise stay.
    pad.setStatus(kTitle);
    if (pvHead.isEmpty()) {
        pad.setWindowTitle(kTitle);
    } else {
        pad.setWindowTitle(pvHead);
        pad.setStatus(pvHead);
    }
    return pad.run(pvInputText, pvDefault, masked);
}

void frmNumKey::afterButton(QPushButton* button) {
    // After a digit button, the focus rests on the confirm key rather than on the digit.
    if (m_cmdNum.contains(button))
        m_cmdEnter->setFocus();
}

bool frmNumKey::previewKey(QObject*, QKeyEvent* event) {
    const int key = event->key();
    // A key from the number block carries KeypadModifier; a comma from there enters a dot, as the
    // period key does.
    const bool numberBlock = event->modifiers() & Qt::KeypadModifier;
    if (key == Qt::Key_Escape)
        cmdExit_Click();
    else if (key == Qt::Key_Delete)
        cmdDel_Click();
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        cmdEnter_Click();
    else if (key == Qt::Key_Backspace)
        cmdBack_Click();
    else if (key == Qt::Key_Period || (numberBlock && key == Qt::Key_Comma))
        appendText(QStringLiteral("."));
    else if (event->text().size() == 1 && event->text()[0].isDigit() &&
             event->text()[0].unicode() < 128)
        appendText(event->text());
    // Every other key does nothing, and none reaches the buttons.
    return true;
}
