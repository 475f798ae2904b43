/*
 * Tests whether a field value would break its ERP record.
 */
#include "common/RecordField.h"

bool breaksRecord(const QString& value) {
    return value.contains(kFieldSeparator) || value.contains(u'\r') || value.contains(u'\n') ||
           value.startsWith(u'|') || value.endsWith(u'|');
}
