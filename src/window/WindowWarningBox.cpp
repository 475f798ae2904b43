/*
 * Shows the warning box in one of two ways. It is either modeless, deleting itself when closed, or
 * modal under the owner window. After a modal answer, any stacked busy cursors are cleared.
 */
#include "window/WindowWarningBox.h"

#include "dialogs/ModalRun.h"

#include <QApplication>
#include <QMessageBox>

void WindowWarningBox::show(const QString& text) {
    if (!m_waitForAnswer) {
        auto* box = new QMessageBox(QMessageBox::Warning, QApplication::applicationDisplayName(),
                                    text, QMessageBox::Ok);
        box->setObjectName(QStringLiteral("warningBox"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
        return;
    }
    QMessageBox::warning(ownerWindow(), QApplication::applicationDisplayName(), text);
    // Each restore pops one override cursor, so the loop empties the whole stack.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void WindowWarningBox::beep() {
    QApplication::beep();
}
