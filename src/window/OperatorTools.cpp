#include "window/OperatorTools.h"

#include "common/DateDisplay.h"
#include "common/Globals.h"
#include "common/JobOutcome.h"
#include "common/OperatorLog.h"
#include "common/Paths.h"
#include "db/Database.h"
#include "dialogs/ChineseFileList.h"
#include "dialogs/OperatorJob.h"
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
const QString kNoLog = QStringLiteral("LOG檔案不存在");
const QString kImportFailed = QStringLiteral("處理失敗");

// The file types of the import; file systems that tell letter cases apart also list the
// upper-case names that Windows tools write.
QString importFilter() {
#ifdef Q_OS_WIN
    return QStringLiteral("單品資料(*.csv)");
#else
    return QStringLiteral("單品資料(*.csv *.CSV)");
#endif
}

// The file types of a day's logs, as importFilter.
QString dayLogFilter(const QDate& day) {
    const QString pattern = QStringLiteral("*_") + day.toString(QStringLiteral("yyyyMMdd"));
#ifdef Q_OS_WIN
    return QStringLiteral("LOG檔(") + pattern + QStringLiteral(".txt)");
#else
    return QStringLiteral("LOG檔(") + pattern + QStringLiteral(".txt ") + pattern +
           QStringLiteral(".TXT)");
#endif
}

// A file dialog of owner opening in folder; the chosen file's full path, empty when the
// operator cancelled.
QString chooseFile(QWidget* owner, const QString& title, const QString& folder,
                   const QString& filter) {
    QFileDialog dlgFile(owner, title, folder, filter);
    dlgFile.setObjectName(QStringLiteral("dlgFile"));
    showFilesInChinese(dlgFile);
    dlgFile.setAcceptMode(QFileDialog::AcceptOpen);
    dlgFile.setFileMode(QFileDialog::ExistingFile);
    if (dlgFile.exec() != QDialog::Accepted)
        return QString();
    return dlgFile.selectedFiles().value(0);
}

// "LOG檔案不存在" on the status line; the operator log also says where it was looked for.
void tellNoLog(const QString& where) {
    showJobOutcome({kNoLog});
    WriteFGLog(kViewLog, kNoLog + u':' + where);
}

// The day log the operator chooses: the store from the store list, or, without a head
// office to list the stores (no start yet, or a failed one), the file itself from the day's
// folder, which needs no database. Empty when the operator cancelled, or when there is no
// folder of the day (that is said on the status line and in the operator log).
QString chooseDayLog(QWidget* owner, const QDate& day) {
    if (headOffice().isOpen()) {
        if (!fmStoreDisp::SelectOneStore())
            return QString();
        return dayLogFile(day, fmStoreDisp::instance().StoreID());
    }
    const QString folder = dayLogFolder(day);
    if (!DirExists(folder)) {
        tellNoLog(folder);
        return QString();
    }
    return chooseFile(owner, kViewLog, folder, dayLogFilter(day));
}

} // namespace

QString chooseImportFile(QWidget* owner) {
    return chooseFile(owner, QStringLiteral("匯入單品代碼"), programFolder(), importFilter());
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
    runOperatorJob(QStringLiteral("cmdViewLog_Click"), QStringLiteral("無法檢視LOG"), [&] {
        if (!frmFgDate::PickDate(QDate::currentDate()))
            return;
        // The picked date itself: its display text is not a date under every Calendar setting.
        const QString file = chooseDayLog(&m_window, frmFgDate::datePicked());
        if (file.isEmpty())
            return;
        if (!FileExists(file)) {
            tellNoLog(file);
            return;
        }
        // The status line says what happened, the operator log also which file it was.
        const QString message = (ShellOpen(file) ? QStringLiteral("已開啟LOG檔案:")
                                                 : QStringLiteral("無法開啟LOG檔案:")) +
                                file;
        showJobOutcome({message});
        WriteFGLog(kViewLog, message);
    });
}

void OperatorTools::cmdImportItem_Click() {
    runOperatorJob(QStringLiteral("cmdImportItem_Click"), kImportFailed, [&] {
        if (m_service.isTimer1Enabled()) {
            frmSure::SHOWMSG(kPauseFirst, QString(), QStringLiteral("N"));
            return;
        }
        const QString file = chooseImportFile(&m_window);
        if (file.isEmpty())
            return;
        QString problem;
        if (ImportItemData(file, &problem))
            showJobOutcome({QStringLiteral("處理完畢")});
        else
            showJobOutcome({kImportFailed + u':' + problem.section(u'\n', 0, 0),
                            kImportFailed + u'\n' + file + u'\n' + problem});
    });
}

void OperatorTools::cmdExportData_Click() {
    runOperatorJob(QStringLiteral("cmdExportData_Click"), QStringLiteral("轉檔未完成"), [&] {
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
        JobOutcome told;
        reExportDate(date, storeID, ordersOnly, &told);
        showJobOutcome(told);
    });
}
