#include "window/SettingsPage.h"
#include "QStringPrinter.h"
#include "WindowTestSupport.h"
#include "common/Cp950.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/ServiceSettings.h"
#include "dialogs/ElasticPanel.h"
#include "window/InitParam.h"
#include "window/StatusPage.h"
#include "window/fmKestrun.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

QString stored(const char* key) {
    return ReadIni(globals().IniFile, QStringLiteral("Param"), QString::fromLatin1(key));
}

// The window after its start-up values are loaded, shown on the page "設定" and active, so
// that clicks and keys move the focus as they do for the operator.
struct SettingsWindow {
    ProgramFolder folder;
    fmKestrun w;
    SettingsPage* page;

    explicit SettingsWindow(const QByteArray& ini = QByteArray()) {
        if (!ini.isEmpty())
            writeBytes(globals().IniFile, ini);
        InitParam(*w.settingsPage(), *w.statusPage()->txtLastCheckTime());
        page = w.settingsPage();
        w.show();
        activate();
        w.tabPage()->setCurrentIndex(1);
    }
    // The window in front again, as after a message window closed.
    void activate() {
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    QString status() const { return w.elaMsg()->text(); }
    // A button at its centre, a check box or option at its square.
    void click(const char* name) {
        auto* button = w.findChild<QAbstractButton*>(name);
        const bool box = button->inherits("QCheckBox") || button->inherits("QRadioButton");
        QTest::mouseClick(button, Qt::LeftButton, {},
                          box ? QPoint(8, button->height() / 2) : button->rect().center());
    }
    QLineEdit* field(const char* name) const { return w.findChild<QLineEdit*>(name); }
    // Replaces the text of a field by typing, as the operator does.
    void retype(const char* name, const QString& text) {
        QLineEdit* f = field(name);
        activate();
        QTest::mouseClick(f, Qt::LeftButton);
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Delete);
        f->insert(text); // as typed, also where the test keyboard has no key for a character
    }
};

// Answers the next frmSure with OK or cancel; its message goes to said.
void answerSure(bool ok, QString* said = nullptr) {
    whenModal([ok, said](QWidget* box) {
        if (said)
            *said = box->findChild<ElasticPanel*>("elaMsg")->text();
        QTest::mouseClick(box->findChild<QPushButton*>(ok ? "cmdOK" : "cmdCancel"), Qt::LeftButton);
    });
}

// Presses keypad buttons by name, or types text when the step is not a button name.
void onKeypad(QWidget* pad, const QStringList& steps) {
    for (const QString& step : steps) {
        if (auto* button = pad->findChild<QPushButton*>(step))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            QTest::keyClicks(pad->focusWidget() ? pad->focusWidget() : pad, step);
    }
}

TEST(SettingsPage, TimeKeypadsSetCheckOrClearTheTime) {
    struct Case {
        const char* button;
        QStringList keys;
        QString field, key, status; // status "" : the status line keeps the start-up text
    } cases[] = {
        {"cmdDownLoadTime",
         {"cmdNum(0)", "cmdNum(3)", "cmdNum(3)", "cmdNum(0)", "cmdEnter"},
         "03:30", "03:30", ""},
        {"cmdDownLoadTime",
         {"cmdNum(2)", "cmdNum(5)", "cmdNum(0)", "cmdNum(0)", "cmdEnter"},
         "03:00", "03:00", "小時要在0-23之間"},
        {"cmdSendTime",
         {"cmdNum(1)", "cmdNum(2)", "cmdDot", "cmdNum(5)", "cmdEnter"},
         "05:00", "05:00", "請輸入四碼數字"},
        {"cmdSendTime", {"cmdNum(1)", "cmdExit"}, "05:00", "05:00", ""},
        {"cmdSendTime", {"cmdEnter"}, "", "", ""},
        {"cmdDownLoadTime", {"cmdEnter"}, "", "", ""},
    };
    for (const Case& c : cases) {
        SettingsWindow s;
        const QString before = s.status();
        QString title;
        whenModal([&](QWidget* pad) {
            title = pad->windowTitle();
            onKeypad(pad, c.keys);
        });
        s.click(c.button);
        const bool download = QByteArray(c.button) == "cmdDownLoadTime";
        const std::string label = std::string(c.button) + " " + c.keys.join(' ').toStdString();
        EXPECT_EQ(title, download ? "同步時間(四碼數字)" : "上傳時間(四碼數字)") << label;
        EXPECT_EQ(s.field(download ? "txtDownLoadTime" : "txtSendTime")->text(), c.field) << label;
        EXPECT_EQ(stored(download ? "DownLoadTime" : "SendTime"), c.key) << label;
        EXPECT_EQ(download ? liveSettings().DownLoadTime : liveSettings().SendTime, c.key) << label;
        EXPECT_EQ(s.status(), c.status.isEmpty() ? before : c.status) << label;
    }
}

