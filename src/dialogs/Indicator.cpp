/*
 * Paints a lamp: a black-outlined circle in its colour when lit and light grey otherwise, with two
 * black bars over it while the pause mark is on; the setters repaint only on a real change.
 */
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

void Indicator::setPauseMark(bool on) {
    if (m_pauseMark == on)
        return;
    m_pauseMark = on;
    update();
}

void Indicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(m_lit ? m_color : QColor(Qt::lightGray));
    // On 24x24 the circle is 21x21 at (1,1), which keeps the 1-pixel outline inside the widget.
    painter.drawEllipse(rect().adjusted(1, 1, -2, -2));
    if (!m_pauseMark)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::black));
    const int w = width(), h = height();
    painter.drawRect(QRectF(w * 0.32, h * 0.28, w * 0.12, h * 0.44));
    painter.drawRect(QRectF(w * 0.56, h * 0.28, w * 0.12, h * 0.44));
}
