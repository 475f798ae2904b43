/*
 * Gives the main window its object name, its title and a starting size passed through twips().
 */
#include "app/fmKestrun.h"

#include "dialogs/WindowPlacement.h"

fmKestrun::fmKestrun(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("fmKestrun"));
    setWindowTitle(QStringLiteral("Kestrun"));
    resize(twips(12465), twips(7920));
}
