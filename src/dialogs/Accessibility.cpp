/*
 * Keeps a table from class name to role that a single accessibility factory consults, handing out
 * a plain QAccessibleWidget with the stored role; the factory is installed when the first role is
 * registered.
 */
#include "dialogs/Accessibility.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QRegularExpression>
#include <QWidget>

namespace {

QHash<QString, QAccessible::Role>& roles() {
    static QHash<QString, QAccessible::Role> byClass;
    return byClass;
}

QAccessibleInterface* roleFactory(const QString& className, QObject* object) {
    const auto role = roles().constFind(className);
    if (role == roles().constEnd() || !object || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), *role);
}

} // namespace

void setAccessibleRole(const char* className, QAccessible::Role role) {
    if (roles().isEmpty())
        QAccessible::installFactory(roleFactory);
    roles().insert(QString::fromLatin1(className), role);
}

QString accessibleLine(const QString& text) {
    // Each run of line breaks and the spaces around it becomes one space, for example "a \r\n  b"
    // becomes "a b".
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    return QString(text).replace(breaks, QStringLiteral(" ")).trimmed();
}
