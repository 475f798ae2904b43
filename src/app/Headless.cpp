#include "app/Headless.h"

#include "app/HeadlessJob.h"
#include "app/HeadlessLog.h"
#include "app/InvoiceJob.h"
#include "app/OperatorJobs.h"
#include "app/ServiceMode.h"
#include "app/StallMeter.h"
#include "app/Startup.h"
#include "app/StatusJob.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/LastCheckTime.h"
#include "common/OperatorLog.h"
#include "common/Paths.h"
#include "common/RunOutcome.h"
#include "common/ServiceSettings.h"
#include "common/SystemInfo.h"
#include "db/Connection.h"
#include "items/ItemErrList.h"
#include "service/Service.h"
#include "window/ProgramEnd.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

const QString kHelp = QStringLiteral("--help");
const QString kStats = QStringLiteral("--stats");
const QString kService = QStringLiteral("--service");

void print(FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

// The jobs that take no arguments of their own.
class CycleJob : public HeadlessJob {
  public:
    bool parse(const QStringList& args) override { return args.isEmpty(); }
    void run(Service& service) override { service.ServiceWorking(); }
};

class UploadJob : public HeadlessJob {
  public:
    bool parse(const QStringList& args) override { return args.isEmpty(); }
    void run(Service& service) override { service.runUpload(); }
};

struct JobEntry {
    QString option;
    std::function<std::unique_ptr<HeadlessJob>()> make;
};

const QList<JobEntry>& jobs() {
    static const QList<JobEntry> table = {
        {QStringLiteral("--cycle"), [] { return std::make_unique<CycleJob>(); }},
        {QStringLiteral("--upload"), [] { return std::make_unique<UploadJob>(); }},
        {QStringLiteral("--invoices"), [] { return std::make_unique<InvoiceJob>(); }},
        {QStringLiteral("--reexport"), [] { return std::make_unique<ReExportJob>(); }},
        {QStringLiteral("--import-item-codes"),
         [] { return std::make_unique<ImportItemCodesJob>(); }},
        {QStringLiteral("--status"), [] { return std::make_unique<StatusJob>(); }},
    };
    return table;
}

QString helpText() {
    return QStringLiteral(
        "Usage: kestrun JOB [--stats]\n"
        "Without arguments the window opens and the service starts by itself after 30 seconds.\n"
        "\n"
        "  --service the service without the window, until SIGTERM or SIGINT (exit status 0):\n"
        "            it starts at once (tried again every minute while the database cannot be\n"
        "            reached), runs the daily export cycle at DownLoadTime and the upload at\n"
        "            SendTime, and holds the program folder as the window does\n"
        "  --cycle   start the service and run the daily export cycle once, now: every store\n"
        "            and business date not yet exported, the customer orders and the waiting\n"
        "            menu files\n"
        "  --upload  start the service and upload the waiting archives of the SA folder now\n"
        "  --invoices --from YYYY-MM-DD --to YYYY-MM-DD --stores ID[,ID...]\n"
        "            start the service and write the invoice summary and void files of the\n"
        "            stores for the invoices issued from..to into the data folder; the\n"
        "            status messages print as entries of type 發票轉出; exit status 3 when the\n"
        "            export stopped at a store or written lines need checking (text log)\n"
        "  --reexport --date YYYY-MM-DD (--store ID | --all-stores) [--orders-only]\n"
        "            start the service and export that business date again, for one store or\n"
        "            for all: its export-log rows go back to waiting and are exported at once\n"
        "            into archives of their own; with --orders-only (and --all-stores) only\n"
        "            the customer orders shipping from that date on, the export log untouched\n"
        "  --import-item-codes FILE\n"
        "            start the service and give the menu items the ERP codes of FILE, a list\n"
        "            in the layout of ItemErr.csv (header line, then name,code per line)\n"
        "  --status [--json]\n"
        "            without starting the service, and beside a running one: the store days\n"
        "            not exported, the SA archives not sent, the last cycle and upload and\n"
        "            the number of items without code; with --json one JSON object (keys\n"
        "            waitingDays, waitingArchives, lastCycle, lastUpload, itemsWithoutCode).\n"
        "            Exit status 0 when nothing waits, 3 when something does, 1 when the\n"
        "            database cannot be reached\n"
        "  --stats   at the end, print the number of SQL statements run and the longest\n"
        "            time the job kept events from running (ms)\n"
        "  --help    show this text\n"
        "\n"
        "The operator-log entries go to standard output (time, type and message separated by\n"
        "tabs), warnings to standard error. Exit status: 0 when everything was done, 1 when\n"
        "the service could not start (or another copy runs on the same program folder), 2 for\n"
        "an unknown or malformed argument, 3 when the run completed with failures (a store\n"
        "day not exported, a file not packed, an archive not sent, a menu file not imported, an\n"
        "item-code import that ended early).\n");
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

// The process's own peak resident memory (the zip tool it starts not counted), where the
// system tells it; "?" elsewhere.
QString peakMemoryKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return QString::fromLatin1(line.mid(6).trimmed().split(' ').value(0));
        }
    }
    return QStringLiteral("?");
}

} // namespace

bool isHeadlessRun(int argc, char*[]) {
    // Any argument at all means a run without the window: a mistyped option must end
    // with a usage error, never with a window that a scheduler cannot close.
    return argc > 1;
}

int runHeadless(QCoreApplication& app) {
    QStringList args = app.arguments().mid(1);
    if (args.contains(kHelp)) {
        print(stdout, helpText());
        return 0;
    }
    const bool stats = args.removeAll(kStats) > 0;
    const bool serviceMode = args == QStringList{kService};
    std::unique_ptr<HeadlessJob> job;
    for (const JobEntry& entry : jobs()) {
        if (!args.isEmpty() && args.first() == entry.option)
            job = entry.make();
    }
    if (!serviceMode && (!job || !job->parse(args.mid(1)))) {
        print(stderr, helpText());
        return 2;
    }
    const QString folder = programFolder();
    if (job && job->readsOnly()) {
        InitGlobal(executableName() + QStringLiteral(".INI"), folder);
        loadServiceSettings();
        return job->report();
    }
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
    resetRunFailures();
    Service service;
    if (serviceMode) {
        // A signal in the middle of a cycle ends the process at once: the lock goes first.
        setSingleCopyLock(&lock);
        const int status = runServiceMode(app, service);
        setSingleCopyLock(nullptr);
        OperatorLog::install(nullptr);
        return status;
    }
    service.cmdStart_Click();
    const bool started = service.isRunning();
    StallMeter stall;
    if (started) {
        stall.start();
        job->run(service);
    }
    OperatorLog::install(nullptr);
    if (stats) {
        print(stdout, QStringLiteral("statements\t") +
                          QString::number(Connection::statementCount()) + QStringLiteral("\n"));
        print(stdout, QStringLiteral("longest stall ms\t") + QString::number(stall.longestMs()) +
                          QStringLiteral("\n"));
        print(stdout, QStringLiteral("peak memory kB\t") + peakMemoryKb() + QStringLiteral("\n"));
    }
    if (!started)
        return 1;
    if (runUsageError())
        return 2;
    return runFailures() > 0 ? 3 : 0;
}
