/*
 * Chooses between the window and a headless run, and carries out the headless jobs. runHeadless
 * reads the arguments and picks a job from the table by its first option, and the job parses the
 * rest. A read-only job then reports using the INI file alone. Any other job takes the single-copy
 * lock, prepares the program and data folders, starts a Service and hands it to the job. The exit
 * status follows from the service start, the usage-error flag and the count of run failures.
 * windowCanOpen and windowSystemOpened bracket the window system's start with a message handler
 * that turns Qt's fatal message into status 1.
 */
#include "app/Headless.h"

#include "app/DataFolder.h"
#include "app/HeadlessJob.h"
#include "app/HeadlessLog.h"
#include "app/InvoiceJob.h"
#include "app/JournalStream.h"
#include "app/OperatorJobs.h"
#include "app/ServiceMode.h"
#include "app/StallMeter.h"
#include "app/Startup.h"
#include "app/StatusJob.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/LastCheckTime.h"
#include "common/Logs.h"
#include "common/OperatorLog.h"
#include "common/Paths.h"
#include "common/RunOutcome.h"
#include "common/ServiceSettings.h"
#include "common/SystemInfo.h"
#include "common/WarningBox.h"
#include "common/ZipTool.h"
#include "db/Connection.h"
#include "items/ItemErrList.h"
#include "service/Service.h"
#include "window/ProgramEnd.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QScopeGuard>
#include <QStringList>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// The options that are not jobs of the table: --help counts anywhere, --version only alone,
// --stats beside any job, and --service alone apart from --stats.
const QString kHelp = QStringLiteral("--help");
const QString kVersion = QStringLiteral("--version");
const QString kStats = QStringLiteral("--stats");
const QString kService = QStringLiteral("--service");

// The jobs that take no arguments of their own.
class CycleJob : public HeadlessJob {
  public:
    // Only an empty list is accepted, so "--cycle now" ends with the help text and status 2.
    bool parse(const QStringList& args) override { return args.isEmpty(); }
    void run(Service& service) override { service.ServiceWorking(); }
};

// Like CycleJob it takes no arguments of its own; run calls the started service's runUpload.
class UploadJob : public HeadlessJob {
  public:
    bool parse(const QStringList& args) override { return args.isEmpty(); }
    void run(Service& service) override { service.runUpload(); }
};

// An option and a factory, so a job object is made only for the option actually given.
struct JobEntry {
    QString option;
    std::function<std::unique_ptr<HeadlessJob>()> make;
};

// Built once on the first call; each factory makes a fresh job. A new job needs an entry here and
// its description in helpText.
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

// Printed on standard output for --help and on standard error for a usage error.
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
        "  --status [--json] [--max-age HOURS]\n"
        "            without starting the service, beside a running one, changing no file:\n"
        "            the data folder, the store days not exported (also those of m_check not\n"
        "            yet in the export log), the SA archives not sent, the damaged archives\n"
        "            set aside (*.bad), the last cycle and upload, the items without code,\n"
        "            and what needs a look. Exit status 0 when all is well; 3 when something\n"
        "            waits, the last cycle or upload left work undone, is older than HOURS\n"
        "            (default 26), is recorded more than 10 minutes ahead of the clock or\n"
        "            never ran; 1 when the database cannot be reached or the INI file cannot\n"
        "            be read. --json prints one JSON object (schemaVersion 2)\n"
        "  --stats   at the end, print six lines, name and value separated by a tab: the SQL\n"
        "            statements run (statements), the longest time the job kept events from\n"
        "            running (longest stall ms), the process's peak memory (peak memory kB),\n"
        "            the calls of the zip tool (zip calls), the time waited for them (zip wait\n"
        "            ms) and the time spent checking archives, their test calls of the zip\n"
        "            tool included (archive check ms)\n"
        "  --version print the version\n"
        "  --help    show this text\n"
        "\n"
        "The program folder is the folder named by the environment variable KESTRUN_HOME, else\n"
        "the folder of the executable: it holds kestrun.INI (the settings), the logs kestrun.LOG\n"
        "and kestrun.ERR and LastRuns.txt. A job creates the data folder (OrderDir) when it is\n"
        "missing and ends with exit status 1 when it cannot.\n"
        "\n"
        "The operator-log entries go to standard output (time, type and message separated by\n"
        "tabs), warnings to standard error. Under systemd (--service, or output to the journal)\n"
        "each line starts with its priority: <3> a failure, <4> work left for the next run, <6>\n"
        "the rest; the reason of a failure follows its line. Exit status: 0 when everything was\n"
        "done, 1 when the service could not start (or another copy runs on the same program\n"
        "folder, or the INI file or the data folder cannot be used), 2 for an unknown or\n"
        "malformed argument, 3 when the run completed with failures (a store day not exported,\n"
        "a file not packed, an archive not sent, a menu file not imported, an item-code import\n"
        "that ended early).\n");
}

