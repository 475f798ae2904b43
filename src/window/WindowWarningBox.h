#pragma once

#include "common/WarningBox.h"

// ReportError's warning box inside the window, titled with the program's title: modal, the
// caller waits for the operator's answer, unless waiting is switched off.
class WindowWarningBox : public WarningBox {
  public:
    void show(const QString& text) override;
    void beep() override;
    // Off: the box is shown and the caller goes on at once; the operator closes it later.
    void setWaitForAnswer(bool wait) { m_waitForAnswer = wait; }

  private:
    bool m_waitForAnswer = true;
};
