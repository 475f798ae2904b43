#pragma once

#include <QAccessible>
#include <QString>

// The role screen readers are told for every widget of class className (its Q_OBJECT name),
// where Qt would otherwise call it by its base class (a panel that shows a message is text,
// not a frame). Call before the first widget of the class is asked about.
void setAccessibleRole(const char* className, QAccessible::Role role);

// text on one line, its line breaks as spaces: a name is read out, not laid out.
QString accessibleLine(const QString& text);
