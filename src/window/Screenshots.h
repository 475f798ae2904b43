#pragma once

#include <QString>

class fmKestrun;

// With KESTRUN_SCREENSHOTS set to a folder, the prepared window saves a picture of each
// page (and of the keypads, the calendar and the message windows) there and the program ends; the folder, else empty.
QString screenshotFolder();
void takeScreenshots(fmKestrun& window, const QString& folder);
