#pragma once

class QCoreApplication;

// A run without the window, for the operating system's scheduler and for tests: any
// argument asks for one (the jobs are listed by "--help"; an unknown one is a usage error).
bool isHeadlessRun(int argc, char* argv[]);
// Returns the exit status: 0 done, 1 the service could not start, 2 usage error, 3 done
// with failures.
int runHeadless(QCoreApplication& app);
