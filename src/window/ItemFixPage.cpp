/*
 * Changes one item's code in the head-office database: pick an item by name, enter a code, then
 * confirm the update. Both handlers run inside runOperatorJob, clear the status text and require
 * that the head-office connection was created. Selecting only fills the two fields. Updating trims
 * the fields again and checks the name, the code, the code's form and that the item exists. Then
 * it asks for confirmation, writes and logs the change, and takes the name off the missing-code
 * list when rows changed.
 */
#include "window/ItemFixPage.h"

#include "window/BusyWindow.h"
#include "common/JobOutcome.h"
#include "common/OperatorLog.h"
#include "common/TrimSpaces.h"
#include "db/Database.h"
#include "dialogs/OperatorJob.h"
#include "dialogs/frmANumKey.h"
#include "dialogs/frmCombo.h"
#include "dialogs/frmSure.h"
#include "items/ItemCodes.h"
#include "items/ItemErrList.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kTitle = QStringLiteral("訊息視窗");
} // namespace

ItemFixPage::ItemFixPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageItemFix"));
    m_txtItemName = new QLineEdit(this);
    m_txtItemName->setObjectName(QStringLiteral("txtItemName"));
    m_txtItemCode = new QLineEdit(this);
    m_txtItemCode->setObjectName(QStringLiteral("txtItemCode"));
    auto* cmdSelectItem = new QPushButton(QStringLiteral("選擇一個品項"), this);
    cmdSelectItem->setObjectName(QStringLiteral("cmdSelectItem"));
    auto* cmdUpdateItemCode = new QPushButton(QStringLiteral("修改代碼"), this);
    cmdUpdateItemCode->setObjectName(QStringLiteral("cmdUpdateItemCode"));
    connect(cmdSelectItem, &QPushButton::clicked, this, &ItemFixPage::cmdSelectItem_Click);
    connect(cmdUpdateItemCode, &QPushButton::clicked, this,
            &ItemFixPage::cmdUpdateItemCode_Click);

    auto* grid = new QGridLayout(this);
    // Each label names its field, also to screen readers.
    auto* lblItemName = new QLabel(QStringLiteral("品項名稱"), this);
    lblItemName->setBuddy(m_txtItemName);
    auto* lblItemCode = new QLabel(QStringLiteral("產品代碼"), this);
    lblItemCode->setBuddy(m_txtItemCode);
    grid->addWidget(lblItemName, 0, 0);
    grid->addWidget(m_txtItemName, 0, 1);
    grid->addWidget(cmdSelectItem, 0, 2);
    grid->addWidget(lblItemCode, 1, 0);
    grid->addWidget(m_txtItemCode, 1, 1);
    grid->addWidget(cmdUpdateItemCode, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
}

void ItemFixPage::cmdSelectItem_Click() {
    runOperatorJob(QStringLiteral("cmdSelectItem_Click"), QStringLiteral("無法選擇品項"), [&] {
        // Clearing the status line first keeps an earlier message from standing beside this job's
        // result.
        SetStatusText(QString());
        if (!headOffice().wasCreated()) {
            DispElaMsg(QStringLiteral("請先啟請服務"));
            return;
        }
        QString picked;
        // The trimmed text of the name field is passed to itemPickSql to build the picker's query.
        if (!frmCombo::PickItem(itemPickSql(trimSpaces(m_txtItemName->text())), picked,
                                QStringLiteral("品項名稱")))
            return;
        QString code;
        // Cancelling the code input leaves both fields as they were, even after an item was
        // picked.
        if (!frmANumKey::ShowInput2(code, QStringLiteral("請輸入新的代碼")))
            return;
        // An existing code is only shown to the operator; the new code still goes into the field.
        const QString current = itemCodeOf(picked);
        if (!current.isEmpty())
            DispElaMsg(u'[' + picked + QStringLiteral("]的代碼為") + current);
        m_txtItemName->setText(picked);
        m_txtItemCode->setText(code);
    });
}

void ItemFixPage::cmdUpdateItemCode_Click() {
    runOperatorJob(QStringLiteral("cmdUpdateItemCode_Click"), QStringLiteral("修改代碼失敗"), [&] {
        SetStatusText(QString());
        if (!headOffice().wasCreated()) {
            DispElaMsg(QStringLiteral("請先啟動服務"));
            return;
        }
        // The fields are trimmed again because the operator may also type into them directly.
        const QString name = trimSpaces(m_txtItemName->text());
        const QString code = trimSpaces(m_txtItemCode->text());
        if (name.isEmpty()) {
            DispElaMsg(QStringLiteral("請先選擇一個單品"));
            return;
        }
        if (code.isEmpty()) {
            DispElaMsg(QStringLiteral("請先輸入單品的代碼"));
            return;
        }
        // The checks stop at the first failure in this order: name, code, the code's form, then
        // whether the item exists.
        if (const QString problem = itemCodeProblem(code); !problem.isEmpty()) {
            DispElaMsg(problem);
            return;
        }
        if (!itemExists(name)) {
            DispElaMsg(QStringLiteral("你選擇的單品不存在"));
            return;
        }
        // Nothing is written unless the operator confirms.
        if (!frmSure::SHOWMSG(QStringLiteral("你確定要將[") + name + QStringLiteral("]的代碼改為") +
                                  code,
                              kTitle, QStringLiteral("Y")))
            return;
        // The window stays disabled from the update through the outcome box until the lambda ends.
        BusyWindow busy(window());
        const int changed = setItemCode(name, code);
        const QString rows =
            QStringLiteral("共更新") + QString::number(changed) + QStringLiteral("筆資料");
        const QString done = u'[' + name + QStringLiteral("]的代碼已改為") + code;
        WriteFGLog(QStringLiteral("單品代碼"), done + u',' + rows);
        // The name has its code now: it leaves page 其它, as after an import.
        if (changed > 0)
            takeOffMissingList({name});
        // The fields are cleared only after the outcome is shown, so a job that fails before this
        // point leaves them for another try.
        showJobOutcome({done, QStringLiteral("修改完成!\r\n") + rows});
        m_txtItemName->clear();
        m_txtItemCode->clear();
    });
}
