#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class Grid;
class QCheckBox;
class QPushButton;

// The chain's stores by zone, as a tree: the operator picks one store, or ticks several.
// Loaded once and only hidden between calls; the list is rebuilt and the choice cleared at
// every opening.
class fmStoreDisp : public QDialog {
    Q_OBJECT
  public:
    static fmStoreDisp& instance();

    static bool SelectStore();    // several stores (ticks)
    static bool SelectOneStore(); // one store; then ZoneNo() / StoreID()
    // Empties pGrid to its header row, runs SelectStore, on yes appends one row per ticked
    // store (column 0 = store identifier), in list order.
    static bool SelectStoreToGrid(Grid& pGrid);
    QString ZoneNo() const { return m_zoneNo; }
    QString StoreID() const { return m_storeID; }

    // The identifiers of the ticked stores, in list order.
    QStringList tickedStores() const;

  protected:
    void reject() override;

  private:
    enum class Mode { SelectStore, SelectOneStore };

    explicit fmStoreDisp(QWidget* parent = nullptr);
    bool open(Mode mode, const QString& label);
    void StoreDisp();
    void followRowsCell();
    bool isStoreRow(int row) const;
    void setTicked(int row, bool ticked);
    void takeRow(int row);
    void answerYes();
    void fgList_Click();
    void cmdOK_Click();
    void chkSelectStoreAll_Click();

    Grid* m_fgList;
    QCheckBox* m_chkSelectStoreAll;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdCancel;
    Mode m_mode = Mode::SelectStore;
    QString m_zoneNo;
    QString m_storeID;
    bool m_answer = false;
    std::optional<bool> m_rights; // the head office has a StoreRight table
};
