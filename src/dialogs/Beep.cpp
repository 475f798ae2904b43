/*
 * Sounds the application beep and counts each one for beepCount.
 */
#include "dialogs/Beep.h"

#include <QApplication>

namespace {
int g_beeps = 0;
}

void Beep() {
    ++g_beeps;
    QApplication::beep();
}

int beepCount() {
    return g_beeps;
}
