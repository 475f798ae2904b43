#include "dialogs/fmStoreDisp.h"

#include "common/Failure.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "dialogs/Grid.h"
#include "dialogs/ModalRun.h"
#include "dialogs/OperatorJob.h"
#include "dialogs/UiFont.h"
#include "dialogs/WindowPlacement.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QColor kTicked(128, 255, 255);
const QString kZoneRow = QStringLiteral("X");
const QString kStoreRow = QStringLiteral("I");
} // namespace

fmStoreDisp& fmStoreDisp::instance() {
    static fmStoreDisp* window = new fmStoreDisp();
    return *window;
}

fmStoreDisp::fmStoreDisp(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("fmStoreDisp"));
    setWindowTitle(QStringLiteral("選擇分店"));
    resize(twips(4200), twips(6000));
    m_fgList = new Grid(this);
    m_fgList->setObjectName(QStringLiteral("fgList"));
    m_fgList->setAccessibleName(QStringLiteral("分店"));
    m_fgList->setCols(2);
    m_fgList->setHeaderFormat(QStringLiteral("區域別|店代號"));
    m_fgList->setRows(1);
    m_fgList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_fgList->horizontalHeader()->setSectionsClickable(false);
    m_fgList->horizontalHeader()->setStretchLastSection(true);
    connect(m_fgList, &Grid::gridClicked, this, &fmStoreDisp::fgList_Click);
    // Space does what a click does, for whoever works by keyboard: it ticks and unticks a
    // store, picks it when one store is asked for, folds a zone. Enter presses 確定.
    connect(m_fgList, &Grid::keyDown, this, [this](int key) {
        if (key == Qt::Key_Space)
            fgList_Click();
    });
    connect(m_fgList, &QTableWidget::currentCellChanged, this, &fmStoreDisp::followRowsCell);

    m_chkSelectStoreAll = new QCheckBox(QStringLiteral("選擇所有的分店"), this);
    m_chkSelectStoreAll->setObjectName(QStringLiteral("chkSelectStoreAll"));
    connect(m_chkSelectStoreAll, &QCheckBox::clicked, this,
            &fmStoreDisp::chkSelectStoreAll_Click);
    m_cmdOK = new QPushButton(QStringLiteral("確定"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    connect(m_cmdOK, &QPushButton::clicked, this, &fmStoreDisp::cmdOK_Click);
    m_cmdCancel = new QPushButton(QStringLiteral("&X取消"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Read out by what it does; Alt+X is its shortcut, not a word of its name.
    m_cmdCancel->setAccessibleName(QStringLiteral("取消"));
    m_cmdCancel->setAutoDefault(false);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* button : {m_cmdOK, m_cmdCancel})
        button->setFont(uiFont(12, true));

    auto* buttons = new QHBoxLayout();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fgList, 1);
    layout->addWidget(m_chkSelectStoreAll);
    layout->addLayout(buttons);
}

bool fmStoreDisp::SelectStore() {
    return instance().open(Mode::SelectStore, QStringLiteral("SelectStore"));
}

bool fmStoreDisp::SelectOneStore() {
    return instance().open(Mode::SelectOneStore, QStringLiteral("SelectOneStore"));
}

bool fmStoreDisp::SelectStoreToGrid(Grid& pGrid) {
    bool answer = false;
    trapFailure(QStringLiteral("SelectStoreToGrid"), Record::Report, [&] {
        pGrid.setRows(pGrid.headerRows());
        if (!SelectStore())
            return;
        for (const QString& store : instance().tickedStores())
            pGrid.appendRow(store);
        answer = true;
    });
    return answer;
}

QStringList fmStoreDisp::tickedStores() const {
    QStringList stores;
    for (int r = 1; r < m_fgList->rows(); ++r)
        if (isStoreRow(r) && m_fgList->rowMarked(r))
            stores << m_fgList->cellText(r, 1);
    return stores;
}

bool fmStoreDisp::open(Mode mode, const QString& label) {
    m_answer = false;
    trapFailure(label, Record::Report, [&] {
        // A pick of an earlier call must never pass for this one's.
        m_mode = mode;
        m_zoneNo.clear();
        m_storeID.clear();
        m_chkSelectStoreAll->setChecked(false);
        m_chkSelectStoreAll->setVisible(mode == Mode::SelectStore);
        // Asked once, at the first opening that finds the head office connected.
        if (!m_rights && headOffice().isOpen())
            m_rights = DBTableExists(&headOffice(), QStringLiteral("StoreRight"));
        StoreDisp();
        DockBottomRight(this);
        m_fgList->setFocus();
        runModal(*this);
    });
    return m_answer;
}

void fmStoreDisp::StoreDisp() {
    runOperatorJob(QStringLiteral("StoreDisp"), QStringLiteral("無法讀取分店清單"), [&] {
        m_fgList->setRows(1);
        Recordset zones =
            headOffice().execute(QStringLiteral("SELECT distinct ZoneNo ") +
                                 QStringLiteral(" From Store ") +
                                 QStringLiteral("  where zoneno <> 'XXX' ") +
                                 QStringLiteral("   ORDER BY ZoneNo"));
        QStringList zoneNos;
        for (; !zones.atEnd(); zones.moveNext())
            zoneNos << zones.text(0);
        zones.close();
        for (const QString& zone : zoneNos) {
            m_fgList->appendRow(zone + QStringLiteral("\t"));
            const int zoneRow = m_fgList->rows() - 1;
            m_fgList->setOutlineNode(zoneRow, true);
            m_fgList->setRowTag(zoneRow, kZoneRow);
            Recordset stores = headOffice().execute(
                QStringLiteral("SELECT StoreID  From store") + QStringLiteral("  WHERE ZoneNo = ") +
                SqlQuote(zone) + QStringLiteral("    ORDER BY ZoneNo, listno , storeid "));
            QStringList storeIDs;
            for (; !stores.atEnd(); stores.moveNext())
                storeIDs << stores.text(0);
            stores.close();
            for (const QString& store : storeIDs) {
                if (m_rights.value_or(false)) {
                    // This program has no application identifier or operator group: both
                    // compare with empty text. A failing check leaves the store listed.
                    try {
                        Recordset right = headOffice().execute(
                            QStringLiteral("select * from StoreRight ") +
                            QStringLiteral(" where storeid = ") + SqlQuote(store) +
                            QStringLiteral("   and apid = ") + SqlQuote(QString()) +
                            QStringLiteral("   and GrpID = ") + SqlQuote(QString()));
                        if (!right.atEnd() && right.text(QStringLiteral("CFlag")) == QStringLiteral("Y"))
                            continue;
                    } catch (const Failure&) {
                    }
                }
                m_fgList->appendRow(zone + QStringLiteral("\t") + store);
                m_fgList->setRowTag(m_fgList->rows() - 1, kStoreRow);
                // Several stores are ticked; one store is chosen by a click, without ticks.
                if (m_mode == Mode::SelectStore)
                    m_fgList->setCellTick(m_fgList->rows() - 1, 1, false);
            }
        }
        m_fgList->openOutline(1);
        m_fgList->fitColumns(0, 1);
    });
}

void fmStoreDisp::followRowsCell() {
    // The current cell is the one screen readers read as the row: a store's identifier with
    // its tick, a zone's number with its folded state. The arrow keys move from row to row.
    const int row = m_fgList->currentGridRow();
    const int col = isStoreRow(row) ? 1 : 0;
    if (row >= 1 && m_fgList->currentGridCol() != col)
        m_fgList->selectCell(row, col);
}

bool fmStoreDisp::isStoreRow(int row) const {
    return row >= 1 && m_fgList->rowTag(row).toString() == kStoreRow;
}

void fmStoreDisp::setTicked(int row, bool ticked) {
    m_fgList->setRangeBackColor(row, 0, row, m_fgList->cols() - 1,
                                ticked ? kTicked : m_fgList->gridBackColor());
    m_fgList->setRowMarked(row, ticked);
    // Ticked shows in more than the colour: a tick, also for screen readers.
    m_fgList->setCellTick(row, 1, ticked);
}

void fmStoreDisp::takeRow(int row) {
    m_zoneNo = m_fgList->cellText(row, 0);
    m_storeID = m_fgList->cellText(row, 1);
}

void fmStoreDisp::answerYes() {
    m_answer = true;
    hide();
}

void fmStoreDisp::fgList_Click() {
    trapFailure(QStringLiteral("fgList_Click"), Record::Report, [&] {
        const int row = m_fgList->currentGridRow();
        if (row < 1)
            return;
        if (m_fgList->isOutlineNode(row)) {
            m_fgList->setNodeCollapsed(row, m_fgList->nodeCollapsed(row) == Grid::Collapsed
                                                ? Grid::Expanded
                                                : Grid::Collapsed);
            return;
        }
        takeRow(row);
        if (m_mode == Mode::SelectOneStore) {
            answerYes();
            return;
        }
        setTicked(row, !m_fgList->rowMarked(row));
    });
}

void fmStoreDisp::cmdOK_Click() {
    trapFailure(QStringLiteral("cmdOK_Click"), Record::Report, [&] {
        const int row = m_fgList->currentGridRow();
        if (isStoreRow(row)) {
            takeRow(row);
            // Several stores asked for and none ticked: the row the operator stands on.
            if (m_mode == Mode::SelectStore && tickedStores().isEmpty())
                setTicked(row, true);
            answerYes();
            return;
        }
        // No store row current (a zone row, or none at all): the stores ticked so far.
        if (m_mode == Mode::SelectStore && !tickedStores().isEmpty())
            answerYes();
    });
}

void fmStoreDisp::chkSelectStoreAll_Click() {
    trapFailure(QStringLiteral("chkSelectStoreAll_Click"), Record::Report, [&] {
        const bool all = m_chkSelectStoreAll->isChecked();
        for (int r = 1; r < m_fgList->rows(); ++r)
            if (isStoreRow(r))
                setTicked(r, all);
    });
}

void fmStoreDisp::reject() {
    // The close box, Esc and "&X取消" all answer no.
    m_answer = false;
    QDialog::reject();
}
