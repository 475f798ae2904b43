#pragma once

class QDialog;
class QWidget;

// The window the operator works in: the active one, else the program's main window while it is
// on screen; null when no window of the program is on screen (a dialog then has no owner).
QWidget* ownerWindow(const QWidget* besides = nullptr);

// Runs dialog modally as a window of ownerWindow(): the window system keeps it above that
// window (without an owner, Qt hangs a dialog on a hidden 1x1 window of its own, which some
// window managers bring up, with the keyboard, once the dialog closes), and the keyboard goes
// back to that window when the dialog closes. QDialog::exec's result.
int runModal(QDialog& dialog);
