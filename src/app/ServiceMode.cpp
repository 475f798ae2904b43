#include "app/ServiceMode.h"

#include "app/StopSignals.h"
#include "common/OperatorLog.h"
#include "common/ServiceSettings.h"
#include "service/Service.h"
#include "window/InitParam.h"
#include "window/ProgramEnd.h"

#include <QCoreApplication>

int runServiceMode(QCoreApplication& app, Service& service) {
    ServiceSettings& live = liveSettings();
    clockTimeParam(QStringLiteral("DownLoadTime"), QStringLiteral("03:00"), live.DownLoadTime);
    clockTimeParam(QStringLiteral("SendTime"), QStringLiteral("05:00"), live.SendTime);
    // In the middle of a cycle or an upload the process ends at once (nothing is recorded
    // before it is safely done); between them the event loop ends and the run returns.
#ifdef Q_OS_UNIX
    onStopSignal(&app, [] {
        WriteFGLog(QStringLiteral("ShutDown"), QStringLiteral("*** Server ShutDown ***"));
        endProgram();
    });
#endif
    service.cmdStart_Click();
    if (service.endRequested())
        return 1;
    app.exec();
    return service.endRequested() ? 1 : 0;
}
