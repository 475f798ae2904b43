#pragma once

#include "common/OperatorLog.h"

class ElasticPanel;
class Grid;

// The window's operator log and status line: entries go to the grid fgSysLog (and their
// messages to the text log), short messages to the status panel elaMsg with a flash.
class WindowOperatorLog : public OperatorLog {
  public:
    WindowOperatorLog(Grid* fgSysLog, ElasticPanel* elaMsg);

    // Three columns under "時間|類型|訊息", the time centred, the rest left-aligned.
    void prepare();
    int limit() const { return m_limit; }
    void setLimit(int entries) { m_limit = entries; }

    void writeFGLog(const QString& type, const QString& message) override;
    void dispElaMsg(const QString& text) override;
    void setStatusText(const QString& text) override;

  private:
    Grid* m_fgSysLog;
    ElasticPanel* m_elaMsg;
    int m_limit = 1000;
};
