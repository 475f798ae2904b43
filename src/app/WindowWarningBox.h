#pragma once

#include "common/WarningBox.h"

// ReportError's warning box inside the window: a modal box titled with the program's title.
class WindowWarningBox : public WarningBox {
  public:
    void show(const QString& text) override;
    void beep() override;
};
