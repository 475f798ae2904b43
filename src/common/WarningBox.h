#pragma once

#include <QString>

// Where ReportError's warning box goes. The window installs a modal box; without one
// (a headless run, a test) the text goes to standard error and nothing blocks.
class WarningBox {
public:
    virtual ~WarningBox() = default;
    virtual void show(const QString& text) = 0;
    virtual void beep() = 0;

    static WarningBox& current();
    // Installs box (not owned); nullptr goes back to standard error.
    static void install(WarningBox* box);
};
