/*
 * Shows the items without code in a two-column table whose row 0 holds the headings, and edits the
 * shared list. Each button copies the rows, edits the copy and writes it back with setRows; the
 * list's changed signal then refills the page, whatever made the change.
 */
#include "app/ItemErrPage.h"

#include "common/Failure.h"
#include "items/ItemErrList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The table takes ownership of the item once setItem places it.
QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

} // namespace

ItemErrPage::ItemErrPage(QWidget* parent) : QWidget(parent), m_grid(new QTableWidget(this)) {
    m_grid->setObjectName(QStringLiteral("fgItemErr"));
    m_grid->setColumnCount(2);
    // The headers are hidden because the headings are data in row 0.
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* buttons = new QHBoxLayout;
    const struct {
        const char* name;
        QString caption;
        void (ItemErrPage::*handler)();
    } specs[] = {
        {"cmdSetItemCode", QStringLiteral("設定產品代碼"), &ItemErrPage::cmdSetItemCode_Click},
        {"cmdClearItemCode", QStringLiteral("清除產品代碼"), &ItemErrPage::cmdClearItemCode_Click},
        {"cmdRemoveItemCode", QStringLiteral("刪除列表中的產品"),
         &ItemErrPage::cmdRemoveItemCode_Click},
        {"cmdSave", QStringLiteral("存檔"), &ItemErrPage::cmdSave_Click},
    };
    // Each button is connected to its member handler through the pointer-to-member of its entry.
    for (const auto& spec : specs) {
        auto* button = new QPushButton(spec.caption, this);
        button->setObjectName(QLatin1String(spec.name));
        connect(button, &QPushButton::clicked, this, spec.handler);
        buttons->addWidget(button);
    }
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);

    connect(&ItemErrList::instance(), &ItemErrList::changed, this, &ItemErrPage::refill);
    refill();
}

void ItemErrPage::refill() {
    const QList<ItemErrRow>& rows = ItemErrList::instance().rows();
    // The current row survives a refill only when it is still a data row: with 3 items and row 3
    // current, a list shrunk to 2 leaves 3 table rows, and row 3 is not restored.
    const int current = m_grid->currentRow();
    // One row more than the list for the headings; setRowCount also drops the rows of removed
    // items.
    m_grid->setRowCount(int(rows.size()) + 1);
    m_grid->setItem(0, 0, cell(QStringLiteral("產品名稱")));
    m_grid->setItem(0, 1, cell(QStringLiteral("代碼")));
    for (int r = 0; r < rows.size(); ++r) {
        m_grid->setItem(r + 1, 0, cell(rows.at(r).name));
        m_grid->setItem(r + 1, 1, cell(rows.at(r).code));
    }
    if (current >= 1 && current < m_grid->rowCount())
        m_grid->setCurrentCell(current, 0);
    m_grid->resizeColumnsToContents();
}

int ItemErrPage::currentDataRow() const {
    const int row = m_grid->currentRow();
    // Table row r stands for list index r - 1; 0 means no data row is current, the heading row
    // included.
    return row >= 1 && row <= int(ItemErrList::instance().rows().size()) ? row : 0;
}

void ItemErrPage::editCurrentRow(const std::function<void(QList<ItemErrRow>&, qsizetype)>& edit) {
    const int row = currentDataRow();
    if (row == 0)
        return;
    // The whole list is copied, edited at one index and written back in one setRows call.
    QList<ItemErrRow> rows = ItemErrList::instance().rows();
    edit(rows, row - 1);
    ItemErrList::instance().setRows(rows);
}

void ItemErrPage::cmdSetItemCode_Click() {
    trapFailure(QStringLiteral("cmdSetItemCode_Click"), Record::Report, [&] {
        // Without a current data row or an input callback, nothing happens.
        if (currentDataRow() == 0 || !m_codeInput)
            return;
        QString code;
        // A false return from the input leaves the list unchanged.
        if (!m_codeInput(code, QString()))
            return;
        // The current row is read again: the export may have changed the list meanwhile.
        editCurrentRow([&](QList<ItemErrRow>& rows, qsizetype at) { rows[at].code = code; });
    });
}

void ItemErrPage::cmdClearItemCode_Click() {
    trapFailure(QStringLiteral("cmdClearItemCode_Click"), Record::Report, [&] {
        editCurrentRow([](QList<ItemErrRow>& rows, qsizetype at) { rows[at].code.clear(); });
    });
}

void ItemErrPage::cmdRemoveItemCode_Click() {
    trapFailure(QStringLiteral("cmdRemoveItemCode_Click"), Record::Report, [&] {
        editCurrentRow([](QList<ItemErrRow>& rows, qsizetype at) { rows.removeAt(at); });
    });
}

void ItemErrPage::cmdSave_Click() {
    // Like the other handlers, any failure of the save is caught and reported by trapFailure.
    trapFailure(QStringLiteral("cmdSave_Click"), Record::Report, [] { SaveItemErr(); });
}
