#pragma once

#include <QDate>
#include <QWidget>

class Grid;
class QLineEdit;
class QPushButton;
class Service;

// The page "發票資料轉出": the chosen stores, the range of invoice dates and the export of
// the invoice files.
class InvoicePage : public QWidget {
    Q_OBJECT
  public:
    explicit InvoicePage(QWidget* parent = nullptr);

    Grid* fgStore() const { return m_fgStore; }
    QLineEdit* txtInvDateB() const { return m_txtInvDateB; }
    QLineEdit* txtInvDateE() const { return m_txtInvDateE; }

    // The dates proposed when the window starts: the month before today's, first to last day.
    void proposeDates(const QDate& today);

    // The service whose clock and daily cycle the export waits for.
    void setService(const Service* service) { m_service = service; }

    void cmdSelectStore_Click();
    void cmdExportInv_Click();

  protected:
    // A double-click on a date field opens the date picker.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The last date picked into a field, with the text it was shown as.
    struct Picked {
        QString text;
        QDate date;
    };

    void pickDate(QLineEdit* field);
    // True (after telling the operator) while the service runs or a daily cycle is going on:
    // the export reconnects the store connection that the cycle reads.
    bool refuseWhileServiceRuns() const;
    // The field's date: the picked one while the text is the picked text, else the typed text
    // read in the display form; null when it is no date.
    QDate dateOf(const QLineEdit* field) const;

    Grid* m_fgStore;
    QLineEdit* m_txtInvDateB;
    QLineEdit* m_txtInvDateE;
    QPushButton* m_cmdSelectStore;
    QPushButton* m_cmdExportInv;
    const Service* m_service = nullptr;
    Picked m_pickedB;
    Picked m_pickedE;
};
