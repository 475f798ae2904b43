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

struct JobOutcome;

// Writes the invoice summary and void files of every store, in the order given, for the
// invoices issued from..to into the data folder. Stops at the first store that cannot be
// exported, with its message on the status line. The operator log gets the outcome: the
// folder and the number of files put on disk, or why it stopped. Every outcome but Done is
// noted as a run failure. told (when given) receives what the window shows at the end: the
// closing box with the folder and the files, or the failure in the operator's words with the
// files written before it (a stop at a store has said its reason on the status line already).
// A failure is recorded in the error log under "cmdExportInv_Click".
InvoiceOutcome ExportInvoices(const QDate& from, const QDate& to, const QStringList& stores,
                              JobOutcome* told = nullptr);

// The closing message of an export that was not stopped.
QString invoiceDoneMessage(InvoiceOutcome outcome);
