#pragma once

#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QSet>
#include <QString>

// The fixed-width invoice files of one POS: the summary file ("pos2.") with a line per run
// of consecutively numbered valid invoices, and the void file ("pos5.") with a line per
// voided invoice. Widths are bytes of code page 950.

// value cut to width bytes (never inside a character) and filled with spaces to width bytes.
QString PadText(const QString& value, int width);
// value cut to width bytes and filled with zeros in front to width characters.
QString PadZeros(const QString& value, int width);

// The NT amount of the invoices first to last: the sum of the order lines of item type 'NT'
// of their checks, on the store connection, to the nearest whole number. A failure is
// recorded in the error log and gives 0; ok (when given) then becomes false, and the line
// is one to check. No box waits for an answer in the middle of an export.
double GetNTAmt(const QString& first, const QString& last, bool* ok = nullptr);

// "YYYYMM" as the files write a period: the year minus 1911 in at least three digits and
// the month ("202401" gives "11301"). Throws Failure when the year is no number.
QString invoicePeriod(const QString& invMonth);

// What the files of every POS of one export share.
struct InvoiceExportFiles {
    QString folder;
    // The names this export has written to: a later store with the same tax ID and POS id
    // appends to them instead of deleting the earlier store's lines.
    QSet<QString> written;
    // Lines written as the format demands that the receiving side may still refuse.
    int linesToCheck = 0;
    // The whole new content of every file written to, by name, the files changed since they
    // were last put on disk, and those put on disk at least once.
    QMap<QString, QByteArray> content;
    QSet<QString> unsaved;
    QSet<QString> saved;
};

// Puts every changed file on disk, each replacing the old one in one step. Throws Failure when
// one cannot be written whole; the old file then stays as it was, and it and those not yet
// reached stay unsaved.
void saveInvoiceFiles(InvoiceExportFiles& files);

// One invoice row as the export reads it.
struct InvoiceRow {
    QString invNo;
    QDate opDate;
    double amount = 0;
    bool isVoid = false;
    QString period;
};

// The files of one POS of one store. Feed the POS's invoices in invoice number order to
// add(), then call finish(). rememberedDay belongs to the store: it carries the run
// sequence of a day over to the store's next POS.
class InvoicePosFiles {
  public:
    InvoicePosFiles(InvoiceExportFiles& files, const QString& storeID, const QString& taxID,
                    const QString& posID, QString& rememberedDay);

    void add(const InvoiceRow& row);
    void finish();

  private:
    struct Run {
        QString first;
        QString last;
        QDate date;
        double total = 0;
    };

    QString openFile(const QString& kind, const QString& period);
    void writeLine(const QString& file, const QString& line, int width, const QString& first,
                   const QString& last, bool amountsOk);
    void writeVoid(const InvoiceRow& row);
    void writeSummary();
    bool continuesRun(const InvoiceRow& row) const;

    InvoiceExportFiles& m_files;
    QString m_storeID;
    QString m_taxID;
    QString m_posID;
    QString& m_rememberedDay;
    int m_sequence = 0;
    bool m_hasRun = false;
    Run m_run;
    QString m_lastPeriod;
    QString m_summaryFile;
    QString m_voidFile;
};
