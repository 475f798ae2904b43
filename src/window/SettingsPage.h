#pragma once

#include <QHash>
#include <QWidget>

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;
class LeaveCheck;

// The page "設定": the service parameters, each field with its button. A value reaches
// liveSettings() and the INI file together, once it is accepted: text typed into a field
// waits for its check (or its button) and never reaches a running export half-typed.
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
    QRadioButton* optDBProvider(int index) const { return m_optDBProvider[index]; }
    QPushButton* cmdDataSource() const { return m_cmdDataSource; }
    QPushButton* cmdBackupDir() const { return m_cmdBackupDir; }

    // Puts a value loaded at start-up into its field and makes it live; writes nothing.
    void showSetting(QLineEdit* field, const QString& value);

    void cmdDownLoadTime_Click();
    void cmdSendTime_Click();
    void chkHideInTray_Click();
    void cmdBackupDir_Click();
    // The checks run when the focus leaves the field; false keeps the focus there.
    bool txtDir_Validate();
    bool txtDataSource_Validate();
    void cmdDataSource_Click();
    void cmdSetFTPRoot_Click();
    void cmdLoginUser_Click();
    void cmdLoginPWD_Click();
    void cmdRemoteDir_Click();
    void cmdSetting_Click();
    void optDBProvider_Click(int index);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPushButton* addButton(const QString& name, const QString& caption);
    QLineEdit* addField(const QString& name, QString* liveValue, const QString& caption);
    // Esc in a refused field: the value in use comes back into it.
    void restore(QLineEdit* field);
    // The field's text becomes live and is written to key; the field counts as unchanged.
    void writeField(QLineEdit* field, const QString& key);
    void setTime(QLineEdit* field, const QString& key, const QString& title);
    // The text of a keypad: confirmed and not empty goes into the field and to key.
    void keypadToField(QLineEdit* field, const QString& key, const QString& title, bool masked);
    // A data folder that exists and that the INI can hold is written; otherwise the reason
    // is shown for 10 seconds and nothing is written.
    bool acceptFolder();
    void tabToCheckedProvider();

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
    QHash<QLineEdit*, QString*> m_live;
};

// The platform's folder dialog owned by window, folders only; the chosen folder's full path
// replaces the text of field. False when the operator cancelled.
bool SelectDir(QWidget* window, QLineEdit* field);
