#pragma once

#include <QString>

class QLineEdit;
class SettingsPage;

// Loads the service parameters of the INI file into the settings fields, puts the defaults
// of missing or unusable values in and writes them back; the per-user LastCheckTime goes
// into txtLastCheckTime. Sets the provider value and the tray flag of liveSettings().
void InitParam(SettingsPage& page, QLineEdit& txtLastCheckTime);

