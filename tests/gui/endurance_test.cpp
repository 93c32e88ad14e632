// A long random session with the main dialog. Seeded random keys and mouse
// actions go where the window system sends them: to the dialog's window, or
// to the window of the popup or modal dialog that is open. After every step
// the controls must keep their rules, and the display must show what the
// controls say after every rendering from them.
//
//   SATIN_ENDURANCE_SEED     the seed (default: taken from the clock)
//   SATIN_ENDURANCE_SECONDS  how long the session runs (default 20)
//   SATIN_ENDURANCE_TRACE    set: every action and the state after each
//                            step go to the standard error
//
// A failing run prints its seed, its step and the last actions; the same
// seed repeats the same steps.
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>

#include "app/aa_static_widget.h"
#include "app/axis_panel.h"
#include "app/compare_view.h"
#include "app/font_file_opener.h"
#include "app/velour_dlg.h"
#include "controls/colour_picker.h"
#include "controls/colour_popup.h"
#include "platform/cp932.h"
#include "platform/font_file.h"
#include "platform/utf8.h"
#include "settings/option_file.h"
#include "strokefont/glyph_set.h"
#include "tests/font_files.h"
#include "waterproof/zelk_demo_dlg.h"

namespace {

namespace fs = std::filesystem;

const QString kSizeMessage = QStringLiteral("指定されたフォントサイズが範囲を超えています");
const QString kSaveMessage = QStringLiteral("オプションファイルを保存できませんでした。");
const QString kPictureMessage = QStringLiteral("画像を保存できませんでした。");
const QString kFontFileMessage = QStringLiteral("フォントファイルを開けませんでした。");
constexpr int kTextLimit = 32766;
constexpr int kComboIds[] = {1006, 1007, 1010, 1011, 1012, 1022, 1025, 1017};
// The mnemonics of the dialog's labels, group boxes, buttons and check box.
constexpr Qt::Key kMnemonics[] = {Qt::Key_E, Qt::Key_O, Qt::Key_S, Qt::Key_D, Qt::Key_F, Qt::Key_L,
                                  Qt::Key_T, Qt::Key_B, Qt::Key_A, Qt::Key_N, Qt::Key_R, Qt::Key_M,
                                  Qt::Key_K, Qt::Key_P, Qt::Key_W, Qt::Key_C, Qt::Key_V};

QString StrokeEntry() { return QString::fromStdString(plat::cp932::ToUtf8(kStrokeFontFace)); }

std::uint64_t SeedFromEnvironment() {
  bool ok = false;
  const qulonglong seed = qEnvironmentVariable("SATIN_ENDURANCE_SEED").toULongLong(&ok);
  if (ok) return seed;
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

double SecondsFromEnvironment() {
  bool ok = false;
  const double seconds = qEnvironmentVariable("SATIN_ENDURANCE_SECONDS").toDouble(&ok);
  return ok && seconds > 0 ? seconds : 20.0;
}

// Texts put on the clipboard and pasted: Japanese, code page 932's odd
// corners, characters it lacks, tabs and line breaks, long runs.
QString PastedText(std::mt19937_64& rng) {
  static const QStringList pieces = {
      QStringLiteral("漢字とかな"), QStringLiteral("ｱﾝﾁｴｲﾘｱｽ"), QStringLiteral("全角　空白"),
      QStringLiteral("①②③ⅰⅱ"), QStringLiteral("〜－∥￢"), QStringLiteral("😀🎌"),
      QStringLiteral("𠮷野家"), QStringLiteral("tab\there"), QStringLiteral("line\nbreak"),
      QStringLiteral("\r\n"), QStringLiteral("\""), QStringLiteral("<caption>=\"x\""),
      QStringLiteral("表示"), QStringLiteral("ソ十貼"), QStringLiteral("\u200b\u202e"),
      QStringLiteral("Ωβ"), QStringLiteral("東京都千代田区"), QStringLiteral("\\"),
  };
  QString text;
  const int n = 1 + static_cast<int>(rng() % 6);
  for (int i = 0; i < n; ++i) text += pieces[static_cast<int>(rng() % pieces.size())];
  switch (rng() % 20) {
    case 0: text = text.repeated(static_cast<qsizetype>(2000 + rng() % 40000) / std::max<qsizetype>(1, text.size())); break;
    case 1: text = QString(static_cast<int>(rng() % 40000), QChar(u'字')); break;
    default: break;
  }
  return text;
}

}  // namespace

// One session: the dialog, the files it loads and saves, the random source
// and what has been sent.
class Session {
 public:
  Session(std::uint64_t seed, const QString& dir) : seed_(seed), rng_(seed), dir_(dir) {
    PrepareFiles();
    Open();
  }
  ~Session() { Close(); }

  // One random action. An empty result: every rule held afterwards.
  QString Step();

  long long steps = 0, keys = 0, mouse = 0, pastes = 0;
  long long loads = 0, saves = 0, pictureSaves = 0, waterProofs = 0, popups = 0, comboLists = 0, menus = 0;
  long long fontFiles = 0;  // font files asked for or dropped
  long long messages = 0, reopened = 0, applyChecks = 0;
  // Whether a WaterProof view or a colour dialog may be open now: the
  // session answers it.
  bool WaterProofExpected() const { return waterProofPending_; }
  bool ColourDialogExpected() const { return colourDialogPending_; }
  QStringList recent;  // the last actions, for a failure's report
  QString unexpected;  // a window the session did not open

 private:
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
  bool Chance(int percent) { return Pick(100) < percent; }
  void Note(const QString& what) {
    static const bool trace = qEnvironmentVariableIsSet("SATIN_ENDURANCE_TRACE");
    if (trace) std::fprintf(stderr, "%lld: %s\n", steps, qPrintable(what));
    recent << QStringLiteral("%1: %2").arg(steps).arg(what);
    if (recent.size() > 30) recent.removeFirst();
  }

  void PrepareFiles();
  void Open();
  void Close();
  COptionItem startRecord_;
  std::string File(const char* name) const { return (fs::path(dir_.toStdString()) / name).string(); }

