#pragma once

#include <QDialog>
#include <QString>

class Grid;
class QPushButton;

// The pick list: the rows of a query, the operator picks one. Loaded once and only hidden
// between calls.
class frmCombo : public QDialog {
    Q_OBJECT
  public:
    static frmCombo& instance();
    // Fills the list with the rows of pvSQL (head-office connection), shows it; on yes
    // pvItem = column 0 of the picked row. The first column is headed pvCaption when the
    // caller names what it lists, otherwise "代碼".
    static bool PickItem(const QString& pvSQL, QString& pvItem,
                         const QString& pvCaption = QString());

  protected:
    void reject() override;

  private:
    explicit frmCombo(QWidget* parent = nullptr);
    void setCaptions(const QString& first = QString());
    void fgCode_Click();
    void cmdBottom_Click();

    Grid* m_fgCode;
    QPushButton* m_cmdBottom;
    QPushButton* m_cmdCancel;
    bool m_picked = false;
    QString m_pickedText;
};
