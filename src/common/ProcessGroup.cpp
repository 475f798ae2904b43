#include "common/ProcessGroup.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {

const QByteArray kMarkName = "KESTRUN_TOOL_RUN";

#ifdef Q_OS_LINUX
// What /proc says of a process: its state, parent, process group and session.
struct ProcessStat {
    char state = 0;
    qint64 parent = 0;
    qint64 group = 0;
    qint64 session = 0;
};

bool readStat(qint64 pid, ProcessStat& stat) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = file.readAll();
    // The command name in parentheses may hold anything: the fields follow its last ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 4 || fields.at(0).isEmpty())
        return false;
    stat.state = fields.at(0).at(0);
    stat.parent = fields.at(1).toLongLong();
    stat.group = fields.at(2).toLongLong();
    stat.session = fields.at(3).toLongLong();
    return true;
}

bool carriesMark(qint64 pid, const QByteArray& mark) {
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    return file.open(QIODevice::ReadOnly) && file.readAll().split('\0').contains(mark);
}

// Every process but this one, from /proc.
QList<qint64> processes() {
    const qint64 self = ::getpid();
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid && pid != self)
            found.append(pid);
    }
    return found;
}

// Ends what the program led by leader left: every process of its session or group, and every
// child of this process that carries the mark (under the subreaper a helper whose parent
// ended becomes a child of this process, also one that left the session). Each is killed and,
// once it is a child of this process, reaped; the helpers it leaves come here in turn.
void endHelpers(qint64 leader, const QByteArray& mark) {
    const qint64 self = ::getpid();
    QSet<qint64> killed;
    for (int round = 0; round < 2000; ++round) {
        bool pending = false;
        for (const qint64 pid : processes()) {
            ProcessStat stat;
            if (pid == leader || !readStat(pid, stat))
                continue;
            const bool dead = stat.state == 'Z';
            const bool child = stat.parent == self;
            const bool ours =
                stat.session == leader || stat.group == leader ||
                (child && (killed.contains(pid) || (!dead && carriesMark(pid, mark))));
            if (!ours)
                continue;
            if (!dead) {
                ::kill(pid_t(pid), SIGKILL);
                killed.insert(pid);
            } else if (child) {
                ::waitpid(pid_t(pid), nullptr, WNOHANG);
            }
            pending = true;
        }
        if (!pending)
            return;
        QThread::msleep(1);
    }
}
#endif

} // namespace

ProcessGroup::ProcessGroup(QProcess& process) : m_process(process) {
    m_mark = kMarkName + '=' + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kMarkName),
                       QString::fromLatin1(m_mark.mid(kMarkName.size() + 1)));
    process.setProcessEnvironment(environment);
#ifdef Q_OS_WIN
    m_job = CreateJobObjectW(nullptr, nullptr);
#else
    // In the child, before the program runs: the session and group are there before it can
    // start anything.
    process.setChildProcessModifier([] { ::setsid(); });
#endif
#ifdef Q_OS_LINUX
    ::prctl(PR_GET_CHILD_SUBREAPER, &m_wasSubreaper);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
}

ProcessGroup::~ProcessGroup() {
#ifdef Q_OS_WIN
    if (m_job)
        CloseHandle(static_cast<HANDLE>(m_job));
#endif
#ifdef Q_OS_LINUX
    ::prctl(PR_SET_CHILD_SUBREAPER, m_wasSubreaper);
#endif
}

void ProcessGroup::started() {
    m_leader = m_process.processId();
#ifdef Q_OS_WIN
    // What the program starts from now on runs in the job too.
    HANDLE process =
        OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(m_process.processId()));
    if (m_job && process)
        AssignProcessToJobObject(static_cast<HANDLE>(m_job), process);
    if (process)
        CloseHandle(process);
#endif
}

void ProcessGroup::endAll() {
    if (m_leader <= 0)
        return;
#ifdef Q_OS_WIN
    if (m_job)
        TerminateJobObject(static_cast<HANDLE>(m_job), 1);
#else
    ::kill(-pid_t(m_leader), SIGKILL);
#endif
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        // Its helpers come to this process only once it has ended.
        m_process.waitForFinished(-1);
    }
#ifdef Q_OS_LINUX
    endHelpers(m_leader, m_mark);
#endif
}
