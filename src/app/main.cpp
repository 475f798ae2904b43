/*
 * A headless run gets a QCoreApplication; otherwise the windowed program starts, or ends with
 * status 1 when no window can open.
 */
#include "app/Headless.h"
#include "app/Startup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    if (isHeadlessRun(argc, argv)) {
        QCoreApplication app(argc, argv);
        return runHeadless(app);
    }
    if (!windowCanOpen())
        return 1;
    QApplication app(argc, argv);
    windowSystemOpened();
    return sub_Main(app);
}
