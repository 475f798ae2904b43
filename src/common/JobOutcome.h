#pragma once

#include <QString>

// How an operator's job ended, in the operator's words: the status line's last word and,
// when there is more to read, a box. One value, so that a job hands its end to the window
// whole and the window shows it in one place.
struct JobOutcome {
    QString status; // the status line; empty: left as it is
    QString box;    // a message box when not empty
    QString boxTitle = QStringLiteral("訊息視窗");
};

// A job that failed: what did not get done, and why in the operator's words (the pointer to
// the error log when the failure had no words of its own). The status line and a box say
// both.
JobOutcome failedJob(const QString& what, const QString& words);
