/*
 * Builds the item-correction page: two labelled text fields, each with a button beside it, in a
 * three-column grid. The page keeps no pointer to them; they live as its children under their
 * object names. Both buttons start disabled.
 */
#include "app/ItemFixPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ItemFixPage::ItemFixPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageItemFix"));
    auto* txtItemName = new QLineEdit(this);
    txtItemName->setObjectName(QStringLiteral("txtItemName"));
    auto* txtItemCode = new QLineEdit(this);
    txtItemCode->setObjectName(QStringLiteral("txtItemCode"));
    auto* cmdSelectItem = new QPushButton(QStringLiteral("選擇一個品項"), this);
    cmdSelectItem->setObjectName(QStringLiteral("cmdSelectItem"));
    auto* cmdUpdateItemCode = new QPushButton(QStringLiteral("修改代碼"), this);
    cmdUpdateItemCode->setObjectName(QStringLiteral("cmdUpdateItemCode"));
    // Their work arrives later; until then the buttons are off.
    cmdSelectItem->setEnabled(false);
    cmdUpdateItemCode->setEnabled(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("品項名稱"), this), 0, 0);
    grid->addWidget(txtItemName, 0, 1);
    grid->addWidget(cmdSelectItem, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("產品代碼"), this), 1, 0);
    grid->addWidget(txtItemCode, 1, 1);
    grid->addWidget(cmdUpdateItemCode, 1, 2);
    // Column 1 takes the spare width and the empty row 2 takes the spare height, so the fields
    // widen and the rows stay at the top.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
}
