#pragma once

#include <QFrame>
#include <QString>

// A sunken panel with one line of text and a fill level: 0 to 100 percent of the panel
// coloured from the left. The status lines and message panels use it.
class ElasticPanel : public QFrame {
    Q_OBJECT
  public:
    explicit ElasticPanel(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    int fillLevel() const { return m_fill; }
    void setFillLevel(int percent);
    void setAlignment(Qt::Alignment alignment);
    void setWordWrap(bool on);

    QSize sizeHint() const override;

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QString m_text;
    int m_fill = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_wordWrap = false;
};
