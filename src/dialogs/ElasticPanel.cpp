#include "dialogs/ElasticPanel.h"

#include <QMouseEvent>
#include <QPainter>

ElasticPanel::ElasticPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setMinimumHeight(fontMetrics().height() + 8);
}

void ElasticPanel::setText(const QString& text) {
    m_text = text;
    // Screen readers read the panel by its name: it says what the panel shows.
    setAccessibleName(text);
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
    const int flags = int(m_alignment) | (m_wordWrap ? Qt::TextWordWrap : 0);
    painter.drawText(inner.adjusted(4, 0, -4, 0), flags, m_text);
}

void ElasticPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QFrame::mouseReleaseEvent(event);
}
