/*
 * Builds the status report: readStatusReport fills a StatusReport from the run records, the data
 * folder's SA and *.bad archives, the item error list and two head-office queries.
 * StatusReport::problems() turns those fields into warning lines, and text() and json() each call
 * it, so both forms show the same status. The folder and item figures are gathered before the
 * database connection is tried, so a report that fails to connect still carries them. problems()
 * judges ages against now and maxAgeHours; readStatusReport sets now, while maxAgeHours keeps its
 * default of 26 unless the caller changes it.
 */
#include "service/StatusReport.h"

#include "common/Clock.h"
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

const QString kUploadType = QStringLiteral("SA");
// How far ahead of the clock a run's record may be: a clock put right by a few minutes is
// no jump.
constexpr qint64 kFutureSlackSeconds = 10 * 60;

// Never the head-office test store: nothing exports it.
QString notTestStore(const QString& prefix = QString()) {
    // The leading and trailing spaces let the clause sit between SQL words, and prefix qualifies
    // the column inside a join: "a." gives " a.storeid <> ... ".
    return QStringLiteral(" ") + prefix + QStringLiteral("storeid <> '總部測試' ");
}

// A business date as the program reads it ("2024/05/01", a time of day possibly after it)
// in the report's one date form, 2024-05-01.
QString reportDate(const QString& text) {
    // Only the first ten characters are parsed, so "2024/05/01 00:00:00" gives 2024-05-01; text
    // that does not parse as yyyy/MM/dd is returned unchanged rather than dropped.
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy/MM/dd"));
    return date.isValid() ? date.toString(Qt::ISODate) : text;
}

// The days the daily cycle would still export: not 'OK', from the first business date on,
// never the head-office test store.
QList<StatusReport::WaitingDay> readLoggedDays(const QString& beginDate) {
    // Every remark other than 'OK' counts, the empty one and a failure alike; the caller runs this
    // only once ERPLog is known to exist.
    QString sql = QStringLiteral("select storeid , opdate , remark from ERPLog ") +
                  QStringLiteral(" where Remark <> 'OK' ") + QStringLiteral("   and") +
                  notTestStore();
    // With no begin date limit, every logged day counts, however old.
    if (!beginDate.isEmpty())
        sql += QStringLiteral("   and opdate >= ") + QuotDate(beginDate);
    sql += QStringLiteral(" order by storeid , opdate ");
    QList<StatusReport::WaitingDay> days;
    // Each row becomes a day marked as in the export log, keeping its remark for the report.
    for (Recordset rs = headOffice().execute(sql); !rs.atEnd(); rs.moveNext())
        days.append({rs.text(QStringLiteral("storeid")),
                     reportDate(rs.text(QStringLiteral("opdate"))),
                     rs.text(QStringLiteral("remark")), true});
    return days;
}

// The store days of the POS check list that have no export-log row yet: the next cycle adds
// and exports them. Without the export log, every one of them. A day the join leaves without
// a row counts only when the cycle would not find one either: it asks for the row by the
// day's literal before it adds one.
QList<StatusReport::WaitingDay> readUnloggedDays(const QString& beginDate, bool exportLogExists) {
    // distinct yields each store day once, whatever number of m_check rows it has.
    QString sql = QStringLiteral("select distinct a.storeid as storeid , a.opdate as opdate "
                                 "from m_check a");
    // The left join with "b.opdate is null" keeps only the store days for which the join found no
    // ERPLog row.
    if (exportLogExists)
        sql += QStringLiteral(" left join erplog b on a.storeid = b.storeid and a.opdate = "
                              "b.opdate ") +
               QStringLiteral(" where b.opdate is null and") + notTestStore(QStringLiteral("a."));
    else
        sql += QStringLiteral(" where") + notTestStore(QStringLiteral("a."));
    if (!beginDate.isEmpty())
        sql += QStringLiteral(" and a.opdate >= ") + QuotDate(beginDate);
    sql += QStringLiteral(" order by a.storeid , a.opdate ");
    QList<StatusReport::WaitingDay> days;
    Connection& conn = headOffice();
    for (Recordset rs = conn.execute(sql); !rs.atEnd(); rs.moveNext()) {
        const QString storeID = rs.text(QStringLiteral("storeid"));
        const QString opDate = rs.text(QStringLiteral("opdate"));
        // The join compares column values, while hasExportLogRow asks by the day's literal, as the
        // cycle does; a day the literal finds is left out. Without an export log no lookup is
        // made, since the table is missing, and every day counts.
        if (!exportLogExists || !hasExportLogRow(conn, storeID, opDate))
            days.append({storeID, reportDate(opDate), QString(), false});
    }
    return days;
}

