#pragma once

#include <QString>

// Writes the customer order file of every store with orders shipping on or after date
// (today when empty), marks the exported orders as sent and packs each file under "OR".
void GenPOFile(const QString& date = QString());
