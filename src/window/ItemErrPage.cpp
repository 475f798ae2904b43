/*
 * Shows the shared ItemErrList in a read-only grid: a header row, then one row per entry with name
 * and code. The grid is rebuilt by refill when built and on every changed signal of the list. The
 * buttons copy the list, edit the entry at the grid's current data row and hand the copy back with
 * setRows, so the list stays the only source of data. Saving writes through SaveItemErr and is
 * skipped for an empty list.
 */
#include "window/ItemErrPage.h"

#include "common/JobOutcome.h"
#include "dialogs/Grid.h"
#include "dialogs/OperatorJob.h"
#include "dialogs/frmANumKey.h"
#include "items/ItemErrList.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

ItemErrPage::ItemErrPage(QWidget* parent) : QWidget(parent), m_grid(new Grid(this)) {
    m_grid->setObjectName(QStringLiteral("fgItemErr"));
    m_grid->setAccessibleName(QStringLiteral("缺少代碼的產品"));
    m_grid->setHeaderCols(0);
    m_grid->setHeaderFormat(QStringLiteral("產品名稱|代碼"));
    // Only the header row exists until refill runs at the end of the constructor.
    m_grid->setRows(1);
    m_grid->setColumnAlignment(1, Grid::AlignLeft);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* buttons = new QHBoxLayout;
    // One table drives all four buttons: each entry gives the object name, the caption and the
    // handler, added left to right in this order.
    const struct {
        const char* name;
        QString caption;
        void (ItemErrPage::*handler)();
    } kinds[] = {
        {"cmdSetItemCode", QStringLiteral("設定產品代碼"), &ItemErrPage::cmdSetItemCode_Click},
        {"cmdClearItemCode", QStringLiteral("清除產品代碼"), &ItemErrPage::cmdClearItemCode_Click},
        {"cmdRemoveItemCode", QStringLiteral("刪除列表中的產品"),
         &ItemErrPage::cmdRemoveItemCode_Click},
        {"cmdSave", QStringLiteral("存檔"), &ItemErrPage::cmdSave_Click},
    };
    for (const auto& kind : kinds) {
        auto* button = new QPushButton(kind.caption, this);
        button->setObjectName(QLatin1String(kind.name));
        connect(button, &QPushButton::clicked, this, kind.handler);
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
    // The current row is kept across the refill. If the list has shrunk below it, no row is
    // selected again.
    const int current = m_grid->currentGridRow();
    // The row count includes one extra row for the header, so an empty list leaves only the
    // header.
    m_grid->setRows(int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r) {
        m_grid->setCellText(r + 1, 0, rows.at(r).name);
        m_grid->setCellText(r + 1, 1, rows.at(r).code);
    }
    if (current >= 1 && current < m_grid->rows())
        m_grid->selectCell(current, 0);
    m_grid->fitColumns(0, 1);
}

int ItemErrPage::currentDataRow() const {
    const int row = m_grid->currentGridRow();
    // With 3 entries, grid rows 1 to 3 are data rows. The header row 0, or a stale row 4 after a
    // removal, gives 0.
    return row >= 1 && row <= int(ItemErrList::instance().rows().size()) ? row : 0;
}

void ItemErrPage::editCurrentRow(const std::function<void(QList<ItemErrRow>&, qsizetype)>& edit) {
    const int row = currentDataRow();
    if (row == 0)
        return;
    // The edit works on a copy, and the change reaches the shared list only through setRows.
    QList<ItemErrRow> rows = ItemErrList::instance().rows();
    // The header is subtracted here, so grid row 1 is list index 0.
    edit(rows, row - 1);
    ItemErrList::instance().setRows(rows);
}

void ItemErrPage::cmdSetItemCode_Click() {
    runOperatorJob(QStringLiteral("cmdSetItemCode_Click"), QStringLiteral("設定產品代碼失敗"), [&] {
        // Checked before the input box, so no code is asked for when there is no row to put it on.
        if (currentDataRow() == 0)
            return;
        QString code;
        if (!frmANumKey::ShowInput2(code, QString()))
            return;
        // The current row is read again: the export may have changed the list meanwhile.
        editCurrentRow([&](QList<ItemErrRow>& rows, qsizetype at) { rows[at].code = code; });
    });
}

void ItemErrPage::cmdClearItemCode_Click() {
    runOperatorJob(
        QStringLiteral("cmdClearItemCode_Click"), QStringLiteral("清除產品代碼失敗"), [&] {
            editCurrentRow([](QList<ItemErrRow>& rows, qsizetype at) { rows[at].code.clear(); });
        });
}

void ItemErrPage::cmdRemoveItemCode_Click() {
    runOperatorJob(QStringLiteral("cmdRemoveItemCode_Click"), QStringLiteral("刪除產品失敗"), [&] {
        editCurrentRow([](QList<ItemErrRow>& rows, qsizetype at) { rows.removeAt(at); });
    });
}

void ItemErrPage::cmdSave_Click() {
    runOperatorJob(QStringLiteral("cmdSave_Click"), QStringLiteral("存檔失敗"), [&] {
        // An empty list leaves the file as it was.
        if (ItemErrList::instance().rows().isEmpty()) {
            showJobOutcome({QStringLiteral("清單是空的,ItemErr.csv沒有變更")});
            return;
        }
        // told starts with the saved-file message and goes to SaveItemErr by pointer before
        // showJobOutcome shows it.
        JobOutcome told{QStringLiteral("已存檔:") + itemErrFile()};
        SaveItemErr(&told);
        showJobOutcome(told);
    });
}
