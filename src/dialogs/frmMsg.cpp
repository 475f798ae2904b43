/*
 * Shows a message modally for a number of seconds in a new window parented to the active window. A
 * one-second timer counts ticks. Each tick before the last one beeps and brings the window to the
 * front; the last tick stops the timer and accepts. A key that types a character, or a mouse press
 * on the frame or the message text, stops the timer and accepts at once. The window lives on
 * ShowMsg's stack, so each message gets a fresh one.
 */
#include "dialogs/frmMsg.h"

#include "common/Failure.h"
#include "common/Globals.h"
#include "dialogs/Accessibility.h"
#include "dialogs/Beep.h"
#include "dialogs/ModalRun.h"
#include "dialogs/UiFont.h"
#include "dialogs/WindowPlacement.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

frmMsg::frmMsg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmMsg"));
    setWindowTitle(QApplication::applicationDisplayName());
    setFixedSize(twips(7065), twips(4320));
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QDialog#frmMsg { background: #000080; }"));

    m_Frame1 = new QFrame(this);
    m_Frame1->setObjectName(QStringLiteral("Frame1"));
    m_Frame1->setStyleSheet(QStringLiteral("QFrame#Frame1 { background: #000080; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->addWidget(m_Frame1);

    m_imgLogo = new QLabel(m_Frame1);
    m_imgLogo->setObjectName(QStringLiteral("imgLogo"));
    m_imgLogo->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(40, 40));
    m_lblCustName = new QLabel(m_Frame1);
    m_lblCustName->setObjectName(QStringLiteral("lblCustName"));
    m_lblCustName->setFont(uiFont(12, false, QStringLiteral("Arial")));
    m_lblCustName->setStyleSheet(QStringLiteral("color: #80ffff;"));
    m_txtMsg = new QTextEdit(m_Frame1);
    m_txtMsg->setObjectName(QStringLiteral("txtMsg"));
    m_txtMsg->setReadOnly(true);
    m_txtMsg->setAccessibleName(QStringLiteral("訊息內容"));
    // No focus for the read-only text box, so it does not take the key presses that close the
    // message.
    m_txtMsg->setFocusPolicy(Qt::NoFocus);
    m_txtMsg->setFont(uiFont(15.75, true, QStringLiteral("Times New Roman")));
    m_txtMsg->setStyleSheet(QStringLiteral("QTextEdit { color: #800000; background: #ffffe0; }"));
    m_lblMsg = new QLabel(m_Frame1);
    m_lblMsg->setObjectName(QStringLiteral("lblMsg"));
    m_lblMsg->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblMsg->setFont(uiFont(10, true));
    m_lblMsg->setStyleSheet(QStringLiteral("color: white;"));

    auto* top = new QHBoxLayout();
    top->addWidget(m_imgLogo);
    top->addWidget(m_lblCustName, 1);
    auto* inner = new QVBoxLayout(m_Frame1);
    inner->addLayout(top);
    inner->addWidget(m_txtMsg, 1);
    inner->addWidget(m_lblMsg);

    // Mouse presses on a QTextEdit arrive at its viewport, not at the widget, so the filter
    // watches the viewport.
    m_txtMsg->viewport()->installEventFilter(this);
    m_Frame1->installEventFilter(this);

    m_Timer1 = new QTimer(this);
    m_Timer1->setObjectName(QStringLiteral("Timer1"));
    m_Timer1->setTimerType(Qt::PreciseTimer);
    connect(m_Timer1, &QTimer::timeout, this, &frmMsg::Timer1_Timer);

    // Loading: the customer's name, the program's description (none here), no message yet.
    m_lblCustName->setText(globals().CustName);
    m_lblMsg->setText(QString());
    m_txtMsg->clear();
}

void frmMsg::ShowMsg(const QString& message, int pvSeconds) {
    trapFailure(QStringLiteral("ShowMsg"), Record::Report, [&] {
        // On the stack: a new window for each call, destroyed when ShowMsg returns.
        frmMsg window(QApplication::activeWindow());
        window.m_seconds = pvSeconds;
        window.m_ticks = 0;
        window.m_Timer1->start(1000);
        window.m_txtMsg->setPlainText(message);
        // Screen readers name the window by what it says.
        window.setAccessibleName(accessibleLine(message));
        window.setEnabled(true);
        runModal(window);
    });
}

void frmMsg::Timer1_Timer() {
    // Worked for pvSeconds 3: ticks 1 and 2 beep, and tick 3 closes the window about three seconds
    // after the start. With pvSeconds 1 or less, the first tick closes it without a beep.
    ++m_ticks;
    if (m_ticks < m_seconds) {
        Beep();
        // Re-enabled, raised and focused every second, so the message stays in front and receives
        // the typing that closes it.
        setEnabled(true);
        activateWindow();
        raise();
        setFocus();
        return;
    }
    m_Timer1->stop();
    accept();
}

void frmMsg::keyPressEvent(QKeyEvent* event) {
    // Every key that types a character closes the message, Enter, Esc and Backspace too.
    if (!event->text().isEmpty()) {
        m_Timer1->stop();
        accept();
        return;
    }
    // Keys with no text, such as arrows, Shift or function keys, get QDialog's default handling.
    QDialog::keyPressEvent(event);
}

bool frmMsg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == m_Frame1 || watched == m_txtMsg->viewport())) {
        m_Timer1->stop();
        accept();
        // Returning true stops the press here, so it goes no further.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
