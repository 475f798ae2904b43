#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QLineEdit>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

// What a screen reader hears of a widget.
inline QString accessibleNameOf(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

inline QAccessible::State accessibleStateOf(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->state() : QAccessible::State();
}

// A control the operator works with: anything that takes the focus, and the buttons, fields
// and lists that only a pointer reaches. Parts that Qt builds inside a list (its headers,
// corner button and scroll bars) belong to the list and are read with it.
inline bool isControl(QWidget* w, QWidget* top) {
    for (QWidget* up = w->parentWidget(); up && up != top->parentWidget(); up = up->parentWidget())
        if (qobject_cast<QAbstractItemView*>(up))
            return false;
    if (w->focusPolicy() != Qt::NoFocus)
        return true;
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
           qobject_cast<QTextEdit*>(w) || qobject_cast<QAbstractItemView*>(w);
}

// The controls in top (itself included) whose accessible name is empty, by object name and
// class; empty when all have one. Hidden controls count too: a button shown only in some
// states needs its name then. Only the controls named in neverShown may go without a name
// while they are hidden.
inline QString unnamedControls(QWidget* top, const QStringList& neverShown = {}) {
    QStringList unnamed;
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* w : widgets) {
        if (!isControl(w, top) || !accessibleNameOf(w).trimmed().isEmpty())
            continue;
        if (w->isHidden() && neverShown.contains(w->objectName()))
            continue;
        unnamed << w->objectName() + QLatin1Char('(') +
                       QLatin1String(w->metaObject()->className()) + QLatin1Char(')');
    }
    return unnamed.join(QLatin1Char(' '));
}
