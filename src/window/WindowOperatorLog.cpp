#include "window/WindowOperatorLog.h"

#include "common/Failure.h"
#include "common/Logs.h"
#include "common/Process.h"
#include "dialogs/Beep.h"
#include "dialogs/ElasticPanel.h"
#include "dialogs/Grid.h"

#include <QDateTime>
#include <QScrollBar>
#include <memory>

WindowOperatorLog::WindowOperatorLog(Grid* fgSysLog, ElasticPanel* elaMsg)
    : m_fgSysLog(fgSysLog), m_elaMsg(elaMsg) {
    // A log that shows its newest entry keeps showing it when the window changes size
    // (maximised and restored, the rows in view change in number).
    QScrollBar* bar = fgSysLog->verticalScrollBar();
    auto atEnd = std::make_shared<bool>(true);
    QObject::connect(bar, &QScrollBar::valueChanged, fgSysLog,
                     [bar, atEnd](int value) { *atEnd = value == bar->maximum(); });
    QObject::connect(bar, &QScrollBar::rangeChanged, fgSysLog, [bar, atEnd](int, int max) {
        if (*atEnd)
            bar->setValue(max);
    });
}

void WindowOperatorLog::prepare() {
    Grid* grid = m_fgSysLog;
    grid->setHeaderRows(1);
    grid->setHeaderFormat(QStringLiteral("時間|類型|訊息"));
    for (int c = 0; c < 3; ++c) {
        grid->setHeaderAlignment(c, Grid::AlignCenter);
        grid->setColumnAlignment(c, c == 0 ? Grid::AlignCenter : Grid::AlignLeft);
    }
    // The messages wrap in the width the time and the type leave: a long reason is read
    // whole, and the header stays in sight.
    grid->setWrappingLastColumn(true);
    grid->fitColumns(0, 2);
    m_limit = 1000;
}

void WindowOperatorLog::writeFGLog(const QString& type, const QString& message) {
    trapFailure(QStringLiteral("WriteFGLog"), Record::Log, [&] {
        Grid* grid = m_fgSysLog;
        if (grid->rows() > m_limit)
            grid->removeGridRow(1);
        const QString time =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        grid->appendRow(time + QLatin1Char('\t') + type + QLatin1Char('\t') + message);
        grid->fitColumns(0, grid->cols() - 1);
        grid->scrollToBottom();
        WriteLog(message);
    });
}

void WindowOperatorLog::dispElaMsg(const QString& text) {
    trapFailure(QStringLiteral("DispElaMsg"), Record::Report, [&] {
        m_elaMsg->setText(text);
        m_elaMsg->setFillLevel(100);
        letEventsRun();
        Beep();
        Beep();
        WaitSeconds(0.2f);
        m_elaMsg->setFillLevel(0);
    });
}

void WindowOperatorLog::setStatusText(const QString& text) { m_elaMsg->setText(text); }
