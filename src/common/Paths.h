#pragma once

#include <QString>

// The platform's folder separator: "\" on Windows, "/" elsewhere.
QString nativeSep();

// folder + separator + name, with exactly one separator between them.
QString joinPath(const QString& folder, const QString& name);

bool DirExists(const QString& path);
bool FileExists(const QString& path);
// Deletes the file path when it exists; throws Failure when it stays.
void removeFile(const QString& path);
QString AddPathSep(const QString& path, const QString& sep);
QString GetPath(const QString& path);
QString GetFileName(const QString& path);
QString GetFileNameNoExt(const QString& path);
