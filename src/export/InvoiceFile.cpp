/*
 * Builds the fixed-width invoice lines of each POS in memory as code page 950 bytes and puts
 * changed files on disk with saveInvoiceFiles. InvoicePosFiles takes a POS's invoices in number
 * order through add(). Consecutive valid invoices of one day and track join a run, a voided
 * invoice becomes a void line at once, and a closed run becomes a summary line carrying its NT
 * amount from GetNTAmt. All lines go into the shared InvoiceExportFiles, whose content, unsaved
 * and written sets tie together every POS of one export. A line whose byte width or amounts are
 * off is still written, but it is counted and logged for checking.
 */
#include "export/InvoiceFile.h"

#include "common/Cp950.h"
#include "common/Failure.h"
#include "common/Logs.h"
#include "common/OperatorLog.h"
#include "common/Paths.h"
#include "common/TextFile.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/FieldText.h"
#include "export/TxnFormat.h"

#include <cmath>

namespace {

// Void line bytes: 5 leader + 8 tax ID + 10 POS + 5 period + 2 track + 2 day + 8 digits = 40. A
// line of any other length still goes out, but counts as a line to check.
constexpr int kVoidWidth = 40;
// Summary line bytes: 5 + 8 + 10 + 3 year + 2 month + 2 track + 2 day + 2 sequence + 8 first + 8
// last + 12 net + 12 NT = 74.
constexpr int kSummaryWidth = 74;
const QString kLeader = QStringLiteral("00000");

// In code page 950 a byte of 0x81 or above starts a two-byte character, so PadText steps over both
// bytes together.
bool isLeadByte(char byte) {
    return static_cast<unsigned char>(byte) >= 0x81;
}

// An invoice number is split at its third character: "AB12345678" gives track "AB" and digits
// "12345678".
QString digitsOf(const QString& invNo) {
    return invNo.mid(2);
}
QString trackOf(const QString& invNo) {
    return invNo.left(2);
}
QString dayOf(const QDate& date) {
    return date.toString(QStringLiteral("dd"));
}

// The amounts written to the summary must be whole and not negative; otherwise the line is counted
// as one to check.
bool isWholeAndNotNegative(double amount) {
    return amount >= 0 && std::floor(amount) == amount;
}

} // namespace

// Keeps whole characters only: with width 3 and two two-byte characters, the first is kept (2
// bytes) and one space follows.
QString PadText(const QString& value, int width) {
    const QByteArray bytes = toCp950(value);
    qsizetype used = 0;
    while (used < bytes.size()) {
        const qsizetype size = isLeadByte(bytes.at(used)) ? 2 : 1;
        if (used + size > width)
            break;
        used += size;
    }
    return fromCp950(bytes.left(used)) + QString(width - used, QLatin1Char(' '));
}

QString PadZeros(const QString& value, int width) {
    // Zeros are counted in characters after the byte cut: "123" at width 12 gives "000000000123".
    const QString cut = fromCp950(toCp950(value).left(width));
    return QString(std::max<qsizetype>(0, width - cut.size()), QLatin1Char('0')) + cut;
}

double GetNTAmt(const QString& first, const QString& last, bool* ok) {
    double amount = 0;
    const bool done = trapFailure(QStringLiteral("GetNTAmt"), Record::Log, [&] {
        // The check numbers of the invoices first, then their lines: the invoice table and
        // the order lines may be under different collations, so each column is compared
        // with literals, never with the other.
        Connection& conn = storeConnection();
        QStringList checks;
        for (Recordset rs = conn.execute(QStringLiteral("select distinct checkno from invoice ") +
                                         QStringLiteral(" where invno >= ") + SqlQuote(first) +
                                         QStringLiteral(" and invno <= ") + SqlQuote(last));
             !rs.atEnd(); rs.moveNext()) {
            // Null check numbers are skipped; the others are quoted for the in-list.
            if (!rs.value(QStringLiteral("checkno")).isNull())
                checks.append(SqlQuote(rs.text(QStringLiteral("checkno"))));
        }
        checks.removeDuplicates();
        // Invoices without check numbers give an NT amount of 0 with ok true, and the second query
        // is not run.
        if (checks.isEmpty())
            return;
        Recordset rs = conn.execute(QStringLiteral("select sum(amt) as sumAmt from orderi ") +
                                    QStringLiteral(" where refcheckno in ( ") +
                                    checks.join(QStringLiteral(" , ")) + QStringLiteral(" )") +
                                    QStringLiteral(" and itemtype = 'NT' "));
        if (!rs.atEnd())
            amount = std::round(readNumber(rs.text(QStringLiteral("SumAmt"))));
    });
    if (ok)
        *ok = done;
    // A failed query gives 0, whatever was summed before the failure.
    return done ? amount : 0;
}

QString invoicePeriod(const QString& invMonth) {
    bool isNumber = false;
    const int year = invMonth.left(4).toInt(&isNumber);
    if (!isNumber)
        throw Failure(13, QStringLiteral("Type mismatch: InvMonth ") + invMonth);
    // "202401" gives 2024 - 1911 = 113, padded to three digits, followed by the last two
    // characters "01".
    return QStringLiteral("%1").arg(year - 1911, 3, 10, QLatin1Char('0')) + invMonth.right(2);
}

void saveInvoiceFiles(InvoiceExportFiles& files) {
    // The loop iterates over a copy because it removes names from unsaved as it goes.
    const QSet<QString> changed = files.unsaved;
    for (const QString& file : changed) {
        TextFile out(file, TextFile::Replace);
        out.write(files.content.value(file));
        out.close();
        // A file moves from unsaved to saved only after its close has succeeded.
        files.unsaved.remove(file);
        files.saved.insert(file);
    }
}

