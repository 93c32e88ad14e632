#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "app/aa_static_widget.h"
#include "app/compare_view.h"
#include "app/velour_dlg.h"
#include "controls/colour_picker.h"
#include "controls/zoom_box.h"
#include "controls/zoom_static.h"
#include "picture_menu_util.h"
#include "platform/cp932.h"
#include "res/main_dialog.h"
#include "settings/option_file.h"
#include "waterproof/zelk_demo_dlg.h"

Q_DECLARE_METATYPE(COptionItem)

namespace {


using pictures::Difference;
// The context menu of the display and the magnified view.
const QStringList& kPictureMenu = pictures::kMenu;
// The display's adds, after a separator, the item that opens font files and
// the comparison view's.
const QStringList kDisplayMenu = kPictureMenu + QStringList{QString(), QStringLiteral("フォントファイルを開く...(&F)"),
                                                            QStringLiteral("比較表示...(&H)\tCtrl+H")};

// The colours inside a window's one-pixel frame.
int Colours(const plat::Bitmap& bm) {
  std::set<plat::Pixel> colours;
  for (int y = 1; y < bm.height() - 1; ++y)
    for (int x = 1; x < bm.width() - 1; ++x) colours.insert(bm.row(y)[x]);
  return static_cast<int>(colours.size());
}

std::vector<plat::Pixel> Pixels(const plat::Bitmap& bm) {
  return std::vector<plat::Pixel>(bm.bits(), bm.bits() + bm.width() * bm.height());
}

}  // namespace

class VelourDlgTest : public QObject {
  Q_OBJECT

