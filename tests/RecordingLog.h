#pragma once

#include "QStringPrinter.h"

#include "common/Logs.h"
#include "common/OperatorLog.h"

#include <QList>
#include <QString>
#include <functional>

// An operator log that keeps its entries for the test to read, installed for the life of
// the object; like the window's, it copies each message into the text log. onEntry runs
// inside the writing code, so a test can act in the middle of it.
class RecordingLog : public OperatorLog {
  public:
    struct Entry {
        QString type;
        QString message;
    };

    RecordingLog() { OperatorLog::install(this); }
    ~RecordingLog() override { OperatorLog::install(nullptr); }
    RecordingLog(const RecordingLog&) = delete;
    RecordingLog& operator=(const RecordingLog&) = delete;

    void writeFGLog(const QString& type, const QString& message) override {
        entries.append({type, message});
        WriteLog(message);
        if (onEntry)
            onEntry(type, message);
    }
    void dispElaMsg(const QString& text) override { status.append(text); }
    void setStatusText(const QString& text) override { statusText.append(text); }

    int count(const QString& type, const QString& message) const {
        int n = 0;
        for (const Entry& e : entries)
            n += (e.type == type && e.message == message) ? 1 : 0;
        return n;
    }
    QStringList messages(const QString& type) const {
        QStringList found;
        for (const Entry& e : entries)
            if (e.type == type)
                found.append(e.message);
        return found;
    }

    QList<Entry> entries;
    QStringList status;     // DispElaMsg, with the flash
    QStringList statusText; // the status line's text set without it (progress counters)
    std::function<void(const QString&, const QString&)> onEntry;
};