// The archives the upload would send: every non-empty zip of the SA folder.
QList<StatusReport::ArchiveFile> readWaitingArchives(const QString& dataFolder) {
    QList<StatusReport::ArchiveFile> archives;
    // Only the SA type folder is read for waiting archives; zips in other type folders are not
    // counted.
    const QDir folder(joinPath(dataFolder, kUploadType));
    for (const QFileInfo& file :
         folder.entryInfoList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name)) {
        // Zero-byte zips are skipped and never reported as waiting.
        if (file.size() > 0)
            archives.append({kUploadType, file.fileName(), file.lastModified()});
    }
    return archives;
}

// Damaged archives that a pack or an upload moved aside in their type folders.
QList<StatusReport::ArchiveFile> readBadArchives(const QString& dataFolder) {
    QList<StatusReport::ArchiveFile> archives;
    const QDir data(dataFolder);
    // Every subfolder is scanned, in name order, and *.bad files of any size are counted.
    for (const QString& type : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir folder(data.filePath(type));
        for (const QFileInfo& file :
             folder.entryInfoList({QStringLiteral("*.bad")}, QDir::Files, QDir::Name))
            archives.append({type, file.fileName(), file.lastModified()});
    }
    return archives;
}

qint64 hoursBetween(const QDateTime& from, const QDateTime& to) {
    // Integer division truncates: 89 minutes gives 1 hour, and a time ahead of the clock gives
    // zero or a negative count.
    return from.secsTo(to) / 3600;
}

QJsonObject timeJson(const QString& key, const QDateTime& t) {
    // Each time is written twice, as ISO text under key and as seconds since the epoch under key +
    // "Epoch", e.g. start and startEpoch.
    return {{key, isoTime(t)}, {key + QStringLiteral("Epoch"), t.toSecsSinceEpoch()}};
}

void add(QJsonObject& to, const QJsonObject& from) {
    // insert overwrites a key that to already holds.
    for (auto it = from.begin(); it != from.end(); ++it)
        to.insert(it.key(), it.value());
}

QJsonValue runJson(const RunRecord& run, const QDateTime& now) {
    // A missing record becomes JSON null, not an object, so readers of lastCycle and lastUpload
    // must test for null.
    if (!run.isValid())
        return QJsonValue::Null;
    QJsonObject o{{QStringLiteral("failures"), run.failures},
                  {QStringLiteral("ageHours"), hoursBetween(run.start, now)}};
    add(o, timeJson(QStringLiteral("start"), run.start));
    add(o, timeJson(QStringLiteral("end"), run.end));
    return o;
}

QJsonArray archivesJson(const QList<StatusReport::ArchiveFile>& archives, const QDateTime& now) {
    QJsonArray list;
    for (const StatusReport::ArchiveFile& a : archives) {
        QJsonObject o{{QStringLiteral("type"), a.type},
                      {QStringLiteral("file"), a.file},
                      {QStringLiteral("ageHours"), hoursBetween(a.modified, now)}};
        add(o, timeJson(QStringLiteral("modified"), a.modified));
        list.append(o);
    }
    return list;
}

QString runText(const QString& what, const RunRecord& run) {
    if (!run.isValid())
        return what + QStringLiteral(": none recorded\n");
    return what + QStringLiteral(": ") + isoTime(run.start) + QStringLiteral(" to ") +
           isoTime(run.end) + QStringLiteral(", ") + QString::number(run.failures) +
           QStringLiteral(" failures\n");
}

QString archivesText(const QString& what, const QList<StatusReport::ArchiveFile>& archives,
                     const QDateTime& now) {
    // A header with the count, then one indented line per archive; an empty list gives just the
    // header with 0.
    QString out = what + QStringLiteral(": ") + QString::number(archives.size()) + u'\n';
    for (const StatusReport::ArchiveFile& a : archives)
        out += QStringLiteral("  ") + a.type + u'/' + a.file + QStringLiteral(", ") +
               QString::number(hoursBetween(a.modified, now)) + QStringLiteral(" hours old\n");
    return out;
}