  // Where input goes now: the open popup, else the modal dialog, else the
  // main dialog.
  QWindow* InputWindow() const {
    if (QWidget* p = QApplication::activePopupWidget()) return p->window()->windowHandle();
    if (QWidget* m = QApplication::activeModalWidget()) return m->window()->windowHandle();
    return dlg_->windowHandle();
  }
  QPoint In(QWidget* w, QPoint p) const { return w->mapTo(w->window(), p); }
  QPoint Centre(QWidget* w) const { return In(w, w->rect().center()); }
  QWidget* Control(int id) const { return dlg_->Control(id); }

  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    ++keys;
    if (key == Qt::Key_Escape) escapeSent_ = true;
    QTest::keyClick(InputWindow(), key, modifiers);
    // A mnemonic presses its button (or its label's) for a moment and
    // clicks it when a timer releases it: within this step, so that the
    // steps after it meet the same state in every run.
    if (modifiers & Qt::AltModifier) WaitForButtons();
  }
  void WaitForButtons() {
    for (int i = 0; i < 500; ++i) {
      bool down = false;
      for (QAbstractButton* b : dlg_->findChildren<QAbstractButton*>()) down |= b->isDown();
      if (!down) return;
      QTest::qWait(10);
    }
  }
  void Char(char c) {
    ++keys;
    QTest::keyClick(InputWindow(), c);
  }
  void Click(QWindow* window, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    ++mouse;
    QTest::mouseClick(window, button, {}, at);
  }
  void ClickControl(int id) { Click(dlg_->windowHandle(), Centre(Control(id))); }
  void Move(QWindow* window, QPoint at) {
    ++mouse;
    QTest::mouseMove(window, at);
  }
  // Tries `attempt` from the event loop (a modal dialog's or a menu's, which
  // the step is waiting in) until it reports success, for a while, and only
  // during this step.
  void Later(std::function<bool()> attempt, int tries = 300, int delay = 0) {
    const long long step = steps;
    QTimer::singleShot(delay, [this, step, attempt, tries] {
      if (steps != step || attempt() || tries <= 0) return;
      Later(attempt, tries - 1, 5);
    });
  }
  void CtrlEnter() {
    keys += 3;
    QTest::keyPress(InputWindow(), Qt::Key_Control);
    QTest::keyClick(InputWindow(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyRelease(InputWindow(), Qt::Key_Control, Qt::ControlModifier);
  }
  // Lets posted events (a double-click's report) run.
  static void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  // The actions.
  void TypeAscii();
  void Paste();
  void EnterInTextBox(QString& failure);
  void EditKeys();
  void ComboByMouse();
  void ComboByKeys();
  void ListInPopup(QComboBox* combo);
  void TypedSize(QString& failure);
  void Slider();
  void CheckBox();
  void Colour(QString& failure);
  void FileButton();
  void VerifyOrClear(QString& failure);
  void DoubleClick(QString& failure);
  void MouseOverDisplay();
  void Mnemonic();
  void ClickAnywhere();
  void ContextMenu();
  void AnswerMenu();
  void DropFiles();
  bool ActInWaterProof();

  // The rules; each returns what broke, or an empty text.
  QString CheckControls() const;
  QString CheckDisplayFollowsControls();

  // Each step draws from a source of its own, made from the seed and the
  // step's number: step n does the same in every run of a seed, whatever
  // the steps before it met.
  std::uint64_t seed_;
  std::mt19937_64 rng_;
  QString dir_;
  std::unique_ptr<CVelourDlg> dlg_;
  QStringList loadable_, savable_, pictureFiles_, fontFiles_;
  int fileQuestions_ = 0;
  int fontCount_ = 0;  // the installed families and the stroke font's entry
  bool escapeSent_ = false;
  bool waterProofPending_ = false;
  bool colourDialogPending_ = false;
  QString waterProofFailure_;
  QStringList messageLog_;
};

void Session::PrepareFiles() {
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(File(name), std::ios::binary) << bytes;
    return QString::fromStdString(File(name));
  };
  COptionItem full;
  full.m_strCaption = std::string("保存した文字");
  full.m_strFontFace = "IPAGothic";
  full.m_nFontSize = 360;
  full.m_clrText = 0x000080;
  full.m_nAntiType = 1;
  full.m_nGraLevel = 4;
  full.m_nLineLevel = 5;
  SaveOptionFile(File("option.dat"), full);
  SaveOptionFile(File("full.dat"), full);
  COptionItem stroke = full;
  stroke.m_strCaption = std::string("線の字");
  stroke.m_strFontFace = kStrokeFontFace;
  stroke.m_nLineLevel = 30;
  stroke.m_nAntiType = 3;
  SaveOptionFile(File("stroke.dat"), stroke);
  loadable_ << QString::fromStdString(File("option.dat")) << QString::fromStdString(File("full.dat"))
            << QString::fromStdString(File("stroke.dat"));
  loadable_ << write("odd.dat",
                     "<anti-type>=\"-2147483648\"\r\n<line-level>=\"2147483647\"\r\n<gra-level>=\"0\"\r\n"
                     "<font-size>=\"-5\"\r\n<range-type>=\"9\"\r\n<over-type>=\"40\"\r\n<win-optimize>=\"-1\"\r\n"
                     "<abst-range>=\"7\"\r\n<after-draw>=\"3\"\r\n<sikii-level>=\"-1\"\r\n<ttf-antion>=\"1\"\r\n"
                     "<text-color>=\"-16777216\"\r\n<back-color>=\"4294967295\"\r\n");
  loadable_ << write("big-size.dat", "<font-size>=\"2147483647\"\r\n<fontface>=\"IPAMincho\"\r\n<gra-level>=\"99\"");
  loadable_ << write("multiline.dat", "<caption>=\"one\r\r\ntwo\"\r\n<caption>=\"tab\there\"\r\n");
  loadable_ << write("long.dat", "<caption>=\"" + std::string(40000, 'c') + "\"\r\n");
  loadable_ << write("empty.dat", "");
  loadable_ << write("face.dat", "<fontface>=\"No Such Face\"\r\n<font-size>=\"155\"\r\n");
  std::string garbage(4096, '\0');
  for (char& c : garbage) c = static_cast<char>(rng_());
  garbage.insert(garbage.size() / 2, "<caption>=\"");
  loadable_ << write("garbage.dat", garbage);
  loadable_ << QString::fromStdString(File("missing.dat")) << dir_;
  const std::string fifo = File("pipe.dat");
  mkfifo(fifo.c_str(), 0600);
  loadable_ << QString::fromStdString(fifo);
  fs::create_symlink(File("full.dat"), File("link.dat"));
  loadable_ << QString::fromStdString(File("link.dat"));

  savable_ << QString::fromStdString(File("option.dat")) << QString::fromStdString(File("link.dat"))
           << QString::fromStdString(fifo) << dir_ << QString::fromStdString(File("no/such/folder/x.dat"))
           << QString::fromStdString(File(std::string(255, 'n').c_str()));
  for (int i = 0; i < 4; ++i) savable_ << QString::fromStdString(File(("saved-" + std::to_string(i) + ".dat").c_str()));
  // Pictures: new files, one written over, and names that cannot be written.
  pictureFiles_ << QString::fromStdString(File("picture.png")) << QString::fromStdString(File("full.dat"))
                << QString::fromStdString(File("no/such/folder/x.png")) << dir_
                << QString::fromStdString(File(std::string(255, 'p').c_str()));
  // Font files: what Load takes, and a Latin font (a family the list does
  // not hold), whole and cut short.
  fontFiles_ = loadable_;
  const fontfiles::Bytes sans = fontfiles::Read(fontfiles::InstalledFile("DejaVu Sans"));
  if (!sans.empty()) {
    fontfiles::Write(File("latin.ttf"), sans);
    fontfiles::Write(File("cut.ttf"), fontfiles::Bytes(sans.begin(), sans.begin() + static_cast<long>(sans.size() / 2)));
    fontFiles_ << QString::fromStdString(File("latin.ttf")) << QString::fromStdString(File("cut.ttf"));
  }
}

void Session::Open() {
  dlg_ = std::make_unique<CVelourDlg>(nullptr, dir_.toStdString());
  // At start-up the display is given the option file's record as it is,
  // after the controls have shown what they can of it.
  startRecord_ = dlg_->Option();
  dlg_->showMessage = [this](const QString& text, const QString& title) {
    ++messages;
    messageLog_ << title + ": " + text;
  };
  dlg_->chooseFile = [this](bool save, const QString&) {
    ++fileQuestions_;
    ++(save ? saves : loads);
    if (Chance(10)) return QString();  // cancelled
    const QStringList& from = save ? savable_ : loadable_;
    const QString path = from[Pick(static_cast<int>(from.size()))];
    // What was saved can be loaded.
    if (save && !loadable_.contains(path)) loadable_ << path;
    return path;
  };
  dlg_->choosePictureFile = [this](const QString&) {
    ++pictureSaves;
    if (Chance(10)) return QString();  // cancelled
    return pictureFiles_[Pick(static_cast<int>(pictureFiles_.size()))];
  };
  dlg_->FontFiles()->chooseFontFiles = [this](const QString&) {
    ++fontFiles;
    if (Chance(10)) return QStringList();  // cancelled
    return QStringList{fontFiles_[Pick(static_cast<int>(fontFiles_.size()))]};
  };
  dlg_->show();
  dlg_->activateWindow();
  (void)QTest::qWaitForWindowActive(dlg_.get());
  fontCount_ = qobject_cast<QComboBox*>(Control(1006))->count() - static_cast<int>(plat::AddedFontFamilies().size());
}

void Session::Close() { dlg_.reset(); }

QString Session::Step() {
  ++steps;
  std::seed_seq stepSeed{static_cast<std::uint32_t>(seed_), static_cast<std::uint32_t>(seed_ >> 32),
                         static_cast<std::uint32_t>(steps), static_cast<std::uint32_t>(steps >> 32)};
  rng_.seed(stepSeed);
  escapeSent_ = false;
  messageLog_.clear();
  const int questionsBefore = fileQuestions_;
  const COptionItem optionBefore = dlg_->Option();
  QString failure;

  // Weighted: the first column is the weight.
  const int weights[] = {14, 6, 8, 4, 4, 2, 6, 6, 6, 5, 5, 4, 7, 5, 4, 3, 5, 3, 3, 2, 1};
  int total = 0;
  for (int w : weights) total += w;
  int roll = Pick(total), action = 0;
  while (roll >= weights[action]) roll -= weights[action++];
  switch (action) {
    case 0: TypeAscii(); break;
    case 1: Paste(); break;
    case 2: EnterInTextBox(failure); break;
    case 3: Note("Ctrl+Enter"); CtrlEnter(); break;
    case 4: {
      const int n = 1 + Pick(4);
      Note(QStringLiteral("Tab x%1").arg(n));
      for (int i = 0; i < n; ++i) Chance(30) ? Key(Qt::Key_Backtab, Qt::ShiftModifier) : Key(Qt::Key_Tab);
      break;
    }
    case 5:
      Note("Escape");
      escapeSent_ = true;
      Key(Qt::Key_Escape);
      break;
    case 6: EditKeys(); break;
    case 7: ComboByMouse(); break;
    case 8: ComboByKeys(); break;
    case 9: TypedSize(failure); break;
    case 10: Slider(); break;
    case 11: CheckBox(); break;
    case 12: Colour(failure); break;
    case 13: FileButton(); break;
    case 14: VerifyOrClear(failure); break;
    case 15: DoubleClick(failure); break;
    case 16: MouseOverDisplay(); break;
    case 17: Mnemonic(); break;
    case 18: ClickAnywhere(); break;
    case 19: ContextMenu(); break;
    case 20: DropFiles(); break;
  }
  Settle();
  // A window manager gives the activation back to the dialog when a window
  // above it closes; the offscreen platform has none.
  if (!QApplication::activePopupWidget() && !QApplication::activeModalWidget() &&
      QGuiApplication::focusWindow() != dlg_->windowHandle() && dlg_->isVisible()) {
    Note("(the dialog activated again)");
    dlg_->activateWindow();
    Settle();
  }
  if (qEnvironmentVariableIsSet("SATIN_ENDURANCE_TRACE")) {
    QWidget* focus = QApplication::focusWidget();
    QWidget* popup = QApplication::activePopupWidget();
    std::fprintf(stderr, "%lld: focus %s, popup %s, text %lld, type %d, check %d\n", steps,
                 focus ? focus->metaObject()->className() : "-", popup ? popup->metaObject()->className() : "-",
                 static_cast<long long>(dlg_->TextBox()->toPlainText().size()),
                 qobject_cast<QComboBox*>(Control(1010))->currentIndex(),
                 qobject_cast<QCheckBox*>(Control(1024))->isChecked());
  }
  if (!failure.isEmpty()) return failure;
  if (!unexpected.isEmpty()) return QStringLiteral("a window the session did not open: ") + unexpected;
  for (const QString& m : messageLog_)
    if (m != "Error Info: " + kSizeMessage && !m.startsWith("Error Info: " + kSaveMessage) &&
        !m.startsWith("Error Info: " + kPictureMessage) && !m.startsWith("Error Info: " + kFontFileMessage))
      return QStringLiteral("an unexpected message: ") + m;

  if (!dlg_->isVisible()) {
    // Escape outside the text box closes the dialog; nothing else does.
    if (!escapeSent_) return QStringLiteral("the dialog closed without Escape");
    Note("the dialog closed: opened again");
    ++reopened;
    Close();
    Open();
    return {};
  }
  // The dialog's own record changes only with Save and Load.
  if (fileQuestions_ == questionsBefore && !(dlg_->Option() == optionBefore))
    return QStringLiteral("the dialog's record changed without Save or Load");
  return CheckControls();
}

void Session::TypeAscii() {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,-_!?\"'<>=/";
  const int n = 1 + Pick(12);
  std::string typed;
  for (int i = 0; i < n; ++i) typed += kChars[Pick(static_cast<int>(sizeof kChars) - 1)];
  Note(QStringLiteral("type \"%1\"").arg(QString::fromStdString(typed)));
  for (char c : typed) Char(c);
}

void Session::Paste() {
  const QString text = PastedText(rng_);
  const bool all = Chance(25);
  Note(QStringLiteral("paste %1 characters%2").arg(text.size()).arg(all ? " over everything" : ""));
  QApplication::clipboard()->setText(text);
  if (all) Key(Qt::Key_A, Qt::ControlModifier);
  ++pastes;
  Key(Qt::Key_V, Qt::ControlModifier);
}

void Session::EnterInTextBox(QString& failure) {
  const bool keypad = Chance(30);
  QWidget* focus = QApplication::focusWidget();
  const bool inTextBox = focus == dlg_->TextBox() && !QApplication::activePopupWidget();
  const QString before = dlg_->TextBox()->toPlainText();
  Note(QStringLiteral("Enter%1%2").arg(keypad ? " (keypad)" : "").arg(inTextBox ? " in the text box" : ""));
  Key(keypad ? Qt::Key_Enter : Qt::Key_Return);
  // Enter in the text box renders what the controls say (unless a Ctrl
  // held down there makes it a line break).
  if (inTextBox && dlg_->TextBox()->toPlainText() == before) failure = CheckDisplayFollowsControls();
}

void Session::EditKeys() {
  static const std::pair<Qt::Key, Qt::KeyboardModifiers> kKeys[] = {
      {Qt::Key_Home, {}}, {Qt::Key_End, {}}, {Qt::Key_Left, {}}, {Qt::Key_Right, {}},
      {Qt::Key_Up, {}}, {Qt::Key_Down, {}}, {Qt::Key_Backspace, {}}, {Qt::Key_Delete, {}},
      {Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_Y, Qt::ControlModifier},
      {Qt::Key_X, Qt::ControlModifier}, {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_Right, Qt::ShiftModifier},
      {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier}, {Qt::Key_Space, {}}, {Qt::Key_PageDown, {}},
      {Qt::Key_F4, {}}, {Qt::Key_Down, Qt::AltModifier},
  };
  const int n = 1 + Pick(5);
  QStringList names;
  for (int i = 0; i < n; ++i) {
    const auto& [key, modifiers] = kKeys[Pick(static_cast<int>(std::size(kKeys)))];
    names << QKeySequence(static_cast<int>(key) | static_cast<int>(modifiers)).toString();
    Key(key, modifiers);
  }
  Note(QStringLiteral("keys %1").arg(names.join(' ')));
}

// In an open list: rows by keys or by the mouse, then Enter, Escape or a
// click.
void Session::ListInPopup(QComboBox* combo) {
  ++comboLists;
  QAbstractItemView* view = combo->view();
  switch (Pick(3)) {
    case 0: {
      static const Qt::Key kMoves[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End};
      const int n = Pick(6);
      for (int i = 0; i < n; ++i) Key(kMoves[Pick(6)]);
      Note(QStringLiteral("  %1 moves in the list, then Enter").arg(n));
      Key(Chance(80) ? Qt::Key_Return : Qt::Key_Escape);
      break;
    }
    case 1: {
      // A row that shows.
      const int row = Pick(std::max(1, combo->count()));
      const QRect r = view->visualRect(combo->model()->index(row, 0));
      QWidget* popup = view->window();
      if (r.isValid() && view->viewport()->rect().intersects(r)) {
        Note(QStringLiteral("  click row %1").arg(row));
        Click(popup->windowHandle(), view->viewport()->mapTo(popup, r.center()));
      } else {
        Note("  Escape");
        Key(Qt::Key_Escape);
      }
      break;
    }
    default:
      Note("  Escape");
      Key(Qt::Key_Escape);
      break;
  }
}

void Session::ComboByMouse() {
  const int id = kComboIds[Pick(static_cast<int>(std::size(kComboIds)))];
  auto* combo = qobject_cast<QComboBox*>(Control(id));
  // An editable list opens from its arrow; its field takes the focus.
  const QPoint at = combo->isEditable() ? In(combo, QPoint(combo->width() - 6, combo->height() / 2)) : Centre(combo);
  Note(QStringLiteral("click list %1").arg(id));
  Click(dlg_->windowHandle(), at);
  if (QApplication::activePopupWidget() && QApplication::activePopupWidget() == combo->view()->window())
    ListInPopup(combo);
}

void Session::ComboByKeys() {
  const int id = kComboIds[Pick(static_cast<int>(std::size(kComboIds)))];
  auto* combo = qobject_cast<QComboBox*>(Control(id));
  // Through its label's mnemonic where the focus is not there yet.
  static const std::map<int, Qt::Key> kLabels = {{1006, Qt::Key_F}, {1007, Qt::Key_L}, {1010, Qt::Key_A},
                                                 {1011, Qt::Key_N}, {1012, Qt::Key_R}, {1022, Qt::Key_M},
                                                 {1025, Qt::Key_K}, {1017, Qt::Key_W}};
  Note(QStringLiteral("Alt+mnemonic of list %1, then keys").arg(id));
  Key(kLabels.at(id), Qt::AltModifier);
  if (Chance(30)) {
    Key(Chance(50) ? Qt::Key_F4 : Qt::Key_Down, Chance(50) ? Qt::AltModifier : Qt::NoModifier);
    if (QApplication::activePopupWidget() && QApplication::activePopupWidget() == combo->view()->window()) {
      ListInPopup(combo);
      return;
    }
  }
  static const Qt::Key kMoves[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End};
  const int n = 1 + Pick(4);
  for (int i = 0; i < n; ++i) Key(kMoves[Pick(6)]);
}

void Session::TypedSize(QString& failure) {
  static const char* kSizes[] = {"5", "73", "0", "abc", "", "-3", "15point", " 15", "07", "999999999999", "72", "6"};
  std::string typed = Chance(50) ? std::to_string(6 + Pick(67)) : kSizes[Pick(static_cast<int>(std::size(kSizes)))];
  Note(QStringLiteral("size \"%1\" and Enter").arg(QString::fromStdString(typed)));
  Key(Qt::Key_L, Qt::AltModifier);
  auto* sizes = qobject_cast<QComboBox*>(Control(1007));
  QWidget* focus = QApplication::focusWidget();
  const bool inList = !QApplication::activePopupWidget() && (focus == sizes || focus == sizes->lineEdit());
  Key(Qt::Key_A, Qt::ControlModifier);
  Key(Qt::Key_Backspace);
  for (char c : typed) Char(c);
  const long long messagesBefore = messages;
  Key(Qt::Key_Return);
  if (!inList || typed.empty()) return;
  const int n = ParseDecimal(typed);
  if (n >= 6 && n <= 72) {
    if (sizes->currentIndex() != n - 6 || dlg_->Display().m_nFontSize != n * 10)
      failure = QStringLiteral("typed size %1: list row %2, display %3").arg(n).arg(sizes->currentIndex()).arg(dlg_->Display().m_nFontSize);
    else if (QApplication::focusWidget() != dlg_->TextBox())
      failure = QStringLiteral("typed size %1: the focus is not in the text box").arg(n);
  } else if (messages != messagesBefore + 1) {
    failure = QStringLiteral("typed size \"%1\": no range message (the list shows \"%2\", focus %3)")
                  .arg(QString::fromStdString(typed), sizes->currentText(),
                       QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
  }
}

void Session::Slider() {
  auto* slider = qobject_cast<QSlider*>(Control(1016));
  const QPoint at = In(slider, QPoint(Pick(slider->width()), slider->height() / 2));
  Note(QStringLiteral("click the slider at %1, then keys").arg(at.x()));
  Click(dlg_->windowHandle(), at);
  static const Qt::Key kKeys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down,
                                  Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
  const int n = Pick(6);
  for (int i = 0; i < n; ++i) Key(kKeys[Pick(8)]);
}

void Session::CheckBox() {
  switch (Pick(3)) {
    case 0: Note("click the check box"); ClickControl(1024); break;
    case 1: Note("Alt+P"); Key(Qt::Key_P, Qt::AltModifier); break;
    default: Note("Space"); Key(Qt::Key_Space); break;
  }
}

void Session::Colour(QString& failure) {
  const int id = Chance(50) ? 1008 : 1009;
  auto* picker = qobject_cast<CColourPickerXP*>(Control(id));
  Note(QStringLiteral("open colour %1").arg(id));
  ClickControl(id);
  CColourPopupXP* popup = picker->Popup();
  if (!popup) return;
  ++popups;
  const plat::COLORREF before = picker->GetColour();
  std::optional<plat::COLORREF> expected;
  QWindow* window = popup->windowHandle();
  switch (Pick(7)) {
    case 0:
    case 1: {
      const int cell = Pick(kColourCount);
      Note(QStringLiteral("  click cell %1").arg(cell));
      Move(window, popup->ItemRect(cell).center());
      Click(window, popup->ItemRect(cell).center());
      expected = colourTable[cell].colour;
      break;
    }
    case 2:
      Note("  click Automatic");
      Move(window, popup->ItemRect(CColourPopupXP::ITEM_AUTO).center());
      Click(window, popup->ItemRect(CColourPopupXP::ITEM_AUTO).center());
      expected = CLR_AUTOMATIC;
      break;
    case 3: {
      static const Qt::Key kArrows[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
      const int n = Pick(10);
      for (int i = 0; i < n; ++i) Key(kArrows[Pick(4)]);
      const int hot = popup->HotItem();
      if (hot == CColourPopupXP::ITEM_MORE) {
        Note(QStringLiteral("  %1 arrows, on More Colors: Escape").arg(n));
        Key(Qt::Key_Escape);
        expected = before;
      } else {
        Note(QStringLiteral("  %1 arrows, then Enter").arg(n));
        expected = popup->CurrentColour();
        Key(Chance(50) ? Qt::Key_Return : Qt::Key_Space);
      }
      break;
    }
    case 4:
      Note("  Escape");
      Key(Qt::Key_Escape);
      expected = before;
      break;
    case 5:
      Note("  click outside");
      Click(dlg_->windowHandle(), Centre(dlg_->DisplayWidget()));
      expected = before;
      break;
    default: {
      // The colour dialog runs modally: answered by a timer.
      const bool accept = Chance(50);
      Note(QStringLiteral("  More Colors..., %1").arg(accept ? "OK" : "Cancel"));
      colourDialogPending_ = true;
      Later([accept] {
        auto* d = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!d) return false;
        d->setCurrentColor(QColor(12, 34, 56));
        accept ? d->accept() : d->reject();
        return true;
      });
      Move(window, popup->ItemRect(CColourPopupXP::ITEM_MORE).center());
      Click(window, popup->ItemRect(CColourPopupXP::ITEM_MORE).center());
      expected = accept ? plat::RGB(12, 34, 56) : before;
      break;
    }
  }
  Settle();
  colourDialogPending_ = false;
  if (picker->Popup()) {
    failure = QStringLiteral("the colour popup is still open");
  } else if (expected && picker->GetColour() != *expected) {
    failure = QStringLiteral("picker %1 holds %2, expected %3").arg(id).arg(picker->GetColour(), 0, 16).arg(*expected, 0, 16);
  }
}

void Session::FileButton() {
  const int id = std::array{1015, 1013, 1014}[static_cast<std::size_t>(Pick(3))];
  const bool byKey = Chance(40);
  Note(QStringLiteral("%1 %2").arg(byKey ? "mnemonic of" : "click").arg(id == 1015 ? "Load" : id == 1013 ? "Save" : "Default"));
  if (byKey) {
    Key(id == 1015 ? Qt::Key_O : id == 1013 ? Qt::Key_S : Qt::Key_D, Qt::AltModifier);
  } else {
    ClickControl(id);
  }
}

void Session::VerifyOrClear(QString& failure) {
  const bool verify = Chance(60);
  QWidget* button = Control(verify ? 1003 : 1021);
  Note(verify ? "click Verify" : "click Clear");
  const bool applies = verify && button->isEnabled() && !QApplication::activePopupWidget();
  ClickControl(verify ? 1003 : 1021);
  if (applies) failure = CheckDisplayFollowsControls();
}

void Session::DoubleClick(QString& failure) {
  QWidget* display = dlg_->DisplayWidget();
  const QPoint p(Pick(display->width()), Pick(display->height()));
  Note(QStringLiteral("double-click the display at %1,%2").arg(p.x()).arg(p.y()));
  waterProofPending_ = true;
  waterProofFailure_.clear();
  // The view runs modally from the double-click's report: acted in and
  // closed from its own event loop.
  Later([this] { return ActInWaterProof(); });
  mouse += 2;
  QTest::mouseDClick(dlg_->windowHandle(), Qt::LeftButton, {}, In(display, p));
  Settle();
  waterProofPending_ = false;
  failure = waterProofFailure_;
}

// Inside the WaterProof dialog, run modally by the double-click: a few
// actions, then close it. False while it is not open yet.
bool Session::ActInWaterProof() {
  auto* dlg = qobject_cast<CZelkDemoDlg*>(QApplication::activeModalWidget());
  if (!dlg) return false;
  ++waterProofs;
  dlg->showMessage = [this](const QString& text, const QString& title) {
    ++messages;
    messageLog_ << title + ": " + text;
  };
  QWindow* window = dlg->windowHandle();
  auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
    ++keys;
    QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget()->windowHandle() : window, k, modifiers);
  };
  if (dlg->m_option.m_strCaption.find('\n') != std::string::npos)
    waterProofFailure_ = QStringLiteral("the WaterProof view got more than one line");
  const int n = Pick(4);
  for (int i = 0; i < n; ++i) {
    switch (Pick(5)) {
      case 0: {
        const int size = Chance(70) ? 6 + Pick(67) : std::array{0, 5, 73, 100}[static_cast<std::size_t>(Pick(4))];
        Note(QStringLiteral("  WaterProof: type start size %1").arg(size));
        key(Qt::Key_L, Qt::AltModifier);
        QComboBox* list = dlg->m_cmbStartSize;
        const bool inList = QApplication::focusWidget() == list || QApplication::focusWidget() == list->lineEdit();
        key(Qt::Key_A, Qt::ControlModifier);
        for (char c : std::to_string(size)) {
          ++keys;
          QTest::keyClick(window, c);
        }
        const long long before = messages;
        key(Qt::Key_Return);
        if (inList && (size >= 6 && size <= 72 ? dlg->StartSize() != size * 10 : messages != before + 1))
          waterProofFailure_ = QStringLiteral("WaterProof start size %1: got %2").arg(size).arg(dlg->StartSize());
        break;
      }
      case 1: {
        Note("  WaterProof: choose a start size from the list");
        QComboBox* list = dlg->m_cmbStartSize;
        Click(window, list->mapTo(dlg, QPoint(list->width() - 6, list->height() / 2)));
        if (QApplication::activePopupWidget()) {
          const int moves = Pick(8);
          for (int k = 0; k < moves; ++k) key(Qt::Key_Down);
          key(Qt::Key_Return);
        }
        break;
      }
      case 2:
        Note("  WaterProof: Escape and Enter");
        key(Qt::Key_Escape);
        key(Qt::Key_Return);
        if (!dlg->isVisible()) waterProofFailure_ = QStringLiteral("Escape or Enter closed the WaterProof view");
        break;
      case 3:
        Note("  WaterProof: mouse over it");
        Move(window, QPoint(Pick(dlg->width()), Pick(dlg->height())));
        break;
      default:
        Note("  WaterProof: Tab");
        key(Qt::Key_Tab);
        break;
    }
  }
  if (dlg->StartSize() < 60 || dlg->StartSize() > 720 || dlg->StartSize() % 10 != 0)
    waterProofFailure_ = QStringLiteral("WaterProof start size %1").arg(dlg->StartSize());
  if (QWidget* p = QApplication::activePopupWidget()) p->close();
  // Closed with its button, or as its window's close box does.
  if (Chance(50)) {
    Note("  WaterProof: close button");
    QWidget* close = dlg->Control(1);
    Click(window, close->mapTo(dlg, close->rect().center()));
  }
  if (dlg->isVisible()) {
    Note("  WaterProof: closed");
    dlg->reject();
  }
  return true;
}

