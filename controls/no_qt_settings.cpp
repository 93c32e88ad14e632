#include "controls/no_qt_settings.h"

#include <QLibraryInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

int g_depth = 0;  // nested objects restore the paths once, at the outermost

// "/dev/null" is a file, so no settings file can be made below it.
constexpr const char* kNowhere = "/dev/null";

void SetPaths(const QString& user, const QString& system) {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, user);
  QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, system);
}

}  // namespace

CNoQtSettings::CNoQtSettings() {
  if (g_depth++ == 0) SetPaths(QString::fromLatin1(kNowhere), QString::fromLatin1(kNowhere));
}

CNoQtSettings::~CNoQtSettings() {
  // Back to Qt's own defaults; satin sets no other paths.
  if (--g_depth == 0)
    SetPaths(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
             QLibraryInfo::path(QLibraryInfo::SettingsPath));
}
