#include "service/StatusReport.h"

#include "common/Failure.h"
#include "common/Paths.h"
#include "common/ServiceSettings.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "items/ItemErrList.h"
#include "service/ExportLog.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kStamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kUploadType = QStringLiteral("SA");

// The days the daily cycle would still export: not 'OK', from the first business date on,
// never the head-office test store.
QList<StatusReport::WaitingDay> readWaitingDays() {
    QString sql = QStringLiteral("select storeid , opdate , remark from ERPLog ") +
                  QStringLiteral(" where Remark <> 'OK' ") +
                  QStringLiteral("   and storeid <> '總部測試' ");
    const QString beginDate = beginDateLimit();
    if (!beginDate.isEmpty())
        sql += QStringLiteral("   and opdate >= ") + QuotDate(beginDate);
    sql += QStringLiteral(" order by storeid , opdate ");
    QList<StatusReport::WaitingDay> days;
    for (Recordset rs = headOffice().execute(sql); !rs.atEnd(); rs.moveNext())
        days.append({rs.text(QStringLiteral("storeid")), rs.text(QStringLiteral("opdate")),
                     rs.text(QStringLiteral("remark"))});
    return days;
}

// The archives the upload would send: every non-empty zip of the SA folder.
QList<StatusReport::WaitingArchive> readWaitingArchives() {
    const QDir folder(joinPath(liveSettings().OrderDir, kUploadType));
    const QDateTime now = QDateTime::currentDateTime();
    QList<StatusReport::WaitingArchive> archives;
    for (const QFileInfo& file :
         folder.entryInfoList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name)) {
        if (file.size() > 0)
            archives.append({kUploadType, file.fileName(), file.lastModified().secsTo(now) / 3600});
    }
    return archives;
}

QJsonValue runJson(const RunRecord& run) {
    if (!run.isValid())
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("start"), run.start.toString(kStamp)},
                       {QStringLiteral("end"), run.end.toString(kStamp)},
                       {QStringLiteral("failures"), run.failures}};
}

QString runText(const QString& what, const RunRecord& run) {
    if (!run.isValid())
        return what + QStringLiteral(": none recorded\n");
    return what + QStringLiteral(": ") + run.start.toString(kStamp) + QStringLiteral(" to ") +
           run.end.toString(kStamp) + QStringLiteral(", ") + QString::number(run.failures) +
           QStringLiteral(" failures\n");
}

} // namespace

bool readStatusReport(StatusReport& report, QString& reason) {
    report.lastCycle = lastRun(QStringLiteral("cycle"));
    report.lastUpload = lastRun(QStringLiteral("upload"));
    report.waitingArchives = readWaitingArchives();
    LoadItemErr();
    report.itemsWithoutCode = static_cast<int>(ItemErrList::instance().rows().size());
    if (!ConnectServer(QStringLiteral("CNTR"), headOffice())) {
        reason = QStringLiteral("the head-office database CNTR cannot be reached on ") +
                 liveSettings().DataSource;
        return false;
    }
    try {
        report.waitingDays = readWaitingDays();
    } catch (const Failure& failure) {
        reason = QStringLiteral("the export log cannot be read: ") + failure.description();
        return false;
    }
    return true;
}

QString StatusReport::text() const {
    QString out =
        QStringLiteral("Store days not exported: ") + QString::number(waitingDays.size()) + u'\n';
    for (const WaitingDay& d : waitingDays)
        out += QStringLiteral("  ") + d.store + u' ' + d.date + u' ' +
               (d.remark.isEmpty() ? QStringLiteral("(waiting)") : d.remark) + u'\n';
    out += QStringLiteral("Archives not sent: ") + QString::number(waitingArchives.size()) + u'\n';
    for (const WaitingArchive& a : waitingArchives)
        out += QStringLiteral("  ") + a.type + u'/' + a.file + QStringLiteral(", ") +
               QString::number(a.ageHours) + QStringLiteral(" hours old\n");
    out += runText(QStringLiteral("Last cycle"), lastCycle);
    out += runText(QStringLiteral("Last upload"), lastUpload);
    out += QStringLiteral("Items without code: ") + QString::number(itemsWithoutCode) + u'\n';
    return out;
}

QByteArray StatusReport::json() const {
    QJsonArray days;
    for (const WaitingDay& d : waitingDays)
        days.append(QJsonObject{{QStringLiteral("store"), d.store},
                                {QStringLiteral("date"), d.date},
                                {QStringLiteral("remark"), d.remark}});
    QJsonArray archives;
    for (const WaitingArchive& a : waitingArchives)
        archives.append(QJsonObject{{QStringLiteral("type"), a.type},
                                    {QStringLiteral("file"), a.file},
                                    {QStringLiteral("ageHours"), a.ageHours}});
    const QJsonObject report{{QStringLiteral("waitingDays"), days},
                             {QStringLiteral("waitingArchives"), archives},
                             {QStringLiteral("lastCycle"), runJson(lastCycle)},
                             {QStringLiteral("lastUpload"), runJson(lastUpload)},
                             {QStringLiteral("itemsWithoutCode"), itemsWithoutCode}};
    return QJsonDocument(report).toJson(QJsonDocument::Compact) + '\n';
}