void Session::MouseOverDisplay() {
  QWidget* display = dlg_->DisplayWidget();
  const int n = 1 + Pick(8);
  Note(QStringLiteral("%1 mouse moves over the display").arg(n));
  for (int i = 0; i < n; ++i) {
    ++mouse;
    QTest::mouseMove(dlg_->windowHandle(), In(display, QPoint(Pick(display->width()), Pick(display->height()))));
  }
}

void Session::Mnemonic() {
  const Qt::Key key = kMnemonics[Pick(static_cast<int>(std::size(kMnemonics)))];
  Note(QStringLiteral("Alt+%1").arg(QKeySequence(key).toString()));
  Key(key, Qt::AltModifier);
}

void Session::ClickAnywhere() {
  const QPoint p(Pick(dlg_->width()), Pick(dlg_->height()));
  const bool right = Chance(15);
  Note(QStringLiteral("%1 click at %2,%3").arg(right ? "right" : "left").arg(p.x()).arg(p.y()));
  if (right) AnswerMenu();
  Click(dlg_->windowHandle(), p, right ? Qt::RightButton : Qt::LeftButton);
  if (QApplication::activePopupWidget() && !qobject_cast<CColourPopupXP*>(QApplication::activePopupWidget()))
    Key(Qt::Key_Escape);  // a list that opened
}