TEST(SettingsPage, TextKeypadsFillTheFieldAndWriteTheKeyWhenConfirmedWithText) {
    struct Case {
        const char* button;
        bool sqlServer;
        const char* keypad;
        QString title;
        QStringList keys;
        const char* field;
        const char* key;
        QString expected; // field and key afterwards
        bool masked = false;
    } cases[] = {
        {"cmdLoginUser", false, "frmANumKey", "請輸登入帳號", {"ftp2", "cmdEnter"},
         "txtLoginUser", "LoginUser", "ftp2"},
        {"cmdLoginUser", false, "frmANumKey", "請輸登入帳號", {"cmdEnter"}, "txtLoginUser",
         "LoginUser", "IDSA"},
        {"cmdLoginPWD", false, "frmANumKey", "請輸登入密碼", {"pw9", "cmdEnter"}, "txtLoginPWD",
         "LoginPWD", "pw9", true},
        {"cmdRemoteDir", false, "frmANumKey", "請輸入上傳目錄", {"/in/s1", "cmdEnter"},
         "txtRemoteDir", "RemoteDir", "/in/s1"},
        {"cmdRemoteDir", false, "frmANumKey", "請輸入上傳目錄", {"/in/s1", "cmdExit"},
         "txtRemoteDir", "RemoteDir", ""},
        {"cmdDataSource", false, "frmNumKey", "請輸入資料庫主機名稱", {"10.0.0.5", "cmdEnter"},
         "txtDataSource", "DataSource", "10.0.0.5"},
        {"cmdDataSource", true, "frmANumKey", "請輸入資料庫主機名稱", {"dbhost", "cmdEnter"},
         "txtDataSource", "DataSource", "dbhost"},
    };
    for (const Case& c : cases) {
        SettingsWindow s;
        if (c.sqlServer) {
            answerSure(true);
            s.click("optDBProvider(0)");
        }
        QString keypad, title;
        bool masked = false;
        whenModal([&](QWidget* pad) {
            keypad = pad->objectName();
            title = pad->windowTitle();
            masked = pad->findChild<QLineEdit*>("txtDisp")->echoMode() == QLineEdit::Password;
            onKeypad(pad, c.keys);
        });
        s.click(c.button);
        const std::string label = std::string(c.button) + " " + c.keys.join(' ').toStdString();
        EXPECT_EQ(keypad, c.keypad) << label;
        EXPECT_EQ(title, c.title) << label;
        EXPECT_EQ(masked, c.masked) << label;
        EXPECT_EQ(s.field(c.field)->text(), c.expected) << label;
        EXPECT_EQ(stored(c.key), c.expected) << label;
    }
    SettingsWindow s;
    whenModal([&](QWidget* pad) { onKeypad(pad, {"10.1.1.1", "cmdEnter"}); });
    s.click("cmdDataSource");
    EXPECT_EQ(liveSettings().DataSource, QStringLiteral("10.1.1.1"));
}

