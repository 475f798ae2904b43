#pragma once

#include <QWidget>

// The page "資料修正": one item's name and its new ERP code.
class ItemFixPage : public QWidget {
    Q_OBJECT
  public:
    explicit ItemFixPage(QWidget* parent = nullptr);
};
