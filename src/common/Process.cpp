#include "common/Process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// The start failure is returned as the platform's object-error base plus "File not found".
constexpr long kObjectErrorBase = -2147221504L;
constexpr long kFileNotFound = 53;
// A child that did not end by itself (killed, crashed) has no exit code of its own.
constexpr long kEndedBySignal = -1;

} // namespace

long RunAndWait(const QString& program, const QStringList& arguments, int windowStyle,
                int timeoutSeconds, QByteArray* output) {
    if (windowStyle < 0 || windowStyle > 6)
        windowStyle = 6;
    QProcess process;
#ifdef Q_OS_WIN
    process.setCreateProcessArgumentsModifier([windowStyle](QProcess::CreateProcessArguments* a) {
        a->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        a->startupInfo->wShowWindow = WORD(windowStyle == 6 ? SW_SHOWMINNOACTIVE : windowStyle);
    });
#else
    Q_UNUSED(windowStyle);
#endif
    if (output) {
        output->clear();
        process.setStandardErrorFile(QProcess::nullDevice());
    } else {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardOutputFile(QProcess::nullDevice());
    }
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return kObjectErrorBase + kFileNotFound;
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    // waitForFinished is false also for a child whose end the events in between have
    // already handled: the state tells the two apart. Short waits: a click is answered
    // within one of them.
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(10)) {
        if (output)
            output->append(process.readAllStandardOutput());
        if (timeoutSeconds > 0 && clock.elapsed() >= qint64(timeoutSeconds) * 1000) {
            timedOut = true;
            process.kill();
            process.waitForFinished(-1);
            break;
        }
        letEventsRun();
    }
    if (output)
        output->append(process.readAllStandardOutput());
    if (timedOut)
        return kRunTimedOut;
    if (process.exitStatus() != QProcess::NormalExit)
        return kEndedBySignal;
    return process.exitCode();
}

void WaitSeconds(float seconds) {
    QThread::msleep(static_cast<unsigned long>(seconds * 1000.0f));
}

namespace {
int g_eventsRunDepth = 0;
}

void letEventsRun() {
    if (!QCoreApplication::instance())
        return;
    ++g_eventsRunDepth;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --g_eventsRunDepth;
}

bool insideLetEventsRun() {
    return g_eventsRunDepth > 0;
}
