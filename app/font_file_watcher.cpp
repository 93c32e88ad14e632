#include "app/font_file_watcher.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

#include "controls/cp932_text.h"

CFontFileWatcher::CFontFileWatcher(QObject* parent) : QObject(parent) {
  m_timer.setSingleShot(true);
  m_timer.setInterval(150);
  connect(&m_timer, &QTimer::timeout, this, &CFontFileWatcher::Reload);
  connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &CFontFileWatcher::OnChange);
  connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &CFontFileWatcher::OnFolderChange);
}

QString CFontFileWatcher::Version(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  return QStringLiteral("%1:%2:%3:%4.%5")
      .arg(st.st_dev)
      .arg(st.st_ino)
      .arg(st.st_size)
      .arg(st.st_mtim.tv_sec)
      .arg(st.st_mtim.tv_nsec);
}

void CFontFileWatcher::Watch(const QString& path) {
  const QString file = QFileInfo(path).absoluteFilePath();
  m_files.insert(file, Version(file));
  // The folder too: a file renamed over this one shows there.
  const QString folder = QFileInfo(file).absolutePath();
  if (!m_watcher.directories().contains(folder)) m_watcher.addPath(folder);
  Rewatch(file);
}

void CFontFileWatcher::Rewatch(const QString& path) {
  if (!m_watcher.files().contains(path) && QFileInfo::exists(path)) m_watcher.addPath(path);
}

void CFontFileWatcher::OnChange(const QString& path) {
  if (!m_files.contains(path)) return;
  m_changed.insert(path);
  Rewatch(path);
  m_timer.start();
}

void CFontFileWatcher::OnFolderChange(const QString& folder) {
  // Any file of the folder changed: those watched whose version is another.
  for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
    if (QFileInfo(it.key()).absolutePath() != folder || Version(it.key()) == it.value()) continue;
    m_changed.insert(it.key());
    Rewatch(it.key());
    m_timer.start();
  }
}

void CFontFileWatcher::Reload() {
  const QSet<QString> changed = std::exchange(m_changed, {});
  for (const QString& path : changed) {
    const QString version = Version(path);
    // Gone for now (an editor removes it before the new one comes): the
    // new file's arrival is a change of its own.
    if (version.isEmpty() || version == m_files.value(path)) continue;
    m_files[path] = version;
    plat::CheckedFontFile file = plat::CheckFontFile(QFile::encodeName(path).toStdString());
    // Written again while it was read: read once it is still.
    if (Version(path) != version) {
      m_files[path].clear();
      m_changed.insert(path);
      m_timer.start();
      continue;
    }
    if (!file.ok() || !plat::AddFontFile(file)) {
      if (file.ok()) file.problem = plat::FontFileProblem::kNotAdded;
      emit reloadFailed(path, file);
      continue;
    }
    QStringList families;
    for (const plat::FontFileFace& face : file.faces)
      if (!families.contains(FromCp932(face.listName))) families << FromCp932(face.listName);
    emit reloaded(path, families);
  }
}