TEST(SettingsPage, SettingWritesTheFiveFieldsInPlaceAndLeavesALoginThatDiffersInCaseOnly) {
    SettingsWindow s("[Param]\r\nRemoteDir=/old\r\nLoginUser=ftpUser\r\nFTPRoot=1.2.3.4\r\n"
                     "LoginPWD=old\r\nCalendar=YYYY/MM/DD\r\n");
    const QStringList order = iniKeys(globals().IniFile);
    EXPECT_EQ(s.field("txtLoginUser")->text(), QStringLiteral("FTPUSER"));
    s.retype("txtFTPRoot", "ftp.example.com");
    s.retype("txtLoginPWD", "");
    s.retype("txtRemoteDir", "/new");
    // Typed text is neither live nor written before "設定".
    EXPECT_EQ(liveSettings().RemoteDir, QStringLiteral("/old"));
    EXPECT_EQ(stored("RemoteDir"), QStringLiteral("/old"));
    s.click("cmdSetting");
    EXPECT_EQ(s.status(), QStringLiteral("設定完成"));
    EXPECT_EQ(stored("FTPRoot"), QStringLiteral("ftp.example.com"));
    EXPECT_EQ(stored("LoginPWD"), QString());
    EXPECT_EQ(stored("RemoteDir"), QStringLiteral("/new"));
    EXPECT_EQ(stored("LoginUser"), QStringLiteral("ftpUser"));
    EXPECT_EQ(stored("DataSource"), s.field("txtDataSource")->text());
    EXPECT_EQ(iniKeys(globals().IniFile), order);
    EXPECT_EQ(liveSettings().RemoteDir, QStringLiteral("/new"));

    s.retype("txtLoginUser", "OTHER");
    s.click("cmdSetting");
    EXPECT_EQ(stored("LoginUser"), QStringLiteral("OTHER"));
}

TEST(SettingsPage, FtpRootButtonWritesATypedRootAndIgnoresAnEmptyOne) {
    SettingsWindow s("[Param]\r\nFTPRoot=1.2.3.4\r\n");
    s.retype("txtFTPRoot", "");
    s.click("cmdSetFTPRoot");
    EXPECT_EQ(stored("FTPRoot"), QStringLiteral("1.2.3.4"));
    s.retype("txtFTPRoot", "10.9.9.9");
    EXPECT_EQ(liveSettings().FTPRoot, QString());
    s.click("cmdSetFTPRoot");
    EXPECT_EQ(stored("FTPRoot"), QStringLiteral("10.9.9.9"));
    EXPECT_EQ(liveSettings().FTPRoot, QStringLiteral("10.9.9.9"));
}

TEST(SettingsPage, AnEmptiedHostKeepsTheFocusAndBlocksOtherButtons) {
    SettingsWindow s("[Param]\r\nDataSource=dbhost\r\nFTPRoot=1.2.3.4\r\n");
    s.retype("txtDataSource", "   ");
    s.retype("txtFTPRoot", "5.6.7.8"); // the click into the other field is refused
    QTest::qWait(50);
    EXPECT_EQ(s.status(), QStringLiteral("主機名稱不可以為空值,請修正或按Esc還原"));
    EXPECT_EQ(QApplication::focusWidget(), s.field("txtDataSource"));
    s.click("cmdSetting"); // refused as well: nothing written
    EXPECT_EQ(stored("DataSource"), QStringLiteral("dbhost"));
    EXPECT_EQ(stored("FTPRoot"), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(liveSettings().DataSource, QStringLiteral("DBHOST"));
    QTest::keyClick(s.field("txtDataSource"), Qt::Key_Tab);
    QTest::qWait(50);
    EXPECT_EQ(QApplication::focusWidget(), s.field("txtDataSource"));
    // Esc brings back the host in use, and the focus may go.
    QTest::keyClick(s.field("txtDataSource"), Qt::Key_Escape);
    EXPECT_EQ(s.field("txtDataSource")->text(), QStringLiteral("DBHOST"));
    QTest::mouseClick(s.field("txtFTPRoot"), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), s.field("txtFTPRoot"));
    EXPECT_EQ(stored("DataSource"), QStringLiteral("dbhost"));

    s.retype("txtDataSource", "newhost");
    EXPECT_EQ(liveSettings().DataSource, QStringLiteral("DBHOST"));
    QTest::mouseClick(s.field("txtFTPRoot"), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), s.field("txtFTPRoot"));
    EXPECT_EQ(stored("DataSource"), QStringLiteral("newhost"));
    EXPECT_EQ(liveSettings().DataSource, QStringLiteral("newhost"));
}

