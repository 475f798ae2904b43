/*
 * Shows the rows of a query in a two-column grid and returns column 0 of the row the operator
 * picks. A single window is made on first use and then reused. PickItem clears m_picked, loads and
 * sizes the grid, and runs the window modally; afterwards it reads m_picked and m_pickedText. A
 * click or Enter on a data row sets both fields and accepts. Cancel, Esc or a click with no data
 * row go through reject, which clears m_picked, so the call returns false and pvItem stays as it
 * was.
 */
#include "dialogs/frmCombo.h"

#include "common/Failure.h"
#include "dialogs/FGLoad.h"
#include "dialogs/Grid.h"
#include "dialogs/ModalRun.h"
#include "dialogs/UiFont.h"
#include "dialogs/WindowPlacement.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int kPage = 7; // rows that cmdBottom moves the list on
}

frmCombo& frmCombo::instance() {
    // Made on the first call and never destroyed, so m_picked and m_pickedText carry over between
    // calls and each call must reset them.
    static frmCombo* window = new frmCombo();
    return *window;
}

frmCombo::frmCombo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("frmCombo"));
    resize(twips(5400), twips(4500));
    trapFailure(QStringLiteral("載入代碼輸入輔助視窗"), Record::Report, [&] {
        setWindowTitle(QStringLiteral("選取項目輔助視窗"));
        m_fgCode = new Grid(this);
        m_fgCode->setObjectName(QStringLiteral("fgCode"));
        m_fgCode->setAccessibleName(QStringLiteral("選取項目"));
        // Starts as one row of two columns; setCaptions writes the captions into row 0, and FGLoad
        // later refills the grid.
        m_fgCode->setCols(2);
        m_fgCode->setRows(1);
        setCaptions();
        m_fgCode->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_fgCode->horizontalHeader()->setSectionsClickable(false);
        m_fgCode->horizontalHeader()->setStretchLastSection(true);
        connect(m_fgCode, &Grid::gridClicked, this, &frmCombo::fgCode_Click);
        // A key code of 13 from the grid picks the current row just as a click does.
        connect(m_fgCode, &Grid::keyDown, this, [this](int key) {
            if (key == 13)
                fgCode_Click();
        });

        m_cmdBottom = new QPushButton(this);
        m_cmdBottom->setObjectName(QStringLiteral("cmdBottom"));
        // A picture only: screen readers say what it does.
        m_cmdBottom->setAccessibleName(QStringLiteral("下一頁"));
        m_cmdBottom->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
        m_cmdBottom->setIconSize(QSize(24, 24));
        m_cmdBottom->setAutoDefault(false);
        connect(m_cmdBottom, &QPushButton::clicked, this, &frmCombo::cmdBottom_Click);
        m_cmdCancel = new QPushButton(QStringLiteral("取消"), this);
        m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
        m_cmdCancel->setFont(uiFont(12, true));
        m_cmdCancel->setAutoDefault(false);
        connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

        auto* buttons = new QHBoxLayout();
        buttons->addWidget(m_cmdBottom);
        buttons->addStretch(1);
        buttons->addWidget(m_cmdCancel);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_fgCode, 1);
        layout->addLayout(buttons);
    });
}

void frmCombo::setCaptions(const QString& first) {
    m_fgCode->setCellText(0, 0, first.isEmpty() ? QStringLiteral("代碼") : first);
    m_fgCode->setCellText(0, 1, QStringLiteral("說明"));
}

bool frmCombo::PickItem(const QString& pvSQL, QString& pvItem, const QString& pvCaption) {
    frmCombo& window = instance();
    bool answer = false;
    trapFailure(QStringLiteral("PickItem"), Record::Report, [&] {
        // Cleared before the run; otherwise a pick from an earlier call would answer this one.
        window.m_picked = false;
        FGLoad(*window.m_fgCode, pvSQL);
        // The query may have taken the second column away and brought it back empty.
        window.setCaptions(pvCaption);
        // The column widths are fitted again for each query's rows.
        window.m_fgCode->fitColumns(0, window.m_fgCode->cols() - 1);
        DockBottomRight(&window);
        // Focus goes to the grid so Enter and the arrow keys work on the list at once.
        window.m_fgCode->setFocus();
        runModal(window);
        if (!window.m_picked)
            return;
        pvItem = window.m_pickedText;
        answer = true;
    });
    return answer;
}

void frmCombo::fgCode_Click() {
    trapFailure(QStringLiteral("fgCode_Click"), Record::Report, [&] {
        // Only a data row can be picked; the header row never becomes current.
        const int row = m_fgCode->currentGridRow();
        if (row < 1) {
            reject();
            return;
        }
        m_picked = true;
        m_pickedText = m_fgCode->cellText(row, 0);
        accept();
    });
}

void frmCombo::cmdBottom_Click() {
    const int top = m_fgCode->topVisibleRow();
    // Worked: with 20 rows, the top moves 1, 8, 15; then 15 + 7 = 22 is not below 20, so it goes
    // back to row 1.
    m_fgCode->setTopVisibleRow(top + kPage < m_fgCode->rows() ? top + kPage : 1);
    // At the end of the list the view cannot scroll on: back to the start instead of
    // standing still.
    if (m_fgCode->topVisibleRow() == top && top != 1)
        m_fgCode->setTopVisibleRow(1);
}

void frmCombo::reject() {
    // "取消", Esc and a click with no row: nothing picked.
    m_picked = false;
    QDialog::reject();
}
