/*
 * Builds a sized, bold or plain copy of the application font; a given family goes first and the
 * application's family after it.
 */
#include "dialogs/UiFont.h"

#include <QApplication>

QFont uiFont(qreal points, bool bold, const QString& family) {
    QFont font = QApplication::font();
    const QString chinese = font.family();
    if (!family.isEmpty())
        font.setFamilies({family, chinese});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
