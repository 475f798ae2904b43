#pragma once

#include <QString>

class QLineEdit;
class SettingsPage;

// Loads the service parameters of the INI file into the settings fields, puts the defaults
// of missing or unusable values in and writes them back; the per-user LastCheckTime goes
// into txtLastCheckTime. Sets the provider value and the tray flag of liveSettings().
void InitParam(SettingsPage& page, QLineEdit& txtLastCheckTime);

// The time of key ("HH:MM", the form the clock compares) as InitParam loads it: a stored time
// that fails the check gives way to fallback, named in the operator log when one was set at
// all. False when the fallback was taken.
bool clockTimeParam(const QString& key, const QString& fallback, QString& time);
