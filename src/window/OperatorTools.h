#pragma once

#include <QObject>
#include <QString>

class QWidget;
class Service;
class fmKestrun;

// The file dialog of the item-code import, owned by owner, opening in the program folder;
// the chosen file's full path, empty when the operator cancelled.
QString chooseImportFile(QWidget* owner);

// The operator's tools on the page "系統狀態": the day-log viewer, the item-code import and
// the re-export of a chosen date. Their buttons come on when the tools are bound.
class OperatorTools : public QObject {
    Q_OBJECT
  public:
    OperatorTools(fmKestrun& window, Service& service);

    void cmdViewLog_Click();
    void cmdImportItem_Click();
    void cmdExportData_Click();

  private:
    fmKestrun& m_window;
    Service& m_service;
};
