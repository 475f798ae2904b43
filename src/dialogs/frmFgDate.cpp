/*
 * Shows a modal month calendar from which the operator picks one day. DoCalendar writes a date's
 * month into the grid, one week per row, and keeps that date in m_shown. The arrow buttons step
 * m_shown by a month, and moving the selection changes only its day. A click or Enter on a filled
 * cell builds m_picked from m_shown's year and month and the cell's number. PickDate copies that
 * into m_lastPick, which DATEPICKED and datePicked read. The window is made once, so m_shown
 * survives between calls.
 */
#include "dialogs/frmFgDate.h"

#include "common/DateDisplay.h"
#include "common/Failure.h"
#include "common/Globals.h"
#include "dialogs/Grid.h"
#include "dialogs/ModalRun.h"
#include "dialogs/UiFont.h"
#include "dialogs/WindowPlacement.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kHeader = QStringLiteral("^週日|^週一|^週二|^週三|^週四|^週五|^週六");
} // namespace

frmFgDate& frmFgDate::instance() {
    // Made on first use; the constructor has already shown today's month.
    static frmFgDate* window = new frmFgDate();
    return *window;
}

frmFgDate::frmFgDate(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmFgDate"));
    setWindowTitle(QStringLiteral("選取日期"));
    setFixedSize(twips(7050), twips(5145));
    setStyleSheet(QStringLiteral("QDialog { background: #000080; }"
                                 "QLabel { color: yellow; }"));

    m_imgPrev = new QToolButton(this);
    m_imgPrev->setObjectName(QStringLiteral("imgPrev"));
    m_imgPrev->setArrowType(Qt::LeftArrow);
    m_imgNext = new QToolButton(this);
    m_imgNext->setObjectName(QStringLiteral("imgNext"));
    m_imgNext->setArrowType(Qt::RightArrow);
    // Arrows only: screen readers say which way they turn the month.
    m_imgPrev->setAccessibleName(QStringLiteral("上個月"));
    m_imgNext->setAccessibleName(QStringLiteral("下個月"));
    for (QToolButton* image : {m_imgPrev, m_imgNext}) {
        image->setFixedSize(32, 32);
        image->setFocusPolicy(Qt::NoFocus);
    }
    m_Label1 = new QLabel(this);
    m_Label1->setObjectName(QStringLiteral("Label1"));
    m_Label1->setFont(uiFont(14, true));
    m_Label1->setAlignment(Qt::AlignCenter);
    m_Label1->setMinimumWidth(twips(1800));
    m_lblDate = new QLabel(this);
    m_lblDate->setObjectName(QStringLiteral("lblDate"));
    m_lblDate->setFont(uiFont(11, true));
    m_cmdExit = new QPushButton(QStringLiteral("離開"), this);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    // Enter picks the day in the grid; it must never press the leave button.
    m_cmdExit->setAutoDefault(false);
    m_cmdExit->setFocusPolicy(Qt::NoFocus);
    // Esc, the close box and "離開" all end in reject(): nothing picked.
    connect(m_cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_imgPrev, &QToolButton::clicked, this,
            [this] { moveMonth(-1, QStringLiteral("imgPrev_Click")); });
    connect(m_imgNext, &QToolButton::clicked, this,
            [this] { moveMonth(1, QStringLiteral("imgNext_Click")); });

    m_fgCal = new Grid(this);
    m_fgCal->setObjectName(QStringLiteral("fgCal"));
    m_fgCal->setAccessibleName(QStringLiteral("月曆"));
    m_fgCal->setHeaderFormat(kHeader);
    m_fgCal->setRows(7);
    m_fgCal->setFont(uiFont(12, true));
    m_fgCal->horizontalHeader()->setSectionsClickable(false);
    m_fgCal->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_fgCal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the scroll bars off, sizeWeeks makes the weeks fill the viewport, and a sixth row can
    // lie below the visible area.
    m_fgCal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_fgCal, &Grid::gridClicked, this, &frmFgDate::fgCal_Click);
    connect(m_fgCal, &Grid::keyDown, this, [this](int key) {
        // A key code of 13 on a day cell picks it; on the header row it does nothing.
        if (key == 13 && m_fgCal->currentGridRow() > 0)
            fgCal_Click();
    });
    // Every move of the current cell, by mouse, by keys or by DoCalendar, passes through
    // followSelectedDay.
    connect(m_fgCal, &QTableWidget::currentCellChanged, this, &frmFgDate::followSelectedDay);

    auto* top = new QHBoxLayout();
    top->addWidget(m_imgPrev);
    top->addWidget(m_Label1);
    top->addWidget(m_imgNext);
    top->addStretch(1);
    top->addWidget(m_lblDate);
    top->addWidget(m_cmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(m_fgCal, 1);

    // Today's month is ready before the first PickDate, which may be called with no date.
    DoCalendar(QDate::currentDate());
}

bool frmFgDate::PickDate(std::optional<QDate> pvDate) {
    frmFgDate& window = instance();
    bool answer = false;
    trapFailure(QStringLiteral("PickDate"), Record::Report, [&] {
        // Null before each run: only fgCal_Click makes it valid. Esc or "離開" therefore leave the
        // call false and m_lastPick unchanged.
        window.m_picked = QDate();
        if (pvDate)
            window.DoCalendar(pvDate->isValid() ? *pvDate : QDate::currentDate());
        CentreOnScreen(&window);
        runModal(window);
        if (!window.m_picked.isValid())
            return;
        window.m_lastPick = window.m_picked;
        answer = true;
    });
    return answer;
}

