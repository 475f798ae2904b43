#pragma once

#include <QByteArray>

class QProcess;

// A program started with everything it starts in turn: ended together, so that no helper a
// tool started keeps running once the tool was killed or has ended. On Windows the program
// runs in a job object. On POSIX systems it leads a session and a process group of its own;
// on Linux this process is moreover its subreaper while it runs, so that a helper whose
// parent ended comes to this process instead of the system, and every such helper that
// carries the run's mark in its environment (also one that left the session with setsid) is
// ended too.
class ProcessGroup {
  public:
    // Before process starts.
    explicit ProcessGroup(QProcess& process);
    ~ProcessGroup();
    ProcessGroup(const ProcessGroup&) = delete;
    ProcessGroup& operator=(const ProcessGroup&) = delete;

    // Once process has started.
    void started();
    // Ends the program, when it still runs, and everything it started that is left.
    void endAll();

  private:
    QProcess& m_process;
    qint64 m_leader = 0;
    QByteArray m_mark;      // NAME=VALUE in the environment of the program and its helpers
    int m_wasSubreaper = 0; // restored at the end
    void* m_job = nullptr;  // the job object on Windows
};