  // The dialog over a folder of its own for "option.dat", answering its
  // questions from the test. Input goes where the window system sends it:
  // to the dialog's window, which hands keys to its focus widget and the
  // mouse to the control under it.
  struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<CVelourDlg> dlg;
    QStringList messages;
    QString nextFile;
    int fileQuestions = 0;
    std::function<QString(bool, const QString&)> realChooseFile;
    QString nextPicture;           // the answer to the picture's file question
    QStringList pictureQuestions;  // the paths it proposed
    std::function<QString(const QString&)> realChoosePictureFile;
    explicit Fixture(const std::string& optionDat = {}, std::optional<COptionItem> start = std::nullopt) {
      if (!optionDat.empty()) std::ofstream(dir.filePath("option.dat").toStdString(), std::ios::binary) << optionDat;
      dlg = std::make_unique<CVelourDlg>(nullptr, dir.path().toStdString(), start);
      dlg->showMessage = [this](const QString& text, const QString& title) { messages << title + ": " + text; };
      realChooseFile = dlg->chooseFile;
      dlg->chooseFile = [this](bool, const QString&) {
        ++fileQuestions;
        return nextFile;
      };
      realChoosePictureFile = dlg->choosePictureFile;
      dlg->choosePictureFile = [this](const QString& initial) {
        pictureQuestions << initial;
        return nextPicture;
      };
      dlg->show();
      dlg->activateWindow();
      (void)QTest::qWaitForWindowActive(dlg.get());
    }
    template <class T> T* C(int id) const { return qobject_cast<T*>(dlg->Control(id)); }
    QComboBox* Combo(int id) const { return C<QComboBox>(id); }
    QPlainTextEdit* Text() const { return dlg->TextBox(); }
    CAAStatic& Display() const { return dlg->Display(); }
    QWindow* Window() const { return dlg->windowHandle(); }
    // A copy of what the display's window shows.
    std::vector<plat::Pixel> Shown() const {
      const plat::Bitmap* bm = Display().backing();
      return std::vector<plat::Pixel>(bm->bits(), bm->bits() + bm->width() * bm->height());
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(Window(), key, modifiers); }
    void Type(const QString& text) {
      for (QChar c : text) QTest::keyClick(Window(), c.toLatin1());
    }
    void CtrlEnter() {
      QTest::keyPress(Window(), Qt::Key_Control);
      QTest::keyClick(Window(), Qt::Key_Return, Qt::ControlModifier);
      QTest::keyRelease(Window(), Qt::Key_Control, Qt::ControlModifier);
    }
    // A point of a control in the window's coordinates.
    QPoint At(int id, QPoint p = {-1, -1}) const {
      QWidget* w = dlg->Control(id);
      return w->mapTo(dlg.get(), p.x() < 0 ? w->rect().center() : p);
    }
    void Click(int id) { QTest::mouseClick(Window(), Qt::LeftButton, {}, At(id)); }
    void Choose(int id, int index) {
      QComboBox* c = Combo(id);
      c->setCurrentIndex(index);
      emit c->activated(index);
    }
    CWindowWidget* Picture(int id) const { return qobject_cast<CWindowWidget*>(dlg->Control(id)); }
    // Does `open`, which opens a context menu and waits in it; once the
    // menu shows, `key` goes to it (its window then has the keyboard).
    // Returns the menu's items as they read, nothing when no menu opened.
    QStringList InMenu(const std::function<void()>& open, Qt::Key key) { return pictures::InMenu(open, key); }
    // Right-clicks a control through the window, and answers its menu.
    QStringList RightClickMenu(QPoint at, Qt::Key key) {
      return InMenu([&] { QTest::mouseClick(Window(), Qt::RightButton, {}, at); }, key);
    }
    // Whether the magnified view shows the 8 x 20 display pixels from `p`
    // on (display pixels), stretched over it, inside its frame.
    bool Magnifies(QPoint p) const {
      const plat::Bitmap& z = *dlg->Zoom()->Surface().backing();
      const plat::Bitmap& src = *Display().backing();
      for (int y = 1; y < z.height() - 1; ++y)
        for (int x = 1; x < z.width() - 1; ++x) {
          const int sx = p.x() + (2 * x + 1) * 8 / (2 * z.width());
          const int sy = p.y() + (2 * y + 1) * 20 / (2 * z.height());
          if (z.row(y)[x] != src.row(sy)[sx]) return false;
        }
      return true;
    }
    // Text in the display, and the mouse over it where the magnified view
    // shows the text's first pixels. Returns that point of the window.
    QPoint ShowTextMagnified() {
      Type("WWW");
      Key(Qt::Key_Return);
      const plat::Bitmap& bm = *Display().backing();
      const plat::Pixel background = bm.row(bm.height() / 2)[4];
      QPoint ink(-1, -1);
      for (int y = 0; y < bm.height() && ink.y() < 0; ++y)
        for (int x = 0; x < bm.width() && ink.y() < 0; ++x)
          if (bm.row(y)[x] != background) ink = QPoint(x, y);
      // The view shows 8 x 20 pixels from the mouse on, inside the margins.
      const QPoint at = At(1002, QPoint(std::max(4, ink.x() - 2), std::max(4, ink.y() - 10)));
      // From elsewhere: a move to where the mouse already is (as an earlier
      // dialog left it) reaches nobody.
      QTest::mouseMove(Window(), At(1015));
      QTest::mouseMove(Window(), at);
      return at;
    }
  };

  QTemporaryDir config;  // the user's settings folder while the tests run

 private slots:
  void initTestCase() {
    // Qt's own dialogs would write their settings here.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  }

  void startUpWithoutOptionFile() {
    Fixture f;
    QVERIFY(f.Text()->toPlainText().isEmpty());
    QVERIFY(f.Text()->hasFocus());
    QVERIFY(!f.C<QPushButton>(1003)->isEnabled());
    QVERIFY(!f.C<QPushButton>(1021)->isEnabled());
    QCOMPARE(f.Combo(1007)->currentText(), QString("20point"));
    QCOMPARE(f.Combo(1011)->currentText(), QString("024000"));
    QCOMPARE(f.Combo(1010)->currentText(), QString("TYPE III"));
    QCOMPARE(f.Combo(1012)->currentText(), QString("2x2"));
    QCOMPARE(f.Combo(1022)->currentText(), QString("８倍"));
    QCOMPARE(f.Combo(1017)->currentText(), QString("Off"));
    QCOMPARE(f.Combo(1025)->currentText(), QString("20"));
    QCOMPARE(f.C<QSlider>(1016)->value(), 10);
    QCOMPARE(f.C<QLabel>(1018)->text(), QString("ブレンド\t(100%)"));
    QVERIFY(!f.C<QCheckBox>(1024)->isChecked());
    for (int id : {1010, 1011, 1012, 1016, 1022, 1025}) QVERIFY2(!f.dlg->Control(id)->isEnabled(), qPrintable(QString::number(id)));
    QCOMPARE(f.dlg->windowTitle(), QString("Satin_demo"));
    QCOMPARE(f.Combo(1011)->count(), 73);
    QCOMPARE(f.Combo(1011)->itemText(0), QString("000001"));
    QCOMPARE(f.Combo(1011)->itemText(72), QString("048000"));
    QCOMPARE(f.Combo(1007)->count(), 67);
    QCOMPARE(f.Combo(1007)->itemText(0), QString("06point"));
    QCOMPARE(f.Combo(1025)->count(), 32);
    QVERIFY(f.Combo(1006)->count() > 0);
    QCOMPARE(f.Display().m_nAntiType, 99);  // the check box starts unchecked
    QCOMPARE(f.Display().m_nAbstRange, 1);
    // At the template's size, its smallest, and laid out in dialog units of
    // the dialog font.
    QCOMPARE(f.dlg->size(), f.dlg->DialogUnitsToPixels(0, 0, 339, 406).size());
    QCOMPARE(f.dlg->minimumSize(), f.dlg->size());
    QCOMPARE(f.dlg->DisplayWidget()->geometry(), f.dlg->DialogUnitsToPixels(5, 102, 272, 149));
  }

  void startUpWithOptionFile() {
    Fixture f("<caption>=\"Hello\r\r\n\"\r\n<caption>=\"abc\"\r\n<fontface>=\"No Such Face\"\r\n"
              "<font-size>=\"150\"\r\n<anti-type>=\"1\"\r\n<ttf-antion>=\"1\"\r\n<abst-range>=\"3\"\r\n"
              "<after-draw>=\"0\"\r\n<gra-level>=\"4\"\r\n<line-level>=\"99\"\r\n<sikii-level>=\"12345\"\r\n");
    QCOMPARE(f.Text()->toPlainText(), QString("abc"));
    // Not installed: fontconfig's best match among the listed families
    // (with the tests' fonts, IPA Gothic).
    QCOMPARE(f.Combo(1006)->currentText(), QString("IPAゴシック"));
    QCOMPARE(f.Combo(1007)->currentText(), QString("15point"));
    QCOMPARE(f.Combo(1010)->currentText(), QString("TYPE I"));
    QVERIFY(!f.C<QCheckBox>(1024)->isChecked());  // ttf-antion is forced to 0
    QCOMPARE(f.Combo(1011)->currentIndex(), 0);   // a threshold not in the list
    // A line level outside 1..32 shows no selection, but the first rendering
    // rebuilds the record from the controls, which gives the default 20.
    QCOMPARE(f.Combo(1025)->currentText(), QString("20"));
    QCOMPARE(f.C<QSlider>(1016)->value(), 4);
    QCOMPARE(f.Display().m_nAbstRange, 1);  // forced to 1
    QCOMPARE(f.Display().m_nAfterDraw, 0);  // from the file
    QCOMPARE(f.Display().m_nStrokePenDivisor, 40 - 99);
    QCOMPARE(f.Display().m_strText, std::string("abc"));
  }

  // The resources were built into the GUI library and never registered: no
  // icon, and a blank banner.
  void iconAndLogoLoad() {
    Fixture f;
    const QList<QSize> sizes = f.dlg->windowIcon().availableSizes();
    for (int side : {16, 24, 32, 48, 64, 128}) QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
    auto* banner = f.C<QLabel>(1032);
    QCOMPARE(banner->pixmap().size(), QSize(86, 31));
    QCOMPARE(banner->size(), QSize(86, 31));  // a bitmap control takes its bitmap's size
    QCOMPARE(banner->pos(), f.dlg->DialogUnitsToPixels(284, 367, 49, 21).topLeft());
  }

  // The main window was a dialog window (modal, transient for a hidden
  // leader), which window managers keep off the task bar.
  void mainWindowIsAnApplicationWindow() {
    Fixture f;
    QWindow* w = f.Window();
    QCOMPARE(w->type(), Qt::Window);
    QCOMPARE(w->modality(), Qt::NonModal);
    QCOMPARE(w->transientParent(), nullptr);
    QVERIFY(w->flags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(w->flags() & Qt::WindowMaximizeButtonHint));
  }

  // satin's option-file argument: its record replaces the default option
  // file's at start-up; the default file stays what Default and the file
  // dialogs use.
  void startUpWithAGivenRecord() {
    COptionItem given;
    given.m_strCaption = "given";
    given.m_nAntiType = 2;
    given.m_nFontSize = 300;
    Fixture f("<caption>=\"default file\"\r\n<anti-type>=\"1\"\r\n", given);
    QCOMPARE(f.Text()->toPlainText(), QString("given"));
    QCOMPARE(f.Combo(1010)->currentText(), QString("TYPE II"));
    QCOMPARE(f.Combo(1007)->currentText(), QString("30point"));
    QCOMPARE(f.Display().m_strText, std::string("given"));
    f.dlg->OnDefault();
    QCOMPARE(f.Text()->toPlainText(), QString("default file"));
    QString proposed;
    f.dlg->chooseFile = [&](bool, const QString& initial) {
      proposed = initial;
      return QString();
    };
    f.dlg->OnLoad();
    QCOMPARE(proposed, f.dir.filePath("option.dat"));
  }

  // Without a folder given, the dialog uses the default option file: beside
  // the program when it is there, else in the user's configuration, where
  // Save makes the folder before asking.
  void defaultOptionFileOfAnInstalledProgram() {
    // XDG_CONFIG_HOME is the test's own folder, `config` (initTestCase).
    const QString besideProgram = QCoreApplication::applicationDirPath() + "/option.dat";
    QVERIFY(!QFile::exists(besideProgram));
    CVelourDlg dlg;
    QString proposed;
    dlg.chooseFile = [&](bool, const QString& initial) {
      proposed = initial;
      return QString();
    };
    dlg.OnSave();
    QCOMPARE(proposed, config.path() + "/satin/option.dat");
    QVERIFY(QFileInfo(config.path() + "/satin").isDir());
    dlg.OnLoad();
    QCOMPARE(proposed, config.path() + "/satin/option.dat");
  }

  void enterAndCtrlEnter() {
    Fixture f;
    f.Type("Satin");
    QVERIFY(f.C<QPushButton>(1003)->isEnabled());
    QVERIFY(f.Display().m_strText.empty());  // typing renders nothing
    f.Key(Qt::Key_Return);
    QCOMPARE(f.Text()->toPlainText(), QString("Satin"));  // no line break
    QCOMPARE(f.Display().m_strText, std::string("Satin"));
    f.CtrlEnter();
    f.Type("two");
    QCOMPARE(f.Text()->toPlainText(), QString("Satin\ntwo"));
    QCOMPARE(f.Display().m_strText, std::string("Satin"));  // Ctrl+Enter renders nothing
    f.Key(Qt::Key_Return);
    QCOMPARE(f.Display().m_strText, std::string("Satin\r\ntwo"));
    f.Key(Qt::Key_Enter);  // the keypad's Enter too
    QCOMPARE(f.Text()->toPlainText(), QString("Satin\ntwo"));
    // Escape in the text box does nothing.
    f.Key(Qt::Key_Escape);
    QVERIFY(f.dlg->isVisible());
    QCOMPARE(QApplication::focusWidget(), f.Text());
  }

  // A typed size and Enter did nothing under a window system: the key goes
  // to the size list, which hands it to its edit field directly, past any
  // filter there.
  void typedSizes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("points");  // 0: refused
    QTest::newRow("15") << "15" << 15;
    QTest::newRow("7") << "7" << 7;
    QTest::newRow("72") << "72" << 72;
    QTest::newRow("5") << "5" << 0;
    QTest::newRow("73") << "73" << 0;
    QTest::newRow("abc") << "abc" << 0;
  }

  void typedSizes() {
    QFETCH(QString, typed);
    QFETCH(int, points);
    Fixture f;
    f.Key(Qt::Key_L, Qt::AltModifier);  // フォントサイズ(&L)
    QCOMPARE(QApplication::focusWidget(), f.Combo(1007));
    f.Key(Qt::Key_A, Qt::ControlModifier);
    f.Type(typed);
    f.Key(Qt::Key_Return);
    if (points) {
      QCOMPARE(f.Combo(1007)->currentText(), QString::asprintf("%02dpoint", points));
      QCOMPARE(f.Display().m_nFontSize, points * 10);
      QVERIFY(f.messages.isEmpty());
      QCOMPARE(QApplication::focusWidget(), f.Text());  // show and apply ends in the text box
    } else {
      QCOMPARE(f.messages, QStringList{"Error Info: 指定されたフォントサイズが範囲を超えています"});
      QCOMPARE(f.Display().m_nFontSize, 200);
      QVERIFY(f.dlg->isVisible());
      QCOMPARE(QApplication::focusWidget(), f.Combo(1007));
    }
  }

  // The blend slider's handle dragged by the mouse across its range and
  // back with TYPE I: every position the slider passes is drawn, each as a
  // redraw at that level draws it; also with the comparison view open and
  // following every step.
  void blendSliderDragDrawsEveryPosition_data() {
    QTest::addColumn<bool>("viewOpen");
    QTest::newRow("alone") << false;
    QTest::newRow("with the comparison view open") << true;
  }

  void blendSliderDragDrawsEveryPosition() {
    QFETCH(bool, viewOpen);
    Fixture f;
    f.Type("Wave");
    f.Key(Qt::Key_Return);
    f.Click(1024);
    f.Choose(1010, 0);  // TYPE I
    QCOMPARE(f.Display().m_nAntiType, 1);
    if (viewOpen) {
      f.Key(Qt::Key_H, Qt::ControlModifier);
      QVERIFY(f.dlg->CompareView() && QTest::qWaitForWindowExposed(f.dlg->CompareView()));
      QVERIFY(QTest::qWaitFor([&] { return f.dlg->CompareView()->IsUpToDate(); }, 240000));
    }
    QSlider* slider = f.C<QSlider>(1016);
    QVERIFY(slider->isEnabled());
    slider->setValue(slider->minimum());

    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    QPoint at = slider->mapTo(f.dlg.get(), handle.center());
    const int left = slider->mapTo(f.dlg.get(), QPoint(0, 0)).x() - 10;
    const int right = slider->mapTo(f.dlg.get(), QPoint(slider->width(), 0)).x() + 10;

    std::map<int, std::vector<plat::Pixel>> shown;  // what each level showed
    QElapsedTimer timer;
    qint64 slowest = 0;
    auto step = [&](int x) {
      at.setX(x);
      timer.start();
      QTest::mouseMove(f.Window(), at);
      slowest = std::max(slowest, timer.nsecsElapsed());
      const auto [it, added] = shown.emplace(slider->value(), f.Shown());
      if (!added) QVERIFY2(it->second == f.Shown(), qPrintable(QString::number(slider->value())));
    };
    QTest::mousePress(f.Window(), Qt::LeftButton, {}, at);
    for (int x = at.x(); x <= right; x += 2) step(x);
    QCOMPARE(slider->value(), slider->maximum());
    for (int x = right; x >= left; x -= 3) step(x);
    QCOMPARE(slider->value(), slider->minimum());
    QTest::mouseRelease(f.Window(), Qt::LeftButton, {}, at);
    QCOMPARE(static_cast<int>(shown.size()), slider->maximum() - slider->minimum() + 1);
    qInfo("slowest move of the drag, with its redraw%s: %.2f ms", viewOpen ? ", the comparison view open" : "",
          static_cast<double>(slowest) / 1e6);
    if (viewOpen) {
      // The view comes to the last position.
      QVERIFY(QTest::qWaitFor([&] { return f.dlg->CompareView()->IsUpToDate(); }, 240000));
      QCOMPARE(f.dlg->CompareView()->Requested().option.m_nGraLevel, slider->minimum());
    }

    // Each level drawn afresh shows what the drag showed there.
    for (const auto& [level, pixels] : shown) {
      slider->setValue(level == slider->minimum() ? level + 1 : level - 1);
      slider->setValue(level);
      QVERIFY2(f.Shown() == pixels, qPrintable(QString::number(level)));
    }
    QVERIFY(shown.begin()->second != shown.rbegin()->second);
  }

  // The window can be enlarged: the room goes to the display and its frame
  // (and the magnified view's height, which moves along), the controls
  // below it move down and the others stay; the display draws at its new
  // size. Back at the smallest, every control and every pixel of the
  // display is as it was.
  // Room beyond the smallest size: its height goes to the display (the
  // magnified view grows taller with it); its width to the text box above,
  // and shared between the display and the magnified view beside it in
  // proportion to their widths. (A maximised window gave all of it to the
  // display, the magnified view staying 100 pixels wide.)
  void resizingGrowsTheDisplay() {
    Fixture f;
    f.Type("Resize");
    f.Key(Qt::Key_Return);
    std::map<QWidget*, QRect> before;
    for (QWidget* w : f.dlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!w->isWindow()) before[w] = w->geometry();
    const std::vector<plat::Pixel> pixels = f.Shown();
    const plat::Bitmap& shownBefore = *f.Display().backing();
    const int width = shownBefore.width(), height = shownBefore.height();
    const QSize smallest = f.dlg->size();
    const QSize extra(150, 90);
    f.Window()->resize(smallest + extra);
    QTRY_COMPARE(f.dlg->size(), smallest + extra);
    const QRect display = before[f.dlg->DisplayWidget()];
    const QRect zoom = before[f.dlg->Control(1005)];
    const QRect text = before[f.dlg->Control(1000)];
    const int zoomShare = extra.width() * zoom.width() / (display.width() + zoom.width());
    const int displayShare = extra.width() - zoomShare;
    QVERIFY(zoomShare > 0);
    for (const auto& [w, r] : before) {
      QRect expected = r;
      const bool levelWithText = r.top() <= text.bottom() && r.bottom() >= text.top();
      if (w == f.dlg->DisplayWidget()) {
        expected.setSize(r.size() + QSize(displayShare, extra.height()));
      } else if (w == f.dlg->Control(1005)) {
        expected = QRect(r.x() + displayShare, r.y(), r.width() + zoomShare, r.height() + extra.height());
      } else if (r.top() > zoom.bottom() && r.left() >= zoom.left() && r.bottom() <= display.bottom()) {
        // Under the magnified view, its zoom level and outline switch: they
        // move with its left edge and its bottom.
        expected.translate(displayShare, extra.height());
      } else if (w == f.dlg->Control(1023)) {
        expected.setSize(r.size() + extra);
      } else if (r.top() > display.bottom()) {
        expected.translate(0, extra.height());
      } else if (levelWithText && r.left() >= text.right()) {
        expected.translate(extra.width(), 0);  // right of the text box
      } else if (levelWithText && r.left() <= text.left() && r.right() >= text.right()) {
        expected.setWidth(r.width() + extra.width());  // the text box and its frame
      }
      QVERIFY2(w->geometry() == expected, qPrintable(QString("%1 \"%2\"").arg(w->metaObject()->className(), w->accessibleName())));
    }
    QCOMPARE(f.Text()->width(), text.width() + extra.width());
    // Drawn at the new size: the text where it was, the frame at the new
    // edges.
    const plat::Bitmap& grown = *f.Display().backing();
    QCOMPARE(QSize(grown.width(), grown.height()), QSize(width + displayShare, height + extra.height()));
    for (int y = 0; y < height - 1; ++y)
      for (int x = 0; x < width - 1; ++x) QCOMPARE(grown.row(y)[x], pixels[static_cast<std::size_t>(y * width + x)]);
    QCOMPARE(grown.row(grown.height() - 1)[grown.width() - 1], SwapRedBlue(kFrameColour));
    const plat::Bitmap& zoomed = *f.dlg->Zoom()->Surface().backing();
    QCOMPARE(QSize(zoomed.width(), zoomed.height()), zoom.size() + QSize(zoomShare, extra.height()));

    f.Window()->resize(smallest);
    QTRY_COMPARE(f.dlg->size(), smallest);
    for (const auto& [w, r] : before) QCOMPARE(w->geometry(), r);
    QVERIFY(f.Shown() == pixels);
  }

  void typeSwitchingAndCheckBox() {
    Fixture f;
    QCheckBox* check = f.C<QCheckBox>(1024);
    f.Click(1024);
    QVERIFY(check->isChecked());
    QCOMPARE(f.Display().m_nAntiType, 3);
    QVERIFY(f.Text()->hasFocus());  // show and apply ends in the text box
    auto enabled = [&](int id) { return f.dlg->Control(id)->isEnabled(); };
    QVERIFY(enabled(1010) && enabled(1022) && !enabled(1011) && !enabled(1012) && !enabled(1016));
    f.Choose(1010, 0);  // TYPE I
    QCOMPARE(f.Display().m_nAntiType, 1);
    QVERIFY(enabled(1011) && enabled(1012) && enabled(1016) && !enabled(1022));
    f.Choose(1010, 2);  // TYPE III
    QVERIFY(!enabled(1011) && !enabled(1012) && !enabled(1016) && enabled(1022));
    f.Click(1024);
    QCOMPARE(f.Display().m_nAntiType, 99);
    for (int id : {1010, 1011, 1012, 1016, 1022}) QVERIFY(!enabled(id));
    // Direct reactions change one setting.
    f.Choose(1017, 1);
    QCOMPARE(f.Display().m_nWinOptimize, 1);
    f.Choose(1011, 3);
    QCOMPARE(f.Display().m_nSikiiLevel, 0x3000);
    f.Choose(1012, 2);
    QCOMPARE(f.Display().m_nRangeType, 2);
    // The slider applies and relabels.
    f.C<QSlider>(1016)->setValue(5);
    QCOMPARE(f.C<QLabel>(1018)->text(), QString("ブレンド\t(50%)\t"));
    QCOMPARE(f.Display().m_nGraLevel, 5);
  }

  void clear() {
    Fixture f;
    f.Type("abc");
    f.Key(Qt::Key_Return);
    f.Click(1021);
    QVERIFY(f.Text()->toPlainText().isEmpty());
    QVERIFY(!f.C<QPushButton>(1003)->isEnabled());
    QVERIFY(!f.C<QPushButton>(1021)->isEnabled());
    QCOMPARE(f.Display().m_strText, std::string("abc"));  // still shows the last text
  }

  void saveLoadAndDefault() {
    Fixture f;
    f.Type("saved");
    f.Choose(1010, 1);
    f.nextFile = f.dir.filePath("mine.dat");
    f.Click(1013);
    COptionItem saved;
    QVERIFY(LoadOptionFile(f.nextFile.toStdString(), saved));
    QCOMPARE(saved.m_strCaption, std::string("saved"));
    QCOMPARE(saved.m_nAntiType, 2);
    QCOMPARE(f.dlg->Option().m_strCaption, std::string("saved"));

    // Load restores the controls.
    f.Text()->clear();
    f.Choose(1010, 0);
    f.Click(1015);
    QCOMPARE(f.Text()->toPlainText(), QString("saved"));
    QCOMPARE(f.Combo(1010)->currentText(), QString("TYPE II"));
    QCOMPARE(QApplication::focusWidget(), f.Text());

    // Default without option.dat: built-in defaults, the check box checked.
    f.Click(1014);
    QCOMPARE(f.Combo(1010)->currentText(), QString("TYPE III"));
    QVERIFY(f.C<QCheckBox>(1024)->isChecked());
    QVERIFY(f.dlg->Control(1022)->isEnabled());
    QVERIFY(!f.dlg->Control(1011)->isEnabled());
    QCOMPARE(f.dlg->Option().m_strCaption, std::string("saved"));  // m_option unchanged

    // A line level outside 1..32 from a file leaves the list without a selection.
    {
      std::ofstream(f.dir.filePath("odd.dat").toStdString()) << "<line-level>=\"99\"";
    }
    f.nextFile = f.dir.filePath("odd.dat");
    f.Click(1015);
    QCOMPARE(f.Combo(1025)->currentIndex(), -1);
    QCOMPARE(f.Display().m_nStrokePenDivisor, 40 - 99);

    // Default with option.dat.
    QVERIFY(SaveOptionFile(f.dir.filePath("option.dat").toStdString(), saved));
    f.Click(1014);
    QCOMPARE(f.Text()->toPlainText(), QString("saved"));

    // A save that cannot be written says so.
    f.nextFile = f.dir.filePath("no/such/folder/x.dat");
    f.Click(1013);
    QCOMPARE(f.messages.size(), 1);
    QVERIFY(f.messages[0].contains("no/such/folder/x.dat"));
    // Cancelled dialogs do nothing.
    f.nextFile.clear();
    f.Click(1015);
    QCOMPARE(f.messages.size(), 1);
  }

  // Default and Load replaced the text box's text without a trace: Ctrl+Z
  // brings the text back, and Ctrl+Shift+Z the loaded one again.
  void defaultAndLoadCanBeUndone_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("Default") << 1014;
    QTest::newRow("Load") << 1015;
  }

  void defaultAndLoadCanBeUndone() {
    QFETCH(int, button);
    Fixture f("<caption>=\"default file\"\r\n");
    f.nextFile = f.dir.filePath("option.dat");
    QCOMPARE(f.Text()->toPlainText(), QString("default file"));
    QVERIFY(!f.Text()->document()->isUndoAvailable());  // the first text is no edit
    f.Key(Qt::Key_A, Qt::ControlModifier);
    f.Type("typed");
    f.CtrlEnter();
    f.Type("two");
    QCOMPARE(f.Text()->toPlainText(), QString("typed\ntwo"));
    f.Click(button);
    QCOMPARE(f.Text()->toPlainText(), QString("default file"));
    QCOMPARE(QApplication::focusWidget(), f.Text());
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.Text()->toPlainText(), QString("typed\ntwo"));
    f.Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.Text()->toPlainText(), QString("default file"));
    // A text the box holds already is no step of its own.
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    f.Click(button);
    f.Click(button);
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.Text()->toPlainText(), QString("typed\ntwo"));
  }

  // Saving over a file in a folder that takes no new file writes it in
  // place; on a full disk the old text goes back and the dialog says why.
  void saveInPlaceOnAFullDiskSaysSo() {
    Fixture f;
    const QString path = f.dir.filePath("kept.dat");
    const std::string old = "<anti-type>=\"1\"\r\n";
    std::ofstream(path.toStdString(), std::ios::binary) << old;
    struct Restore {
      ~Restore() { SaveFileCalls() = SystemFileCalls(); }
    } restore;
    OptionFileCalls calls = SystemFileCalls();
    calls.mkstemp = [](char*) {
      errno = EACCES;
      return -1;
    };
    // What the file holds can be written over; nothing beyond.
    calls.write = [room = static_cast<off_t>(old.size())](int fd, const void* data, std::size_t size) -> ssize_t {
      const off_t at = lseek(fd, 0, SEEK_CUR);
      if (at >= room) {
        errno = ENOSPC;
        return -1;
      }
      return write(fd, data, std::min(size, static_cast<std::size_t>(room - at)));
    };
    SaveFileCalls() = calls;
    f.Type("new text");
    f.nextFile = path;
    f.Click(1013);
    QCOMPARE(f.messages.size(), 1);
    QVERIFY2(f.messages[0].contains("kept.dat") && f.messages[0].contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
             qPrintable(f.messages[0]));
    std::ifstream in(path.toStdString(), std::ios::binary);
    QCOMPARE(std::string(std::istreambuf_iterator<char>(in), {}), old);
  }

  // Load refused a name that does not exist; it takes it, the file reads as
  // missing, and the controls show the dialog's record again. Neither this
  // dialog nor any other writes Qt's settings file.
  void loadTakesANameThatDoesNotExist() {
    Fixture f;
    f.dlg->chooseFile = f.realChooseFile;
    f.Choose(1010, 0);  // the type list now differs from the record
    QCOMPARE(f.Combo(1010)->currentText(), QString("TYPE I"));
    bool answered = false;
    std::function<void()> answer = [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) {
        QTimer::singleShot(10, answer);
        return;
      }
      answered = true;
      // A dialog that refuses the name stays open, with a message over it:
      // close them so that the test ends.
      QTimer::singleShot(500, [] {
        for (int i = 0; i < 3; ++i)
          if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) open->reject();
      });
      QTest::keyClick(dialog->windowHandle(), Qt::Key_A, Qt::ControlModifier);
      for (char c : std::string("missing.dat")) QTest::keyClick(dialog->windowHandle(), c);
      QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
    };
    QTimer::singleShot(0, answer);
    f.Click(1015);
    QVERIFY(answered);
    QCOMPARE(f.Combo(1010)->currentText(), QString("TYPE III"));  // the record's type again
    QVERIFY(!QFile::exists(f.dir.filePath("missing.dat")));
    QDirIterator written(config.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QVERIFY2(!written.hasNext(), qPrintable(written.hasNext() ? written.next() : QString()));
  }

  void magnifiedViewFollowsTheMouse() {
    Fixture f;
    f.Type("WWW");
    f.Key(Qt::Key_Return);
    CAAStaticWidget* display = f.dlg->DisplayWidget();
    CZoomStatic* zoom = f.dlg->Zoom();
    const plat::Bitmap& z = *zoom->Surface().backing();
    const std::vector<plat::Pixel> before(z.bits(), z.bits() + z.width() * z.height());
    // Inside the margins nothing is reported.
    for (QPoint p : {QPoint(1, 50), QPoint(50, 2), QPoint(display->width() - 9, 50), QPoint(50, display->height() - 3)}) {
      QTest::mouseMove(f.Window(), f.At(1002, p));
      QVERIFY(std::equal(before.begin(), before.end(), z.bits()));
    }
    QTest::mouseMove(f.Window(), f.At(1002, QPoint(5, 4)));
    const plat::Bitmap& src = *f.Display().backing();
    // 8 x 20 display pixels stretched over the view, framed.
    for (int y = 1; y < z.height() - 1; ++y)
      for (int x = 1; x < z.width() - 1; ++x) {
        const int sx = 5 + (2 * x + 1) * 8 / (2 * z.width());
        const int sy = 4 + (2 * y + 1) * 20 / (2 * z.height());
        QCOMPARE(z.row(y)[x], src.row(sy)[sx]);
      }
    QCOMPARE(z.row(0)[0], SwapRedBlue(0xB99D7F));
  }

  // The magnified view's zoom levels, from its box (Alt+Z and the arrows),
  // Ctrl+plus and Ctrl+minus in the window and Ctrl with the wheel over the
  // display: the pixel under the mouse in the middle, every display pixel a
  // square of `level` (the grid from 6 on), white beyond the display; Fit
  // (level 0) is the 8 x 20 stretch. The outline switch draws the display's
  // ideal outlines over it, placed as the pixels are.
  void magnifiedViewZoomLevels_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("level");
    QTest::newRow("the box's arrows") << "box" << 4;
    QTest::newRow("Ctrl+plus") << "plus" << 7;
    QTest::newRow("Ctrl+wheel over the display") << "wheel" << 2;
    QTest::newRow("Ctrl+minus back to Fit") << "minus" << 0;
  }

  void magnifiedViewZoomLevels() {
    QFETCH(QString, how);
    QFETCH(int, level);
    Fixture f;
    const QPoint over = f.ShowTextMagnified();
    const QPoint p = f.dlg->DisplayWidget()->mapFrom(f.dlg.get(), over);
    QCOMPARE(f.dlg->ZoomLevel()->value(), 0);
    if (how == "box") {
      f.Key(Qt::Key_Z, Qt::AltModifier);
      QCOMPARE(QApplication::focusWidget(), f.dlg->ZoomLevel());
      for (int i = 0; i < level; ++i) f.Key(Qt::Key_Up);
    } else if (how == "plus") {
      for (int i = 0; i < level; ++i) f.Key(Qt::Key_Plus, Qt::ControlModifier);
    } else if (how == "minus") {
      for (int i = 0; i < 3; ++i) f.Key(Qt::Key_Plus, Qt::ControlModifier);
      for (int i = 0; i < 3; ++i) f.Key(Qt::Key_Minus, Qt::ControlModifier);
    } else {
      for (int i = 0; i < level; ++i) {
        QWheelEvent wheel(over, f.dlg->mapToGlobal(over), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(f.Window(), &wheel);
      }
    }
    QCOMPARE(f.dlg->ZoomLevel()->value(), level);
    const plat::Bitmap& z = *f.dlg->Zoom()->Surface().backing();
    const plat::Bitmap& src = *f.Display().backing();
    for (int y = 1; y < z.height() - 1; ++y)
      for (int x = 1; x < z.width() - 1; ++x) {
        plat::Pixel expected;
        if (level == 0) {
          expected = src.row(p.y() + (2 * y + 1) * 20 / (2 * z.height()))[p.x() + (2 * x + 1) * 8 / (2 * z.width())];
        } else {
          const int ox = (z.width() - level) / 2 - p.x() * level, oy = (z.height() - level) / 2 - p.y() * level;
          const int dx = x - ox, dy = y - oy;
          const int u = dx >= 0 ? dx / level : -1, v = dy >= 0 ? dy / level : -1;
          expected = u >= 0 && v >= 0 && u < src.width() && v < src.height() ? src.row(v)[u] : plat::Pixel{0xFFFFFF};
          if (level >= 6 && (dx % level == 0 || dy % level == 0)) expected = plat::BlendColor(expected, 0x7F7F7F, 64);
        }
        QCOMPARE(z.row(y)[x], expected);
      }
    if (level > 0) {
      // The pixel under the mouse fills the view's middle.
      QCOMPARE(z.row(z.height() / 2)[z.width() / 2], src.row(p.y())[p.x()]);
    }
    // The outlines: the ideal's of what the display shows.
    QVERIFY(f.dlg->Zoom()->Outlines().empty());
    f.Key(Qt::Key_U, Qt::AltModifier);
    QTRY_VERIFY(f.dlg->OutlineBox()->isChecked());
    const plat::RECT client = f.Display().GetClientRect();
    QVERIFY(!f.dlg->Zoom()->Outlines().empty());
    QVERIFY(f.dlg->Zoom()->Outlines() == IdealOutlines(f.Display(), client.Width(), client.Height()));
    f.Key(Qt::Key_U, Qt::AltModifier);
    QTRY_VERIFY(f.dlg->Zoom()->Outlines().empty());
  }

  // Near the bottom the 8 x 20 source reaches below the display; there the
  // view kept part of the previous image and a second frame line.
  void magnifiedViewBelowTheDisplayIsWhite() {
    Fixture f;
    f.Type("WWW");
    f.Key(Qt::Key_Return);
    CAAStaticWidget* display = f.dlg->DisplayWidget();
    const plat::Bitmap& z = *f.dlg->Zoom()->Surface().backing();
    const plat::Bitmap& src = *f.Display().backing();
    const int h = display->height(), y0 = h - 10;
    auto check = [&] {
      for (int y = 1; y < z.height() - 1; ++y) {
        const int sy = y0 + (2 * y + 1) * 20 / (2 * z.height());
        for (int x = 1; x < z.width() - 1; ++x) {
          const int sx = 5 + (2 * x + 1) * 8 / (2 * z.width());
          QCOMPARE(z.row(y)[x], sy < h ? src.row(sy)[sx] : plat::Pixel{0xFFFFFF});
        }
      }
    };
    QTest::mouseMove(f.Window(), f.At(1002, QPoint(5, y0)));
    check();
    QTest::mouseMove(f.Window(), f.At(1002, QPoint(12, 5)));  // the text in the view
    QTest::mouseMove(f.Window(), f.At(1002, QPoint(5, y0)));
    check();  // the same, every time
  }

  void doubleClickAsksForTheFirstLine() {
    Fixture f;
    QSignalSpy spy(f.dlg.get(), &CVelourDlg::waterProofRequested);
    f.Type("one");
    f.CtrlEnter();
    f.Type("two");
    // The WaterProof dialog runs modally before the record reaches the spy:
    // close it when it shows.
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<CZelkDemoDlg*>(w); d && d->isVisible()) d->reject();
    });
    closer.start();
    QTest::mouseDClick(f.Window(), Qt::LeftButton, {}, f.At(1002, QPoint(40, 40)));
    QVERIFY(spy.isEmpty() || spy.size() == 1);
    QTRY_COMPARE(spy.size(), 1);  // posted
    const COptionItem rec = spy[0][0].value<COptionItem>();
    QCOMPARE(rec.m_strCaption, std::string("one"));
  }

  void enterPressesOnlyAFocusedButton() {
    Fixture f;
    f.Type("x");
    f.Click(1024);  // the check box, the slider and the type list become usable
    f.Choose(1010, 0);
    for (int id : {1024, 1016, 1010, 1006}) {
      f.dlg->Control(id)->setFocus();
      QCOMPARE(QApplication::focusWidget(), f.dlg->Control(id));
      f.Key(Qt::Key_Return);
      QCOMPARE(f.fileQuestions, 0);
      QVERIFY(f.dlg->isVisible());
      QCOMPARE(f.Text()->toPlainText(), QString("x"));
    }
    f.dlg->Control(1015)->setFocus();
    f.Key(Qt::Key_Return);
    QCOMPARE(f.fileQuestions, 1);
    f.dlg->Control(1021)->setFocus();
    f.Key(Qt::Key_Return);
    QVERIFY(f.Text()->toPlainText().isEmpty());
  }

  void escapeClosesTheDialog_data() {
    QTest::addColumn<int>("focus");
    QTest::addColumn<bool>("closes");
    QTest::newRow("text box") << 1000 << false;
    QTest::newRow("font list") << 1006 << true;
    QTest::newRow("size list") << 1007 << true;
    QTest::newRow("push button") << 1015 << true;
  }

  void escapeClosesTheDialog() {
    QFETCH(int, focus);
    QFETCH(bool, closes);
    Fixture f;
    f.dlg->Control(focus)->setFocus();
    f.Key(Qt::Key_Escape);
    QCOMPARE(!f.dlg->isVisible(), closes);
  }

  // Tab in the text box inserted a tab instead of moving on.
  void tabMovesBetweenControls() {
    Fixture f;
    f.Type("a");
    f.Key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.dlg->Control(1015));  // 読込(&O), next in the template
    f.Key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), f.Text());
    QCOMPARE(f.Text()->toPlainText(), QString("a"));
  }

  void pastedTabsReachTheDisplay() {
    Fixture f;
    QApplication::clipboard()->setText(QStringLiteral("tab\there"));
    f.Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.Text()->toPlainText(), QString("tab\there"));
    f.Key(Qt::Key_Return);
    QCOMPARE(f.Display().m_strText, std::string("tab        here"));  // expanded
  }

  // Alt+E was claimed by the group box and by a shortcut of its own, and did
  // nothing.
  void altEGoesToTheTextBox() {
    Fixture f;
    f.Key(Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != f.Text());
    f.Key(Qt::Key_E, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), f.Text());
  }

  // At the limit, typing at the start of the box cut the end of the text.
  // Input beyond the limit is refused; a line break counts as CR LF.
  void textLimit_data() {
    QTest::addColumn<int>("filled");     // characters 'x' in the box first
    QTest::addColumn<QString>("where");  // "start", "end" or "all" (selected)
    QTest::addColumn<QString>("input");  // "\n": Ctrl+Enter; else typed or pasted
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("expected");  // with X for the 'x's, at the place of input
    QTest::newRow("typing at the start of a full box") << 32766 << "start" << "ab" << false << "X";
    QTest::newRow("typing at the end of a full box") << 32766 << "end" << "ab" << false << "X";
    QTest::newRow("typing fills the box") << 32765 << "start" << "ab" << false << "aX";
    QTest::newRow("line break one short") << 32765 << "start" << "\n" << false << "X";
    QTest::newRow("line break fits") << 32764 << "start" << "\n" << false << "\nX";
    QTest::newRow("paste is cut to what fits") << 32763 << "end" << "12345" << true << "X123";
    QTest::newRow("a pasted line break counts two") << 32763 << "end" << "1\n2" << true << "X1\n";
    QTest::newRow("typing over a selection") << 32766 << "all" << "ab" << false << "ab";
    QTest::newRow("a pasted break that does not fit") << 32764 << "end" << "1\n2" << true << "X1";
  }

  void textLimit() {
    QFETCH(int, filled);
    QFETCH(QString, where);
    QFETCH(QString, input);
    QFETCH(bool, paste);
    QFETCH(QString, expected);
    Fixture f;
    f.Text()->setPlainText(QString(filled, QLatin1Char('x')));
    f.Key(where == "start" ? Qt::Key_Home : where == "end" ? Qt::Key_End : Qt::Key_A, Qt::ControlModifier);
    if (paste) {
      QApplication::clipboard()->setText(input);
      f.Key(Qt::Key_V, Qt::ControlModifier);
    } else if (input == "\n") {
      f.CtrlEnter();
    } else {
      f.Type(input);
    }
    QCOMPARE(f.Text()->toPlainText(), QString(expected).replace("X", QString(filled, QLatin1Char('x'))));
    // One undo takes back what came in, with the cut of a paste.
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.Text()->toPlainText(), QString(filled, QLatin1Char('x')));
  }

  void longCaptionFromAFileIsCut() {
    Fixture f("<caption>=\"" + std::string(40000, 'c') + "\"\r\n");
    QCOMPARE(f.Text()->toPlainText(), QString(32766, QLatin1Char('c')));
  }

  // -2147483648 and 2147483647 in an option file overflowed "anti-type - 1",
  // "line-level - 1" and "gra-level * 10" (UndefinedBehaviorSanitizer at
  // start-up). The lists show no selection for them, the label the product.
  void oddOptionValues_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("typeRow");
    QTest::addColumn<int>("lineRow");
    QTest::newRow("minimum") << INT_MIN << -1 << -1;
    QTest::newRow("maximum") << INT_MAX << -1 << -1;
    QTest::newRow("zero") << 0 << -1 << -1;
    QTest::newRow("one") << 1 << 0 << 0;
    QTest::newRow("three") << 3 << 2 << 2;
  }

  void oddOptionValues() {
    QFETCH(int, value);
    QFETCH(int, typeRow);
    QFETCH(int, lineRow);
    const std::string file = "<anti-type>=\"" + std::to_string(value) + "\"\r\n<line-level>=\"" +
                             std::to_string(value) + "\"\r\n<gra-level>=\"" + std::to_string(value) +
                             "\"\r\n<abst-range>=\"" + std::to_string(value) + "\"\r\n";
    Fixture f(file);  // start-up
    QVERIFY(f.dlg->isVisible());
    std::ofstream(f.dir.filePath("odd.dat").toStdString(), std::ios::binary) << file;
    f.nextFile = f.dir.filePath("odd.dat");
    f.Click(1015);  // Load shows the record itself
    QCOMPARE(f.Combo(1010)->currentIndex(), typeRow);
    QCOMPARE(f.Combo(1025)->currentIndex(), lineRow);
    QCOMPARE(f.C<QLabel>(1018)->text(), QString::asprintf("ブレンド\t(%lld%%)", value * 10LL));
    QCOMPARE(f.Display().m_nAbstRange, value);  // handed on; the display draws at most two passes
  }

  void longAndOddText() {
    Fixture f;
    f.Text()->setPlainText(QString(40000, QChar(u'字')));
    QCOMPARE(f.Text()->toPlainText().size(), 32766);
    f.Text()->setPlainText(QStringLiteral("tab\there 😀 ①"));
    f.Key(Qt::Key_Return);
    QCOMPARE(f.Display().m_strText, std::string("tab        here 😀 ①"));
  }

  // The context menu of the display and of the magnified view, opened by a
  // right click on the dialog's window: Copy puts what the widget shows on
  // the clipboard, Save writes it into a PNG file, pixel for pixel. The
  // click gives the widget the focus, opens no WaterProof view and leaves
  // the magnified view as it was.
  void pictureMenu_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("proposed");  // the file name Save proposes
    QTest::newRow("display, copy") << 1002 << false << "";
    QTest::newRow("display, save") << 1002 << true << "satin.png";
    QTest::newRow("magnified view, copy") << 1005 << false << "";
    QTest::newRow("magnified view, save") << 1005 << true << "satin-zoom.png";
  }

  void pictureMenu() {
    QFETCH(int, id);
    QFETCH(bool, save);
    QFETCH(QString, proposed);
    Fixture f;
    const QPoint over = f.ShowTextMagnified();
    const plat::Bitmap& zoom = *f.dlg->Zoom()->Surface().backing();
    const std::vector<plat::Pixel> zoomBefore = Pixels(zoom);
    QVERIFY(Colours(zoom) >= 2);  // text as well as background
    QSignalSpy waterProof(f.dlg.get(), &CVelourDlg::waterProofRequested);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    f.nextPicture = f.dir.filePath("picture.png");
    // On the display where the mouse is; on the magnified view anywhere.
    const QPoint at = id == 1002 ? over : f.At(1005);
    QCOMPARE(f.RightClickMenu(at, save ? Qt::Key_S : Qt::Key_C), id == 1002 ? kDisplayMenu : kPictureMenu);
    CWindowWidget* widget = f.Picture(id);
    QCOMPARE(f.dlg->focusWidget(), widget);  // the window's focus, whether or not it is active again yet
    const QImage picture = save ? QImage(f.nextPicture, "png") : QApplication::clipboard()->image();
    QVERIFY2(!picture.isNull(), "nothing copied or saved");
    const QString difference = Difference(picture, *widget->PlatformWindow()->backing());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(picture.devicePixelRatio(), 1.0);
    if (save) {
      QCOMPARE(f.pictureQuestions.size(), 1);
      QCOMPARE(QFileInfo(f.pictureQuestions[0]).fileName(), proposed);
      QVERIFY(f.messages.isEmpty());
      // The next picture is proposed where this one went.
      f.nextPicture.clear();
      f.RightClickMenu(at, Qt::Key_S);
      QCOMPARE(f.pictureQuestions.value(1), f.dir.filePath(proposed));
    } else {
      QVERIFY(f.pictureQuestions.isEmpty());
    }
    QVERIFY(Pixels(zoom) == zoomBefore);
    QTest::qWait(50);  // a double-click's report is posted
    QCOMPARE(waterProof.size(), 0);
  }

  // Ctrl+C copies the picture while the display or the magnified view has
  // the focus, which a click gives it, and the menu key and Shift+F10 open
  // its menu; Ctrl+C in the text box still copies the text, and in a list
  // copies nothing.
  void keyboardCopiesThePicture_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    for (int id : {1002, 1005}) {
      const char* name = id == 1002 ? "display" : "magnified view";
      QTest::addRow("%s, Ctrl+C", name) << id << int(Qt::Key_C) << int(Qt::ControlModifier);
      QTest::addRow("%s, menu key", name) << id << int(Qt::Key_Menu) << int(Qt::NoModifier);
      QTest::addRow("%s, Shift+F10", name) << id << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
  }

  void keyboardCopiesThePicture() {
    QFETCH(int, id);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Fixture f;
    f.ShowTextMagnified();
    f.Click(id);
    CWindowWidget* widget = f.Picture(id);
    QCOMPARE(f.dlg->focusWidget(), widget);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    const auto press = [&] { f.Key(Qt::Key(key), Qt::KeyboardModifiers(modifiers)); };
    if (key == Qt::Key_C) {
      press();
    } else {
      QCOMPARE(f.InMenu(press, Qt::Key_C), id == 1002 ? kDisplayMenu : kPictureMenu);
      // A window manager gives the activation back to the dialog when the
      // menu closes; the offscreen platform has none. (Without it, Alt+E
      // could come while no window was active.)
      f.dlg->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(f.dlg.get()));
    }
    const QString difference = Difference(QApplication::clipboard()->image(), *widget->PlatformWindow()->backing());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    f.Key(Qt::Key_E, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), f.Text());
    f.Key(Qt::Key_A, Qt::ControlModifier);
    f.Key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("WWW"));
    // Nor does it copy the picture from a list.
    f.Key(Qt::Key_F, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), f.dlg->Control(1006));
    f.Key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("WWW"));
  }

  // Tab and Shift+Tab go round the template's tab stops in its order and
  // never stop at the display or the magnified view. From one of them with
  // the focus of a click, they go to the tab stop after it in the template
  // (クリア) or before it (Windows最適化処理).
  void tabOrderPassesThePictures() {
    Fixture f;
    f.Type("a");  // Verify and Clear can take the focus
    std::vector<QWidget*> stops;
    for (const res::DialogItem& item : res::kMainDialog)
      if ((item.styles & res::kTabStop) && f.dlg->Control(item.id)->isEnabled()) stops.push_back(f.dlg->Control(item.id));
    QCOMPARE(stops.front(), f.Text());
    const std::size_t n = stops.size();
    for (std::size_t i = 1; i <= n; ++i) {
      f.Key(Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), stops[i % n]);
    }
    for (std::size_t i = 1; i <= n; ++i) {
      f.Key(Qt::Key_Backtab, Qt::ShiftModifier);
      QCOMPARE(QApplication::focusWidget(), stops[(n - i) % n]);
    }
    for (int id : {1002, 1005}) {
      f.Click(id);
      f.Key(Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), f.dlg->Control(1021));
      f.Click(id);
      f.Key(Qt::Key_Backtab, Qt::ShiftModifier);
      QCOMPARE(QApplication::focusWidget(), f.dlg->Control(1017));
    }
  }

  // Saving a picture through Qt's file dialog: it proposes "satin.png" in
  // the user's pictures folder, or the home folder where there is none,
  // offers PNG files and adds the suffix to a typed name. The file dialog
  // keeps nothing in Qt's settings.
  void savePictureThroughTheFileDialog_data() {
    QTest::addColumn<bool>("picturesFolder");
    QTest::newRow("a pictures folder") << true;
    QTest::newRow("no pictures folder") << false;
  }

  void savePictureThroughTheFileDialog() {
    QFETCH(bool, picturesFolder);
    // A home of the test's own, with the pictures folder the user's
    // folders name by default (no user-dirs.dirs in XDG_CONFIG_HOME).
    QTemporaryDir home;
    const QByteArray realHome = qgetenv("HOME");
    struct RestoreHome {
      QByteArray value;
      ~RestoreHome() { qputenv("HOME", value); }
    } restoreHome{realHome};
    qputenv("HOME", home.path().toLocal8Bit());
    if (picturesFolder) QVERIFY(QDir(home.path()).mkdir("Pictures"));
    const QString folder = picturesFolder ? home.filePath("Pictures") : home.path();
    Fixture f;
    f.dlg->choosePictureFile = f.realChoosePictureFile;
    const QPoint over = f.ShowTextMagnified();
    QString proposed;
    QStringList filters;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      poll.stop();
      proposed = dialog->selectedFiles().value(0);
      filters = dialog->nameFilters();
      // A name alone, which nothing in the folder begins with: no
      // completion list opens over the field.
      QTest::keyClick(dialog->windowHandle(), Qt::Key_A, Qt::ControlModifier);
      for (char c : std::string("shot")) QTest::keyClick(dialog->windowHandle(), c);
      QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
    });
    poll.start();
    QCOMPARE(f.RightClickMenu(over, Qt::Key_S), kDisplayMenu);
    QCOMPARE(proposed, QDir(folder).filePath("satin.png"));
    QCOMPARE(filters, QStringList{"PNG 画像 (*.png)"});
    const QString difference = Difference(QImage(QDir(folder).filePath("shot.png"), "png"), *f.Display().backing());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(f.messages.isEmpty());
    QDirIterator written(config.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QVERIFY2(!written.hasNext(), qPrintable(written.hasNext() ? written.next() : QString()));
  }

  // A picture that cannot be written: the dialog says so and why, and no
  // file is left behind, not a part of one; an earlier file of the name
  // stays as it was.
  void failedPictureSaveLeavesNoFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("limited");  // writing stops part way (the process's file size limit)
    QTest::newRow("missing folder") << "no/such/folder/x.png" << false;
    QTest::newRow("a folder of that name") << "folder" << false;
    QTest::newRow("writing stops part way, over an earlier file") << "kept.png" << true;
  }

  void failedPictureSaveLeavesNoFile() {
    QFETCH(QString, name);
    QFETCH(bool, limited);
    Fixture f;
    const QPoint over = f.ShowTextMagnified();
    QVERIFY(QDir(f.dir.path()).mkdir("folder"));
    const QByteArray old = "an earlier file";
    {
      QFile kept(f.dir.filePath("kept.png"));
      QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write(old) == old.size());
    }
    constexpr rlim_t kLimit = 256;
    if (limited) {
      // The picture takes more than the limit.
      QBuffer png;
      png.open(QIODevice::WriteOnly);
      QVERIFY(f.Picture(1002)->Picture().save(&png, "png") && png.size() > qint64{kLimit});
    }
    f.nextPicture = f.dir.filePath(name);
    {
      struct Limit {
        rlimit before{};
        void (*handler)(int) = SIG_DFL;
        bool on = false;
        void Set(rlim_t bytes) {
          getrlimit(RLIMIT_FSIZE, &before);
          // A write past the limit then fails with EFBIG instead of ending
          // the process.
          handler = std::signal(SIGXFSZ, SIG_IGN);
          rlimit limit = before;
          limit.rlim_cur = bytes;
          on = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        }
        ~Limit() {
          if (!on) return;
          setrlimit(RLIMIT_FSIZE, &before);
          std::signal(SIGXFSZ, handler);
        }
      } limit;
      if (limited) {
        limit.Set(kLimit);
        QVERIFY(limit.on);
      }
      QCOMPARE(f.RightClickMenu(over, Qt::Key_S), kDisplayMenu);
    }
    QCOMPARE(f.messages.size(), 1);
    QVERIFY2(f.messages[0].startsWith("Error Info: 画像を保存できませんでした。\n" + f.nextPicture + "\n") &&
                 f.messages[0].size() > f.messages[0].lastIndexOf('\n') + 1,
             qPrintable(f.messages[0]));
    // Only what was there before.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"folder", "kept.png"}));
    QVERIFY(QFileInfo(f.dir.filePath("folder")).isDir());
    QFile kept(f.dir.filePath("kept.png"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), old);
  }

  // A caption of several lines was lost through an option file: Save wrote
  // it, but Load and start-up read nothing from its lines. Both lines come
  // back now, in the text box and on the display.
  void captionOfSeveralLinesThroughAFile_data() {
    QTest::addColumn<bool>("startUp");
    QTest::newRow("Load") << false;
    QTest::newRow("start-up") << true;
  }

  void captionOfSeveralLinesThroughAFile() {
    QFETCH(bool, startUp);
    Fixture f;
    f.Type("AAA");
    f.CtrlEnter();
    f.Type("BBB");
    f.nextFile = f.dir.filePath("lines.dat");
    f.Click(1013);
    std::ifstream in(f.nextFile.toStdString(), std::ios::binary);
    const std::string written(std::istreambuf_iterator<char>(in), {});
    QVERIFY2(written.starts_with("<caption>=\"AAA\r\r\nBBB\"\r\n<fontface>="), written.c_str());
    std::unique_ptr<Fixture> again;
    Fixture* shown = &f;
    if (startUp) {
      again = std::make_unique<Fixture>(written);
      shown = again.get();
    } else {
      f.Click(1021);  // the text box emptied
      f.Type("other");
      f.Key(Qt::Key_Return);
      f.Click(1015);
    }
    QCOMPARE(shown->Text()->toPlainText(), QString("AAA\nBBB"));
    QCOMPARE(shown->Display().m_strText, std::string("AAA\r\nBBB"));
  }

  // The frame above the display kept the face of the last choice in the
  // list after Load and Default; it names the face in use, as a choice in
  // the list does.
  void frameNamesTheFaceAfterLoadAndDefault_data() {
    QTest::addColumn<bool>("load");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("face");  // empty: the list's first
    QTest::newRow("Default without option.dat") << false << QByteArray() << QString();
    QTest::newRow("Default with option.dat") << false << QByteArray("<fontface>=\"IPAGothic\"\r\n")
                                             << QString("IPAゴシック");
    QTest::newRow("Load, a face by another of its names") << true << QByteArray("<fontface>=\"IPAMincho\"\r\n")
                                                          << QString("IPA明朝");
    // Not installed: fontconfig's best match (the tests' fonts: IPA Gothic).
    QTest::newRow("Load, a face not installed") << true << QByteArray("<fontface>=\"No Such Face\"\r\n")
                                                << QString("IPAゴシック");
    QTest::newRow("Load, no face") << true << QByteArray("<caption>=\"x\"\r\n") << QString();
  }

  void frameNamesTheFaceAfterLoadAndDefault() {
    QFETCH(bool, load);
    QFETCH(QByteArray, file);
    QFETCH(QString, face);
    Fixture f;
    QComboBox* fonts = f.Combo(1006);
    const QString expected = face.isEmpty() ? fonts->itemText(0) : face;
    auto title = [&](const QString& name) { return name + " (描画文字をダブルクリックすると WaterProof を作成します)"; };
    // Another face chosen with the keyboard first.
    const int other = fonts->findText(QStringLiteral("IPA P明朝"));
    QVERIFY(other > 0);
    f.Key(Qt::Key_F, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), fonts);
    for (int i = 0; i < other; ++i) f.Key(Qt::Key_Down);
    QCOMPARE(f.C<QGroupBox>(1023)->title(), title(QStringLiteral("IPA P明朝")));
    const QString path = f.dir.filePath(load ? "chosen.dat" : "option.dat");
    if (!file.isEmpty()) std::ofstream(path.toStdString(), std::ios::binary) << file.toStdString();
    f.nextFile = path;
    f.Click(load ? 1015 : 1014);
    QCOMPARE(fonts->currentText(), expected);
    QCOMPARE(QString::fromStdString(plat::cp932::ToUtf8(f.Display().GetFontFace())), expected);
    QCOMPARE(f.C<QGroupBox>(1023)->title(), title(expected));
  }

  // The magnified view kept the old pixels after a change by keyboard until
  // the mouse moved. After every redraw of the display it shows the new
  // pixels under the mouse.
  void magnifiedViewFollowsRedraws_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("anti-aliasing on") << "check box";
    QTest::newRow("type") << "type";
    QTest::newRow("text colour") << "colour";
  }

  void magnifiedViewFollowsRedraws() {
    QFETCH(QString, change);
    Fixture f;
    const QPoint over = f.ShowTextMagnified();
    const QPoint p = f.dlg->DisplayWidget()->mapFrom(f.dlg.get(), over);
    const plat::Bitmap& z = *f.dlg->Zoom()->Surface().backing();
    auto shown = [&] { return f.Magnifies(p); };
    QVERIFY(shown());
    const std::vector<plat::Pixel> before = Pixels(z);
    f.Key(Qt::Key_P, Qt::AltModifier);  // anti-aliasing on: TYPE III
    QTRY_VERIFY(f.C<QCheckBox>(1024)->isChecked());  // the mnemonic clicks it a moment later
    if (change == "type") {
      QTRY_VERIFY(shown());
      f.Key(Qt::Key_A, Qt::AltModifier);
      QCOMPARE(QApplication::focusWidget(), f.dlg->Control(1010));
      f.Key(Qt::Key_Home);  // TYPE I
      QCOMPARE(f.Display().m_nAntiType, 1);
    } else if (change == "colour") {
      QTRY_VERIFY(shown());
      f.Key(Qt::Key_T, Qt::AltModifier);
      QCOMPARE(QApplication::focusWidget(), f.dlg->Control(1008));
      f.Key(Qt::Key_Down);  // opens the palette
      auto* picker = f.C<CColourPickerXP>(1008);
      QTRY_VERIFY(picker->Popup());
      QWindow* palette = picker->Popup()->windowHandle();
      QTest::keyClick(palette, Qt::Key_Down);
      QTest::keyClick(palette, Qt::Key_Right);
      QTest::keyClick(palette, Qt::Key_Right);
      QTest::keyClick(palette, Qt::Key_Return);
      QVERIFY(f.Display().m_clrText != 0);
    }
    QTRY_VERIFY(shown());
    QVERIFY(Pixels(z) != before);
  }

  // The magnified view kept the pixels of a display changed from elsewhere
  // while the mouse was away from it: after Default, Load or a cell chosen
  // in the comparison view it shows the display's new pixels where it last
  // magnified them.
  void magnifiedViewFollowsChangesFromElsewhere_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("Default") << "Default";
    QTest::newRow("Load") << "Load";
    QTest::newRow("a cell of the comparison view") << "cell";
  }

  void magnifiedViewFollowsChangesFromElsewhere() {
    QFETCH(QString, change);
    Fixture f;
    const QPoint over = f.ShowTextMagnified();
    const QPoint p = f.dlg->DisplayWidget()->mapFrom(f.dlg.get(), over);
    const plat::Bitmap& z = *f.dlg->Zoom()->Surface().backing();
    auto shown = [&] { return f.Magnifies(p); };
    QVERIFY(shown());
    const std::vector<plat::Pixel> before = Pixels(z);
    QTest::mouseMove(f.Window(), f.At(1015));  // away from the display
    if (change == "cell") {
      QTest::keyClick(f.Window(), Qt::Key_H, Qt::ControlModifier);
      CCompareView* view = f.dlg->CompareView();
      QVERIFY(view);
      QVERIFY(QTest::qWaitForWindowExposed(view));
      QTRY_VERIFY_WITH_TIMEOUT(view->IsUpToDate(), 60000);
      CSheetCell* cell = view->Sheet()->Cell(1, 4);  // TYPE I at 36 points
      QVERIFY(cell);
      view->ScrollArea()->ensureWidgetVisible(cell);
      QTest::mouseClick(view->windowHandle(), Qt::LeftButton, {}, cell->mapTo(view, cell->rect().center()));
      QCOMPARE(f.Display().m_nFontSize, 360);
    } else {
      std::ofstream(f.dir.filePath("option.dat").toStdString(), std::ios::binary)
          << "<caption>=\"WWW\"\r\n<font-size>=\"480\"\r\n<text-color>=\"255\"\r\n";
      f.nextFile = f.dir.filePath("option.dat");
      f.Click(change == "Load" ? 1015 : 1014);
      QCOMPARE(f.Display().m_nFontSize, 480);
    }
    QTRY_VERIFY(shown());
    QVERIFY(Pixels(z) != before);
  }

  // One option file, one picture: satin-render draws a file as satin shows
  // it, started with it or after Load. satin-render started with another
  // face than satin for a record with no face; and it drew a file saved by
  // satin (which holds no ttf-antion) anti-aliased, where satin's start-up
  // draws it bilevel, as it does a file's hand-written ttf-antion.
  void fileDrawsAsSatinRenderDrawsIt_data() {
    QTest::addColumn<bool>("load");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("args");  // for satin-render, beside the file
    QTest::newRow("start-up, no face") << false << QByteArray("<caption>=\"Satin いろは\"\r\n<ttf-antion>=\"0\"\r\n") << QString();
    // Load takes the file's ttf-antion; satin-render is told it.
    QTest::newRow("Load, TYPE III") << true
                                    << QByteArray("<caption>=\"Satin いろは\r\n2\"\r\n<ttf-antion>=\"1\"\r\n"
                                                  "<anti-type>=\"3\"\r\n<over-type>=\"3\"\r\n")
                                    << QString("--ttf-antion=1");
    COptionItem saved;
    saved.m_strCaption = std::string("Satin いろは");
    saved.m_strFontFace = "IPAGothic";
    saved.m_nAntiType = 3;
    saved.m_nOverType = 5;
    QTemporaryDir dir;
    const std::string path = dir.filePath("saved.dat").toStdString();
    QVERIFY(SaveOptionFile(path, saved));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    QVERIFY(bytes.find("ttf-antion") == std::string::npos);
    QTest::newRow("start-up, saved TYPE III 64x") << false << QByteArray::fromStdString(plat::cp932::ToUtf8(bytes)) << QString();
    QTest::newRow("start-up, hand-written ttf-antion and passes")
        << false
        << QByteArray("<caption>=\"Satin いろは\"\r\n<fontface>=\"IPAGothic\"\r\n<anti-type>=\"1\"\r\n"
                      "<ttf-antion>=\"1\"\r\n<abst-range>=\"3\"\r\n")
        << QString();
  }

  void fileDrawsAsSatinRenderDrawsIt() {
    QFETCH(bool, load);
    QFETCH(QByteArray, file);
    QFETCH(QString, args);
    const std::string bytes = plat::cp932::FromUtf8(file.toStdString());
    QTemporaryDir dir;
    const QString path = dir.filePath("file.dat");
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
    std::unique_ptr<Fixture> f = load ? std::make_unique<Fixture>() : std::make_unique<Fixture>(bytes);
    if (load) {
      f->nextFile = path;
      f->Click(1015);
    }
    if (bytes.find("<fontface>") == std::string::npos)
      QCOMPARE(f->Display().GetFontFace(), plat::cp932::FromUtf8(f->Combo(1006)->itemText(0).toStdString()));
    const plat::Bitmap& shown = *f->Display().backing();
    const QString out = dir.filePath("out.ppm");
    const QString command = QStringLiteral("%1 %2 %3 --size %4x%5 -o %6").arg(SATIN_RENDER, path, args).arg(shown.width()).arg(shown.height()).arg(out);
    QCOMPARE(std::system(command.toLocal8Bit().constData()), 0);
    std::ifstream in(out.toStdString(), std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    QCOMPARE(magic, std::string("P6"));
    QCOMPARE(w, shown.width());
    QCOMPARE(h, shown.height());
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    QVERIFY(in);
    int differing = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned char* c = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
        differing += shown.row(y)[x] != (plat::Pixel{c[0]} << 16 | plat::Pixel{c[1]} << 8 | c[2]);
      }
    QCOMPARE(differing, 0);
  }

  // The drop-down lists showed 4 or 5 rows of their 24 fonts or 67 sizes.
  // Every list, opened from the keyboard, shows at least 10 rows (all of a
  // shorter one).
  void listsShowTenRows_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("mnemonic");
    for (auto [id, key] : {std::pair{1006, Qt::Key_F}, {1007, Qt::Key_L}, {1010, Qt::Key_A}, {1011, Qt::Key_N},
                           {1012, Qt::Key_R}, {1022, Qt::Key_M}, {1025, Qt::Key_K}, {1017, Qt::Key_W}})
      QTest::addRow("%d", id) << id << int(key);
  }

  void listsShowTenRows() {
    QFETCH(int, id);
    QFETCH(int, mnemonic);
    // The anti-alias lists enabled: TYPE I, or TYPE III for the factor.
    COptionItem start;
    start.m_nAntiType = id == 1022 ? 3 : 1;
    Fixture f({}, start);
    f.Key(Qt::Key_P, Qt::AltModifier);
    QTRY_VERIFY(f.C<QCheckBox>(1024)->isChecked());  // the mnemonic clicks it a moment later
    if (id == 1025) f.dlg->Control(1025)->setEnabled(true);  // only the stroke font enables it
    QComboBox* list = f.Combo(id);
    QVERIFY(list->isEnabled());
    f.Key(Qt::Key(mnemonic), Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), list);
    f.Key(Qt::Key_F4);
    QAbstractItemView* view = list->view();
    auto rows = [&] {
      int shown = 0;
      for (int i = 0; i < list->count(); ++i) {
        const QRect row = view->visualRect(list->model()->index(i, 0));
        shown += row.top() >= 0 && row.bottom() < view->viewport()->height();
      }
      return shown;
    };
    QTRY_VERIFY(view->isVisible());
    QTRY_VERIFY2(rows() >= std::min(10, list->count()), qPrintable(QString("%1 rows of %2").arg(rows()).arg(list->count())));
    QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(!view->isVisible());
  }

  void fontSelectionRetitlesTheFrame() {
    Fixture f;
    QComboBox* fonts = f.Combo(1006);
    const int last = fonts->count() - 1;
    f.Choose(1006, last);
    QVERIFY(f.dlg->findChild<QGroupBox*>() != nullptr);
    QCOMPARE(f.Display().GetFontFace(), plat::cp932::FromUtf8(fonts->itemText(last).toStdString()));
  }
};

QTEST_MAIN(VelourDlgTest)
#include "velour_dlg_test.moc"
