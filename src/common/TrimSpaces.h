#pragma once

#include <QString>

// text without its leading and trailing spaces; tabs and line breaks are kept, as the
// platform's trim of a text does.
QString trimSpaces(const QString& text);
