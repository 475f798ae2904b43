#pragma once

class QCoreApplication;

// A run without the window, for the operating system's scheduler and for tests: any
// argument asks for one (the jobs are listed by "--help"; an unknown one is a usage error).
bool isHeadlessRun(int argc, char* argv[]);
// Whether the window has a display to open on. False on an X11 or Wayland system without
// one (Qt would abort), after one line on standard error that names the headless jobs. Until
// windowSystemOpened(), a display that is named but does not answer ends the process the
// same way, with status 1.
bool windowCanOpen();
void windowSystemOpened();
// Returns the exit status: 0 done, 1 the service could not start, 2 usage error, 3 done
// with failures.
int runHeadless(QCoreApplication& app);
