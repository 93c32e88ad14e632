// The menu of a widget that shows a picture (the display, the magnified
// view, the WaterProof view): コピー puts what the widget shows on the
// clipboard as an image, 画像として保存... writes it into a PNG file of the
// user's choice. Ctrl+C copies while the widget has the focus; the menu
// opens with the right mouse button, the menu key and Shift+F10.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QImage;
class QWidget;
class CWindowWidget;

class CPictureMenu : public QObject {
  Q_OBJECT

 public:
  explicit CPictureMenu(QObject* parent);

  // Gives the widget its copy and save actions; Save proposes `fileName`.
  void Add(CWindowWidget* widget, const QString& fileName);
  // What the widget shows, to the clipboard.
  void Copy(CWindowWidget* widget);
  // What the widget shows when asked, into the file chosen.
  void Save(CWindowWidget* widget, const QString& fileName);

  // Where the next picture is proposed: where the last one went, else the
  // user's pictures folder, else the home folder.
  QString Directory();
  void SetDirectory(const QString& directory) { m_directory = directory; }

  // The file question and the message, asked as the owner asks them.
  std::function<QString(const QString& initialPath)> chooseFile;
  std::function<void(const QString& text, const QString& title)> showMessage;

 private:
  QString m_directory;
};

// The save-file dialog for a PNG picture, owned by `owner`; the chosen path,
// or an empty text.
QString ChoosePictureFile(QWidget* owner, const QString& initialPath);

// Writes an image as a PNG file under a temporary name beside `path`, then
// renames it to `path`: a write that fails leaves no file behind, and an
// earlier file of that name as it was.
bool SavePng(const QImage& image, const QString& path, QString& reason);
