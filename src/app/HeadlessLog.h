#pragma once

#include "common/OperatorLog.h"

// The operator log of a headless run: each entry as one line on standard output (time,
// type and message separated by tabs), and the message in the text log as the window does.
class HeadlessLog : public OperatorLog {
  public:
    void writeFGLog(const QString& type, const QString& message) override;
    void dispElaMsg(const QString& text) override;
};
