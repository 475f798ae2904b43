#include "window/LeaveCheck.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

// The application-wide half of the check: it sees the clicks of every widget, and leaves the
// field's own events to the field's filter, so that each of them is handled once.
class ClickFilter : public QObject {
  public:
    ClickFilter(QObject* parent, QLineEdit* field, std::function<bool(QObject*)> onClick)
        : QObject(parent), m_field(field), m_onClick(std::move(onClick)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == m_field ||
            (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick))
            return false;
        return m_onClick(watched);
    }

  private:
    QLineEdit* m_field;
    std::function<bool(QObject*)> m_onClick;
};

} // namespace

LeaveCheck::LeaveCheck(QLineEdit* field, std::function<bool()> check, std::function<void()> restore)
    : QObject(field), m_field(field), m_check(std::move(check)), m_restore(std::move(restore)) {
    m_clicks = new ClickFilter(this, field, [this](QObject* target) { return dropClick(target); });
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
    if (watched != m_field)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        m_field->isModified()) {
        // The way out of a refused text: the value in use comes back.
        m_restore();
        return true;
    }
    if (type == QEvent::FocusIn) {
        // While the field has the focus, every click of the application passes here first.
        qApp->installEventFilter(m_clicks);
    } else if (type == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window coming to the front (a message, another program) is no leaving.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || m_refocusing)
            return false;
        if (run()) {
            qApp->removeEventFilter(m_clicks);
            return false;
        }
        // The focus change is under way and cannot be stopped from here: the focus comes back
        // once it is over, and the click that moved it is dropped meanwhile.
        m_refocusing = true;
        QTimer::singleShot(0, m_field, [this] {
            m_refocusing = false;
            m_field->setFocus();
        });
    }
    return false;
}

bool LeaveCheck::dropClick(QObject* watched) {
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target->window() != m_field->window())
        return false;
    if (m_refocusing)
        return true;
    if (!m_field->hasFocus() || run())
        return false;
    m_field->setFocus();
    return true;
}
