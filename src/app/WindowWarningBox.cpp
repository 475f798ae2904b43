/*
 * Shows the warning as a modal box over the active window. Afterwards it pops every stacked
 * override cursor, so no busy cursor remains.
 */
#include "app/WindowWarningBox.h"

#include <QApplication>
#include <QMessageBox>

void WindowWarningBox::show(const QString& text) {
    QMessageBox::warning(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                         text);
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void WindowWarningBox::beep() {
    QApplication::beep();
}
