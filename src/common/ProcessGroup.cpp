#include "common/ProcessGroup.h"

#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

ProcessGroup::ProcessGroup(QProcess& process) : m_process(process) {
#ifdef Q_OS_WIN
    m_job = CreateJobObjectW(nullptr, nullptr);
#else
    // In the child, before the program runs: the group is there before it can start anything.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
}

ProcessGroup::~ProcessGroup() {
#ifdef Q_OS_WIN
    if (m_job)
        CloseHandle(static_cast<HANDLE>(m_job));
#endif
}

void ProcessGroup::started() {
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

void ProcessGroup::kill() {
#ifdef Q_OS_WIN
    if (m_job && TerminateJobObject(static_cast<HANDLE>(m_job), 1))
        return;
#else
    const pid_t leader = pid_t(m_process.processId());
    if (leader > 0 && ::kill(-leader, SIGKILL) == 0)
        return;
#endif
    m_process.kill();
}