// A right click on the text box, the size list's field, the display or the
// magnified view; or, on one of the last two, a click and the menu key or
// Shift+F10.
void Session::ContextMenu() {
  const int where = Pick(10);
  QWidget* target = where < 5 ? static_cast<QWidget*>(dlg_->TextBox()) : Control(where < 7 ? 1007 : where < 9 ? 1002 : 1005);
  const QPoint p = In(target, QPoint(Pick(std::max(1, target->width() - 20)), Pick(target->height())));
  AnswerMenu();
  if (where >= 7 && Chance(30)) {
    const bool menuKey = Chance(50);
    Note(QStringLiteral("click at %1,%2, then %3").arg(p.x()).arg(p.y()).arg(menuKey ? "the menu key" : "Shift+F10"));
    Click(dlg_->windowHandle(), p);
    menuKey ? Key(Qt::Key_Menu) : Key(Qt::Key_F10, Qt::ShiftModifier);
    return;
  }
  Note(QStringLiteral("right click at %1,%2").arg(p.x()).arg(p.y()));
  Click(dlg_->windowHandle(), p, Qt::RightButton);
}

// Files dragged from a file manager and dropped anywhere on the window.
void Session::DropFiles() {
  ++fontFiles;
  const QString path = fontFiles_[Pick(static_cast<int>(fontFiles_.size()))];
  const QPoint p(Pick(dlg_->width()), Pick(dlg_->height()));
  Note(QStringLiteral("drop %1 at %2,%3").arg(path).arg(p.x()).arg(p.y()));
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(path)});
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
  QDragEnterEvent enter(p, offered, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(dlg_->windowHandle(), &enter);
  QDragMoveEvent move(p, offered, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(dlg_->windowHandle(), &move);
  if (!move.isAccepted()) {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(dlg_->windowHandle(), &leave);
    return;
  }
  QDropEvent drop(QPointF(p), offered, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(dlg_->windowHandle(), &drop);
}

// A context menu runs its own event loop: chosen from or closed there.
void Session::AnswerMenu() {
  Later([this] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return false;
    ++menus;
    const int downs = Pick(8);
    Note(QStringLiteral("  menu: %1 down, %2").arg(downs).arg(downs ? "Enter" : "Escape"));
    for (int i = 0; i < downs; ++i) Key(Qt::Key_Down);
    Key(downs ? Qt::Key_Return : Qt::Key_Escape);
    // A menu with nothing to choose stays open on Enter (the text box's,
    // empty, with a picture on the clipboard): closed as a user would.
    if (QApplication::activePopupWidget() == menu) {
      Note("  menu: nothing chosen, Escape");
      Key(Qt::Key_Escape);
    }
    return true;
  }, 20);
}

QString Session::CheckControls() const {
  auto combo = [this](int id) { return qobject_cast<QComboBox*>(Control(id)); };
  const bool checked = qobject_cast<QCheckBox*>(Control(1024))->isChecked();
  const int type = combo(1010)->currentIndex();
  auto enabled = [this](int id) { return Control(id)->isEnabled(); };
  // The anti-aliasing controls follow the check box and the type.
  const bool typeIII = type == 2;
  // Rows 3 and 4, FreeType's modes, use neither the filters' settings nor TYPE III's.
  const bool filter = !typeIII && type != 3 && type != 4;
  if (enabled(1010) != checked) return QStringLiteral("type list enabled %1, check box %2").arg(enabled(1010)).arg(checked);
  for (int id : {1011, 1012, 1016})
    if (enabled(id) != (checked && filter))
      return QStringLiteral("control %1 enabled %2 with check box %3, type %4").arg(id).arg(enabled(id)).arg(checked).arg(type);
  if (enabled(1022) != (checked && typeIII))
    return QStringLiteral("oversampling list enabled %1 with check box %2, type %3").arg(enabled(1022)).arg(checked).arg(type);
  // The line level only for the stroke font.
  if (enabled(1025) != (combo(1006)->currentText() == StrokeEntry()))
    return QStringLiteral("line-level list enabled %1 with the face %2").arg(enabled(1025)).arg(combo(1006)->currentText());
  // The lists keep their items; a selection is one of them or none.
  // The list holds the families of the font files opened too.
  const int fonts = fontCount_ + static_cast<int>(plat::AddedFontFamilies().size());
  const std::pair<int, int> counts[] = {{1006, fonts}, {1007, 67}, {1010, 5}, {1011, 73},
                                        {1012, 3},          {1022, 6},  {1025, 32}, {1017, 2}};
  for (const auto& [id, count] : counts) {
    if (combo(id)->count() != count) return QStringLiteral("list %1 holds %2 items").arg(id).arg(combo(id)->count());
    if (combo(id)->currentIndex() < -1 || combo(id)->currentIndex() >= count)
      return QStringLiteral("list %1 selects row %2").arg(id).arg(combo(id)->currentIndex());
  }
  // The blend label shows the slider, or a level from a file the slider
  // cannot show.
  const int slider = qobject_cast<QSlider*>(Control(1016))->value();
  const QString label = qobject_cast<QLabel*>(Control(1018))->text();
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^ブレンド\t\\((-?\\d+)%\\)\t?$")).match(label);
  if (!m.hasMatch()) return QStringLiteral("blend label \"%1\"").arg(label);
  const long long shown = m.captured(1).toLongLong();
  if (shown >= 10 && shown <= 100 && shown % 10 == 0 && shown != slider * 10)
    return QStringLiteral("blend label \"%1\" with the slider at %2").arg(label, QString::number(slider));
  if (slider < 1 || slider > 10) return QStringLiteral("slider at %1").arg(slider);
  // The text box: within its limit, a line break counting two.
  const QString text = dlg_->TextBox()->toPlainText();
  long long weight = text.size() + text.count(QLatin1Char('\n'));
  if (weight > kTextLimit) return QStringLiteral("the text box holds %1 characters").arg(weight);
  if (enabled(1003) != !text.isEmpty() || enabled(1021) != !text.isEmpty())
    return QStringLiteral("Verify %1, Clear %2 with %3 characters").arg(enabled(1003)).arg(enabled(1021)).arg(text.size());
  // Settings changed one by one reach the display at once.
  if (!QApplication::activePopupWidget()) {
    const CAAStatic& d = dlg_->Display();
    auto* fore = qobject_cast<CColourPickerXP*>(Control(1008));
    auto* back = qobject_cast<CColourPickerXP*>(Control(1009));
    if (d.m_clrText != fore->GetColour() || d.m_clrBack != back->GetColour())
      return QStringLiteral("display colours %1/%2, pickers %3/%4")
          .arg(d.m_clrText, 0, 16).arg(d.m_clrBack, 0, 16).arg(fore->GetColour(), 0, 16).arg(back->GetColour(), 0, 16);
  }
  const CAAStatic& d = dlg_->Display();
  if (type != -1 && d.m_nAntiType != (checked ? type + 1 : 99))
    return QStringLiteral("display type %1, list row %2, check box %3").arg(d.m_nAntiType).arg(type).arg(checked);
  // A value no row of its list stands for (from the start-up option file)
  // may stay on the display while the list shows another.
  auto unlisted = [&](int id, std::int64_t onDisplay, std::int64_t fromFile) {
    return onDisplay == fromFile && (fromFile < 0 || fromFile >= combo(id)->count());
  };
  if (const int s = combo(1017)->currentIndex();
      s != -1 && d.m_nWinOptimize != s && !unlisted(1017, d.m_nWinOptimize, startRecord_.m_nWinOptimize))
    return QStringLiteral("display optimisation %1, list row %2").arg(d.m_nWinOptimize).arg(s);
  if (const int s = combo(1012)->currentIndex();
      s != -1 && d.m_nRangeType != s && !unlisted(1012, d.m_nRangeType, startRecord_.m_nRangeType))
    return QStringLiteral("display range %1, list row %2").arg(d.m_nRangeType).arg(s);
  if (const int s = combo(1022)->currentIndex();
      s != -1 && d.m_nOverType != s && !unlisted(1022, d.m_nOverType, startRecord_.m_nOverType))
    return QStringLiteral("display oversampling %1, list row %2").arg(d.m_nOverType).arg(s);
  const std::int64_t fileDivisor = std::clamp<std::int64_t>(40 - std::int64_t{startRecord_.m_nLineLevel}, INT_MIN, INT_MAX);
  const bool fileLevelUnlisted = startRecord_.m_nLineLevel < 1 || startRecord_.m_nLineLevel > combo(1025)->count();
  if (const int s = combo(1025)->currentIndex();
      s != -1 && d.m_nStrokePenDivisor != 40 - (s + 1) && !(fileLevelUnlisted && d.m_nStrokePenDivisor == fileDivisor))
    return QStringLiteral("display pen divisor %1, line-level row %2").arg(d.m_nStrokePenDivisor).arg(s);
  // Nothing of the session's is left open but the comparison view, which
  // the display's menu opens beside the dialog and which follows it, and
  // the axis panel, which Axes... opens beside it and which moves with it.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w != dlg_.get() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip &&
        !(qobject_cast<CCompareView*>(w) && w->parentWidget() == dlg_.get()) &&
        !(qobject_cast<CAxisPanel*>(w) && w->parentWidget() == dlg_.get()))
      return QStringLiteral("a window is left open: %1 \"%2\"").arg(w->metaObject()->className(), w->windowTitle());
  return {};
}

