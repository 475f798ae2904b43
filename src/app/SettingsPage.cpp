/*
 * Builds the settings page and binds each text field to a member of liveSettings(). addField
 * empties that member, then copies every text change into it, so the shared settings follow the
 * fields. The constructor first clears the provider and the tray flag, then lays out disabled
 * buttons beside their fields. The tray check box and the provider radio buttons write their
 * choice to the Param section of the INI file when clicked; the provider also goes to
 * liveSettings().
 */
#include "app/SettingsPage.h"

#include "common/Failure.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/ServiceSettings.h"
#include "dialogs/UiFont.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
// The INI section both click handlers write to.
const QString kSection = QStringLiteral("Param");
}

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageSettings"));
    ServiceSettings& live = liveSettings();
    // A new window starts from its own empty fields, without provider and tray flag.
    live.Provider.clear();
    live.HideInTray = false;

    // The buttons wait for their handlers: a button that cannot do its work yet is off.
    QPushButton* cmdDownLoadTime =
        addButton(QStringLiteral("cmdDownLoadTime"), QStringLiteral("同步時間"));
    // addField empties live.DownLoadTime here, so any earlier value is gone until the field's text
    // is set.
    m_txtDownLoadTime = addField(QStringLiteral("txtDownLoadTime"), &live.DownLoadTime);
    QPushButton* cmdSendTime = addButton(QStringLiteral("cmdSendTime"), QStringLiteral("上傳時間"));
    m_txtSendTime = addField(QStringLiteral("txtSendTime"), &live.SendTime);
    // The two clock fields only display: read-only, large red text, at most 120 pixels wide. Text
    // set on them from code still reaches the settings through textChanged.
    for (QLineEdit* time : {m_txtDownLoadTime, m_txtSendTime}) {
        time->setReadOnly(true);
        time->setFont(uiFont(15.75, true, QStringLiteral("Times New Roman")));
        time->setStyleSheet(QStringLiteral("QLineEdit { color: red; }"));
        time->setMaximumWidth(120);
    }
    m_chkHideInTray = new QCheckBox(QStringLiteral("隱藏在系統列中"), this);
    m_chkHideInTray->setObjectName(QStringLiteral("chkHideInTray"));
    // clicked is emitted only on a user click, not on setChecked from code, so putting a value
    // into the box does not write it back to the INI file.
    connect(m_chkHideInTray, &QCheckBox::clicked, this, &SettingsPage::chkHideInTray_Click);

    m_elaBackupPath = new QFrame(this);
    m_elaBackupPath->setObjectName(QStringLiteral("elaBackupPath"));
    m_cmdBackupDir = addButton(QStringLiteral("cmdBackupDir"), QStringLiteral("資料檔路徑"));
    // Moved into the frame so that the horizontal row below holds the button and the path field
    // together. The frame then takes one grid row across all four columns.
    m_cmdBackupDir->setParent(m_elaBackupPath);
    m_txtDir = addField(QStringLiteral("txtDir"), &live.OrderDir);
    m_txtDir->setParent(m_elaBackupPath);
    auto* backup = new QHBoxLayout(m_elaBackupPath);
    backup->setContentsMargins(0, 0, 0, 0);
    backup->addWidget(m_cmdBackupDir);
    // Stretch 1 gives the path field the width the button leaves.
    backup->addWidget(m_txtDir, 1);

    m_cmdDataSource = addButton(QStringLiteral("cmdDataSource"), QStringLiteral("主機名稱"));
    m_txtDataSource = addField(QStringLiteral("txtDataSource"), &live.DataSource);
    QPushButton* cmdSetFTPRoot =
        addButton(QStringLiteral("cmdSetFTPRoot"), QStringLiteral("FTP根目錄"));
    m_txtFTPRoot = addField(QStringLiteral("txtFTPRoot"), &live.FTPRoot);
    QPushButton* cmdLoginUser =
        addButton(QStringLiteral("cmdLoginUser"), QStringLiteral("登入帳號"));
    m_txtLoginUser = addField(QStringLiteral("txtLoginUser"), &live.LoginUser);
    QPushButton* cmdSetting = addButton(QStringLiteral("cmdSetting"), QStringLiteral("設定"));
    QPushButton* cmdLoginPWD = addButton(QStringLiteral("cmdLoginPWD"), QStringLiteral("登入密碼"));
    m_txtLoginPWD = addField(QStringLiteral("txtLoginPWD"), &live.LoginPWD);
    // The password is masked on screen only; its text still goes to live.LoginPWD like every other
    // field.
    m_txtLoginPWD->setEchoMode(QLineEdit::Password);
    QPushButton* cmdRemoteDir =
        addButton(QStringLiteral("cmdRemoteDir"), QStringLiteral("上傳目錄"));
    m_txtRemoteDir = addField(QStringLiteral("txtRemoteDir"), &live.RemoteDir);

    auto* providers = new QFrame(this);
    providers->setObjectName(QStringLiteral("vsElastic6"));
    providers->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* providerRow = new QHBoxLayout(providers);
    // Index 0 is SQL Server and index 1 Postgres. The provider handler maps index 0 being checked
    // to "SQL" and anything else to "POSTGRES".
    const QString captions[2] = {QStringLiteral("SQL Server"), QStringLiteral("Postgres")};
    for (int i = 0; i < 2; ++i) {
        m_optDBProvider[i] = new QRadioButton(captions[i], providers);
        m_optDBProvider[i]->setObjectName(QStringLiteral("optDBProvider(%1)").arg(i));
        providerRow->addWidget(m_optDBProvider[i]);
        // i is captured by value, so each button passes its own index.
        connect(m_optDBProvider[i], &QRadioButton::clicked, this,
                [this, i] { optDBProvider_Click(i); });
    }
    // setChecked does not emit clicked, so Provider stays empty and no INI entry is written until
    // the user clicks a provider.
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
    // The last row is 7, which is empty and stretched, so the used rows stay at the top of the
    // page.
    grid->addWidget(cmdSetting, 6, 2, 1, 2, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(7, 1);
}

