#pragma once

#include <QWidget>

class Grid;
class Indicator;
class ServiceLamp;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The page "系統狀態": the run times, the service buttons and lamps, the operator's tools
// and the operator log fgSysLog in its lower part.
class StatusPage : public QWidget {
    Q_OBJECT
  public:
    explicit StatusPage(QWidget* parent = nullptr);

    QLineEdit* txtCheckTime() const { return m_txtCheckTime; }
    QLineEdit* txtLastCheckTime() const { return m_txtLastCheckTime; }
    QPushButton* cmdStart() const { return m_cmdStart; }
    QPushButton* cmdStop() const { return m_cmdStop; }
    QPushButton* cmdClear() const { return m_cmdClear; }
    QPushButton* cmdViewLog() const { return m_cmdViewLog; }
    QPushButton* cmdImportItem() const { return m_cmdImportItem; }
    QPushButton* cmdExportData() const { return m_cmdExportData; }
    Indicator* shpGo() const;
    Indicator* shpWait() const;
    Indicator* shpError() const;
    // The three lamps together, with the state in words.
    ServiceLamp* shpLamp() const { return m_shpLamp; }
    QCheckBox* chkExportPO() const { return m_chkExportPO; }
    Grid* fgSysLog() const { return m_fgSysLog; }

  private:
    QPushButton* addButton(const QString& name, const QString& caption);

    QLineEdit* m_txtCheckTime;
    QLineEdit* m_txtLastCheckTime;
    QPushButton* m_cmdStart;
    QPushButton* m_cmdStop;
    QPushButton* m_cmdClear;
    QPushButton* m_cmdViewLog;
    QPushButton* m_cmdImportItem;
    QPushButton* m_cmdExportData;
    ServiceLamp* m_shpLamp;
    QCheckBox* m_chkExportPO;
    Grid* m_fgSysLog;
};