TEST(SettingsPage, ATypedDataFolderIsWrittenOnlyWhenItExistsAndTheIniCanHoldIt) {
    SettingsWindow s;
    const QString original = stored("OrderDir");
    const QString existing = s.folder.file("data");
    QDir().mkpath(existing);
    const QString unstorable = s.folder.file(QString::fromUtf8("d\u0103ta")); // ă: not in Big5
    QDir().mkpath(unstorable);
    const QString tooLong =
        s.folder.file(QString(150, QLatin1Char('a')) + "/" + QString(150, QLatin1Char('b')));
    QDir().mkpath(tooLong);
    const QString notFound = QStringLiteral("找不到您所設定的資料夾");
    struct Case {
        QString typed;
        QString message; // of the timed window; empty: none
    } refused[] = {
        {s.folder.file("missing"), notFound},
        {unstorable, "資料夾名稱含有無法儲存的字元或超過255個位元組"},
        {tooLong, "資料夾名稱含有無法儲存的字元或超過255個位元組"},
    };
    for (const Case& c : refused) {
        QString shown;
        s.retype("txtDir", c.typed);
        whenModal([&](QWidget* msg) {
            shown = msg->findChild<QTextEdit*>("txtMsg")->toPlainText();
            QTest::keyClick(msg, Qt::Key_A);
        });
        QTest::mouseClick(s.field("txtFTPRoot"), Qt::LeftButton);
        QTest::qWait(50);
        EXPECT_EQ(shown, c.message) << c.typed.toStdString();
        EXPECT_EQ(s.w.focusWidget(), s.field("txtDir")) << c.typed.toStdString();
        EXPECT_EQ(stored("OrderDir"), original);
        EXPECT_EQ(liveSettings().OrderDir, original);
    }
    // Empty: the focus may leave, nothing is written.
    s.retype("txtDir", "");
    QTest::mouseClick(s.field("txtFTPRoot"), Qt::LeftButton);
    EXPECT_EQ(s.w.focusWidget(), s.field("txtFTPRoot"));
    EXPECT_EQ(stored("OrderDir"), original);

    s.retype("txtDir", existing);
    EXPECT_EQ(liveSettings().OrderDir, original);
    QTest::keyClick(s.field("txtDir"), Qt::Key_Tab);
    EXPECT_EQ(stored("OrderDir"), existing);
    EXPECT_EQ(liveSettings().OrderDir, existing);
}

// Every timed message window that opens while the window runs for ms, each closed with a key
// at once; their texts in order.
QStringList messagesWithin(int ms) {
    QStringList texts;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal->objectName() != QStringLiteral("frmMsg"))
            return;
        texts.append(modal->findChild<QTextEdit*>("txtMsg")->toPlainText());
        QTest::keyClick(modal, Qt::Key_A);
    });
    poll.start(20);
    QTest::qWait(ms);
    return texts;
}

