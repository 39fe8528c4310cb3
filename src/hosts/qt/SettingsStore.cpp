#include "hosts/qt/SettingsStore.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <cstdio>

namespace tessel {

QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}

std::string FromQString(const QString& text) {
    return text.toStdString();
}

Settings LoadStoredSettings() {
    QSettings store("PCE", "Tessel");
    StoredValues stored;
    for (const QString& name : store.allKeys()) {
        QVariant value = store.value(name);
        // A hand-edited value with commas in it comes back as a list: take it as it was written.
        QString text =
            value.typeId() == QMetaType::QStringList ? value.toStringList().join(',') : value.toString();
        stored[FromQString(name)] = FromQString(text);
    }
    std::vector<std::string> problems;
    Settings settings = ParseSettings(stored, &problems);
    for (const std::string& problem : problems)
        std::fprintf(stderr, "tessel: setting %s\n", problem.c_str());
    return settings;
}

void StoreSettings(const Settings& settings) {
    QSettings store("PCE", "Tessel");
    for (const auto& [name, value] : FormatSettings(settings))
        store.setValue(ToQString(name), ToQString(value));
}

QString DefaultStateDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/states";
}

QString StateDirectory(const Settings& settings) {
    QString directory = settings.saveStateDir.empty() ? DefaultStateDir() : ToQString(settings.saveStateDir);
    if (!directory.endsWith('/') && !directory.endsWith(QDir::separator())) directory += QDir::separator();
    return directory;
}

} // namespace tessel