// After a rendering from the controls, the display holds what a record
// filled from the controls says.
QString Session::CheckDisplayFollowsControls() {
  ++applyChecks;
  COptionItem rec;
  dlg_->GetOptionFromControls(rec);
  const CAAStatic& d = dlg_->Display();
  QStringList wrong;
  // The display's text is UTF-8, its tabs expanded by the UTF-8 rule, as
  // SetDrawText does (the code page's rule would keep a tab after a byte
  // it takes for a lead byte, as 0x97 ending ﾗ).
  if (d.m_strText != plat::utf8::ExpandTabs(rec.m_strCaption, d.m_nTabWidth)) wrong << "text";
  if (d.GetFontFace() != rec.m_strFontFace) wrong << "face " + QString::fromStdString(plat::cp932::ToUtf8(d.GetFontFace()));
  if (d.m_nFontSize != rec.m_nFontSize) wrong << QStringLiteral("size %1/%2").arg(d.m_nFontSize).arg(rec.m_nFontSize);
  if ((d.m_bStrokeFont != 0) != (rec.m_strFontFace == kStrokeFontFace)) wrong << "stroke font";
  if (d.m_clrText != rec.m_clrText || d.m_clrBack != rec.m_clrBack) wrong << "colours";
  if (d.m_nAntiType != (rec.m_nTtfAntion ? rec.m_nAntiType : 99)) wrong << "type";
  if (d.m_nSikiiLevel != rec.m_nSikiiLevel) wrong << "threshold";
  if (d.m_nRangeType != rec.m_nRangeType) wrong << "range";
  if (d.m_nGraLevel != rec.m_nGraLevel) wrong << "blend";
  if (d.m_nWinOptimize != rec.m_nWinOptimize) wrong << "optimisation";
  if (d.m_nOverType != rec.m_nOverType) wrong << "oversampling";
  if (d.m_nAbstRange != rec.m_nAbstRange || d.m_nAfterDraw != rec.m_nAfterDraw) wrong << "passes";
  if (d.m_nStrokePenDivisor != 40 - rec.m_nLineLevel) wrong << "line level";
  if (wrong.isEmpty()) return {};
  return QStringLiteral("after rendering from the controls the display differs in: ") + wrong.join(", ");
}

