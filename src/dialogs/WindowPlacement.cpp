#include "dialogs/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// Room left for the border the window system draws around the client area.
constexpr int kBorder = 4;

QRect screenArea(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

// Placed by its client area, a window opens at the same place every time: its frame is known
// only once the window system has shown it, so a place given for the frame moves between
// the first opening and the later ones.
void placeClient(QWidget* window, const QPoint& topLeft) {
    window->setGeometry(QRect(topLeft, window->size()));
}

} // namespace

void DockBottomRight(QWidget* window) {
    if (!window)
        return;
    const QRect area = screenArea(window);
    if (area.isEmpty())
        return;
    const QSize size = window->size();
    placeClient(window, QPoint(area.right() + 1 - size.width() - kBorder,
                               area.bottom() + 1 - size.height() - kBorder - twips(375)));
}

void CentreOnScreen(QWidget* window) {
    if (!window)
        return;
    const QRect area = screenArea(window);
    if (area.isEmpty())
        return;
    placeClient(window, QPoint(area.left() + (area.width() - window->width()) / 2,
                               area.top() + (area.height() - window->height() - twips(375)) / 2));
}
