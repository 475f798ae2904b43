#pragma once

#include "items/ItemErrList.h"

#include <QWidget>
#include <functional>

class Grid;

// The page "其它": the missing-item list fgItemErr (row 0 is the header row) and its four
// buttons, bound to ItemErrList.
class ItemErrPage : public QWidget {
    Q_OBJECT
  public:
    explicit ItemErrPage(QWidget* parent = nullptr);

  private:
    void refill();
    // The current data row of the grid, or 0 when there is none.
    int currentDataRow() const;
    // Changes the list at the current data row (index into the list); nothing without one.
    void editCurrentRow(const std::function<void(QList<ItemErrRow>&, qsizetype)>& edit);
    void cmdSetItemCode_Click();
    void cmdClearItemCode_Click();
    void cmdRemoveItemCode_Click();
    void cmdSave_Click();

    Grid* m_grid;
};
