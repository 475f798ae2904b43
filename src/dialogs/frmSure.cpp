/*
 * Shows a modal confirm box, with Cancel or OK only, and an optional detail list. fillList fills
 * the list grid and must run before SHOWMSG, which reads the grid's rows and columns. The list
 * stays as filled for every later call until fillList runs again. present sets the texts, the
 * height and which parts are visible, places the buttons by hand in their bar and runs the box
 * modally. The answer is m_answer: set by OK and Cancel, and cleared by reject. One window, made
 * on first use, serves every call.
 */
#include "dialogs/frmSure.h"

#include "common/Failure.h"
#include "common/Process.h"
#include "dialogs/Accessibility.h"
#include "dialogs/ElasticPanel.h"
#include "dialogs/Grid.h"
#include "dialogs/ModalRun.h"
#include "dialogs/UiFont.h"
#include "dialogs/WindowPlacement.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kWidth = 6195;
constexpr int kTallHeight = 5910;
constexpr int kShortHeight = 4200;
constexpr int kBarHeight = 690;
} // namespace

frmSure& frmSure::instance() {
    static frmSure* window = new frmSure();
    return *window;
}

frmSure::frmSure(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmSure"));
    setFixedSize(twips(kWidth), twips(kTallHeight));

    m_ela1 = new QFrame(this);
    m_ela1->setObjectName(QStringLiteral("ela1"));
    m_elaMsg = new ElasticPanel(m_ela1);
    m_elaMsg->setObjectName(QStringLiteral("elaMsg"));
    m_elaMsg->setAlignment(Qt::AlignCenter);
    m_elaMsg->setWordWrap(true);
    m_elaMsg->setFont(uiFont(14, true));
    auto* msgLayout = new QVBoxLayout(m_ela1);
    msgLayout->setContentsMargins(0, 0, 0, 0);
    msgLayout->addWidget(m_elaMsg);

    m_elaList = new QFrame(this);
    m_elaList->setObjectName(QStringLiteral("elaList"));
    m_fgList = new Grid(m_elaList);
    m_fgList->setObjectName(QStringLiteral("fgList"));
    m_fgList->setAccessibleName(QStringLiteral("明細"));
    auto* listLayout = new QVBoxLayout(m_elaList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_fgList);

    // The buttons sit at computed places in their bar, centred or with equal gaps.
    m_elaSure = new QFrame(this);
    m_elaSure->setObjectName(QStringLiteral("elaSure"));
    m_elaSure->setFixedHeight(twips(kBarHeight));
    m_cmdOK = new QPushButton(QStringLiteral("確定"), m_elaSure);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdCancel = new QPushButton(QStringLiteral("取消"), m_elaSure);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* button : {m_cmdOK, m_cmdCancel}) {
        button->setFont(uiFont(14.25, true));
        // Geometry set by hand because the bar has no layout; placeButtons moves the buttons
        // sideways and keeps this y.
        button->setGeometry(0, twips(90), twips(1455), twips(510));
    }
    m_cmdOK->setDefault(true);
    // OK and Cancel only record the answer and hide the box.
    connect(m_cmdOK, &QPushButton::clicked, this, [this] {
        m_answer = true;
        hide();
    });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] {
        m_answer = false;
        hide();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_ela1, 1);
    layout->addWidget(m_elaList, 2);
    layout->addWidget(m_elaSure);

    // Loading: no message, an empty list out of sight.
    m_elaMsg->setText(QString());
    m_fgList->setHeaderRows(0);
    m_fgList->setRows(0);
    m_fgList->setCols(0);
    m_elaList->hide();
}

bool frmSure::SHOWMSG(const QString& pvMsg, const QString& pvTitle, const QString& pvReturn,
                      const QString& pvButtonOKTitle, const QString& pvButtonCancelTitle,
                      bool pbShortSize) {
    return instance().present(pvMsg, pvTitle, pvReturn, pvButtonOKTitle, pvButtonCancelTitle,
                              pbShortSize);
}

bool frmSure::present(const QString& pvMsg, const QString& pvTitle, const QString& pvReturn,
                      const QString& okTitle, const QString& cancelTitle, bool pbShortSize) {
    bool answer = false;
    trapFailure(QStringLiteral("ShowMsg"), Record::Report, [&] {
        letEventsRun();
        m_elaMsg->setText(pvMsg);
        // With no rows, fillList leaves one column, so either no rows or a single column keeps the
        // list out of sight.
        const bool noList = m_fgList->rows() == 0;
        m_elaList->setVisible(!(noList || m_fgList->cols() == 1));
        // The message panel is hidden when the message is blank.
        m_ela1->setVisible(!pvMsg.trimmed().isEmpty());
        m_cmdOK->setText(okTitle);
        m_cmdCancel->setText(cancelTitle);
        setWindowTitle(pvTitle);
        // Screen readers name the box by its title and what it says.
        const QString said = accessibleLine(pvMsg);
        const QString title = pvTitle.trimmed();
        // Worked: title "A" and text "B" give "A:B"; when either is empty, the other is used
        // alone.
        setAccessibleName(title.isEmpty() || said.isEmpty() ? title + said : title + u':' + said);
        // Any pvReturn other than "N" or "n" shows Cancel as well.
        const bool question = pvReturn.toUpper() != QStringLiteral("N");
        // The short height is used only when there is no list.
        setFixedHeight(twips(noList && pbShortSize ? kShortHeight : kTallHeight));
        // The bar has its width only once the layout ran.
        layout()->activate();
        placeButtons(question);
        CentreOnScreen(this);
        runModal(*this);
        // Also false when Esc or the close box ended the run through reject.
        answer = m_answer;
    });
    return answer;
}

void frmSure::reject() {
    m_answer = false;
    QDialog::reject();
}

void frmSure::placeButtons(bool question) {
    const int bar = m_elaSure->width();
    const int ok = m_cmdOK->width();
    const int y = m_cmdOK->y();
    m_cmdCancel->setVisible(question);
    if (!question) {
        // Worked: bar 400 wide and OK 100 wide put OK at x 150.
        m_cmdOK->move((bar - ok) / 2, y);
        return;
    }
    const int cancel = m_cmdCancel->width();
    // Worked: bar 400 with both buttons 100 wide gives a gap of 66, OK at 66 and Cancel at 232.
    // Integer division leaves 68 on the right.
    const int left = (bar - ok - cancel) / 3;
    m_cmdOK->move(left, y);
    m_cmdCancel->move(2 * left + ok, y);
}

void frmSure::fillList(const QStringList& names, const QList<QStringList>& rows) {
    trapFailure(QStringLiteral("PickRST"), Record::Report, [&] {
        // Each fill starts again from one empty column with no header row.
        m_fgList->setHeaderRows(0);
        m_fgList->setCols(1);
        m_fgList->setRows(0);
        if (rows.isEmpty())
            return;
        for (const QString& name : names)
            m_fgList->appendRow(name);
        m_fgList->setHeaderCols(1);
        // Each record becomes a column. Worked: names A, B and records {1,2} and {3,4} give 2 rows
        // and 3 columns: A/B, 1/2, 3/4.
        for (const QStringList& row : rows) {
            const int c = m_fgList->cols();
            m_fgList->setCols(c + 1);
            m_fgList->setColumnAlignment(c, Grid::AlignLeft);
            for (int f = 0; f < row.size(); ++f)
                m_fgList->setCellText(f, c, row[f]);
        }
        m_fgList->fitColumns(0, m_fgList->cols() - 1);
    });
}
