/*
 * Builds the status page: two read-only time fields, the service buttons with the lamp, a row of
 * tools, and the log grid below, which takes the spare height. The three lamp getters pass on the
 * ServiceLamp's indicators. addButton creates every button disabled. Only the clear button is
 * switched on here, and the stop button starts hidden.
 */
#include "window/StatusPage.h"

#include "dialogs/Grid.h"
#include "window/ServiceLamp.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

StatusPage::StatusPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageStatus"));
    m_txtCheckTime = new QLineEdit(this);
    m_txtCheckTime->setObjectName(QStringLiteral("txtCheckTime"));
    m_txtLastCheckTime = new QLineEdit(this);
    m_txtLastCheckTime->setObjectName(QStringLiteral("txtLastCheckTime"));
    // The program fills these times; the operator can select and copy them but not edit them.
    for (QLineEdit* field : {m_txtCheckTime, m_txtLastCheckTime})
        field->setReadOnly(true);

    // The buttons stay off until the window is bound to the service.
    m_cmdStart = addButton(QStringLiteral("cmdStart"), QStringLiteral("啟動服務"));
    m_cmdStop = addButton(QStringLiteral("cmdStop"), QStringLiteral("暫停服務"));
    // A hidden widget takes no room in the row, so at first only the start button shows beside the
    // clear button.
    m_cmdStop->hide();
    m_cmdClear = addButton(QStringLiteral("cmdClear"), QStringLiteral("清除"));
    // Of the buttons, only this one has addButton's disabled state lifted by the constructor.
    m_cmdClear->setEnabled(true);
    m_cmdViewLog = addButton(QStringLiteral("cmdViewLog"), QStringLiteral("檢視LOG"));
    m_cmdImportItem = addButton(QStringLiteral("cmdImportItem"), QStringLiteral("匯入單品代碼"));
    m_cmdExportData =
        addButton(QStringLiteral("cmdExportData"), QStringLiteral("重轉指定日期的資料"));
    m_chkExportPO = new QCheckBox(QStringLiteral("只轉出訂單資料(重轉)"), this);
    m_chkExportPO->setObjectName(QStringLiteral("chkExportPO"));

    m_shpLamp = new ServiceLamp(this);

    m_fgSysLog = new Grid(this);
    m_fgSysLog->setObjectName(QStringLiteral("fgSysLog"));
    m_fgSysLog->setHeaderFormat(QStringLiteral("時間|類型|訊息"));
    m_fgSysLog->setAccessibleName(QStringLiteral("系統訊息"));

    auto* times = new QGridLayout();
    const QString captions[2] = {QStringLiteral("本次資料傳送時間"),
                                 QStringLiteral("上次資料傳送時間")};
    QLineEdit* fields[2] = {m_txtCheckTime, m_txtLastCheckTime};
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(captions[i], this);
        // The buddy ties each caption to its field, and the accessible name repeats the caption,
        // so a read-only field is announced by what it holds.
        label->setBuddy(fields[i]);
        fields[i]->setAccessibleName(captions[i]);
        times->addWidget(label, i, 0);
        times->addWidget(fields[i], i, 1);
    }
    // Column 1 takes the spare width, so the fields widen with the page while the captions keep
    // their size.
    times->setColumnStretch(1, 1);

    auto* service = new QHBoxLayout();
    service->addLayout(times, 1);
    service->addSpacing(12);
    service->addWidget(m_cmdStart);
    service->addWidget(m_cmdStop);
    service->addWidget(m_cmdClear);
    service->addWidget(m_shpLamp);

    auto* tools = new QHBoxLayout();
    tools->addWidget(m_cmdViewLog);
    tools->addWidget(m_cmdImportItem);
    tools->addWidget(m_cmdExportData);
    tools->addWidget(m_chkExportPO);
    tools->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(service);
    layout->addLayout(tools);
    layout->addWidget(m_fgSysLog, 1);

    // Tab follows the rows: the lamp after the service buttons, then the tools.
    setTabOrder(m_cmdClear, m_shpLamp);
    // Without these two calls Tab would follow creation order, in which the lamp, made after every
    // button and the checkbox, would come after the tools.
    setTabOrder(m_shpLamp, m_cmdViewLog);
}

Indicator* StatusPage::shpGo() const {
    return m_shpLamp->shpGo();
}

Indicator* StatusPage::shpWait() const {
    return m_shpLamp->shpWait();
}

Indicator* StatusPage::shpError() const {
    return m_shpLamp->shpError();
}

QPushButton* StatusPage::addButton(const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setEnabled(false);
    return button;
}