// Qt Test's own message handler, behind the filter below.
QtMessageHandler testMessageHandler = nullptr;

// The offscreen platform can neither raise a window nor grab the keyboard,
// and says so for every popup: thousands of lines in a long session.
void DropPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support"))) return;
  testMessageHandler(type, context, message);
}

class EnduranceTest : public QObject {
  Q_OBJECT

  QTemporaryDir config;

 private slots:
  void cleanupTestCase() { qInstallMessageHandler(testMessageHandler); }

  void initTestCase() {
    testMessageHandler = qInstallMessageHandler(DropPlatformNotes);
    // Qt's own dialogs would write their settings here.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // No animated lists, menus or tips: what input does must not depend on
    // how fast the machine is.
    for (Qt::UIEffect effect : {Qt::UI_AnimateMenu, Qt::UI_FadeMenu, Qt::UI_AnimateCombo, Qt::UI_AnimateTooltip,
                                Qt::UI_FadeTooltip, Qt::UI_AnimateToolBox})
      QApplication::setEffectEnabled(effect, false);
    SetGlyphSetPath(SATIN_GLYPH_SET_FILE);
    QVERIFY2(DefaultGlyphSet(), GlyphSetError().c_str());
  }

  void randomSession() {
    const std::uint64_t seed = SeedFromEnvironment();
    const double seconds = SecondsFromEnvironment();
    std::printf("endurance: seed %llu, %.0f s (SATIN_ENDURANCE_SEED=%llu SATIN_ENDURANCE_SECONDS=%.0f)\n",
                static_cast<unsigned long long>(seed), seconds, static_cast<unsigned long long>(seed), seconds);
    std::fflush(stdout);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Session session(seed, dir.path());
    // Whatever opens that the session did not ask for would wait for an
    // answer for ever: it is closed, and the step fails. The colour dialog
    // (More Colors... reached by keys) is a user's way and is cancelled.
    QTimer watchdog;
    connect(&watchdog, &QTimer::timeout, [&session] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* colours = qobject_cast<QColorDialog*>(modal)) {
        if (!session.ColourDialogExpected()) colours->reject();
      } else if (modal && (qobject_cast<QMessageBox*>(modal) || qobject_cast<QFileDialog*>(modal) ||
                           (qobject_cast<CZelkDemoDlg*>(modal) && !session.WaterProofExpected()))) {
        session.unexpected = QString::fromLatin1(modal->metaObject()->className()) + " \"" + modal->windowTitle() + "\"";
        qobject_cast<QDialog*>(modal)->reject();
      } else if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        menu->close();
      }
    });
    watchdog.start(100);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < static_cast<qint64>(seconds * 1000)) {
      const QString failure = session.Step();
      if (!failure.isEmpty()) {
        std::printf("endurance: step %lld broke a rule: %s\nlast actions:\n  %s\n"
                    "to repeat: SATIN_ENDURANCE_SEED=%llu SATIN_ENDURANCE_SECONDS=%.0f\n",
                    session.steps, qPrintable(failure), qPrintable(session.recent.join("\n  ")),
                    static_cast<unsigned long long>(seed), seconds + 60);
        QFAIL(qPrintable(QStringLiteral("seed %1, step %2: %3").arg(seed).arg(session.steps).arg(failure)));
      }
    }
    std::printf("endurance: seed %llu, %lld steps in %.0f s: %lld keys, %lld mouse events, %lld pastes; "
                "%lld loads, %lld saves, %lld picture saves, %lld colour popups, %lld open lists, %lld context menus, "
                "%lld WaterProof views, %lld font files, %lld messages, %lld reopenings, %lld renderings checked\n",
                static_cast<unsigned long long>(seed), session.steps, static_cast<double>(clock.elapsed()) / 1000.0, session.keys,
                session.mouse, session.pastes, session.loads, session.saves, session.pictureSaves, session.popups,
                session.comboLists, session.menus, session.waterProofs, session.fontFiles, session.messages, session.reopened,
                session.applyChecks);
  }
};

int main(int argc, char** argv) {
  // The session runs as long as it is asked to: Qt Test's limit for one test
  // function (five minutes) is set well above that.
  qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(static_cast<qint64>((SecondsFromEnvironment() + 600) * 1000)));
  QApplication app(argc, argv);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  EnduranceTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "endurance_test.moc"
