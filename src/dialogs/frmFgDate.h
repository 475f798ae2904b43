#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <optional>

class Grid;
class QLabel;
class QPushButton;
class QToolButton;

// The month calendar from which the operator picks one day. Loaded once and only hidden
// between calls, so it shows the month it showed last.
class frmFgDate : public QDialog {
    Q_OBJECT
  public:
    static frmFgDate& instance();

    // Modal month calendar. pvDate given: its month, its day selected (today's when it is not
    // a valid date); omitted: the month shown last. True when a day was picked.
    static bool PickDate(std::optional<QDate> pvDate = std::nullopt);
    // The last pick: its display text (DBDateDisp, the Calendar setting's form) and the date.
    static QString DATEPICKED();
    static QDate datePicked();

    // Shows the month of d with the day of d selected.
    void DoCalendar(const QDate& d);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    explicit frmFgDate(QWidget* parent = nullptr);
    void fgCal_Click();
    void followSelectedDay();
    void moveMonth(int months, const QString& label);
    void sizeWeeks();

    QToolButton* m_imgPrev;
    QToolButton* m_imgNext;
    QLabel* m_Label1;
    QLabel* m_lblDate;
    QPushButton* m_cmdExit;
    Grid* m_fgCal;
    QDate m_shown;      // the date the calendar shows; its month is the grid's month
    QDate m_picked;     // the window's answer of this call; null until a day is picked
    QDate m_lastPick;   // the last day picked by any call
    int m_weekRows = 5;
};
