#include "app/font_file_opener.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include "app/font_file_watcher.h"
#include "controls/cp932_text.h"
#include "controls/no_qt_settings.h"

namespace {

// The local files a drag carries; none when it carries anything else too.
QStringList LocalFiles(const QMimeData* mime) {
  QStringList files;
  if (!mime || !mime->hasUrls()) return files;
  for (const QUrl& url : mime->urls()) {
    if (!url.isLocalFile()) return {};
    files << url.toLocalFile();
  }
  return files;
}

QString ListName(const plat::FontFileFace& face) {
  return FromCp932(face.listName);
}

}  // namespace

CFontFileOpener::CFontFileOpener(QWidget* window, QWidget* display)
    : QObject(window), m_window(window), m_watcher(new CFontFileWatcher(this)) {
  connect(m_watcher, &CFontFileWatcher::reloaded, this, [this](const QString& path, const QStringList& families) {
    emit filesReloaded(families, ReloadedText(path));
  });
  connect(m_watcher, &CFontFileWatcher::reloadFailed, this, [this](const QString& path, const plat::CheckedFontFile& file) {
    emit reloadFailed(ReloadFailedText(path, file));
  });
  showProblem = [this](const QString& text, const QString& title) {
    QMessageBox::warning(m_window, title, text, QMessageBox::Ok);
  };
  chooseFontFiles = [this](const QString& folder) {
    // Qt's file dialog would keep its history in a settings file of its own.
    const CNoQtSettings noQtSettings;
    QFileDialog files(m_window, tr("フォントファイルを開く"), folder,
                      tr("フォントファイル") +
                          QStringLiteral(" (*.ttf *.otf *.ttc *.otc *.woff *.woff2"
                                         " *.TTF *.OTF *.TTC *.OTC *.WOFF *.WOFF2);;") +
                          tr("すべてのファイル") + QStringLiteral(" (*)"));
    files.setAcceptMode(QFileDialog::AcceptOpen);
    files.setFileMode(QFileDialog::ExistingFiles);
    if (files.exec() != QDialog::Accepted) return QStringList();
    return files.selectedFiles();
  };

  auto* separator = new QAction(display);
  separator->setSeparator(true);
  auto* open = new QAction(tr("フォントファイルを開く...(&F)"), display);
  connect(open, &QAction::triggered, this, &CFontFileOpener::OnOpenFromMenu);
  display->addActions({separator, open});

  // Files dropped anywhere on the window: on the window itself, and on the
  // controls that would take a drop themselves (the text box, the size
  // list's field), which see only drops of other things.
  window->setAcceptDrops(true);
  window->installEventFilter(this);
  for (QWidget* w : window->findChildren<QWidget*>())
    if (w->acceptDrops()) w->installEventFilter(this);
}

bool CFontFileOpener::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
    return QObject::eventFilter(watched, event);
  auto* drop = static_cast<QDropEvent*>(event);
  const QStringList files = LocalFiles(drop->mimeData());
  // Only a copy: the files stay where they are.
  if (files.isEmpty() || !(drop->possibleActions() & Qt::CopyAction)) return QObject::eventFilter(watched, event);
  drop->setDropAction(Qt::CopyAction);
  drop->accept();
  // Opened once the drop is over: a message must not hold up the program
  // the files came from.
  if (type == QEvent::Drop) QMetaObject::invokeMethod(this, [this, files] { Open(files); }, Qt::QueuedConnection);
  return true;
}

void CFontFileOpener::OnOpenFromMenu() {
  const QStringList files = chooseFontFiles(m_folder.isEmpty() ? QDir::homePath() : m_folder);
  if (!files.isEmpty()) Open(files);
}

