#include "window/LeaveCheck.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

LeaveCheck::LeaveCheck(QLineEdit* field, std::function<bool()> check)
    : QObject(field), m_field(field), m_check(std::move(check)) {
    field->installEventFilter(this);
}

bool LeaveCheck::run() {
    if (m_running || !m_field->isModified())
        return true;
    m_running = true;
    const bool accepted = m_check();
    m_running = false;
    return accepted;
}

bool LeaveCheck::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_field) {
        if (type == QEvent::FocusIn) {
            // While the field has the focus, every click of the application passes here first.
            qApp->installEventFilter(this);
        } else if (type == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Another window coming to the front (a message, another program) is no leaving.
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                return false;
            qApp->removeEventFilter(this);
            if (!run())
                QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(); });
        }
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target == m_field || target->window() != m_field->window() ||
        !m_field->hasFocus())
        return false;
    if (run())
        return false;
    m_field->setFocus();
    return true;
}
