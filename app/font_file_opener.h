// Font files the user opens in the main dialog: dropped anywhere on its
// window, or chosen through "フォントファイルを開く..." in the display's
// context menu. Their families join the font list and the first of them is
// drawn at once, as choosing it in the list draws it.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/font_file.h"

class CFontCombo;
class CVelourDlg;
class QWidget;

class CFontFileOpener : public QObject {
  Q_OBJECT

 public:
  // Takes drops on the dialog and its controls, and adds its item to the
  // display's context menu.
  CFontFileOpener(CVelourDlg* dialog, CFontCombo* fonts, QWidget* display);

  // Checks every file, then adds them all and shows the first family. A
  // file that cannot be used is named in a message with the reason; then
  // nothing is added and nothing changes. False when nothing was opened.
  bool Open(const QStringList& paths);
  // Lists the families of files already added and draws the first of them.
  void Show(const std::vector<plat::CheckedFontFile>& files);

  // The reason a file cannot be used, in the interface's words.
  static QString ProblemText(const plat::CheckedFontFile& file);

  // Asks for the files to open, starting in `folder`; returns none when the
  // user cancels. Replaceable so that tests can answer.
  std::function<QStringList(const QString& folder)> chooseFontFiles;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnOpenFromMenu();

  CVelourDlg* m_dialog;
  CFontCombo* m_fonts;
  QString m_folder;  // where the last font file was opened from
};
