#pragma once

class QCoreApplication;

// A run without the window, for the operating system's scheduler and for tests:
// "--cycle" starts the service and runs the daily cycle at once, "--upload" starts it and
// runs the upload at once, "--help" explains them; "--stats" adds the statement count.
bool isHeadlessRun(int argc, char* argv[]);
// Returns the exit status: 0 when the run completed, non-zero when the service could not
// start or the arguments are wrong.
int runHeadless(QCoreApplication& app);