QString frmFgDate::DATEPICKED() {
    // Reads m_lastPick, so after a cancelled call it still gives the earlier pick; before any pick
    // the date is null.
    return DBDateDisp(instance().m_lastPick);
}

QDate frmFgDate::datePicked() {
    return instance().m_lastPick;
}

void frmFgDate::DoCalendar(const QDate& d) {
    trapFailure(QStringLiteral("DoCalendar"), Record::Report, [&] {
        if (!d.isValid())
            return;
        // Set before the grid is filled, because followSelectedDay and fgCal_Click take the year
        // and month from m_shown while the cells change.
        m_shown = d;
        m_lblDate->setText(d.toString(QStringLiteral("yyyy/MM/dd")));
        const QDate first(d.year(), d.month(), 1);
        // Number of days in the month; for example February 2024 gives 29, from Feb 1 to Mar 1.
        const int days = first.daysTo(first.addMonths(1));
        m_fgCal->clearCells();
        m_fgCal->setHeaderFormat(kHeader);
        m_fgCal->selectCell(1, 0);
        int row = 1;
        // Qt numbers Monday 1 to Sunday 7, so % 7 puts Sunday at 0; a month that begins on a
        // Wednesday starts in column 3.
        int col = first.dayOfWeek() % 7; // Sunday is column 0
        int dayRow = 1;
        int dayCol = col;
        for (int day = 1; day <= days; ++day) {
            m_fgCal->setCellText(row, col, QString::number(day));
            if (day == d.day()) {
                dayRow = row;
                dayCol = col;
            }
            // A new row opens only when more days follow, so row ends as the last day's row.
            // Worked: 31 days from a Saturday (column 6): day 2 opens row 2, and days 30 and 31
            // fall in row 6.
            if (day < days && ++col > 6) {
                col = 0;
                ++row;
            }
        }
        // The year is shown as d.year() - 1911 when the Calendar setting starts with C or c, so
        // 2024 shows 113; otherwise it is shown unchanged.
        const bool minguo = globals().Calendar.startsWith(QLatin1Char('C'), Qt::CaseInsensitive);
        m_Label1->setText(QString::number(minguo ? d.year() - 1911 : d.year()) +
                          QStringLiteral("年 ") + QString::number(d.month()) +
                          QStringLiteral("月"));
        // Only a sixth row changes the sizing; a four-week month (a 28-day February starting on
        // Sunday ends in row 4) is sized as five weeks.
        m_weekRows = row == 6 ? 6 : 5;
        sizeWeeks();
        // Selecting the day also runs followSelectedDay, which writes the same date into lblDate
        // again.
        m_fgCal->selectCell(dayRow, dayCol);
    });
}

void frmFgDate::followSelectedDay() {
    // The date at the top is the selected day's, also when the arrow keys moved the
    // selection: the month buttons go on from there.
    const QString day = m_fgCal->currentText();
    if (m_fgCal->currentGridRow() < 1 || day.isEmpty())
        return;
    // day.toInt() is the number in the cell; the month comes from the last DoCalendar through
    // m_shown.
    m_shown = QDate(m_shown.year(), m_shown.month(), day.toInt());
    m_lblDate->setText(m_shown.toString(QStringLiteral("yyyy/MM/dd")));
}

void frmFgDate::sizeWeeks() {
    const QWidget* area = m_fgCal->viewport();
    // Worked: a viewport 300 high with 5 weeks gives 60 per row. All six rows get 60, so the sixth
    // starts at 300, out of sight. std::max keeps each row at least 1 high when the viewport is
    // tiny.
    const int height = area->height() / m_weekRows;
    for (int r = 1; r <= 6; ++r)
        m_fgCal->setRowHeight(r - 1, std::max(height, 1));
    for (int c = 0; c < 7; ++c)
        m_fgCal->setColumnWidth(c, area->width() / 7);
}

void frmFgDate::fgCal_Click() {
    trapFailure(QStringLiteral("fgCal_Click"), Record::Report, [&] {
        const int row = m_fgCal->currentGridRow();
        const QString day = m_fgCal->currentText();
        // The header row or an empty cell (before the 1st or after the last day) picks nothing,
        // and the window stays open.
        if (row < 1 || day.isEmpty())
            return;
        m_picked = QDate(m_shown.year(), m_shown.month(), day.toInt());
        // Keeps the picked month for the next call made without pvDate.
        m_shown = m_picked;
        m_lblDate->setText(m_picked.toString(QStringLiteral("yyyy/MM/dd")));
        accept();
    });
}

void frmFgDate::moveMonth(int months, const QString& label) {
    trapFailure(label, Record::Report, [&] {
        // addMonths keeps the day, or takes the month's last day when the month is shorter.
        DoCalendar(m_shown.addMonths(months));
    });
}

void frmFgDate::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The week rows follow the viewport, so they are recomputed on each resize.
    sizeWeeks();
}

void frmFgDate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Sized again when shown, once the viewport has its real size. Focus goes to the grid so the
    // keys work on the days at once.
    sizeWeeks();
    m_fgCal->setFocus();
}