TEST(SettingsPage, AMissingDataFolderIsToldOnceAndNamedInTheTextLog) {
    const struct {
        const char* how;
        std::function<void(SettingsWindow&)> leave;
    } ways[] = {
        {"click on another field",
         [](SettingsWindow& s) { QTest::mouseClick(s.field("txtFTPRoot"), Qt::LeftButton); }},
        {"Tab", [](SettingsWindow& s) { QTest::keyClick(s.field("txtDir"), Qt::Key_Tab); }},
        {"page change",
         [](SettingsWindow& s) {
             QTabBar* bar = s.w.tabPage()->tabBar();
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        SettingsWindow s;
        const QString missing = s.folder.file("missing");
        s.retype("txtDir", missing);
        QTimer::singleShot(0, [&] { way.leave(s); });
        EXPECT_EQ(messagesWithin(1500), QStringList({QStringLiteral("找不到您所設定的資料夾")}));
        EXPECT_EQ(s.w.focusWidget(), s.field("txtDir"));
        EXPECT_EQ(s.status(), QStringLiteral("找不到您所設定的資料夾,請修正或按Esc還原"));
        EXPECT_TRUE(fromCp950(readBytes(globals().LogFile))
                        .contains(QStringLiteral("找不到您所設定的資料夾:") + missing));
        // Esc brings back the folder in use; then the page may change.
        QTest::keyClick(s.field("txtDir"), Qt::Key_Escape);
        EXPECT_EQ(s.field("txtDir")->text(), liveSettings().OrderDir);
        QTabBar* bar = s.w.tabPage()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        EXPECT_EQ(s.w.tabPage()->currentIndex(), 0);
    }
}

TEST(SettingsPage, FolderButtonWritesTheChosenFolderAndMakesItsLogFolder) {
    SettingsWindow s;
    const QString original = stored("OrderDir");
    const QString chosen = QDir::toNativeSeparators(s.folder.file("Chosen"));
    QDir().mkpath(chosen);
    QString title;
    whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        w->close(); // cancelled
    });
    s.click("cmdBackupDir");
    EXPECT_EQ(title, QStringLiteral("選擇轉入檔案目錄"));
    EXPECT_EQ(s.field("txtDir")->text(), original);
    EXPECT_EQ(stored("OrderDir"), original);

    whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        // A folder dialog accepts the folder it shows: no wait for its list to load the
        // entry that a selection would need.
        dialog->setDirectory(chosen);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    s.click("cmdBackupDir");
    EXPECT_EQ(s.field("txtDir")->text(), chosen);
    EXPECT_EQ(stored("OrderDir"), chosen);
    EXPECT_EQ(liveSettings().OrderDir, chosen);
    EXPECT_TRUE(QDir(chosen).exists(QStringLiteral("LOG")));
}

TEST(SettingsPage, TrayBoxWritesItsKey) {
    SettingsWindow s;
    s.click("chkHideInTray");
    EXPECT_EQ(stored("HideForm"), QStringLiteral("Y"));
    s.click("chkHideInTray");
    EXPECT_EQ(stored("HideForm"), QStringLiteral("N"));
}

// The stops of Tab from the page's first button round to where it left the page, by name.
QStringList tabStops(SettingsWindow& s) {
    auto* first = s.w.findChild<QPushButton*>("cmdDownLoadTime");
    s.activate();
    first->setFocus();
    // A window that a message window just handed the keyboard back to gets it a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == first; }, 1000));
    QStringList stops;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || !s.page->isAncestorOf(now) || now == first)
            break;
        stops << now->objectName();
    }
    return stops;
}

QRadioButton* option(SettingsWindow& s, int index) {
    return s.w.findChild<QRadioButton*>(QStringLiteral("optDBProvider(%1)").arg(index));
}

