#include "dialogs/Indicator.h"

#include <QPainter>

Indicator::Indicator(const QColor& color, QWidget* parent) : QWidget(parent), m_color(color) {
    setFixedSize(sizeHint());
}

void Indicator::setLit(bool lit) {
    if (m_lit == lit)
        return;
    m_lit = lit;
    update();
}

void Indicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(m_lit ? m_color : QColor(Qt::lightGray));
    painter.drawEllipse(rect().adjusted(1, 1, -2, -2));
}
