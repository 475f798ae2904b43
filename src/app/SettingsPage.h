/*
 * Declares the settings page. The constructor builds every widget, and the getters hand out the
 * fields, the check box, the radio buttons and two of the buttons to other code. The two handlers
 * are public, so code outside the page can call them as well as their signals.
 */
#pragma once

#include <QWidget>

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The page "設定": the service parameters, each field with its button. The fields are the
// live values: every change of their text reaches liveSettings() at once.
class SettingsPage : public QWidget {
    Q_OBJECT
  public:
    explicit SettingsPage(QWidget* parent = nullptr);

    QLineEdit* txtDownLoadTime() const { return m_txtDownLoadTime; }
    QLineEdit* txtSendTime() const { return m_txtSendTime; }
    QLineEdit* txtDir() const { return m_txtDir; }
    QLineEdit* txtDataSource() const { return m_txtDataSource; }
    QLineEdit* txtFTPRoot() const { return m_txtFTPRoot; }
    QLineEdit* txtLoginUser() const { return m_txtLoginUser; }
    QLineEdit* txtLoginPWD() const { return m_txtLoginPWD; }
    QLineEdit* txtRemoteDir() const { return m_txtRemoteDir; }
    QCheckBox* chkHideInTray() const { return m_chkHideInTray; }
    // index must be 0 or 1; no range check is made.
    QRadioButton* optDBProvider(int index) const { return m_optDBProvider[index]; }
    QPushButton* cmdDataSource() const { return m_cmdDataSource; }
    QPushButton* cmdBackupDir() const { return m_cmdBackupDir; }

    void chkHideInTray_Click();
    void optDBProvider_Click(int index);

  private:
    QPushButton* addButton(const QString& name, const QString& caption);
    QLineEdit* addField(const QString& name, QString* liveValue);

    // All these widgets are children of the page, directly or through m_elaBackupPath, so Qt
    // deletes them with the page.
    QLineEdit* m_txtDownLoadTime;
    QLineEdit* m_txtSendTime;
    QLineEdit* m_txtDir;
    QLineEdit* m_txtDataSource;
    QLineEdit* m_txtFTPRoot;
    QLineEdit* m_txtLoginUser;
    QLineEdit* m_txtLoginPWD;
    QLineEdit* m_txtRemoteDir;
    QCheckBox* m_chkHideInTray;
    QRadioButton* m_optDBProvider[2];
    QPushButton* m_cmdDataSource;
    QPushButton* m_cmdBackupDir;
    QFrame* m_elaBackupPath;
};
