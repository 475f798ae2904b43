/*
 * Builds the parts both keypads share and runs them. The constructor makes the display and the
 * status bar; a subclass then calls createKeys, lays the keys out with addDigitKeys, and calls
 * watchKeys last. run presets the display, shows the dialog modally at the bottom right, and hands
 * the text back only when cmdEnter_Click set m_confirmed before hiding; cmdExit_Click only hides.
 */
#include "dialogs/KeypadWindow.h"

#include "dialogs/ElasticPanel.h"
#include "dialogs/ModalRun.h"
#include "dialogs/UiFont.h"
#include "dialogs/WindowPlacement.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

KeypadWindow::KeypadWindow(const QString& name, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName(name);
    setStyleSheet(QStringLiteral("QDialog { background: #c0c0c0; }"));
    m_txtDisp = new QLineEdit(this);
    m_txtDisp->setObjectName(QStringLiteral("txtDisp"));
    m_txtDisp->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_txtDisp->setStyleSheet(QStringLiteral("QLineEdit { background: #ffffe0; }"));

    m_elaSBar = new QFrame(this);
    m_elaSBar->setObjectName(QStringLiteral("elaSBar"));
    m_elaMsg = new ElasticPanel(m_elaSBar);
    m_elaMsg->setObjectName(QStringLiteral("elaMsg"));
    auto* bar = new QHBoxLayout(m_elaSBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(m_elaMsg);
}

void KeypadWindow::createKeys() {
    const QFont digitFont = uiFont(24, true, QStringLiteral("Times New Roman"));
    const QSize big(twips(1000), twips(1000));
    // Eleven buttons, i = 0 to 10, so m_cmdNum[i] is digit i and m_cmdNum[10] is "00", which
    // appends two zeros.
    for (int i = 0; i <= 10; ++i) {
        const QString caption = i == 10 ? QStringLiteral("00") : QString::number(i);
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QStringLiteral("cmdNum(%1)").arg(i));
        button->setFont(digitFont);
        button->setFixedSize(big);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, button, caption] {
            appendText(caption);
            afterButton(button);
        });
        m_cmdNum << button;
    }
    m_cmdBack = new QPushButton(this);
    m_cmdBack->setObjectName(QStringLiteral("cmdBack"));
    // A picture only: screen readers say what it does.
    m_cmdBack->setAccessibleName(QStringLiteral("退格"));
    m_cmdBack->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_cmdBack->setIconSize(QSize(32, 32));
    m_cmdDel = new QPushButton(QStringLiteral("清除"), this);
    m_cmdDel->setObjectName(QStringLiteral("cmdDel"));
    m_cmdExit = new QPushButton(QStringLiteral("離開"), this);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    m_cmdEnter = new QPushButton(QStringLiteral("確定"), this);
    m_cmdEnter->setObjectName(QStringLiteral("cmdEnter"));
    for (QPushButton* button : {m_cmdBack, m_cmdDel, m_cmdExit, m_cmdEnter}) {
        button->setFont(uiFont(16, true));
        button->setFixedSize(big);
        button->setAutoDefault(false);
    }
    // twips(2000) + 6 = 133 + 6 = 139 pixels, about two 66-pixel keys plus the 6-pixel row spacing
    // that addDigitKeys sets.
    m_cmdEnter->setFixedSize(twips(1000), twips(2000) + 6);
    // This is the only default button; every other key has autoDefault off, so Enter never goes to
    // whichever button has focus.
    m_cmdEnter->setDefault(true);
    connect(m_cmdBack, &QPushButton::clicked, this, [this] {
        cmdBack_Click();
        afterButton(m_cmdBack);
    });
    connect(m_cmdDel, &QPushButton::clicked, this, [this] {
        cmdDel_Click();
        afterButton(m_cmdDel);
    });
    // Leave and confirm hide the dialog, so they skip afterButton.
    connect(m_cmdExit, &QPushButton::clicked, this, &KeypadWindow::cmdExit_Click);
    connect(m_cmdEnter, &QPushButton::clicked, this, &KeypadWindow::cmdEnter_Click);
}

void KeypadWindow::addDigitKeys(QGridLayout* keys) {
    keys->setSpacing(6);
    // The values index m_cmdNum, so createKeys must have run first.
    const int digits[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            keys->addWidget(m_cmdNum[digits[row][col]], row, col);
    keys->addWidget(m_cmdNum[0], 3, 0);
    keys->addWidget(m_cmdNum[10], 3, 1);
}

void KeypadWindow::watchKeys() {
    // Only widgets that exist now are watched; a child added later bypasses previewKey.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool KeypadWindow::run(QString& pvInputText, const std::optional<QString>& pvDefault, bool masked) {
    // Echo mode and text are set at every run, so nothing from an earlier call lingers.
    m_txtDisp->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    m_txtDisp->setText(pvDefault.value_or(QString()));
    // The display is named after what is asked for.
    m_txtDisp->setAccessibleName(windowTitle());
    // Cleared before showing, so leaving, or a confirm from an earlier run, never counts as yes.
    m_confirmed = false;
    adjustSize();
    DockBottomRight(this);
    runModal(*this);
    // hide() from either button ends exec; its result is not used, and m_confirmed alone decides.
    if (!m_confirmed)
        return false;
    pvInputText = m_txtDisp->text();
    return true;
}

void KeypadWindow::setStatus(const QString& text) {
    m_elaMsg->setText(text);
}

void KeypadWindow::appendText(const QString& text) {
    m_txtDisp->setText(m_txtDisp->text() + text);
}

void KeypadWindow::cmdBack_Click() {
    const QString text = m_txtDisp->text();
    // Drops the last character; an empty display is left as it is.
    if (!text.isEmpty())
        m_txtDisp->setText(text.left(text.size() - 1));
}

void KeypadWindow::cmdDel_Click() {
    m_txtDisp->clear();
}

void KeypadWindow::cmdEnter_Click() {
    m_confirmed = true;
    hide();
}

void KeypadWindow::cmdExit_Click() {
    hide();
}

bool KeypadWindow::eventFilter(QObject* watched, QEvent* event) {
    // Acts only while the keypad is shown; previewKey's answer decides whether the key is
    // consumed.
    if (event->type() == QEvent::KeyPress && isVisible())
        return previewKey(watched, static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}
