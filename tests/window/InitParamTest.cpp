/*
 * Tests InitParam, which fills the settings page and the last-check field from the INI file and
 * the per-user store. Each test gets a fresh ProgramFolder and writes the INI, if any, before the
 * window is built. It then calls InitParam and compares the values shown, the values stored and
 * the live settings. Field names are looked up by object name through the helpers, and pseudo
 * names select other readings.
 */
#include "window/InitParam.h"
#include "WindowTestSupport.h"
#include "window/SettingsPage.h"
#include "window/StatusPage.h"
#include "window/fmKestrun.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/LastCheckTime.h"
#include "common/ServiceSettings.h"
#include "common/SystemInfo.h"
#include "window/WindowOperatorLog.h"
#include "dialogs/ElasticPanel.h"
#include "dialogs/Grid.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// Text of the line edit with this object name.
QString field(const fmKestrun& w, const char* name) {
    return w.findChild<QLineEdit*>(name)->text();
}

// Row 0 of the operator-log grid is the header, and column 2 holds the message text.
QStringList operatorLogMessages(const fmKestrun& w) {
    const Grid* log = w.findChild<Grid*>(QStringLiteral("fgSysLog"));
    QStringList messages;
    for (int r = 1; r < log->rows(); ++r)
        messages.append(log->cellText(r, 2));
    return messages;
}

// Value of key in the Param section of the program's INI file.
QString stored(const QString& key) {
    return ReadIni(globals().IniFile, QStringLiteral("Param"), key);
}

TEST(InitParam, FirstStartWritesTheSixDefaultsInOrderAndMarksPostgres) {
    ProgramFolder folder;
    fmKestrun w;
    InitParam(*w.settingsPage(), *w.statusPage()->txtLastCheckTime());

    // The first nine bytes show the file starts with the section header and a CR LF line end.
    EXPECT_EQ(readBytes(globals().IniFile).left(9), QByteArray("[Param]\r\n"));
    // The default keys must appear in this order, which iniKeys reports as they stand in the file.
    EXPECT_EQ(iniKeys(globals().IniFile), (QStringList{"DataSource", "LoginUser", "OrderDir",
                                                       "DownLoadTime", "SendTime", "DBProvider"}));
    EXPECT_EQ(stored("DataSource"), LocalComputerName());
    EXPECT_EQ(stored("LoginUser"), QStringLiteral("IDSA"));
    EXPECT_EQ(stored("OrderDir"), defaultOrderDir());
    EXPECT_EQ(stored("DownLoadTime"), QStringLiteral("03:00"));
    EXPECT_EQ(stored("SendTime"), QStringLiteral("05:00"));
    EXPECT_EQ(stored("DBProvider"), QStringLiteral("POSTGRES"));
    // The status line names the backup time taken from DownLoadTime.
    EXPECT_EQ(w.elaMsg()->text(), QStringLiteral("自動備份時間(BackupTime): 03:00"));
    // The POSTGRES provider is shown as the second option, and hiding in the tray is off by
    // default.
    EXPECT_TRUE(w.findChild<QRadioButton*>("optDBProvider(1)")->isChecked());
    EXPECT_FALSE(w.findChild<QRadioButton*>("optDBProvider(0)")->isChecked());
    EXPECT_FALSE(w.findChild<QCheckBox*>("chkHideInTray")->isChecked());
    EXPECT_EQ(field(w, "txtDataSource"), LocalComputerName());
    EXPECT_EQ(field(w, "txtDir"), defaultOrderDir());
    EXPECT_TRUE(QDir::isAbsolutePath(field(w, "txtDir")));
    EXPECT_EQ(liveSettings().Provider, QStringLiteral("POSTGRES"));
    EXPECT_EQ(liveSettings().DownLoadTime, QStringLiteral("03:00"));
    EXPECT_EQ(liveSettings().OrderDir, defaultOrderDir());
    EXPECT_FALSE(liveSettings().HideInTray);
}

// One expected reading; besides control names and "=Key", the test also uses log, status,
// provider, tray and live OrderDir.
struct Expect {
    const char* name; // control, or "=Key" for the stored INI value
    QString value;
};

