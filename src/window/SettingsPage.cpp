/*
 * The settings page edits the live ServiceSettings and the ini section Param. Each field is
 * registered with addField, which clears its live value and maps the field to it; writeField later
 * copies the field's text into that live value and the ini and marks the field unchanged. Values
 * arrive through keypads, a folder dialog or typing; the data folder and host name fields are
 * checked by LeaveCheck when the focus leaves, and Esc puts back the live value through restore.
 * The two provider options form one Tab stop, and a provider change is confirmed before it is
 * written.
 */
#include "window/SettingsPage.h"

#include "common/Failure.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/Logs.h"
#include "common/OperatorLog.h"
#include "common/Paths.h"
#include "common/ServiceSettings.h"
#include "dialogs/ChineseFileList.h"
#include "dialogs/OperatorJob.h"
#include "dialogs/UiFont.h"
#include "dialogs/frmANumKey.h"
#include "dialogs/frmMsg.h"
#include "dialogs/frmNumKey.h"
#include "dialogs/frmSure.h"
#include "window/CheckTime.h"
#include "window/LeaveCheck.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
// The ini section every key of this page is read from and written to.
const QString kSection = QStringLiteral("Param");
const QString kNotSet = QStringLiteral("設定未完成");
const QString kNoFolder = QStringLiteral("找不到您所設定的資料夾");
// How long the message window about the folder stays up, in seconds.
constexpr int kFolderMessageSeconds = 10;
// A refused text keeps the focus in its field: the status line says the way out.
const QString kEscapeHint = QStringLiteral(",請修正或按Esc還原");