// Every button made here starts disabled and at least 110 pixels wide, as a child of the page
// until reparented.
QPushButton* SettingsPage::addButton(const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setMinimumWidth(110);
    button->setEnabled(false);
    return button;
}

// The member behind liveValue is emptied at once. Every later textChanged writes the new text
// through the pointer, whether from typing or from setText in code. The pointed-to string must
// outlive the field.
QLineEdit* SettingsPage::addField(const QString& name, QString* liveValue) {
    auto* field = new QLineEdit(this);
    field->setObjectName(name);
    *liveValue = QString();
    connect(field, &QLineEdit::textChanged, this,
            [liveValue](const QString& text) { *liveValue = text; });
    return field;
}

// Stores "Y" or "N" under HideForm from the box's state after the click, inside trapFailure under
// the handler's name.
void SettingsPage::chkHideInTray_Click() {
    trapFailure(QStringLiteral("chkHideInTray_Click"), Record::Log, [&] {
        WriteIni(globals().IniFile, kSection, QStringLiteral("HideForm"),
                 m_chkHideInTray->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
    });
}

// The index is not used. The two buttons share one frame and so exclude each other, which means
// index 0's state alone decides. The same value goes to liveSettings().Provider and to DBProvider
// in the INI file.
void SettingsPage::optDBProvider_Click(int) {
    trapFailure(QStringLiteral("optDBProvider_Click"), Record::Log, [&] {
        const QString provider =
            m_optDBProvider[0]->isChecked() ? QStringLiteral("SQL") : QStringLiteral("POSTGRES");
        liveSettings().Provider = provider;
        WriteIni(globals().IniFile, kSection, QStringLiteral("DBProvider"), provider);
    });
}
