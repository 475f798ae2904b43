#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// How an invoice export ended.
enum class InvoiceOutcome {
    Done,         // every store written
    LinesToCheck, // every store written, some lines need checking (see the text log)
    Stopped       // stopped at a store or by a failure; the stores before it stay written
};

// The message that refuses an export of stores for the invoice dates from..to (a null date
// is one that was not given or is no date); empty when the export may run.
QString invoiceRequestProblem(const QDate& from, const QDate& to, const QStringList& stores);

// Where an export put its files.
struct InvoiceExportReport {
    QString folder;
    int files = 0; // files written
};

// Writes the invoice summary and void files of every store, in the order given, for the
// invoices issued from..to into the data folder. Stops at the first store that cannot be
// exported, with its message on the status line. The operator log gets the outcome: the
// folder and the number of files, or why it stopped. Every outcome but Done is noted as a
// run failure.
InvoiceOutcome ExportInvoices(const QDate& from, const QDate& to, const QStringList& stores,
                              InvoiceExportReport* report = nullptr);

// The closing message of an export that was not stopped; with its report, it also says where
// the files went.
QString invoiceDoneMessage(InvoiceOutcome outcome, const InvoiceExportReport* report = nullptr);