// What is wrong with the last run of a kind: none, too old, or work left undone.
void runProblems(const QString& kind, const RunRecord& run, const StatusReport& r,
                 QStringList& problems) {
    if (!run.isValid()) {
        problems.append(QStringLiteral("no ") + kind + QStringLiteral(" has run"));
        return;
    }
    // A run recorded ahead of the clock (which ran ahead, then was set back) is no proof of a
    // recent run: it would read as recent until the clock caught up with it.
    const QDateTime latest = run.end.isValid() && run.end > run.start ? run.end : run.start;
    // Example: at 08:00, a record at 08:05 is 300 s ahead, within the 600 s slack, and passes; one
    // at 08:15 is 900 s ahead and is reported. A record found ahead skips the age check.
    if (r.now.secsTo(latest) > kFutureSlackSeconds)
        problems.append(QStringLiteral("the last ") + kind + QStringLiteral(" is recorded at ") +
                        isoTime(latest) +
                        QStringLiteral(", ahead of the clock (時間在未來): the clock ran ahead or "
                                       "was set back; check it and that the runs happen"));
    else if (run.start.secsTo(r.now) > qint64(r.maxAgeHours) * 3600)
        problems.append(QStringLiteral("the last ") + kind + QStringLiteral(" started ") +
                        QString::number(hoursBetween(run.start, r.now)) +
                        QStringLiteral(" hours ago (--max-age ") + QString::number(r.maxAgeHours) +
                        QStringLiteral(")"));
    // Failures are checked apart from the time checks, so one run can give two lines.
    if (run.failures > 0)
        problems.append(QStringLiteral("the last ") + kind + QStringLiteral(" left ") +
                        QString::number(run.failures) +
                        QStringLiteral(" pieces of work undone (see kestrun.LOG and kestrun.ERR)"));
}

} // namespace

bool readStatusReport(StatusReport& report, QString& reason) {
    // now is taken once, and every age in the report is measured against it.
    report.now = QDateTime::currentDateTime();
    report.lastCycle = lastRun(QStringLiteral("cycle"));
    report.lastUpload = lastRun(QStringLiteral("upload"));
    report.dataFolder = liveSettings().OrderDir;
    // When the folder is missing, both archive lists stay empty and problems() reports the folder
    // instead.
    report.dataFolderExists = DirExists(report.dataFolder);
    if (report.dataFolderExists) {
        report.waitingArchives = readWaitingArchives(report.dataFolder);
        report.badArchives = readBadArchives(report.dataFolder);
    }
    // The item error list is loaded before its rows are counted.
    LoadItemErr();
    report.itemsWithoutCode = static_cast<int>(ItemErrList::instance().rows().size());
    ConnectFailure why;
    // On a failed connection the function returns false with the cause and driver text; the fields
    // filled so far stay filled, and waitingDays and exportLogExists are left as they were.
    if (!ConnectServer(QStringLiteral("CNTR"), headOffice(), &why)) {
        reason = QStringLiteral("the head-office database CNTR cannot be reached on ") +
                 databaseServerAddress() + QStringLiteral(": ") + why.cause +
                 (why.driverText.isEmpty() ? QString() : QStringLiteral(": ") + why.driverText);
        return false;
    }
    try {
        // A Failure thrown by any query here ends the read with its description; if the unlogged
        // query throws, waitingDays already holds the logged days.
        const QString beginDate = beginDateLimit();
        report.exportLogExists = DBTableExists(&headOffice(), QStringLiteral("ERPLog"));
        if (report.exportLogExists)
            report.waitingDays = readLoggedDays(beginDate);
        // += appends the unlogged days after the logged ones, each part ordered by store and date.
        report.waitingDays += readUnloggedDays(beginDate, report.exportLogExists);
    } catch (const Failure& failure) {
        reason = QStringLiteral("the export log cannot be read: ") + failure.description();
        return false;
    }
    return true;
}

