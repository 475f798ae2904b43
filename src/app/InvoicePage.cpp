/*
 * Builds the invoice page: the store grid on the left spans four rows, with the buttons and the
 * two date fields beside it. proposeDates fills the fields with the previous calendar month.
 */
#include "app/InvoicePage.h"

#include "dialogs/Grid.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

InvoicePage::InvoicePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageInvoice"));
    // Every widget is parented to the page, so Qt deletes them with it.
    m_fgStore = new Grid(this);
    m_fgStore->setObjectName(QStringLiteral("fgStore"));
    m_fgStore->setHeaderFormat(QStringLiteral("分店"));
    m_txtInvDateB = new QLineEdit(this);
    m_txtInvDateB->setObjectName(QStringLiteral("txtInvDateB"));
    m_txtInvDateE = new QLineEdit(this);
    m_txtInvDateE->setObjectName(QStringLiteral("txtInvDateE"));
    auto* cmdSelectStore = new QPushButton(QStringLiteral("選擇分店"), this);
    cmdSelectStore->setObjectName(QStringLiteral("cmdSelectStore"));
    auto* cmdExportInv = new QPushButton(QStringLiteral("轉出發票"), this);
    cmdExportInv->setObjectName(QStringLiteral("cmdExportInv"));
    // Their work arrives later; until then the buttons are off.
    cmdSelectStore->setEnabled(false);
    cmdExportInv->setEnabled(false);

    auto* grid = new QGridLayout(this);
    // The grid spans rows 0 to 3; the stretch of row 3 keeps the controls at the top, and that of
    // column 0 gives the grid the spare width.
    grid->addWidget(m_fgStore, 0, 0, 4, 1);
    grid->addWidget(cmdSelectStore, 0, 1, 1, 4, Qt::AlignLeft);
    auto* label = new QLabel(QStringLiteral("發票開立日期"), this);
    label->setObjectName(QStringLiteral("lblInvDate"));
    grid->addWidget(label, 1, 1);
    grid->addWidget(m_txtInvDateB, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("∼"), this), 1, 3);
    grid->addWidget(m_txtInvDateE, 1, 4);
    grid->addWidget(cmdExportInv, 2, 1, 1, 4, Qt::AlignLeft);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(0, 1);
}

void InvoicePage::proposeDates(const QDate& today) {
    // Today 2024-03-31 gives 2024-02-29 (addMonths keeps the day inside the month), so start is
    // 2024-02-01 and end is 2024-02-29; a January date gives December of the year before.
    const QDate first = today.addMonths(-1);
    const QDate start(first.year(), first.month(), 1);
    const QDate end = start.addDays(start.daysInMonth() - 1);
    // Shown with slashes, unlike the dashed form the command line takes.
    m_txtInvDateB->setText(start.toString(QStringLiteral("yyyy/MM/dd")));
    m_txtInvDateE->setText(end.toString(QStringLiteral("yyyy/MM/dd")));
}
