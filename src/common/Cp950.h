#pragma once

#include <QByteArray>
#include <QString>

// The files the program writes and the INI file are code page 950 (Big5) text.
// A character that code page 950 cannot hold is written as "?".
QByteArray toCp950(const QString& text);
QString fromCp950(const QByteArray& bytes);
