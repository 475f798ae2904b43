#pragma once

#include <QDate>
#include <QWidget>

class Grid;
class QLineEdit;

// The page "發票資料轉出": the chosen stores and the range of invoice dates.
class InvoicePage : public QWidget {
    Q_OBJECT
  public:
    explicit InvoicePage(QWidget* parent = nullptr);

    Grid* fgStore() const { return m_fgStore; }
    QLineEdit* txtInvDateB() const { return m_txtInvDateB; }
    QLineEdit* txtInvDateE() const { return m_txtInvDateE; }

    // The dates proposed when the window starts: the month before today's, first to last day.
    void proposeDates(const QDate& today);

  private:
    Grid* m_fgStore;
    QLineEdit* m_txtInvDateB;
    QLineEdit* m_txtInvDateE;
};