TEST(InitParam, StoredValuesAreShownAndUnusableOnesReplaced) {
    struct Case {
        QByteArray ini;
        QList<Expect> expect;
    } cases[] = {
        {"[PARAM]\r\ndatasource=dbhost\r\nLoginUser=ftpuser\r\nLoginPWD=Secret\r\n"
         "RemoteDir=/in/Store\r\n",
         {{"txtDataSource", "DBHOST"},
          {"=DataSource", "dbhost"},
          {"txtLoginUser", "FTPUSER"},
          {"txtLoginPWD", "Secret"},
          {"txtRemoteDir", "/in/Store"}}},
        // A time that was set but is not one is named in the operator log.
        {"[Param]\r\nDownLoadTime=3:00\r\nSendTime=12:5x\r\n",
         {{"txtDownLoadTime", "03:00"},
          {"=DownLoadTime", "03:00"},
          {"txtSendTime", "05:00"},
          {"=SendTime", "05:00"},
          {"log", "設定DownLoadTime的值3:00不是有效的時間,改用03:00|"
                  "設定SendTime的值12:5x不是有效的時間,改用05:00"}}},
        {"[Param]\r\nDownLoadTime=25:00\r\nSendTime=\r\n",
         {{"txtDownLoadTime", "03:00"},
          {"=DownLoadTime", "03:00"},
          {"=SendTime", "05:00"},
          {"log", "設定DownLoadTime的值25:00不是有效的時間,改用03:00"}}},
        // Four digits pass the check; the field takes the form the clock is compared with,
        // the file keeps them as stored.
        {"[Param]\r\nDownLoadTime=0330\r\nSendTime=23:59\r\n",
         {{"txtDownLoadTime", "03:30"},
          {"=DownLoadTime", "0330"},
          {"txtSendTime", "23:59"},
          {"status", "自動備份時間(BackupTime): 03:30"},
          {"log", ""}}},
        {"[Param]\r\nDBProvider=sql\r\n",
         {{"optDBProvider(0)", "on"},
          {"optDBProvider(1)", "off"},
          {"provider", "SQL"},
          {"=DBProvider", "sql"}}},
        {"[Param]\r\nDBProvider=Oracle\r\n",
         {{"optDBProvider(0)", "on"}, {"optDBProvider(1)", "off"}, {"provider", "ORACLE"}}},
        {"[Param]\r\nHideForm=y\r\n",
         {{"chkHideInTray", "on"}, {"=HideForm", "Y"}, {"tray", "on"}}},
        {"[Param]\r\nHideForm=YES\r\n",
         {{"chkHideInTray", "off"}, {"=HideForm", "YES"}, {"tray", "off"}}},
#ifndef Q_OS_WIN
        // Case matters to the file system here: the folder keeps its name.
        {"[Param]\r\nOrderDir=/srv/FTPDir/StoreDD\r\n",
         {{"txtDir", "/srv/FTPDir/StoreDD"}, {"live OrderDir", "/srv/FTPDir/StoreDD"}}},
#endif
    };
    // Each case gets its own folder and window, so no case sees the INI or live settings of the
    // one before.
    for (const Case& c : cases) {
        ProgramFolder folder;
        writeBytes(globals().IniFile, c.ini);
        fmKestrun w;
        // Prepared before InitParam, because the log readings come from the messages it writes
        // into the operator-log grid.
        w.operatorLog().prepare();
        InitParam(*w.settingsPage(), *w.statusPage()->txtLastCheckTime());
        for (const Expect& e : c.expect) {
            const QString name = QString::fromLatin1(e.name);
            QString actual;
            // Pseudo names are tested first. Any other name is tried as a check or radio button,
            // and only then as a line edit.
            if (name == QStringLiteral("log"))
                actual = operatorLogMessages(w).join(QLatin1Char('|'));
            else if (name.startsWith(QLatin1Char('=')))
                actual = stored(name.mid(1));
            else if (name == QStringLiteral("status"))
                actual = w.elaMsg()->text();
            else if (name == QStringLiteral("provider"))
                actual = liveSettings().Provider;
            else if (name == QStringLiteral("tray"))
                actual = liveSettings().HideInTray ? QStringLiteral("on") : QStringLiteral("off");
            else if (name == QStringLiteral("live OrderDir"))
                actual = liveSettings().OrderDir;
            else if (auto* box = w.findChild<QAbstractButton*>(name))
                actual = box->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
            else
                actual = field(w, e.name);
            EXPECT_EQ(actual, e.value) << c.ini.toStdString() << " / " << e.name;
        }
    }
}

// The first window is destroyed at the end of its block before the second is built. With nothing
// stored, the field starts empty.
TEST(InitParam, LastCheckTimeComesFromThePerUserStore) {
    ProgramFolder folder;
    {
        fmKestrun w;
        InitParam(*w.settingsPage(), *w.statusPage()->txtLastCheckTime());
        EXPECT_EQ(field(w, "txtLastCheckTime"), QString());
    }
    writeLastCheckTime(QStringLiteral("2024/05/01 03:00:05"));
    // The last check time is kept outside the INI file, so writing it leaves the file without that
    // key.
    EXPECT_FALSE(readBytes(globals().IniFile).contains("LastCheckTime"));
    fmKestrun w;
    InitParam(*w.settingsPage(), *w.statusPage()->txtLastCheckTime());
    EXPECT_EQ(field(w, "txtLastCheckTime"), QStringLiteral("2024/05/01 03:00:05"));
}

} // namespace
