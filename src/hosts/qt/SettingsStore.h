// The settings in the per-user store, QSettings("PCE", "Tessel"): on Linux
// ~/.config/PCE/Tessel.conf, on Windows the registry key HKCU\Software\PCE\Tessel. Every value is
// kept as text.
#pragma once
#include "hosts/qt/Settings.h"

#include <QString>

namespace tessel {

// The stored settings; each value that does not parse is reported once on standard error and
// replaced by its default.
Settings LoadStoredSettings();
void StoreSettings(const Settings& settings);

// Where save states go when no directory is set.
QString DefaultStateDir();
// The directory the settings name for save states, ending in the path separator.
QString StateDirectory(const Settings& settings);

QString ToQString(const std::string& text);
std::string FromQString(const QString& text);

} // namespace tessel