// The live settings that a headless run uses, read as the window's InitParam reads them
// but without writing defaults back; the clock times are not needed without the clock,
// and the FTP keys are read by the upload itself.
void loadServiceSettings() {
    // Each key is read from the section Param of the INI file in globals(); an empty value,
    // missing or blank, falls back to a default below.
    const auto value = [](const char* key) {
        return ReadIni(globals().IniFile, QStringLiteral("Param"), QString::fromLatin1(key));
    };
    ServiceSettings& s = liveSettings();
    // Upper-cased, so "postgres" in the file and an empty DBProvider both give POSTGRES, and an
    // empty DataSource gives the local computer name.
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
    // Only on Windows is the folder name upper-cased; elsewhere its case is kept, since the file
    // system there tells cases apart.
    s.OrderDir = s.OrderDir.toUpper();
#endif
    // Not from the Param section: the last check time comes from its own store through
    // readLastCheckTime.
    s.LastCheckTime = readLastCheckTime();
}

// The process's own peak resident memory (the zip tool it starts not counted), where the
// system tells it; "?" elsewhere.
QString peakMemoryKb() {
    // The file exists on Linux; where it cannot be opened the loop is skipped and "?" is returned.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            // A line such as "VmHWM:   51234 kB": mid(6) drops the label, trimmed gives "51234 kB"
            // and the first space-separated part "51234" is returned.
            if (line.startsWith("VmHWM:"))
                return QString::fromLatin1(line.mid(6).trimmed().split(' ').value(0));
        }
    }
    return QStringLiteral("?");
}

// Used both before Qt starts and from the fatal-message handler, so it prints directly with the
// Failure severity.
void sayNoDisplay() {
    HeadlessLog::print(
        stderr,
        QStringLiteral("kestrun: 沒有顯示器,無法開啟視窗;請在桌面上執行,或執行無視窗的"
                       "工作(--service、--cycle…,見 --help) / no display for the "
                       "window: run it on a desktop, or run a headless job "
                       "(--service, --cycle, ...; see --help)"),
        Severity::Failure);
}

// Qt's own message handler while the window system opens.
QtMessageHandler& qtMessages() {
    // The handler that was installed before ours: ours passes messages on to it, and
    // windowSystemOpened puts it back; null when there was none.
    static QtMessageHandler handler = nullptr;
    return handler;
}

} // namespace

// Only the count matters: the program name alone (argc 1) opens the window.
bool isHeadlessRun(int argc, char*[]) {
    // Any argument at all means a run without the window: a mistyped option must end
    // with a usage error, never with a window that a scheduler cannot close.
    return argc > 1;
}

bool windowCanOpen() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // A platform of its own (offscreen, vnc, ...) needs no display server; X11 and Wayland,
    // the ones Qt picks by itself, do.
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // For example QT_QPA_PLATFORM=offscreen skips the check, while an unset variable or "xcb"
    // requires DISPLAY or WAYLAND_DISPLAY.
    const bool needsDisplay = platform.isEmpty() || platform.startsWith(QLatin1String("xcb")) ||
                              platform.startsWith(QLatin1String("wayland"));
    if (needsDisplay && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        sayNoDisplay();
        return false;
    }
#endif
    // A display that is named but does not answer ends in Qt's fatal message: after Qt's own
    // words, which name the display, ours, and status 1 instead of an abort.
    qtMessages() = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            // The previous handler sees a fatal message as a warning, so it prints Qt's text
            // without aborting itself.
            if (qtMessages())
                qtMessages()(type == QtFatalMsg ? QtWarningMsg : type, context, message);
            if (type == QtFatalMsg) {
                sayNoDisplay();
                // _Exit ends the process at once with status 1, running no static destructors or
                // atexit handlers, before Qt would abort.
                std::_Exit(1);
            }
        });
    return true;
}

void windowSystemOpened() {
    // Restores the saved handler, so a fatal message after the window system is up is no longer
    // reported as a missing display.
    qInstallMessageHandler(qtMessages());
}

