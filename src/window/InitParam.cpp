/*
 * Reads the Param section of the INI file through readParam and writeParam and fills the settings
 * page with it. Keys that are empty get a default, and that default is written back, so the file
 * holds what the page shows. Times go through clockTimeParam, which strips any colon and takes the
 * fallback when CheckTime rejects the value; loadTime then stores that fallback. InitParam also
 * sets the tray flag, the provider and the last check time of liveSettings(). It does all of this
 * inside trapFailure with Record::Log.
 */
#include "window/InitParam.h"

#include "common/Failure.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/LastCheckTime.h"
#include "common/OperatorLog.h"
#include "common/ServiceSettings.h"
#include "common/SystemInfo.h"
#include "window/CheckTime.h"
#include "window/SettingsPage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

const QString kSection = QStringLiteral("Param");

QString readParam(const QString& key) {
    return ReadIni(globals().IniFile, kSection, key);
}

void writeParam(const QString& key, const QString& value) {
    WriteIni(globals().IniFile, kSection, key, value);
}

// The folder's name as stored: upper case where names ignore case (Windows); elsewhere
// upper case would name another folder.
QString folderAsShown(const QString& folder) {
#ifdef Q_OS_WIN
    return folder.toUpper();
#else
    return folder;
#endif
}

} // namespace

bool clockTimeParam(const QString& key, const QString& fallback, QString& time) {
    const QString stored = readParam(key);
    time = stored;
    // Stored times may be "05:00" or "0500". Removing the colon lets both reach CheckTime as
    // "0500", which turns it back into "05:00".
    time.remove(QLatin1Char(':'));
    QString message;
    // pbAllowNull is false here, so an empty stored value also falls through to the fallback.
    if (CheckTime(time, message, false))
        return true;
    time = fallback;
    // Only a stored value that is set but unusable is logged; an empty key takes the fallback with
    // no log line.
    if (!stored.isEmpty())
        WriteFGLog(QStringLiteral("系統"),
                   QStringLiteral("設定") + key + QStringLiteral("的值") + stored +
                       QStringLiteral("不是有效的時間,改用") + fallback,
                   Severity::Undone);
    return false;
}

namespace {

// One that passes is shown as "HH:MM" (stored as four digits it would never come); one that
// fails is replaced by its fallback, also in the INI file.
void loadTime(SettingsPage& page, QLineEdit* field, const QString& key, const QString& fallback) {
    QString time;
    const bool valid = clockTimeParam(key, fallback, time);
    // The field's text is written back rather than time, so the INI keeps what the page shows.
    page.showSetting(field, time);
    if (!valid)
        writeParam(key, field->text());
}

// Ticks the control as the operator's click would, and only when it is not yet so.
void clickTo(QAbstractButton* button, bool checked) {
    // Comparing first keeps click from flipping a control that already matches back to the wrong
    // state.
    if (button->isChecked() != checked)
        button->click();
}

} // namespace

void InitParam(SettingsPage& page, QLineEdit& txtLastCheckTime) {
    trapFailure(QStringLiteral("InitParam"), Record::Log, [&] {
        ServiceSettings& live = liveSettings();
        // Only "Y", in any case, hides the window in the tray; an empty value or any other value
        // leaves it shown.
        live.HideInTray = readParam(QStringLiteral("HideForm")).toUpper() == QStringLiteral("Y");
        clickTo(page.chkHideInTray(), live.HideInTray);

        const QString dataSource = readParam(QStringLiteral("DataSource"));
        if (dataSource.isEmpty()) {
            // An empty DataSource defaults to this computer's name, and the field's text is stored
            // as the new value.
            page.showSetting(page.txtDataSource(), LocalComputerName());
            writeParam(QStringLiteral("DataSource"), page.txtDataSource()->text());
        } else {
            page.showSetting(page.txtDataSource(), dataSource.toUpper());
        }

        const QString loginUser = readParam(QStringLiteral("LoginUser"));
        if (loginUser.isEmpty()) {
            page.showSetting(page.txtLoginUser(), QStringLiteral("IDSA"));
            writeParam(QStringLiteral("LoginUser"), page.txtLoginUser()->text());
        } else {
            page.showSetting(page.txtLoginUser(), loginUser.toUpper());
        }

        page.showSetting(page.txtLoginPWD(), readParam(QStringLiteral("LoginPWD")));
        page.showSetting(page.txtRemoteDir(), readParam(QStringLiteral("RemoteDir")));

        const QString orderDir = readParam(QStringLiteral("OrderDir"));
        if (orderDir.isEmpty()) {
            page.showSetting(page.txtDir(), defaultOrderDir());
            writeParam(QStringLiteral("OrderDir"), page.txtDir()->text());
        } else {
            page.showSetting(page.txtDir(), folderAsShown(orderDir));
        }

        loadTime(page, page.txtDownLoadTime(), QStringLiteral("DownLoadTime"),
                 QStringLiteral("03:00"));
        if (!page.txtDownLoadTime()->text().isEmpty())
            DispElaMsg(QStringLiteral("自動備份時間(BackupTime): ") +
                       page.txtDownLoadTime()->text());
        loadTime(page, page.txtSendTime(), QStringLiteral("SendTime"), QStringLiteral("05:00"));

        live.Provider = readParam(QStringLiteral("DBProvider")).toUpper();
        // An empty provider becomes POSTGRES and is stored. A value other than SQL or POSTGRES
        // clicks neither option button.
        if (live.Provider.isEmpty()) {
            live.Provider = QStringLiteral("POSTGRES");
            writeParam(QStringLiteral("DBProvider"), live.Provider);
        }
        if (live.Provider == QStringLiteral("SQL"))
            clickTo(page.optDBProvider(0), true);
        else if (live.Provider == QStringLiteral("POSTGRES"))
            clickTo(page.optDBProvider(1), true);

        // The live copy is read from the field after setText, so the two always hold the same
        // text.
        txtLastCheckTime.setText(readLastCheckTime());
        live.LastCheckTime = txtLastCheckTime.text();
    });
}
