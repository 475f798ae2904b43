#include "window/OperatorTools.h"

#include "common/DateDisplay.h"
#include "common/Failure.h"
#include "common/Globals.h"
#include "common/OperatorLog.h"
#include "common/Paths.h"
#include "db/Database.h"
#include "dialogs/ChineseFileList.h"
#include "dialogs/fmStoreDisp.h"
#include "dialogs/frmFgDate.h"
#include "dialogs/frmSure.h"
#include "items/ItemCodes.h"
#include "service/DayLog.h"
#include "service/ReExport.h"
#include "service/Service.h"
#include "window/BusyWindow.h"
#include "window/ShellOpen.h"
#include "window/StatusPage.h"
#include "window/fmKestrun.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QPushButton>

namespace {

const QString kPauseFirst = QStringLiteral("請先暫停服務");
const QString kViewLog = QStringLiteral("檢視LOG");

// The file types of the import; file systems that tell letter cases apart also list the
// upper-case names that Windows tools write.
QString importFilter() {
#ifdef Q_OS_WIN
    return QStringLiteral("單品資料(*.csv)");
#else
    return QStringLiteral("單品資料(*.csv *.CSV)");
#endif
}

} // namespace

QString chooseImportFile(QWidget* owner) {
    QFileDialog dlgFile(owner, QStringLiteral("匯入單品代碼"), programFolder(), importFilter());
    dlgFile.setObjectName(QStringLiteral("dlgFile"));
    showFilesInChinese(dlgFile);
    dlgFile.setAcceptMode(QFileDialog::AcceptOpen);
    dlgFile.setFileMode(QFileDialog::ExistingFile);
    if (dlgFile.exec() != QDialog::Accepted)
        return QString();
    return dlgFile.selectedFiles().value(0);
}

OperatorTools::OperatorTools(fmKestrun& window, Service& service)
    : QObject(&window), m_window(window), m_service(service) {
    StatusPage* page = window.statusPage();
    const struct {
        QPushButton* button;
        void (OperatorTools::*handler)();
    } tools[] = {{page->cmdViewLog(), &OperatorTools::cmdViewLog_Click},
                 {page->cmdImportItem(), &OperatorTools::cmdImportItem_Click},
                 {page->cmdExportData(), &OperatorTools::cmdExportData_Click}};
    for (const auto& tool : tools) {
        tool.button->setEnabled(true);
        connect(tool.button, &QPushButton::clicked, this, tool.handler);
    }
}

void OperatorTools::cmdViewLog_Click() {
    trapFailure(QStringLiteral("cmdViewLog_Click"), Record::Report, [&] {
        if (!headOffice().wasCreated())
            return;
        if (!frmFgDate::PickDate(QDate::currentDate()))
            return;
        // The picked date itself: its display text is not a date under every Calendar setting.
        const QDate day = frmFgDate::datePicked();
        if (!fmStoreDisp::SelectOneStore())
            return;
        const QString file = dayLogFile(day, fmStoreDisp::instance().StoreID());
        // The status line says what happened, the operator log also which file it was.
        if (!FileExists(file)) {
            DispElaMsg(QStringLiteral("LOG檔案不存在"));
            WriteFGLog(kViewLog, QStringLiteral("LOG檔案不存在:") + file);
            return;
        }
        if (!ShellOpen(file)) {
            const QString message = QStringLiteral("無法開啟LOG檔案:") + file;
            DispElaMsg(message);
            WriteFGLog(kViewLog, message);
            return;
        }
        WriteFGLog(kViewLog, QStringLiteral("已開啟LOG檔案:") + file);
    });
}

void OperatorTools::cmdImportItem_Click() {
    trapFailure(QStringLiteral("cmdImportItem_Click"), Record::Report, [&] {
        if (m_service.isTimer1Enabled()) {
            frmSure::SHOWMSG(kPauseFirst, QString(), QStringLiteral("N"));
            return;
        }
        const QString file = chooseImportFile(&m_window);
        if (file.isEmpty())
            return;
        QString problem;
        if (ImportItemData(file, &problem))
            DispElaMsg(QStringLiteral("處理完畢"));
        else
            frmSure::SHOWMSG(QStringLiteral("處理失敗\n") + file + u'\n' + problem,
                             QStringLiteral("訊息視窗"), QStringLiteral("N"));
    });
}

void OperatorTools::cmdExportData_Click() {
    trapFailure(QStringLiteral("cmdExportData_Click"), Record::Report, [&] {
        if (m_service.isTimer1Enabled() || m_service.isBusy()) {
            frmSure::SHOWMSG(kPauseFirst, QString(), QStringLiteral("Y"));
            return;
        }
        // Without a date there is nothing to export again, and with the orders box ticked
        // today's orders would be marked as sent without being asked for.
        if (!frmFgDate::PickDate())
            return;
        const QDate date = frmFgDate::datePicked();
        const bool ordersOnly = m_window.statusPage()->chkExportPO()->isChecked();
        // A cancelled store choice means every store, once the operator confirms it.
        QString storeID;
        if (!ordersOnly) {
            if (fmStoreDisp::SelectOneStore())
                storeID = fmStoreDisp::instance().StoreID();
            else if (!frmSure::SHOWMSG(QStringLiteral("重轉") + DBDateDisp(date) +
                                           QStringLiteral("全部分店的資料?"),
                                       QString(), QStringLiteral("Y")))
                return;
        }
        BusyWindow busy(&m_window);
        reExportDate(date, storeID, ordersOnly);
    });
}
