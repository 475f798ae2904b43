/*
 * Finds the window a dialog belongs to and runs the dialog modally above it. That owner is the
 * active window unless it is the dialog itself, hidden or minimized, else the first shown main
 * window. Afterwards it hands activation back if the owner is still shown.
 */
#include "dialogs/ModalRun.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QWindow>

namespace {

bool onScreen(const QWidget* window) {
    return window->isVisible() && !window->isMinimized();
}

} // namespace

QWidget* ownerWindow(const QWidget* besides) {
    QWidget* active = QApplication::activeWindow();
    if (active && active != besides && onScreen(active))
        return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(window) && onScreen(window))
            return window;
    return nullptr;
}

int runModal(QDialog& dialog) {
    // Turns null if the owner is deleted during exec.
    const QPointer<QWidget> owner = ownerWindow(&dialog);
    if (owner) {
        dialog.winId(); // the dialog's native window, to hang on its owner's
        dialog.windowHandle()->setTransientParent(owner->windowHandle());
    }
    const int result = dialog.exec();
    if (owner && onScreen(owner))
        owner->activateWindow();
    return result;
}
