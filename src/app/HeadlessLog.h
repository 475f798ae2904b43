#pragma once

#include "common/OperatorLog.h"

// The operator log of a headless run: each entry as one line on standard output (time,
// type and message separated by tabs), and the message in the text log as the window does.
class HeadlessLog : public OperatorLog {
  public:
    void writeFGLog(const QString& type, const QString& message) override;
    void dispElaMsg(const QString& text) override;

    // One line on standard output, in the form of an entry; nothing goes to the text log.
    static void printLine(const QString& type, const QString& message);
};
