#include "common/Process.h"

#include "common/ProcessGroup.h"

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
                int timeoutSeconds, QByteArray* output, QByteArray* errorTail) {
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
    if (output)
        output->clear();
    else
        process.setStandardOutputFile(QProcess::nullDevice());
    if (errorTail)
        errorTail->clear();
    else
        process.setStandardErrorFile(QProcess::nullDevice());
    const auto collect = [&] {
        if (output)
            output->append(process.readAllStandardOutput());
        if (errorTail) {
            errorTail->append(process.readAllStandardError());
            if (errorTail->size() > kErrorTailBytes)
                errorTail->remove(0, errorTail->size() - kErrorTailBytes);
        }
    };
    ProcessGroup group(process);
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return kObjectErrorBase + kFileNotFound;
    group.started();
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    // waitForFinished is false also for a child whose end the events in between have
    // already handled: the state tells the two apart. Short waits: a click is answered
    // within one of them.
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(10)) {
        collect();
        if (timeoutSeconds > 0 && clock.elapsed() >= qint64(timeoutSeconds) * 1000) {
            timedOut = true;
            group.endAll();
            process.waitForFinished(-1);
            break;
        }
        letEventsRun();
    }
    // Helpers the program left running, after its end as after a time-out.
    group.endAll();
    collect();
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
