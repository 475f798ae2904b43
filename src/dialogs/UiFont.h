#pragma once

#include <QFont>
#include <QString>

// The application's Traditional Chinese family at the given size. With family, that family
// comes first and the Chinese one takes every glyph it lacks, so Chinese never falls back
// to the Japanese forms.
QFont uiFont(qreal points, bool bold = false, const QString& family = QString());
