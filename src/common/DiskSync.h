#pragma once

#include <QString>

// What a record says is there must be on the disk, not only in the system's cache: after a
// power cut the file is found whole under its name. These are the program's only calls of the
// system's own sync and rename functions; each throws Failure when the system refuses.

// Puts the file's data on the disk.
void syncFile(const QString& path);
// Puts the folder's entries on the disk: a name given, taken or removed in it stays so.
void syncFolder(const QString& folder);
// Puts from in place of to, replacing it in one step: from is synced first, then renamed,
// then the folders of both names are synced.
void renameIntoPlace(const QString& from, const QString& to);
// Creates folder and the folders above it that are missing, each entry synced in its parent.
void makeFolder(const QString& folder);
