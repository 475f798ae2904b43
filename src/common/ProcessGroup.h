#pragma once

class QProcess;

// A program started with everything it starts in turn: ended together, so that no helper a
// tool started keeps running after the tool was killed. On POSIX systems the program leads a
// process group of its own; on Windows it runs in a job object.
class ProcessGroup {
  public:
    // Before process starts.
    explicit ProcessGroup(QProcess& process);
    ~ProcessGroup();
    ProcessGroup(const ProcessGroup&) = delete;
    ProcessGroup& operator=(const ProcessGroup&) = delete;

    // Once process has started.
    void started();
    // Kills the program and everything of its group that still runs.
    void kill();

  private:
    QProcess& m_process;
    void* m_job = nullptr; // the job object on Windows
};
