#pragma once

#include <QString>

class fmKestrun;

// With KESTRUN_SCREENSHOTS set to a folder, the prepared window saves a picture of each
// page (and of the keypads, the calendar, the message windows, the import's file dialog and
// its answer to a file with a bad line, and a start by hand that cannot reach the database)
// there and the program ends; the folder, else empty.
QString screenshotFolder();
void takeScreenshots(fmKestrun& window, const QString& folder);