int runHeadless(QCoreApplication& app) {
    // Drops the program name; the rest is matched against the options.
    QStringList args = app.arguments().mid(1);
    // --help wins over everything else, even over a malformed job.
    if (args.contains(kHelp)) {
        HeadlessLog::print(stdout, helpText());
        return 0;
    }
    // Only as the sole argument: "--version --stats" falls through and ends as a usage error.
    if (args == QStringList{kVersion}) {
        HeadlessLog::print(stdout, QStringLiteral("kestrun " KESTRUN_VERSION "\n"));
        return 0;
    }
    // Removed before the job is looked for, so "--stats --cycle" and "--cycle --stats" both run
    // the cycle with statistics.
    const bool stats = args.removeAll(kStats) > 0;
    const bool serviceMode = args == QStringList{kService};
    std::unique_ptr<HeadlessJob> job;
    // Only the first argument names the job: "--reexport --date 2024-05-01 --all-stores" makes a
    // ReExportJob that then parses "--date 2024-05-01 --all-stores".
    for (const JobEntry& entry : jobs()) {
        if (!args.isEmpty() && args.first() == entry.option)
            job = entry.make();
    }
    // Service mode has no job; every other run needs a known job whose parse accepts its
    // arguments, else the help goes to standard error with status 2.
    if (!serviceMode && (!job || !job->parse(args.mid(1)))) {
        HeadlessLog::print(stderr, helpText());
        return 2;
    }
    // Set before anything is printed, so every later line carries its priority in journal mode.
    HeadlessLog::setJournal(serviceMode || outputGoesToJournal());
    // Lives until the return; its destructor prints reasons still waiting.
    HeadlessLog console;
    WarningBox::install(&console);
    // Declared after console, so it runs first on return: neither the operator log nor the warning
    // box still points at console when console is destroyed.
    const auto uninstall = qScopeGuard([] {
        OperatorLog::install(nullptr);
        WarningBox::install(nullptr);
    });
    const QString folder = programFolder();
    // The read-only path: no lock, no folder preparation and no Service, and
    // keepLogsUnchanged(true) is set before InitGlobal; an unreadable INI file ends with 1.
    if (job && job->readsOnly()) {
        keepLogsUnchanged(true);
        InitGlobal(executableName() + QStringLiteral(".INI"), folder);
        const QString problem = iniReadProblem(globals().IniFile);
        if (!problem.isEmpty()) {
            HeadlessLog::print(stderr,
                               QStringLiteral("kestrun: the settings file ") + globals().IniFile +
                                   QStringLiteral(" cannot be read: ") + problem,
                               Severity::Failure);
            return 1;
        }
        loadServiceSettings();
        return job->report();
    }
    // The lock belongs to the program folder, so two copies on different folders may run side by
    // side; tryLock(0) fails at once instead of waiting.
    QLockFile lock(singleCopyLockPath(folder));
    // The lock is held for the whole run, far beyond Qt's default stale time, and a stale time of
    // 0 keeps its age from counting.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        HeadlessLog::print(stderr, QStringLiteral("Another copy of the program runs in ") + folder,
                           Severity::Failure);
        return 1;
    }
    // The program folder is prepared before the settings are read from the INI file inside it.
    if (!prepareProgramFolder(folder))
        return 1;
    loadServiceSettings();
    // Only from here on do operator-log entries reach the console; before it, only warnings did.
    OperatorLog::install(&console);
    // Needs OrderDir from loadServiceSettings, so it must follow that call.
    if (!prepareDataFolder())
        return 1;
    LoadItemErr();

    // Cleared before the service starts, so the exit status reflects this run alone.
    resetRunFailures();
    Service service;
    if (serviceMode) {
        // A signal in the middle of a cycle ends the process at once: the lock goes first.
        setSingleCopyLock(&lock);
        const int status = runServiceMode(app, service);
        // Cleared again before the lock is destroyed on return, so nothing keeps a pointer to it.
        setSingleCopyLock(nullptr);
        return status;
    }
    // Starts the service as the window's start button does; whether it started is read back from
    // isRunning, not returned.
    service.cmdStart_Click();
    const bool started = service.isRunning();
    // Started only once the service runs, so the longest stall measures the job alone.
    StallMeter stall;
    if (started) {
        stall.start();
        job->run(service);
    }
    // Pending reasons print now, so they follow their failure entries and do not land after the
    // statistics.
    console.flushReasons();
    // The statistics print even when the service did not start; the status is 1 all the same.
    if (stats) {
        HeadlessLog::print(stdout, QStringLiteral("statements\t") +
                                       QString::number(Connection::statementCount()) +
                                       QStringLiteral("\n"));
        HeadlessLog::print(stdout, QStringLiteral("longest stall ms\t") +
                                       QString::number(stall.longestMs()) + QStringLiteral("\n"));
        HeadlessLog::print(stdout, QStringLiteral("peak memory kB\t") + peakMemoryKb() +
                                       QStringLiteral("\n"));
        // Printed as, for example, "zip calls\t4", "zip wait ms\t120" and "archive check ms\t35",
        // one per line.
        const ZipCost zip = zipCost();
        HeadlessLog::print(stdout, QStringLiteral("zip calls\t%1\nzip wait ms\t%2\n"
                                                  "archive check ms\t%3\n")
                                       .arg(zip.calls)
                                       .arg(zip.waitMs)
                                       .arg(zip.checkMs));
    }
    // Order of precedence: not started gives 1, a usage error found during the job 2, any failure
    // 3, otherwise 0.
    if (!started)
        return 1;
    if (runUsageError())
        return 2;
    return runFailures() > 0 ? 3 : 0;
}
