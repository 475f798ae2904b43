/*
 * Locates and runs the external 7za tool, with a time-out read from the INI file. It also keeps
 * process-wide counters of calls, of time spent waiting on the tool and of time spent in archive
 * checks, which zipCost reports in milliseconds. ArchiveCheckTime marks the span of a check;
 * nesting is tracked per thread, so only the outermost span adds its time.
 */
#include "common/ZipTool.h"

#include "common/Globals.h"
#include "common/Ini.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/TextFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <atomic>

namespace {

// In seconds; used when ZipTimeout is missing, not a number, or not above zero.
constexpr int kDefaultZipTimeout = 600;

// Counted for the whole process, from whichever thread packs.
std::atomic<qint64> g_calls{0};
std::atomic<qint64> g_waitNs{0};
std::atomic<qint64> g_checkNs{0};
// A check inside a check counts once.
thread_local int t_checkDepth = 0;

qint64 nowNs() {
    // Started on the first call under C++'s thread-safe static initialisation, so every thread
    // measures against the same clock.
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.nsecsElapsed();
}

} // namespace

QString zipTool() {
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("7za.exe");
#else
    const QString name = QStringLiteral("7za");
#endif
    const QString inProgramFolder = joinPath(programFolder(), name);
    const QString besideExecutable = joinPath(QCoreApplication::applicationDirPath(), name);
    // The program folder's path is returned even when neither file exists, so a missing tool is
    // reported under that path.
    if (!QFileInfo::exists(inProgramFolder) && QFileInfo::exists(besideExecutable))
        return besideExecutable;
    return inProgramFolder;
}

QString missingZipToolMessage(const QString& tool) {
    return QStringLiteral("沒找到壓縮工具程式:") + tool;
}

int zipTimeoutSeconds() {
    bool ok = false;
    const int seconds =
        ReadIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("ZipTimeout"))
            .trimmed()
            .toInt(&ok);
    return ok && seconds > 0 ? seconds : kDefaultZipTimeout;
}

long runZipTool(const QStringList& arguments, QByteArray* output, QByteArray* errorTail) {
    const qint64 start = nowNs();
    const long code =
        RunAndWait(zipTool(), arguments, kNoFocusWindow, zipTimeoutSeconds(), output, errorTail);
    // Counted whatever the exit code, since the time was spent either way.
    ++g_calls;
    g_waitNs += nowNs() - start;
    return code;
}

QString zipToolReason(const QByteArray& errors, const QByteArray& output) {
    for (const QByteArray& line : splitLines(errors)) {
        const QString text = QString::fromLocal8Bit(line).trimmed();
        if (!text.isEmpty())
            return text.left(200);
    }
    const QList<QByteArray> lines = splitLines(output);
    // A line starting with WARNING is taken as a heading, and the reason is the line after it; a
    // WARNING on the last line yields nothing.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines.at(i).startsWith("WARNING"))
            return QString::fromLocal8Bit(lines.at(i + 1)).trimmed().left(200);
    }
    return {};
}

ZipCost zipCost() {
    // Integer division truncates, so 1999999 ns becomes 1 ms.
    return {g_calls.load(), g_waitNs.load() / 1000000, g_checkNs.load() / 1000000};
}

// Only the outermost object on a thread records its start, while nested ones hold -1. The
// destructor adds time only for a start of zero or more, so an inner check is not counted twice.
ArchiveCheckTime::ArchiveCheckTime() : m_startNs(t_checkDepth++ == 0 ? nowNs() : -1) {}

ArchiveCheckTime::~ArchiveCheckTime() {
    --t_checkDepth;
    if (m_startNs >= 0)
        g_checkNs += nowNs() - m_startNs;
}
