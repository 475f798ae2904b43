#include "window/ItemFixPage.h"

#include "window/BusyWindow.h"
#include "common/Failure.h"
#include "common/OperatorLog.h"
#include "common/TrimSpaces.h"
#include "db/Database.h"
#include "dialogs/frmANumKey.h"
#include "dialogs/frmCombo.h"
#include "dialogs/frmSure.h"
#include "items/ItemCodes.h"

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
    trapFailure(QStringLiteral("cmdSelectItem_Click"), Record::Report, [&] {
        SetStatusText(QString());
        if (!headOffice().wasCreated()) {
            DispElaMsg(QStringLiteral("請先啟請服務"));
            return;
        }
        QString picked;
        if (!frmCombo::PickItem(itemPickSql(trimSpaces(m_txtItemName->text())), picked,
                                QStringLiteral("品項名稱")))
            return;
        QString code;
        if (!frmANumKey::ShowInput2(code, QStringLiteral("請輸入新的代碼")))
            return;
        const QString current = itemCodeOf(picked);
        if (!current.isEmpty())
            DispElaMsg(u'[' + picked + QStringLiteral("]的代碼為") + current);
        m_txtItemName->setText(picked);
        m_txtItemCode->setText(code);
    });
}

void ItemFixPage::cmdUpdateItemCode_Click() {
    trapFailure(QStringLiteral("cmdUpdateItemCode_Click"), Record::Report, [&] {
        SetStatusText(QString());
        if (!headOffice().wasCreated()) {
            DispElaMsg(QStringLiteral("請先啟動服務"));
            return;
        }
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
        if (const QString problem = itemCodeProblem(code); !problem.isEmpty()) {
            DispElaMsg(problem);
            return;
        }
        if (!itemExists(name)) {
            DispElaMsg(QStringLiteral("你選擇的單品不存在"));
            return;
        }
        if (!frmSure::SHOWMSG(QStringLiteral("你確定要將[") + name + QStringLiteral("]的代碼改為") +
                                  code,
                              kTitle, QStringLiteral("Y")))
            return;
        BusyWindow busy(window());
        const int changed = setItemCode(name, code);
        WriteFGLog(QStringLiteral("單品代碼"), u'[' + name + QStringLiteral("]的代碼已改為") +
                                                   code + QStringLiteral(",共更新") +
                                                   QString::number(changed) +
                                                   QStringLiteral("筆資料"));
        frmSure::SHOWMSG(QStringLiteral("修改完成!\r\n共更新") + QString::number(changed) +
                             QStringLiteral("筆資料"),
                         kTitle, QStringLiteral("N"));
        m_txtItemName->clear();
        m_txtItemCode->clear();
    });
}
