#pragma once

#include <QWidget>

class QLineEdit;

// The page "資料修正": one item picked from the menu items, its new ERP code typed on the
// keypad, and the change of that code in every menuitem row of the name.
class ItemFixPage : public QWidget {
    Q_OBJECT
  public:
    explicit ItemFixPage(QWidget* parent = nullptr);

    void cmdSelectItem_Click();
    void cmdUpdateItemCode_Click();

  private:
    QLineEdit* m_txtItemName;
    QLineEdit* m_txtItemCode;
};
