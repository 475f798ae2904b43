#include "dialogs/ElasticPanel.h"

#include "dialogs/Accessibility.h"

#include <QMouseEvent>
#include <QPainter>

ElasticPanel::ElasticPanel(QWidget* parent) : QFrame(parent) {
    // Screen readers hear a message, not a frame.
    setAccessibleRole("ElasticPanel", QAccessible::StaticText);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setMinimumHeight(fontMetrics().height() + 8);
}

void ElasticPanel::setText(const QString& text) {
    m_text = text;
    // Screen readers read the panel by its name: it says what the panel shows.
    setAccessibleName(accessibleLine(text));
    // A line cut off at the panel's edge shows whole when pointed at.
    setToolTip(m_wordWrap ? QString() : text);
    update();
}

void ElasticPanel::setFillLevel(int percent) {
    m_fill = std::clamp(percent, 0, 100);
    update();
}

void ElasticPanel::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

void ElasticPanel::setWordWrap(bool on) {
    m_wordWrap = on;
    setToolTip(m_wordWrap ? QString() : m_text);
    update();
}

QSize ElasticPanel::sizeHint() const {
    return QSize(fontMetrics().horizontalAdvance(m_text) + 16, fontMetrics().height() + 8);
}

void ElasticPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inner = contentsRect();
    const QColor highlight = palette().color(QPalette::Highlight);
    if (m_fill > 0) {
        QRect filled = inner;
        filled.setWidth(inner.width() * m_fill / 100);
        painter.fillRect(filled, highlight);
    }
    painter.setPen(m_fill >= 100 ? palette().color(QPalette::HighlightedText)
                                 : palette().color(QPalette::WindowText));
    const QRect area = inner.adjusted(4, 0, -4, 0);
    if (m_wordWrap) {
        painter.drawText(area, int(m_alignment) | Qt::TextWordWrap, m_text);
        return;
    }
    // One line: what does not fit ends in "…", the tooltip holds the whole.
    painter.drawText(
        area, int(m_alignment),
        fontMetrics().elidedText(accessibleLine(m_text), Qt::ElideRight, area.width()));
}

void ElasticPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QFrame::mouseReleaseEvent(event);
}
