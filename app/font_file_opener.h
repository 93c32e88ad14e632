// Font files the user opens in a window: dropped anywhere on it, or chosen
// through "フォントファイルを開く..." in the display's context menu. They are
// checked and added to the fonts of the run; the window learns their
// families (familiesAdded), and a problem through showProblem. The files
// opened are watched (CFontFileWatcher): a new version is taken as it is
// written (filesReloaded), one that cannot be used is told (reloadFailed).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/font_file.h"

class QWidget;
class CFontFileWatcher;

class CFontFileOpener : public QObject {
  Q_OBJECT

 public:
  // Takes drops on the window and its controls, and adds its item to the
  // display's context menu.
  CFontFileOpener(QWidget* window, QWidget* display);

  // Checks every file, then adds them all and tells their families. A
  // file that cannot be used is named in a message with the reason; then
  // nothing is added and nothing changes. False when nothing was opened.
  bool Open(const QStringList& paths);
  // Tells the families of files already added, and watches the files.
  void Show(const std::vector<plat::CheckedFontFile>& files);
  CFontFileWatcher* Watcher() const { return m_watcher; }
  // The status line's text of a file read again, or of one that could not
  // be read again.
  static QString ReloadedText(const QString& path);
  static QString ReloadFailedText(const QString& path, const plat::CheckedFontFile& file);

  // The reason a file cannot be used, in the interface's words; the
  // message that names the file with it, and the message's title.
  static QString ProblemText(const plat::CheckedFontFile& file);
  static QString ProblemMessage(const QString& path, const plat::CheckedFontFile& file);
  static QString ProblemTitle();

  // Asks for the files to open, starting in `folder`; returns none when the
  // user cancels. Replaceable so that tests can answer.
  std::function<QStringList(const QString& folder)> chooseFontFiles;
  // Tells the user a file cannot be used: a message box over the window
  // unless replaced.
  std::function<void(const QString& text, const QString& title)> showProblem;

 signals:
  // Files were opened (or opened again): the list names of their faces'
  // families, in the files' order, each once; the first is the one to draw.
  void familiesAdded(const QStringList& families);
  // A watched file was read again: its faces' families; what is drawn with
  // them may look different under the same settings.
  void filesReloaded(const QStringList& families, const QString& status);
  // A watched file changed and cannot be used: its last good version stays.
  void reloadFailed(const QString& status);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnOpenFromMenu();

  QWidget* m_window;
  QString m_folder;  // where the last font file was opened from
  CFontFileWatcher* m_watcher;
};
