#pragma once

#include <QObject>
#include <functional>

class QLineEdit;

// The check of a field's typed text when the focus is about to leave it. A refused check
// keeps the focus in the field, and the click that would have taken the focus elsewhere in
// the window (a button, a page tab) is dropped, so no other handler sees the refused text.
// Only typed text is checked: a field the operator did not change lets the focus go.
class LeaveCheck : public QObject {
    Q_OBJECT
  public:
    // check: true accepts the text (the focus may leave); it marks the field unchanged
    // itself when it has taken the text. restore: Esc in the changed field calls it to put
    // the value in use back and mark the field unchanged.
    LeaveCheck(QLineEdit* field, std::function<bool()> check, std::function<void()> restore);

    // Runs the check now when the field holds typed text; true when the focus may leave.
    bool run();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A click elsewhere in the window while the field holds refused text: true drops it.
    bool dropClick(QObject* target);

    QObject* m_clicks;
    QLineEdit* m_field;
    std::function<bool()> m_check;
    std::function<void()> m_restore;
    bool m_running = false;
    bool m_refocusing = false;
};
