#pragma once

#include <QDate>
#include <QString>

// The day log of a store, written by the stores' own programs: <folder>/<YYYYMMDD>/
// <store>_<YYYYMMDD>.txt, where folder is the LOG folder of the data folder, or the program
// folder when the data folder has none. When that exact name is missing, a file of the
// same name in another letter case in the day folder is taken. Empty for a store
// identifier that holds a folder separator or "..", which would lead out of the day folder.
// The file need not exist.
QString dayLogFile(const QDate& day, const QString& storeID);

// The folder of the day logs of day: <folder>/<YYYYMMDD> as above. It need not exist.
QString dayLogFolder(const QDate& day);
