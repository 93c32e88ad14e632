// The font files the user opened, watched: when one is rewritten or
// replaced (a font editor writes a new file and renames it over the old
// one), it is checked again a moment after the last change and, when it
// passes, added again, so that its new version is drawn. One that does not
// pass (half written, broken) is left as it was added last: its last good
// version stays drawn, and it is checked again at its next change.
#pragma once

#include <QFileSystemWatcher>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "platform/font_file.h"

class CFontFileWatcher : public QObject {
  Q_OBJECT

 public:
  explicit CFontFileWatcher(QObject* parent = nullptr);

  // Watches a file that was added to the fonts of the run, as it is now.
  void Watch(const QString& path);
  QStringList Files() const { return m_files.keys(); }

  // How long after a file's last change it is read, in milliseconds: an
  // editor's export is a few writes and a rename.
  void SetDelay(int milliseconds) { m_timer.setInterval(milliseconds); }

 signals:
  // A watched file changed, passed the check and was added again: the
  // list names of its faces' families, each once.
  void reloaded(const QString& path, const QStringList& families);
  // A watched file changed and cannot be used now: the fonts of the run keep
  // its last good version.
  void reloadFailed(const QString& path, const plat::CheckedFontFile& file);

 private:
  // What tells one version of a file from another: where it is on disk,
  // its size and when it was last written; empty for no file.
  static QString Version(const QString& path);
  void OnChange(const QString& path);
  void OnFolderChange(const QString& folder);
  void Reload();
  // Watches the path itself again, when it is there: a file replaced by a
  // rename is no longer watched under its name.
  void Rewatch(const QString& path);

  QFileSystemWatcher m_watcher;
  QTimer m_timer;
  QMap<QString, QString> m_files;  // the watched paths, and the version read last
  QSet<QString> m_changed;         // those to read when the timer runs out
};
