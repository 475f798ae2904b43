/*
 * One Tab-reachable widget holding the three Indicators side by side in a row layout. showState
 * lights at most one of them, puts the pause mark on the amber one only when paused, and sets the
 * words as accessible name and tooltip. The widget paints nothing but its focus frame; the
 * indicators paint themselves.
 */
#include "window/ServiceLamp.h"

#include "dialogs/Accessibility.h"
#include "dialogs/Indicator.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOptionFocusRect>

ServiceLamp::ServiceLamp(QWidget* parent) : QWidget(parent) {
    setAccessibleRole("ServiceLamp", QAccessible::StatusBar);
    setObjectName(QStringLiteral("shpLamp"));
    setFocusPolicy(Qt::TabFocus);
    // What it is; its name becomes the state once the service tells it.
    setAccessibleDescription(QStringLiteral("服務狀態"));
    setAccessibleName(QStringLiteral("服務狀態"));
    m_shpGo = new Indicator(Qt::green, this);
    m_shpGo->setObjectName(QStringLiteral("shpGo"));
    m_shpWait = new Indicator(QColor(255, 191, 0), this);
    m_shpWait->setObjectName(QStringLiteral("shpWait"));
    m_shpError = new Indicator(Qt::red, this);
    m_shpError->setObjectName(QStringLiteral("shpError"));
    auto* lamps = new QHBoxLayout(this);
    lamps->setContentsMargins(3, 3, 3, 3);
    lamps->addWidget(m_shpGo);
    lamps->addWidget(m_shpWait);
    lamps->addWidget(m_shpError);
}

void ServiceLamp::showState(Indicator* lit, const QString& words, bool paused) {
    for (Indicator* lamp : {m_shpGo, m_shpWait, m_shpError}) {
        // Example: lit nullptr with paused true darkens all three and marks only shpWait; lit
        // shpGo with paused false lights green alone.
        lamp->setLit(lamp == lit);
        lamp->setPauseMark(paused && lamp == m_shpWait);
    }
    setAccessibleName(words);
    setToolTip(words);
}

void ServiceLamp::paintEvent(QPaintEvent*) {
    // Without the focus there is nothing of its own to draw; the child indicators paint
    // regardless.
    if (!hasFocus())
        return;
    // Reached by Tab, it shows where the focus is like any control.
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}
