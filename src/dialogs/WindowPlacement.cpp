#include "dialogs/WindowPlacement.h"

#include <QScreen>
#include <QWidget>

void DockBottomRight(QWidget* window) {
    if (!window)
        return;
    QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = window->frameGeometry().size();
    window->move(area.right() + 1 - size.width(), area.bottom() + 1 - size.height() - twips(375));
}
