#include "controls/picture_menu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QStandardPaths>

#include "controls/no_qt_settings.h"
#include "controls/window_widget.h"

CPictureMenu::CPictureMenu(QObject* parent) : QObject(parent) {}

void CPictureMenu::Add(CWindowWidget* widget, const QString& fileName) {
  auto* copy = new QAction(tr("コピー(&C)"), widget);
  copy->setShortcuts(QKeySequence::Copy);
  // Only while the focus is in the widget (or a part of it, such as a
  // comparison cell): Ctrl+C anywhere else is the focused control's own.
  copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(copy, &QAction::triggered, this, [this, widget] { Copy(widget); });
  auto* save = new QAction(tr("画像として保存...(&S)"), widget);
  connect(save, &QAction::triggered, this, [this, widget, fileName] { Save(widget, fileName); });
  widget->addActions({copy, save});
  // A click gives the widget the focus, for Ctrl+C and the menu key; Tab
  // and Shift+Tab pass it by.
  widget->setFocusPolicy(Qt::ClickFocus);
}

void CPictureMenu::Copy(CWindowWidget* widget) {
  const QImage picture = widget->Picture();
  if (!picture.isNull()) QApplication::clipboard()->setImage(picture);
}

QString CPictureMenu::Directory() {
  if (m_directory.isEmpty()) {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    m_directory = !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
  }
  return m_directory;
}

void CPictureMenu::Save(CWindowWidget* widget, const QString& fileName) {
  // What the widget shows when the user asks, not after the file dialog.
  const QImage picture = widget->Picture();
  if (picture.isNull() || !chooseFile) return;
  const QString path = chooseFile(QDir(Directory()).filePath(fileName));
  if (path.isEmpty()) return;
  QString reason;
  if (!SavePng(picture, path, reason)) {
    if (showMessage) showMessage(tr("画像を保存できませんでした。\n%1\n%2").arg(path, reason), QStringLiteral("Error Info"));
    return;
  }
  m_directory = QFileInfo(path).absolutePath();
}

QString ChoosePictureFile(QWidget* owner, const QString& initialPath) {
  // Qt's file dialog would keep its history in a settings file of its own.
  const CNoQtSettings noQtSettings;
  QFileDialog dialog(owner, CPictureMenu::tr("画像として保存"), initialPath, CPictureMenu::tr("PNG 画像 (*.png)"));
  dialog.setDefaultSuffix(QStringLiteral("png"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.selectFile(initialPath);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

bool SavePng(const QImage& image, const QString& path, QString& reason) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    reason = file.errorString();
    return false;
  }
  QImageWriter writer(&file, "png");
  // The last buffered bytes are written here: commit() closes the file
  // without asking whether they reached it, and would rename a cut file.
  if (!writer.write(image) || !file.flush()) {
    reason = file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString();
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    reason = file.errorString();
    return false;
  }
  return true;
}
