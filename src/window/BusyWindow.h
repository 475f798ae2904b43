#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

// The main window disabled and the hourglass pointer shown for the life of the object, so
// that the operator cannot start another job meanwhile; both come back also when the job
// fails, and the focus goes back to the control that started the job (a disabled window
// loses it, and a box shown meanwhile would leave it on the first control).
class BusyWindow {
  public:
    explicit BusyWindow(QWidget* window) : m_window(window), m_focus(window->focusWidget()) {
        m_window->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyWindow() {
        if (m_window)
            m_window->setEnabled(true);
        if (m_focus && m_focus->isVisible() && m_focus->isEnabled())
            m_focus->setFocus();
        QApplication::restoreOverrideCursor();
    }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

  private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};
