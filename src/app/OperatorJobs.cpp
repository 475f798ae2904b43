#include "app/OperatorJobs.h"

#include "app/CommandLineDate.h"
#include "common/Failure.h"
#include "common/JobOutcome.h"
#include "common/Paths.h"
#include "common/RunOutcome.h"
#include "common/WarningBox.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "items/ItemCodes.h"
#include "service/ReExport.h"
#include "service/Service.h"

#include <QFileInfo>
#include <cstdio>

namespace {

// Says which argument is wrong; the run then shows the usage text and ends with status 2.
bool usageError(const QString& job, const QString& reason) {
    std::fputs(
        (QStringLiteral("kestrun ") + job + QStringLiteral(": ") + reason + QStringLiteral("\n"))
            .toUtf8()
            .constData(),
        stderr);
    return false;
}

} // namespace

bool ReExportJob::parse(const QStringList& args) {
    const QString job = QStringLiteral("--reexport");
    bool dateGiven = false;
    bool storeGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const bool hasValue = i + 1 < args.size() && !args.at(i + 1).startsWith(u'-');
        if (arg == QStringLiteral("--date") && hasValue && !dateGiven) {
            m_date = commandLineDate(args.at(++i));
            if (!m_date.isValid())
                return usageError(job, QStringLiteral("--date needs a date YYYY-MM-DD"));
            dateGiven = true;
        } else if (arg == QStringLiteral("--store") && hasValue && !storeGiven) {
            m_storeID = args.at(++i).trimmed();
            if (m_storeID.isEmpty())
                return usageError(job, QStringLiteral("--store needs a store identifier"));
            storeGiven = true;
        } else if (arg == QStringLiteral("--all-stores") && !storeGiven) {
            storeGiven = true;
        } else if (arg == QStringLiteral("--orders-only") && !m_ordersOnly) {
            m_ordersOnly = true;
        } else {
            return usageError(job, QStringLiteral("unexpected argument ") + arg);
        }
    }
    if (!dateGiven)
        return usageError(job, QStringLiteral("--date YYYY-MM-DD is missing"));
    if (!storeGiven)
        return usageError(job, QStringLiteral("--store ID or --all-stores is missing"));
    // The customer orders are exported for every store; a store given with them would
    // promise a choice that is not made.
    if (m_ordersOnly && !m_storeID.isEmpty())
        return usageError(job, QStringLiteral("--orders-only goes with --all-stores"));
    return true;
}

namespace {

// Whether storeID names a row of the store table; a failed look-up counts as unknown.
bool isKnownStore(const QString& storeID) {
    bool known = false;
    trapFailure(QStringLiteral("cmdExportData_Click"), Record::Log, [&] {
        known = !headOffice()
                     .execute(QStringLiteral("select storeid from store where storeid = ") +
                              SqlQuote(storeID))
                     .atEnd();
    });
    return known;
}

} // namespace

void ReExportJob::run(Service& service) {
    // Only the database knows the stores: this argument is checked once the service runs.
    if (!m_storeID.isEmpty() && !isKnownStore(m_storeID)) {
        usageError(QStringLiteral("--reexport"),
                   QStringLiteral("no store ") + m_storeID + QStringLiteral(" in the store table"));
        noteRunUsageError();
        return;
    }
    service.runWithoutTicks([this] {
        JobOutcome told;
        if (!reExportDate(m_date, m_storeID, m_ordersOnly, &told))
            noteRunFailure();
        // What the window's box would say goes where a headless run's warnings go.
        if (!told.box.isEmpty())
            WarningBox::current().show(told.box);
    });
}

bool ImportItemCodesJob::parse(const QStringList& args) {
    const QString job = QStringLiteral("--import-item-codes");
    if (args.size() != 1)
        return usageError(job, QStringLiteral("needs exactly one FILE"));
    // Made absolute now: the run changes into the program folder before it reads the file.
    m_file = QFileInfo(args.first()).absoluteFilePath();
    // Only a missing name is a usage error: what is there but no plain file (a folder, a
    // pipe, a device) is refused by the import itself, by name.
    if (!QFileInfo::exists(m_file))
        return usageError(job, QStringLiteral("no such file ") + args.first());
    return true;
}

void ImportItemCodesJob::run(Service& service) {
    service.runWithoutTicks([this] {
        if (!ImportItemData(m_file))
            noteRunFailure();
    });
}