bool CFontFileOpener::Open(const QStringList& paths) {
  auto fail = [this](const QString& path, const plat::CheckedFontFile& file) {
    showProblem(ProblemMessage(path, file), ProblemTitle());
  };
  std::vector<plat::CheckedFontFile> files;
  for (const QString& path : paths) {
    plat::CheckedFontFile file = plat::CheckFontFile(QFile::encodeName(path).toStdString());
    if (!file.ok()) {
      fail(path, file);
      return false;
    }
    files.push_back(std::move(file));
  }
  // A file that passed the check is taken; should one be refused all the
  // same, the files added before it are shown.
  std::vector<plat::CheckedFontFile> added;
  for (plat::CheckedFontFile& file : files) {
    if (!plat::AddFontFile(file)) {
      file.problem = plat::FontFileProblem::kNotAdded;
      fail(QFile::decodeName(file.path.c_str()), file);
      break;
    }
    added.push_back(std::move(file));
  }
  if (added.empty()) return false;
  m_folder = QFileInfo(paths.first()).absolutePath();
  Show(added);
  return true;
}

void CFontFileOpener::Show(const std::vector<plat::CheckedFontFile>& files) {
  QStringList families;
  for (const plat::CheckedFontFile& file : files) m_watcher->Watch(QFile::decodeName(file.path.c_str()));
  for (const plat::CheckedFontFile& file : files)
    for (const plat::FontFileFace& face : file.faces)
      if (!families.contains(ListName(face))) families << ListName(face);
  emit familiesAdded(families);
}

QString CFontFileOpener::ProblemMessage(const QString& path, const plat::CheckedFontFile& file) {
  return tr("フォントファイルを開けませんでした。\n%1\n%2").arg(QDir::toNativeSeparators(path), ProblemText(file));
}

QString CFontFileOpener::ProblemTitle() { return tr("Error Info"); }

QString CFontFileOpener::ReloadedText(const QString& path) {
  return tr("%1 を読み込み直しました。").arg(QFileInfo(path).fileName());
}

QString CFontFileOpener::ReloadFailedText(const QString& path, const plat::CheckedFontFile& file) {
  return tr("%1 を読み込み直せません: %2 前の版で描画しています。").arg(QFileInfo(path).fileName(), ProblemText(file));
}

QString CFontFileOpener::ProblemText(const plat::CheckedFontFile& file) {
  using P = plat::FontFileProblem;
  switch (file.problem) {
    case P::kNone:
      return {};
    case P::kMissing:
      return tr("ファイルがありません。");
    case P::kFolder:
      return tr("フォルダーです。フォントファイルではありません。");
    case P::kNotAFile:
      return tr("通常のファイルではありません。");
    case P::kUnreadable:
      return file.detail.empty() ? tr("ファイルを読み込めません。")
                                 : tr("ファイルを読み込めません: %1").arg(QString::fromLocal8Bit(file.detail.c_str()));
    case P::kEmpty:
      return tr("ファイルが空です。");
    case P::kTooLarge:
      return tr("ファイルが大きすぎます (%1 MiB まで)。").arg(plat::kMaxFontFileBytes >> 20);
    case P::kNotAFont:
      return tr("フォントファイルではありません。");
    case P::kDamaged:
      return tr("フォントが壊れているか、途中で切れています。");
    case P::kBitmapOnly:
      return tr("ビットマップだけのフォントで、アウトラインがありません。");
    case P::kNoCharacterMap:
      return tr("Unicode の文字を引ける文字マップがありません。");
    case P::kNoFamilyName:
      return tr("フォントにファミリー名がありません。");
    case P::kNotAdded:
      return tr("フォントを読む FreeType を起動できません。");
    case P::kTooManyFaces:
      return tr("フォントコレクションの書体が多すぎます (%1 個まで)。").arg(plat::kMaxFontFileFaces);
    case P::kTableTooShort:
      return tr("フォントが壊れています。%1 テーブルがグリフの数に足りません。").arg(QString::fromStdString(file.detail));
    case P::kFormatNotTaken:
      return tr("%1 フォントです。開けるのは TrueType、OpenType、WOFF のフォントだけです。")
          .arg(file.detail.empty() ? QStringLiteral("PostScript") : QString::fromStdString(file.detail));
  }
  return {};
}
