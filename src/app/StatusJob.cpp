#include "app/StatusJob.h"

#include "service/StatusReport.h"

#include <cstdio>

bool StatusJob::parse(const QStringList& args) {
    m_json = args == QStringList{QStringLiteral("--json")};
    return args.isEmpty() || m_json;
}

int StatusJob::report() {
    StatusReport status;
    QString reason;
    if (!readStatusReport(status, reason)) {
        std::fputs((QStringLiteral("kestrun --status: ") + reason + u'\n').toUtf8().constData(),
                   stderr);
        return 1;
    }
    const QByteArray out = m_json ? status.json() : status.text().toUtf8();
    std::fputs(out.constData(), stdout);
    std::fflush(stdout);
    return status.somethingWaits() ? 3 : 0;
}
