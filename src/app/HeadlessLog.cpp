/*
 * Prints the console of a headless run: plain lines, or in journal mode lines led by a priority.
 * Reasons of a failure are collected and printed after the next entry, or by a two-second
 * single-shot timer when no entry follows.
 */
#include "app/HeadlessLog.h"

#include "common/Clock.h"
#include "common/Logs.h"

#include <QRegularExpression>

namespace {

// Process-wide, shared by the static print and by every instance.
bool g_journal = false;
constexpr int kReasonWaitMs = 2000;

// The "<N>" prefix gives the journal the priority: 3 error, 4 warning, 6 informational.
const char* priority(Severity severity) {
    switch (severity) {
    case Severity::Failure:
        return "<3>";
    case Severity::Undone:
        return "<4>";
    case Severity::Info:
        break;
    }
    return "<6>";
}

} // namespace

HeadlessLog::HeadlessLog() {
    m_reasonTimer.setSingleShot(true);
    // The timer needs the event loop to run; otherwise reasons wait for the next entry or the
    // destructor.
    QObject::connect(&m_reasonTimer, &QTimer::timeout, [this] { flushReasons(); });
}

HeadlessLog::~HeadlessLog() {
    flushReasons();
}

void HeadlessLog::setJournal(bool on) {
    g_journal = on;
}

bool HeadlessLog::journal() {
    return g_journal;
}

void HeadlessLog::print(FILE* stream, const QString& text, Severity severity) {
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    // "a\nb\n" splits into "a", "b" and "", and the trailing empty part is dropped so no blank
    // line prints; an empty text still prints one empty line.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    QByteArray out;
    for (const QString& line : std::as_const(lines))
        out += (g_journal ? priority(severity) : "") + line.toUtf8() + '\n';
    std::fputs(out.constData(), stream);
    std::fflush(stream);
}

void HeadlessLog::printLine(const QString& type, const QString& message, Severity severity) {
    // An entry is one line, whatever its message holds.
    static const QRegularExpression lineEnds(QStringLiteral("[\r\n]+"));
    print(stdout,
          localNow().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + QLatin1Char('\t') + type +
              QLatin1Char('\t') + QString(message).replace(lineEnds, QStringLiteral(" ")),
          severity);
}

void HeadlessLog::writeFGLog(const QString& type, const QString& message) {
    writeEntry(type, message, Severity::Info);
}

void HeadlessLog::writeEntry(const QString& type, const QString& message, Severity severity) {
    // An entry of no severity first flushes older reasons so they are not taken for its own; a
    // failure or undone entry prints first and its reasons follow.
    if (severity == Severity::Info)
        flushReasons();
    printLine(type, message, severity);
    WriteLog(message);
    flushReasons();
}

void HeadlessLog::noteReason(const QString& reason) {
    const QString line = asOneLine(reason);
    // Outside journal mode reasons are dropped here; show prints warnings straight to standard
    // error instead.
    if (!g_journal || line.isEmpty())
        return;
    m_reasons.append(line);
    // Restarting the timer pushes the deadline two seconds past the latest reason.
    m_reasonTimer.start(kReasonWaitMs);
}

void HeadlessLog::flushReasons() {
    m_reasonTimer.stop();
    // exchange empties the list before printing, so a second call never prints the same reason
    // twice.
    for (const QString& reason : std::exchange(m_reasons, {}))
        print(stdout, QStringLiteral("  ") + reason, Severity::Failure);
}

void HeadlessLog::dispElaMsg(const QString&) {
    // No status line without the window; the operator-log entries carry the messages.
}

void HeadlessLog::show(const QString& text) {
    // In the journal a warning is the reason of the failure whose entry comes next.
    if (g_journal)
        noteReason(text);
    else
        print(stderr, text);
}
