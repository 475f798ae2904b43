/*
 * Reads the command-line options, then prints the status report. Exit status is 1 when the report
 * cannot be read, 3 when it lists problems and 0 otherwise.
 */
#include "app/StatusJob.h"

#include "app/HeadlessLog.h"
#include "service/StatusReport.h"

bool StatusJob::parse(const QStringList& args) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--json") && !m_json) {
            m_json = true;
        } else if (args[i] == QLatin1String("--max-age") && i + 1 < args.size()) {
            bool number = false;
            m_maxAgeHours = args[++i].toInt(&number);
            // A missing, non-numeric, zero or negative value rejects the whole command line:
            // "--max-age 0" fails, while "--max-age 12" sets 12 hours. A repeated --json also
            // fails.
            if (!number || m_maxAgeHours <= 0)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

int StatusJob::report() {
    StatusReport status;
    status.maxAgeHours = m_maxAgeHours;
    QString reason;
    if (!readStatusReport(status, reason)) {
        HeadlessLog::print(stderr, QStringLiteral("kestrun --status: ") + reason,
                           Severity::Failure);
        return 1;
    }
    const QString out = m_json ? QString::fromUtf8(status.json()) : status.text();
    HeadlessLog::print(stdout, out);
    return status.problems().isEmpty() ? 0 : 3;
}