// The value as stored in the ini file, independent of what the page shows.
QString storedParam(const QString& key) {
    return ReadIni(globals().IniFile, kSection, key);
}
} // namespace

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageSettings"));
    ServiceSettings& live = liveSettings();
    // A new window starts from its own empty fields, without provider and tray flag.
    live.Provider.clear();
    live.HideInTray = false;

    // Each field's accessible name is its button's caption, so a screen reader names the field as
    // the button does.
    QPushButton* cmdDownLoadTime =
        addButton(QStringLiteral("cmdDownLoadTime"), QStringLiteral("同步時間"));
    m_txtDownLoadTime =
        addField(QStringLiteral("txtDownLoadTime"), &live.DownLoadTime, cmdDownLoadTime->text());
    QPushButton* cmdSendTime = addButton(QStringLiteral("cmdSendTime"), QStringLiteral("上傳時間"));
    m_txtSendTime = addField(QStringLiteral("txtSendTime"), &live.SendTime, cmdSendTime->text());
    // The time fields are read-only: setTime through the keypad is their only way in.
    for (QLineEdit* time : {m_txtDownLoadTime, m_txtSendTime}) {
        time->setReadOnly(true);
        time->setFont(uiFont(15.75, true, QStringLiteral("Times New Roman")));
        time->setStyleSheet(QStringLiteral("QLineEdit { color: red; }"));
        time->setMaximumWidth(120);
    }
    connect(cmdDownLoadTime, &QPushButton::clicked, this, &SettingsPage::cmdDownLoadTime_Click);
    connect(cmdSendTime, &QPushButton::clicked, this, &SettingsPage::cmdSendTime_Click);
    m_chkHideInTray = new QCheckBox(QStringLiteral("隱藏在系統列中"), this);
    m_chkHideInTray->setObjectName(QStringLiteral("chkHideInTray"));
    connect(m_chkHideInTray, &QCheckBox::clicked, this, &SettingsPage::chkHideInTray_Click);

    m_elaBackupPath = new QFrame(this);
    m_elaBackupPath->setObjectName(QStringLiteral("elaBackupPath"));
    m_cmdBackupDir = addButton(QStringLiteral("cmdBackupDir"), QStringLiteral("資料檔路徑"));
    // Button and field move into the frame so its own row layout places them and the frame spans
    // the grid's width.
    m_cmdBackupDir->setParent(m_elaBackupPath);
    m_txtDir = addField(QStringLiteral("txtDir"), &live.OrderDir, m_cmdBackupDir->text());
    m_txtDir->setParent(m_elaBackupPath);
    auto* backup = new QHBoxLayout(m_elaBackupPath);
    backup->setContentsMargins(0, 0, 0, 0);
    backup->addWidget(m_cmdBackupDir);
    backup->addWidget(m_txtDir, 1);
    connect(m_cmdBackupDir, &QPushButton::clicked, this, &SettingsPage::cmdBackupDir_Click);
    // LeaveCheck takes the field as its parent, so the field owns it; an accepted check writes the
    // folder, Esc restores the live one.
    new LeaveCheck(
        m_txtDir, [this] { return txtDir_Validate(); }, [this] { restore(m_txtDir); });

    m_cmdDataSource = addButton(QStringLiteral("cmdDataSource"), QStringLiteral("主機名稱"));
    m_txtDataSource =
        addField(QStringLiteral("txtDataSource"), &live.DataSource, m_cmdDataSource->text());
    connect(m_cmdDataSource, &QPushButton::clicked, this, &SettingsPage::cmdDataSource_Click);
    new LeaveCheck(
        m_txtDataSource, [this] { return txtDataSource_Validate(); },
        [this] { restore(m_txtDataSource); });
    QPushButton* cmdSetFTPRoot =
        addButton(QStringLiteral("cmdSetFTPRoot"), QStringLiteral("FTP根目錄"));
    m_txtFTPRoot = addField(QStringLiteral("txtFTPRoot"), &live.FTPRoot, cmdSetFTPRoot->text());
    connect(cmdSetFTPRoot, &QPushButton::clicked, this, &SettingsPage::cmdSetFTPRoot_Click);
    QPushButton* cmdLoginUser =
        addButton(QStringLiteral("cmdLoginUser"), QStringLiteral("登入帳號"));
    m_txtLoginUser =
        addField(QStringLiteral("txtLoginUser"), &live.LoginUser, cmdLoginUser->text());
    connect(cmdLoginUser, &QPushButton::clicked, this, &SettingsPage::cmdLoginUser_Click);
    QPushButton* cmdSetting = addButton(QStringLiteral("cmdSetting"), QStringLiteral("設定"));
    connect(cmdSetting, &QPushButton::clicked, this, &SettingsPage::cmdSetting_Click);
    QPushButton* cmdLoginPWD = addButton(QStringLiteral("cmdLoginPWD"), QStringLiteral("登入密碼"));
    m_txtLoginPWD = addField(QStringLiteral("txtLoginPWD"), &live.LoginPWD, cmdLoginPWD->text());
    m_txtLoginPWD->setEchoMode(QLineEdit::Password);
    connect(cmdLoginPWD, &QPushButton::clicked, this, &SettingsPage::cmdLoginPWD_Click);
    QPushButton* cmdRemoteDir =
        addButton(QStringLiteral("cmdRemoteDir"), QStringLiteral("上傳目錄"));
    m_txtRemoteDir =
        addField(QStringLiteral("txtRemoteDir"), &live.RemoteDir, cmdRemoteDir->text());
    connect(cmdRemoteDir, &QPushButton::clicked, this, &SettingsPage::cmdRemoteDir_Click);

    auto* providers = new QFrame(this);
    providers->setObjectName(QStringLiteral("vsElastic6"));
    providers->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* providerRow = new QHBoxLayout(providers);
    const QString captions[2] = {QStringLiteral("SQL Server"), QStringLiteral("Postgres")};
    for (int i = 0; i < 2; ++i) {
        m_optDBProvider[i] = new QRadioButton(captions[i], providers);
        m_optDBProvider[i]->setObjectName(QStringLiteral("optDBProvider(%1)").arg(i));
        providerRow->addWidget(m_optDBProvider[i]);
        connect(m_optDBProvider[i], &QRadioButton::clicked, this,
                [this, i] { optDBProvider_Click(i); });
        // Every change of the marked option moves the single Tab stop to it.
        connect(m_optDBProvider[i], &QRadioButton::toggled, this,
                &SettingsPage::tabToCheckedProvider);
        // Lets eventFilter see each option's FocusIn before the option itself.
        m_optDBProvider[i]->installEventFilter(this);
    }
    // Emits toggled through the connection made above, so the Tab stop is set before the page is
    // shown.
    m_optDBProvider[0]->setChecked(true);

    // Two columns: the times, the tray box and the provider on the left, the database and
    // FTP settings on the right; the data folder below across the page.
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(cmdDownLoadTime, 0, 0);
    grid->addWidget(m_txtDownLoadTime, 0, 1);
    grid->addWidget(cmdSendTime, 1, 0);
    grid->addWidget(m_txtSendTime, 1, 1);
    grid->addWidget(m_chkHideInTray, 2, 0, 1, 2);
    grid->addWidget(providers, 3, 0, 1, 2);
    grid->addWidget(m_cmdDataSource, 0, 2);
    grid->addWidget(m_txtDataSource, 0, 3);
    grid->addWidget(cmdSetFTPRoot, 1, 2);
    grid->addWidget(m_txtFTPRoot, 1, 3);
    grid->addWidget(cmdLoginUser, 2, 2);
    grid->addWidget(m_txtLoginUser, 2, 3);
    grid->addWidget(cmdLoginPWD, 3, 2);
    grid->addWidget(m_txtLoginPWD, 3, 3);
    grid->addWidget(cmdRemoteDir, 4, 2);
    grid->addWidget(m_txtRemoteDir, 4, 3);
    grid->addWidget(m_elaBackupPath, 5, 0, 1, 4);
    grid->addWidget(cmdSetting, 6, 2, 1, 2, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(7, 1);

    // Tab follows the layout as it is read: row by row, left to right.
    QWidget* const tabOrder[] = {
        cmdDownLoadTime, m_txtDownLoadTime,  m_cmdDataSource,    m_txtDataSource, cmdSendTime,
        m_txtSendTime,   cmdSetFTPRoot,      m_txtFTPRoot,       m_chkHideInTray, cmdLoginUser,
        m_txtLoginUser,  m_optDBProvider[0], m_optDBProvider[1], cmdLoginPWD,     m_txtLoginPWD,
        cmdRemoteDir,    m_txtRemoteDir,     m_cmdBackupDir,     m_txtDir,        cmdSetting};
    // Chains each widget to the one before it, starting from the second.
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// The button is parented to the page; the caller places it in the grid or reparents it.
QPushButton* SettingsPage::addButton(const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setMinimumWidth(110);
    return button;
}

// Every field later passed to showSetting, restore or writeField must come from here, since those
// look up its live value in m_live.
QLineEdit* SettingsPage::addField(const QString& name, QString* liveValue,
                                  const QString& caption) {
    auto* field = new QLineEdit(this);
    field->setObjectName(name);
    field->setAccessibleName(caption);
    *liveValue = QString();
    m_live.insert(field, liveValue);
    return field;
}

// Shows a value and makes it the live one without writing the ini, and without touching the
// field's modified flag.
void SettingsPage::showSetting(QLineEdit* field, const QString& value) {
    field->setText(value);
    *m_live.value(field) = value;
}

// The Esc path of LeaveCheck: unmarked, the field lets the focus go again, and the status line
// loses the hint about Esc.
void SettingsPage::restore(QLineEdit* field) {
    field->setText(*m_live.value(field));
    field->setModified(false);
    DispElaMsg(QString());
}

// Marking the field unchanged first means LeaveCheck lets the focus leave without checking it
// again.
void SettingsPage::writeField(QLineEdit* field, const QString& key) {
    field->setModified(false);
    *m_live.value(field) = field->text();
    WriteIni(globals().IniFile, kSection, key, field->text());
}

// A cancelled keypad leaves field, live value and ini as they were; a time that fails CheckTime
// only shows the reason on the status line.
void SettingsPage::setTime(QLineEdit* field, const QString& key, const QString& title) {
    QString text;
    if (!frmNumKey::ShowInput2(text, title, QString()))
        return;
    // An empty time is the operator's way to stop this daily job until a time is set again.
    if (!text.isEmpty()) {
        QString reason;
        // The untrimmed text is checked; only the text stored below is trimmed.
        if (!CheckTime(text, reason, false)) {
            DispElaMsg(reason);
            return;
        }
    }
    field->setText(text.trimmed());
    writeField(field, key);
}

void SettingsPage::cmdDownLoadTime_Click() {
    // Failures are caught and logged under the click's name rather than shown as a job outcome.
    trapFailure(QStringLiteral("cmdDownLoadTime_Click"), Record::Log, [&] {
        setTime(m_txtDownLoadTime, QStringLiteral("DownLoadTime"),
                QStringLiteral("同步時間(四碼數字)"));
    });
}

void SettingsPage::cmdSendTime_Click() {
    runOperatorJob(QStringLiteral("cmdSendTime_Click"), kNotSet, [&] {
        setTime(m_txtSendTime, QStringLiteral("SendTime"), QStringLiteral("上傳時間(四碼數字)"));
    });
}

void SettingsPage::chkHideInTray_Click() {
    trapFailure(QStringLiteral("chkHideInTray_Click"), Record::Log, [&] {
        // Stores Y or N under HideForm; the live HideInTray flag is not changed here.
        WriteIni(globals().IniFile, kSection, QStringLiteral("HideForm"),
                 m_chkHideInTray->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
    });
}

// Fills the field with the chosen folder in native separators, for example C:/data becoming
// C:\data on Windows; it writes nothing, and true means a folder was chosen. The dialog opens on
// the field's folder only when that folder exists.
bool SelectDir(QWidget* window, QLineEdit* field) {
    bool chosen = false;
    runOperatorJob(QStringLiteral("SelectDir"), kNotSet, [&] {
        QFileDialog dialog(window, QStringLiteral("選擇轉入檔案目錄"));
        dialog.setObjectName(QStringLiteral("SelectDir"));
        showFilesInChinese(dialog);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (DirExists(field->text()))
            dialog.setDirectory(field->text());
        // Cancelled or with no selection, the field keeps its text and the result stays false.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        field->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
        chosen = true;
    });
    return chosen;
}

// Three outcomes: a missing folder is logged, shown on the status line with the Esc hint and in a
// ten-second message; a name the ini cannot hold gets its own message; otherwise the folder is
// written and becomes the live one.
bool SettingsPage::acceptFolder() {
    const QString folder = m_txtDir->text();
    if (!DirExists(folder)) {
        WriteLog(kNoFolder + QStringLiteral(":") + folder);
        DispElaMsg(kNoFolder + kEscapeHint);
        frmMsg::ShowMsg(kNoFolder, kFolderMessageSeconds);
        return false;
    }
    // Read back cut or with "?" in place of a character, the name would lead the export
    // into another folder.
    if (!iniCanHold(folder)) {
        frmMsg::ShowMsg(QStringLiteral("資料夾名稱含有無法儲存的字元或超過255個位元組"),
                        kFolderMessageSeconds);
        return false;
    }
    writeField(m_txtDir, QStringLiteral("OrderDir"));
    return true;
}

void SettingsPage::cmdBackupDir_Click() {
    trapFailure(QStringLiteral("cmdBackupDir_Click"), Record::Log, [&] {
        const QString before = m_txtDir->text();
        // The result is not used: after a cancel the old text remains and, unless it is empty, is
        // checked and written again below.
        SelectDir(window(), m_txtDir);
        if (m_txtDir->text().isEmpty())
            return;
        if (!acceptFolder()) {
            // The field goes on showing the folder in use.
            m_txtDir->setText(before);
            return;
        }
        // The done folder of the uploads; it may exist already.
        QDir().mkpath(joinPath(m_txtDir->text(), QStringLiteral("LOG")));
    });
}

// An empty field is accepted without writing: the live value and the ini keep the previous folder
// while the field shows nothing.
bool SettingsPage::txtDir_Validate() {
    if (m_txtDir->text().isEmpty()) {
        m_txtDir->setModified(false);
        return true;
    }
    return acceptFolder();
}

// Text of spaces only is refused; otherwise the text is written as typed, untrimmed.
bool SettingsPage::txtDataSource_Validate() {
    if (m_txtDataSource->text().trimmed().isEmpty()) {
        DispElaMsg(QStringLiteral("主機名稱不可以為空值") + kEscapeHint);
        return false;
    }
    writeField(m_txtDataSource, QStringLiteral("DataSource"));
    return true;
}

// An empty keypad result is ignored like a cancel, so these fields cannot be emptied through the
// keypad; masked hides the typed characters.
void SettingsPage::keypadToField(QLineEdit* field, const QString& key, const QString& title,
                                 bool masked) {
    QString text;
    if (!frmANumKey::ShowInput2(text, title, std::nullopt, masked) || text.isEmpty())
        return;
    field->setText(text);
    writeField(field, key);
}

void SettingsPage::cmdDataSource_Click() {
    trapFailure(QStringLiteral("cmdDataSource_Click"), Record::Log, [&] {
        const QString title = QStringLiteral("請輸入資料庫主機名稱");
        QString text;
        // Digits and "." suit the address of a PostgreSQL server.
        const bool confirmed = m_optDBProvider[0]->isChecked()
                                   ? frmANumKey::ShowInput2(text, title)
                                   : frmNumKey::ShowInput2(text, title);
        // Same rule as keypadToField: cancelled or empty input changes nothing.
        if (!confirmed || text.isEmpty())
            return;
        m_txtDataSource->setText(text);
        writeField(m_txtDataSource, QStringLiteral("DataSource"));
    });
}

void SettingsPage::cmdSetFTPRoot_Click() {
    trapFailure(QStringLiteral("cmdSetFTPRoot_Click"), Record::Log, [&] {
        // An empty FTP root is never written by this button.
        if (!m_txtFTPRoot->text().isEmpty())
            writeField(m_txtFTPRoot, QStringLiteral("FTPRoot"));
    });
}

void SettingsPage::cmdLoginUser_Click() {
    trapFailure(QStringLiteral("cmdLoginUser_Click"), Record::Log, [&] {
        keypadToField(m_txtLoginUser, QStringLiteral("LoginUser"), QStringLiteral("請輸登入帳號"),
                      false);
    });
}

void SettingsPage::cmdLoginPWD_Click() {
    trapFailure(QStringLiteral("cmdLoginPWD_Click"), Record::Log, [&] {
        keypadToField(m_txtLoginPWD, QStringLiteral("LoginPWD"), QStringLiteral("請輸登入密碼"),
                      true);
    });
}

void SettingsPage::cmdRemoteDir_Click() {
    runOperatorJob(QStringLiteral("cmdRemoteDir_Click"), kNotSet, [&] {
        keypadToField(m_txtRemoteDir, QStringLiteral("RemoteDir"),
                      QStringLiteral("請輸入上傳目錄"), false);
    });
}

// Writes the fields as they stand, typed or not, and then reports completion on the status line.
void SettingsPage::cmdSetting_Click() {
    trapFailure(QStringLiteral("cmdSetting_Click"), Record::Log, [&] {
        writeField(m_txtFTPRoot, QStringLiteral("FTPRoot"));
        writeField(m_txtDataSource, QStringLiteral("DataSource"));
        // The field shows the login in capitals; a stored login that differs only in case
        // stays as it is, for FTP servers that tell the cases apart.
        const QString storedUser = storedParam(QStringLiteral("LoginUser"));
        // For example stored "admin" and field "ADMIN" compare equal, so the ini keeps "admin";
        // "guest" against "ADMIN" is written.
        if (m_txtLoginUser->text().compare(storedUser, Qt::CaseInsensitive) != 0)
            writeField(m_txtLoginUser, QStringLiteral("LoginUser"));
        writeField(m_txtLoginPWD, QStringLiteral("LoginPWD"));
        writeField(m_txtRemoteDir, QStringLiteral("RemoteDir"));
        DispElaMsg(QStringLiteral("設定完成"));
    });
}

// Delivering the event by hand and then swallowing it makes the option's own focus handling run
// first; left to run after the filter, it would undo the focus policies set by
// tabToCheckedProvider.
bool SettingsPage::eventFilter(QObject* watched, QEvent* event) {
    // An option that takes the focus makes itself the Tab stop (Qt's rule for a group), also
    // the unmarked one that a cancelled change leaves the focus on: the option handles the
    // focus first, then the stop goes back to the marked one.
    if (event->type() == QEvent::FocusIn &&
        (watched == m_optDBProvider[0] || watched == m_optDBProvider[1])) {
        watched->event(event);
        tabToCheckedProvider();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// For example with option 1 marked, option 1 takes StrongFocus and option 0 only ClickFocus, so
// Tab skips option 0.
void SettingsPage::tabToCheckedProvider() {
    // The two options are one stop of Tab, on the marked one, as on every desktop; the arrow
    // keys move between them. Space on an unmarked option is then never one key away.
    for (QRadioButton* option : m_optDBProvider)
        option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

// The click has already moved the mark, so the provider is read from the options; a click on the
// option already in use matches the live value and returns at once.
void SettingsPage::optDBProvider_Click(int index) {
    trapFailure(QStringLiteral("optDBProvider_Click"), Record::Log, [&] {
        const QString provider =
            m_optDBProvider[0]->isChecked() ? QStringLiteral("SQL") : QStringLiteral("POSTGRES");
        if (provider == liveSettings().Provider)
            return;
        // Every connection from the next one on depends on it: asked first, not written by
        // a stray key.
        if (!frmSure::SHOWMSG(QStringLiteral("確定要將資料庫種類改為") +
                                  m_optDBProvider[index]->text() + QStringLiteral("?"),
                              QStringLiteral("訊息視窗"), QStringLiteral("Y"))) {
            // A refused change marks the option of the provider in use: POSTGRES gives option 1,
            // any other value, empty included, option 0.
            const bool postgres = liveSettings().Provider == QLatin1String("POSTGRES");
            m_optDBProvider[postgres ? 1 : 0]->setChecked(true);
            return;
        }
        // Only a confirmed change reaches the live setting and the DBProvider key.
        liveSettings().Provider = provider;
        WriteIni(globals().IniFile, kSection, QStringLiteral("DBProvider"), provider);
    });
}