// The database kind is one stop of Tab, on the marked option; the arrow keys move to the
// other one, and a change is asked for before it is written. A click asks too; a click or
// Space on the marked option asks nothing.
TEST(SettingsPage, TheDatabaseKindIsOneTabStopAndAskedBeforeItIsWritten) {
    SettingsWindow s;
    ASSERT_TRUE(option(s, 1)->isChecked()); // POSTGRES, the default written at start
    QStringList stops = tabStops(s);
    EXPECT_TRUE(stops.contains(QStringLiteral("optDBProvider(1)")))
        << stops.join(' ').toStdString();
    EXPECT_FALSE(stops.contains(QStringLiteral("optDBProvider(0)")))
        << stops.join(' ').toStdString();
    EXPECT_TRUE(stops.contains(QStringLiteral("cmdSetting")));

    // Space on the marked option: nothing to ask, nothing written.
    option(s, 1)->setFocus();
    bool asked = false;
    whenModal(
        [&](QWidget* w) {
            asked = true;
            w->close();
        },
        800);
    QTest::keyClick(option(s, 1), Qt::Key_Space);
    QTest::qWait(1000);
    EXPECT_FALSE(asked);

    // An arrow key moves to "SQL Server" and asks; cancelled, nothing changes.
    QString said;
    answerSure(false, &said);
    QTest::keyClick(option(s, 1), Qt::Key_Left);
    EXPECT_EQ(said, QStringLiteral("確定要將資料庫種類改為SQL Server?"));
    EXPECT_TRUE(option(s, 1)->isChecked());
    EXPECT_EQ(stored("DBProvider"), QStringLiteral("POSTGRES"));
    EXPECT_EQ(liveSettings().Provider, QStringLiteral("POSTGRES"));
    stops = tabStops(s);
    EXPECT_TRUE(stops.contains(QStringLiteral("optDBProvider(1)")));
    EXPECT_FALSE(stops.contains(QStringLiteral("optDBProvider(0)")));

    // Confirmed: written, and Tab now stops on "SQL Server" only.
    s.activate();
    option(s, 1)->setFocus();
    answerSure(true);
    QTest::keyClick(option(s, 1), Qt::Key_Left);
    EXPECT_TRUE(option(s, 0)->isChecked());
    EXPECT_EQ(stored("DBProvider"), QStringLiteral("SQL"));
    EXPECT_EQ(liveSettings().Provider, QStringLiteral("SQL"));
    stops = tabStops(s);
    EXPECT_TRUE(stops.contains(QStringLiteral("optDBProvider(0)")));
    EXPECT_FALSE(stops.contains(QStringLiteral("optDBProvider(1)")));

    // A click asks as well.
    answerSure(true, &said);
    s.click("optDBProvider(1)");
    EXPECT_EQ(said, QStringLiteral("確定要將資料庫種類改為Postgres?"));
    EXPECT_EQ(stored("DBProvider"), QStringLiteral("POSTGRES"));
    EXPECT_EQ(liveSettings().Provider, QStringLiteral("POSTGRES"));
}

// A keypad or a question closed with Esc gives the keyboard back to the window, where it was;
// while open, it stands on the window, not on a window of its own.
TEST(SettingsPage, EscOnAKeypadOrAQuestionGivesTheKeyboardBackToTheWindow) {
    SettingsWindow s;
    const struct {
        const char* what;
        QWidget* opener;
        std::function<void()> open;
        QWidget* focusAfter; // the arrow key moved the focus before it asked
    } cases[] = {
        {"keypad", s.w.findChild<QWidget*>("cmdSendTime"), [&] { s.click("cmdSendTime"); },
         s.w.findChild<QWidget*>("cmdSendTime")},
        {"question", option(s, 1), [&] { QTest::keyClick(option(s, 1), Qt::Key_Left); },
         option(s, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.activate();
        c.opener->setFocus();
        QWindow* standsOn = nullptr;
        QString shown;
        whenModal([&](QWidget* w) {
            shown = w->objectName();
            standsOn = w->windowHandle()->transientParent();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        c.open();
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(standsOn, s.w.windowHandle());
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &s.w; }, 1000));
        EXPECT_EQ(QApplication::focusWidget(), c.focusAfter);
    }
    EXPECT_EQ(stored("SendTime"), QStringLiteral("05:00"));
    EXPECT_EQ(stored("DBProvider"), QStringLiteral("POSTGRES"));
}

TEST(SettingsPage, FieldsAndTheStatusLineTellAssistiveToolsWhatTheyAre) {
    SettingsWindow s;
    const std::pair<const char*, QString> fields[] = {
        {"txtDownLoadTime", "同步時間"}, {"txtSendTime", "上傳時間"},
        {"txtDir", "資料檔路徑"},        {"txtDataSource", "主機名稱"},
        {"txtFTPRoot", "FTP根目錄"},     {"txtLoginUser", "登入帳號"},
        {"txtLoginPWD", "登入密碼"},     {"txtRemoteDir", "上傳目錄"},
        {"txtLastCheckTime", "上次資料傳送時間"}, {"txtCheckTime", "本次資料傳送時間"},
    };
    for (const auto& [name, caption] : fields)
        EXPECT_EQ(s.field(name)->accessibleName(), caption) << name;
    s.w.elaMsg()->setText(QStringLiteral("設定完成"));
    EXPECT_EQ(s.w.elaMsg()->accessibleName(), QStringLiteral("設定完成"));
}

} // namespace
