#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

// The main window disabled and the hourglass pointer shown for the life of the object, so
// that the operator cannot start another job meanwhile; both come back also when the job
// fails.
class BusyWindow {
  public:
    explicit BusyWindow(QWidget* window) : m_window(window) {
        m_window->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyWindow() {
        if (m_window)
            m_window->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

  private:
    QPointer<QWidget> m_window;
};
