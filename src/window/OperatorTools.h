#pragma once

#include <QObject>

class Service;
class fmKestrun;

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