QStringList StatusReport::problems() const {
    QStringList problems;
    // The checks are independent, and their lines always come in this order.
    if (!dataFolderExists)
        problems.append(QStringLiteral("the data folder ") + dataFolder +
                        QStringLiteral(" does not exist or is not a folder"));
    // A missing export log stands for no cycle, so the cycle's age is not checked; the upload is
    // still judged on its own record.
    if (!exportLogExists)
        problems.append(QStringLiteral("no cycle has run: the export log ERPLog does not exist"));
    else
        runProblems(QStringLiteral("cycle"), lastCycle, *this, problems);
    runProblems(QStringLiteral("upload"), lastUpload, *this, problems);
    // Only counts are given here; text() and json() list the days and archives themselves.
    if (!waitingDays.isEmpty())
        problems.append(QString::number(waitingDays.size()) +
                        QStringLiteral(" store days not exported"));
    if (!waitingArchives.isEmpty())
        problems.append(QString::number(waitingArchives.size()) +
                        QStringLiteral(" archives not sent"));
    if (!badArchives.isEmpty())
        problems.append(QString::number(badArchives.size()) +
                        QStringLiteral(" damaged archives set aside (*.bad): look at them, then "
                                       "remove them"));
    return problems;
}

QString StatusReport::text() const {
    QString out = QStringLiteral("Data folder: ") + dataFolder + u'\n';
    out +=
        QStringLiteral("Store days not exported: ") + QString::number(waitingDays.size()) + u'\n';
    // A day not in the log says so; a logged day with an empty remark reads "(waiting)"; otherwise
    // the remark itself is shown.
    for (const WaitingDay& d : waitingDays)
        out += QStringLiteral("  ") + d.store + u' ' + d.date + u' ' +
               (!d.inExportLog       ? QStringLiteral("(not in the export log yet)")
                : d.remark.isEmpty() ? QStringLiteral("(waiting)")
                                     : d.remark) +
               u'\n';
    out += archivesText(QStringLiteral("Archives not sent"), waitingArchives, now);
    out += archivesText(QStringLiteral("Damaged archives set aside"), badArchives, now);
    out += runText(QStringLiteral("Last cycle"), lastCycle);
    out += runText(QStringLiteral("Last upload"), lastUpload);
    out += QStringLiteral("Items without code: ") + QString::number(itemsWithoutCode) + u'\n';
    const QStringList found = problems();
    // Status is OK only when problems() is empty, followed by one indented line per problem.
    out += QStringLiteral("Status: ") +
           (found.isEmpty() ? QStringLiteral("OK") : QStringLiteral("WARNING")) + u'\n';
    for (const QString& problem : found)
        out += QStringLiteral("  ") + problem + u'\n';
    return out;
}

QByteArray StatusReport::json() const {
    QJsonArray days;
    for (const WaitingDay& d : waitingDays)
        days.append(QJsonObject{{QStringLiteral("store"), d.store},
                                {QStringLiteral("date"), d.date},
                                {QStringLiteral("remark"), d.remark},
                                {QStringLiteral("inExportLog"), d.inExportLog}});
    const QStringList found = problems();
    // status is lower-case here, unlike text()'s OK and WARNING.
    QJsonObject report{{QStringLiteral("schemaVersion"), kSchemaVersion},
                       {QStringLiteral("status"),
                        found.isEmpty() ? QStringLiteral("ok") : QStringLiteral("warning")},
                       {QStringLiteral("problems"), QJsonArray::fromStringList(found)},
                       {QStringLiteral("maxAgeHours"), maxAgeHours},
                       {QStringLiteral("dataFolder"), dataFolder},
                       {QStringLiteral("waitingDays"), days},
                       {QStringLiteral("waitingArchives"), archivesJson(waitingArchives, now)},
                       {QStringLiteral("badArchives"), archivesJson(badArchives, now)},
                       {QStringLiteral("lastCycle"), runJson(lastCycle, now)},
                       {QStringLiteral("lastUpload"), runJson(lastUpload, now)},
                       {QStringLiteral("itemsWithoutCode"), itemsWithoutCode}};
    add(report, timeJson(QStringLiteral("generated"), now));
    // Compact JSON ending in a newline keeps each report on one line.
    return QJsonDocument(report).toJson(QJsonDocument::Compact) + '\n';
}
