/*
 * Parses the --invoices options into two dates and a store list, then runs the invoice export with
 * a log that prints its status-line messages as entries of type 發票轉出. A closing line follows
 * unless the export stopped.
 */
#include "app/InvoiceJob.h"

#include "app/CommandLineDate.h"

#include "app/HeadlessLog.h"
#include "export/InvoiceExport.h"

#include <QHash>
#include <cstdio>

namespace {

const QString kType = QStringLiteral("發票轉出");

// The job's log: what the window shows on its status line becomes a line as well.
class InvoiceJobLog : public HeadlessLog {
  public:
    void dispElaMsg(const QString& text) override { printLine(kType, text); }
};

// The log of the job for the life of the object; the run's own log afterwards.
class InstalledLog {
  public:
    // Keeps the log that was current, to put it back when this object ends.
    explicit InstalledLog(OperatorLog& log) : m_before(OperatorLog::current()) {
        OperatorLog::install(&log);
    }
    // Runs on every exit from run, an exception included, so the run's own log returns.
    ~InstalledLog() { OperatorLog::install(&m_before); }
    InstalledLog(const InstalledLog&) = delete;
    InstalledLog& operator=(const InstalledLog&) = delete;

  private:
    OperatorLog& m_before;
};

} // namespace

bool InvoiceJob::parse(const QStringList& args) {
    QHash<QString, QString> values;
    // Options come in pairs, each at most once: "--from 2024-01-01 --to" fails because --to has no
    // value, and a repeated --from fails as well.
    for (qsizetype i = 0; i < args.size(); i += 2) {
        const QString& option = args[i];
        const bool known = option == QLatin1String("--from") || option == QLatin1String("--to") ||
                           option == QLatin1String("--stores");
        if (!known || values.contains(option) || i + 1 >= args.size())
            return false;
        values.insert(option, args[i + 1]);
    }
    // A missing option gives an empty text and so a null date, which invoiceRequestProblem is left
    // to judge.
    m_from = commandLineDate(values.value(QStringLiteral("--from")));
    m_to = commandLineDate(values.value(QStringLiteral("--to")));
    m_stores.clear();
    // "A,,B" and a trailing comma are refused, " A " becomes "A", and a missing --stores splits
    // into one empty item and is refused too.
    for (const QString& store : values.value(QStringLiteral("--stores")).split(QLatin1Char(','))) {
        if (store.trimmed().isEmpty())
            return false;
        m_stores.append(store.trimmed());
    }
    const QString problem = invoiceRequestProblem(m_from, m_to, m_stores);
    if (!problem.isEmpty()) {
        // Written directly to standard error, followed by a newline, and the run then ends with
        // the usage status.
        std::fputs((problem + QLatin1Char('\n')).toUtf8().constData(), stderr);
        return false;
    }
    return true;
}

void InvoiceJob::run(Service&) {
    InvoiceJobLog log;
    InstalledLog installed(log);
    const InvoiceOutcome outcome = ExportInvoices(m_from, m_to, m_stores);
    if (outcome != InvoiceOutcome::Stopped)
        HeadlessLog::printLine(kType, invoiceDoneMessage(outcome));
}
