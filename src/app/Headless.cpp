#include "app/Headless.h"

#include "app/HeadlessLog.h"
#include "app/InitParam.h"
#include "app/Startup.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/LastCheckTime.h"
#include "common/OperatorLog.h"
#include "common/Paths.h"
#include "common/ServiceSettings.h"
#include "common/SystemInfo.h"
#include "db/Connection.h"
#include "items/ItemErrList.h"
#include "service/Service.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QStringList>
#include <cstdio>

namespace {

const QString kCycle = QStringLiteral("--cycle");
const QString kUpload = QStringLiteral("--upload");
const QString kHelp = QStringLiteral("--help");
const QString kStats = QStringLiteral("--stats");

void print(FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

QString helpText() {
    return QStringLiteral(
        "Usage: kestrun [--cycle | --upload] [--stats]\n"
        "Without arguments the window opens and the service starts by itself after 30 seconds.\n"
        "\n"
        "  --cycle   start the service and run the daily export cycle once, now: every store\n"
        "            and business date not yet exported, the customer orders and the waiting\n"
        "            menu files\n"
        "  --upload  start the service and upload the waiting archives of the SA folder now\n"
        "  --stats   at the end, print the number of SQL statements run\n"
        "  --help    show this text\n"
        "\n"
        "The operator-log entries go to standard output (time, type and message separated by\n"
        "tabs), warnings to standard error. The exit status is 0 when the run completed and\n"
        "1 when the service could not start.\n");
}

// The live settings that a headless run uses, read as the window's InitParam reads them
// but without writing defaults back; the clock times are not needed without the clock,
// and the FTP keys are read by the upload itself.
void loadServiceSettings() {
    const auto value = [](const char* key) {
        return ReadIni(globals().IniFile, QStringLiteral("Param"), QString::fromLatin1(key));
    };
    ServiceSettings& s = liveSettings();
    s.DataSource = value("DataSource").toUpper();
    if (s.DataSource.isEmpty())
        s.DataSource = LocalComputerName();
    s.Provider = value("DBProvider").toUpper();
    if (s.Provider.isEmpty())
        s.Provider = QStringLiteral("POSTGRES");
    s.OrderDir = value("OrderDir");
    if (s.OrderDir.isEmpty())
        s.OrderDir = defaultOrderDir();
#ifdef Q_OS_WIN
    s.OrderDir = s.OrderDir.toUpper();
#endif
    s.LastCheckTime = readLastCheckTime();
}

} // namespace

bool isHeadlessRun(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == kCycle || arg == kUpload || arg == kHelp || arg == kStats)
            return true;
    }
    return false;
}

int runHeadless(QCoreApplication& app) {
    QStringList args = app.arguments().mid(1);
    if (args.contains(kHelp)) {
        print(stdout, helpText());
        return 0;
    }
    const bool stats = args.removeAll(kStats) > 0;
    if (args.size() != 1 || (args.first() != kCycle && args.first() != kUpload)) {
        print(stderr, helpText());
        return 2;
    }
    const QString folder = programFolder();
    QLockFile lock(singleCopyLockPath(folder));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        print(stderr, QStringLiteral("Another copy of the program runs in ") + folder +
                          QStringLiteral("\n"));
        return 1;
    }
    if (!prepareProgramFolder(folder))
        return 1;
    loadServiceSettings();
    LoadItemErr();

    HeadlessLog log;
    OperatorLog::install(&log);
    Service service;
    service.cmdStart_Click();
    const bool started = service.isRunning();
    if (started) {
        if (args.first() == kCycle)
            service.ServiceWorking();
        else
            service.runUpload();
    }
    OperatorLog::install(nullptr);
    if (stats)
        print(stdout, QStringLiteral("statements\t") +
                          QString::number(Connection::statementCount()) + QStringLiteral("\n"));
    return started ? 0 : 1;
}
