#pragma once

#include "common/OperatorLog.h"

#include <QString>
#include <QStringList>

// The database of this folder's tests: its own name, so that it never meets the databases
// of other test programs that CTest may run at the same time.
inline const QString kTestDb = QStringLiteral("KDBTEST");

// Collects the operator-log entries ("type|message") while it lives.
class CollectingOperatorLog : public OperatorLog {
  public:
    CollectingOperatorLog() { install(this); }
    ~CollectingOperatorLog() override { install(nullptr); }
    void writeFGLog(const QString& type, const QString& message) override {
        entries << type + QLatin1Char('|') + message;
    }
    void dispElaMsg(const QString&) override {}
    QStringList entries;
};
