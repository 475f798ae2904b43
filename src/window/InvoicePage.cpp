/*
 * Builds the invoice export page: a store grid, two date fields that open a picker on
 * double-click, and buttons to select stores and to export. Both button handlers run inside
 * runOperatorJob and stop first when the attached service's timer is on or the service is busy.
 * The export reads each date through dateOf, which prefers the exact picked date over parsing the
 * shown text. It checks the request with invoiceRequestProblem before disabling the window with
 * BusyWindow for the export itself.
 */
#include "window/InvoicePage.h"

#include "window/BusyWindow.h"
#include "common/DateDisplay.h"
#include "common/JobOutcome.h"
#include "common/OperatorLog.h"
#include "dialogs/Grid.h"
#include "dialogs/OperatorJob.h"
#include "dialogs/fmStoreDisp.h"
#include "dialogs/frmFgDate.h"
#include "dialogs/frmSure.h"
#include "export/InvoiceExport.h"
#include "service/Service.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

InvoicePage::InvoicePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageInvoice"));
    m_fgStore = new Grid(this);
    m_fgStore->setObjectName(QStringLiteral("fgStore"));
    m_fgStore->setHeaderFormat(QStringLiteral("分店"));
    m_fgStore->setAccessibleName(QStringLiteral("分店"));
    m_txtInvDateB = new QLineEdit(this);
    m_txtInvDateB->setObjectName(QStringLiteral("txtInvDateB"));
    m_txtInvDateE = new QLineEdit(this);
    m_txtInvDateE->setObjectName(QStringLiteral("txtInvDateE"));
    // One label stands before both fields: each says which end of the range it holds.
    m_txtInvDateB->setAccessibleName(QStringLiteral("發票開立日期(起)"));
    m_txtInvDateE->setAccessibleName(QStringLiteral("發票開立日期(迄)"));
    m_cmdSelectStore = new QPushButton(QStringLiteral("選擇分店"), this);
    m_cmdSelectStore->setObjectName(QStringLiteral("cmdSelectStore"));
    m_cmdExportInv = new QPushButton(QStringLiteral("轉出發票"), this);
    m_cmdExportInv->setObjectName(QStringLiteral("cmdExportInv"));
    connect(m_cmdSelectStore, &QPushButton::clicked, this, &InvoicePage::cmdSelectStore_Click);
    connect(m_cmdExportInv, &QPushButton::clicked, this, &InvoicePage::cmdExportInv_Click);
    // The filter sends double-clicks on the date fields to eventFilter, which opens the picker.
    m_txtInvDateB->installEventFilter(this);
    m_txtInvDateE->installEventFilter(this);

    auto* grid = new QGridLayout(this);
    // The store grid spans rows 0 to 3 of column 0. Column 0 and row 3 take any extra space.
    grid->addWidget(m_fgStore, 0, 0, 4, 1);
    grid->addWidget(m_cmdSelectStore, 0, 1, 1, 4, Qt::AlignLeft);
    auto* label = new QLabel(QStringLiteral("發票開立日期"), this);
    label->setObjectName(QStringLiteral("lblInvDate"));
    grid->addWidget(label, 1, 1);
    grid->addWidget(m_txtInvDateB, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("∼"), this), 1, 3);
    grid->addWidget(m_txtInvDateE, 1, 4);
    grid->addWidget(m_cmdExportInv, 2, 1, 1, 4, Qt::AlignLeft);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(0, 1);
}

void InvoicePage::proposeDates(const QDate& today) {
    // A today in January gives December of the year before, from day 1 to 31. A today of March 31
    // clamps to the end of February, which is still the month before.
    const QDate first = today.addMonths(-1);
    const QDate start(first.year(), first.month(), 1);
    const QDate end = start.addDays(start.daysInMonth() - 1);
    m_txtInvDateB->setText(start.toString(QStringLiteral("yyyy/MM/dd")));
    m_txtInvDateE->setText(end.toString(QStringLiteral("yyyy/MM/dd")));
}

bool InvoicePage::refuseWhileServiceRuns() const {
    // With no service attached nothing is refused; otherwise either the timer or a running cycle
    // is enough to stop the job.
    if (!m_service || (!m_service->isTimer1Enabled() && !m_service->isBusy()))
        return false;
    frmSure::SHOWMSG(QStringLiteral("請先暫停服務"), QString(), QStringLiteral("N"));
    return true;
}

QDate InvoicePage::dateOf(const QLineEdit* field) const {
    // The display form may not hold the whole date (a Calendar setting of year and month).
    const Picked& picked = field == m_txtInvDateB ? m_pickedB : m_pickedE;
    if (picked.date.isValid() && field->text() == picked.text)
        return picked.date;
    return parseDisplayDate(field->text());
}

bool InvoicePage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == m_txtInvDateB || watched == m_txtInvDateE)) {
        // Returning true consumes the double-click, so the line edit does not also act on it.
        pickDate(static_cast<QLineEdit*>(watched));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void InvoicePage::pickDate(QLineEdit* field) {
    // A cancelled picker leaves both the field and its remembered pick unchanged.
    if (!frmFgDate::PickDate())
        return;
    field->setText(frmFgDate::DATEPICKED());
    (field == m_txtInvDateB ? m_pickedB : m_pickedE) = {field->text(), frmFgDate::datePicked()};
}

void InvoicePage::cmdSelectStore_Click() {
    runOperatorJob(QStringLiteral("cmdSelectStore_Click"), QStringLiteral("無法選擇分店"), [&] {
        if (refuseWhileServiceRuns())
            return;
        fmStoreDisp::SelectStoreToGrid(*m_fgStore);
    });
}

void InvoicePage::cmdExportInv_Click() {
    runOperatorJob(QStringLiteral("cmdExportInv_Click"), QStringLiteral("發票轉出未完成"), [&] {
        if (refuseWhileServiceRuns())
            return;
        QStringList stores;
        // Row 0 is the header, so the stores start at row 1, each taken from column 0.
        for (int row = 1; row < m_fgStore->rows(); ++row)
            stores.append(m_fgStore->cellText(row, 0));
        const QString problem =
            invoiceRequestProblem(dateOf(m_txtInvDateB), dateOf(m_txtInvDateE), stores);
        if (!problem.isEmpty()) {
            DispElaMsg(problem);
            return;
        }
        // The busy state lasts until the lambda ends, so showJobOutcome runs while the window is
        // still disabled.
        BusyWindow busy(window());
        JobOutcome told;
        // The dates are read again through dateOf. Nothing runs between the check and this line,
        // so they are the same ones that were checked.
        ExportInvoices(dateOf(m_txtInvDateB), dateOf(m_txtInvDateE), stores, &told);
        showJobOutcome(told);
    });
}