InvoicePosFiles::InvoicePosFiles(InvoiceExportFiles& files, const QString& storeID,
                                 const QString& taxID, const QString& posID, QString& rememberedDay)
    : m_files(files), m_storeID(storeID), m_taxID(taxID), m_posID(posID),
      m_rememberedDay(rememberedDay) {}

QString InvoicePosFiles::openFile(const QString& kind, const QString& period) {
    // For example, "11301_12345678pos2.01" for period 11301, tax ID 12345678, kind "pos2." and POS
    // 01.
    const QString name = period + QStringLiteral("_") + m_taxID + kind + m_posID;
    // The name comes from the store's data: it must stay one name inside the data folder,
    // also where Windows refuses these characters in names.
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (const QChar c : name)
        if (forbidden.contains(c))
            throw Failure(52, QStringLiteral("Bad file name or number: ") + name);
    const QString file = joinPath(m_files.folder, name);
    // A file already opened in this export keeps its earlier lines, and the new lines are appended
    // after them.
    if (m_files.written.contains(file)) {
        WriteLog(m_storeID + QStringLiteral("-發票檔已由前面的分店寫入,接著寫入:") + file);
    } else {
        // A file of an earlier export is replaced, not added to.
        m_files.content[file].clear();
        m_files.unsaved.insert(file);
        m_files.written.insert(file);
    }
    return file;
}

void InvoicePosFiles::writeLine(const QString& file, const QString& line, int width,
                                const QString& first, const QString& last, bool amountsOk) {
    // The stored bytes carry CRLF, but the width check measures the line alone.
    m_files.content[file] += toCp950(line + QStringLiteral("\r\n"));
    m_files.unsaved.insert(file);
    if (toCp950(line).size() == width && amountsOk)
        return;
    ++m_files.linesToCheck;
    WriteLog(m_storeID + QStringLiteral("-發票資料需檢查:") + first + QStringLiteral("-") + last +
             QStringLiteral(" ") + file + QStringLiteral(" [") + line + QStringLiteral("]"));
}

bool InvoicePosFiles::continuesRun(const InvoiceRow& row) const {
    // The run continues only on the same day and track with the next number: after AB00000123,
    // AB00000124 continues the run and AB00000125 closes it.
    const qint64 next = qint64(readNumber(digitsOf(m_run.last))) + 1;
    return row.opDate == m_run.date && trackOf(row.invNo) == trackOf(m_run.last) &&
           digitsOf(row.invNo) == QStringLiteral("%1").arg(next, 8, 10, QLatin1Char('0'));
}

void InvoicePosFiles::add(const InvoiceRow& row) {
    // Every row updates the period, so writeSummary can name a summary file that add() has not
    // opened yet.
    m_lastPeriod = row.period;
    if (!m_hasRun) {
        // The first invoice of the POS opens the first run, voided or not.
        m_hasRun = true;
        m_run = {row.invNo, row.invNo, row.opDate, row.amount};
        return;
    }
    // A voided invoice leaves the open run untouched; a later valid number can still continue it.
    if (row.isVoid) {
        writeVoid(row);
        return;
    }
    if (m_summaryFile.isEmpty())
        m_summaryFile = openFile(QStringLiteral("pos2."), row.period);
    if (continuesRun(row)) {
        m_run.last = row.invNo;
        m_run.total += row.amount;
        return;
    }
    // The finished run is written before the row opens the next one.
    writeSummary();
    m_run = {row.invNo, row.invNo, row.opDate, row.amount};
}

void InvoicePosFiles::finish() {
    // The last run is written only by finish(), so skipping that call loses it.
    if (m_hasRun)
        writeSummary();
}

void InvoicePosFiles::writeVoid(const InvoiceRow& row) {
    if (m_voidFile.isEmpty())
        m_voidFile = openFile(QStringLiteral("pos5."), row.period);
    const QString line = kLeader + m_taxID + PadText(m_posID, 10) + row.period +
                         trackOf(row.invNo) + dayOf(row.opDate) + digitsOf(row.invNo);
    writeLine(m_voidFile, line, kVoidWidth, row.invNo, row.invNo, true);
}

void InvoicePosFiles::writeSummary() {
    if (m_summaryFile.isEmpty())
        m_summaryFile = openFile(QStringLiteral("pos2."), m_lastPeriod);
    // The sequence counts the runs of a day; a run on another day of month starts at 00.
    ++m_sequence;
    const QString day = dayOf(m_run.date);
    if (day != m_rememberedDay)
        m_sequence = 0;
    m_rememberedDay = day;

    bool ntOk = false;
    const double nt = GetNTAmt(m_run.first, m_run.last, &ntOk);
    // Net is the run total minus its NT amount; both amounts go into the line.
    const double net = m_run.total - nt;
    const QString line =
        kLeader + m_taxID + PadText(m_posID, 10) + QString::number(m_run.date.year() - 1911) +
        m_run.date.toString(QStringLiteral("MM")) + trackOf(m_run.first) + day +
        QStringLiteral("%1").arg(m_sequence, 2, 10, QLatin1Char('0')) + digitsOf(m_run.first) +
        digitsOf(m_run.last) + PadZeros(numberText(net), 12) + PadZeros(numberText(nt), 12);
    // The amounts count as right only when the NT query succeeded and both net and NT are whole
    // and not negative.
    writeLine(m_summaryFile, line, kSummaryWidth, m_run.first, m_run.last,
              ntOk && isWholeAndNotNegative(net) && isWholeAndNotNegative(nt));
    DispElaMsg(QStringLiteral("正在處理") + m_storeID + QStringLiteral("的發票:") + m_run.first +
               QStringLiteral("-") + m_run.last);
}
