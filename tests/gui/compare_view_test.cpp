// The comparison view: opened from the display's menu, it shows the contact
// sheet satin-render --sheet makes of the display's settings, follows the
// dialog, and sets a chosen cell's settings in the dialog.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include <QWheelEvent>

#include "app/cell_magnifier.h"
#include "app/compare_view.h"
#include "app/sheet_worker.h"
#include "controls/zoom_box.h"
#include "render/magnify.h"
#include "app/velour_dlg.h"
#include "controls/window_widget.h"
#include "picture_menu_util.h"
#include "platform/cp932.h"
#include "platform/font.h"
#include "settings/apply_option.h"
#include "settings/option_file.h"
#include "settings/sheet_option.h"
#include "strokefont/glyph_set.h"

namespace {

// Long enough for a sheet under the sanitizers on a busy machine.
constexpr int kSheetTimeout = 240000;

const QString kOpenItem = QStringLiteral("比較表示...(&H)\tCtrl+H");


COptionItem Start() {
  COptionItem o;
  o.m_strCaption = std::string("いろはAb\r\n二行目");
  o.m_strFontFace = "IPAGothic";
  o.m_nFontSize = 160;
  return o;
}

// Where two images differ; empty when they are the same, pixel for pixel.
QString Difference(const QImage& image, const plat::Bitmap& bm) {
  if (image.size() != QSize(bm.width(), bm.height()))
    return QStringLiteral("image %1x%2, sheet %3x%4").arg(image.width()).arg(image.height()).arg(bm.width()).arg(bm.height());
  for (int y = 0; y < bm.height(); ++y)
    for (int x = 0; x < bm.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFFu) != (bm.row(y)[x] & 0xFFFFFFu))
        return QStringLiteral("pixel %1,%2").arg(x).arg(y);
  return {};
}

QString Difference(const plat::Bitmap& a, const plat::Bitmap& b) {
  if (a.width() != b.width() || a.height() != b.height()) return QStringLiteral("sizes differ");
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.row(y)[x] != b.row(y)[x]) return QStringLiteral("pixel %1,%2").arg(x).arg(y);
  return {};
}

// What the sheet widget shows of a rectangle of the sheet as shown (device
// pixels, here one to a logical one).
QImage Grabbed(CSheetWidget* sheet, const plat::RECT& r) {
  return sheet->grab(QRect(r.left, r.top, r.Width(), r.Height())).toImage().convertToFormat(QImage::Format_RGB32);
}

// A cell's display of the sheet as drawn, alone.
std::unique_ptr<plat::Bitmap> DisplayOf(const plat::Bitmap& sheet, const plat::RECT& d) {
  auto out = plat::Bitmap::Create(d.Width(), d.Height());
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x) out->row(y)[x] = sheet.row(d.top + y)[d.left + x];
  return out;
}

}  // namespace

class CompareViewTest : public QObject {
  Q_OBJECT

  // The dialog with a record of its own; input goes to its window, or to
  // the view's window, as the window system sends it.
  struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<CVelourDlg> dlg;
    QString nextPicture;
    std::function<QString(const QString&)> realChoosePictureFile;  // Qt's file dialog
    explicit Fixture(const COptionItem& start = Start()) {
      dlg = std::make_unique<CVelourDlg>(nullptr, dir.path().toStdString(), start);
      dlg->showMessage = [](const QString& text, const QString&) { qWarning("message: %s", qPrintable(text)); };
      realChoosePictureFile = dlg->choosePictureFile;
      dlg->choosePictureFile = [this](const QString&) { return nextPicture; };
      dlg->show();
      dlg->activateWindow();
      (void)QTest::qWaitForWindowActive(dlg.get());
    }
    QWindow* Window() const { return dlg->windowHandle(); }
    CCompareView* View() const { return dlg->CompareView(); }
    QWindow* ViewWindow() const { return View()->windowHandle(); }
    QComboBox* Combo(int id) const { return qobject_cast<QComboBox*>(dlg->Control(id)); }
    void Key(QWindow* w, Qt::Key key, Qt::KeyboardModifiers m = {}) { QTest::keyClick(w, key, m); }
    void Type(QWindow* w, const QString& text) {
      for (QChar c : text) QTest::keyClick(w, c.toLatin1());
    }
    QPoint InDialog(int id, QPoint p = {-1, -1}) const {
      QWidget* w = dlg->Control(id);
      return w->mapTo(dlg.get(), p.x() < 0 ? w->rect().center() : p);
    }
    // Opens the view with Ctrl+H in the dialog.
    void Open() {
      Key(Window(), Qt::Key_H, Qt::ControlModifier);
      QVERIFY(View());
      QVERIFY(QTest::qWaitForWindowExposed(View()));
    }
    // Sizes typed into the view's box, then Enter.
    void Sizes(const QString& text) {
      View()->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(View()));
      Key(ViewWindow(), Qt::Key_S, Qt::AltModifier);
      QCOMPARE(QApplication::focusWidget(), View()->SizesBox());
      Key(ViewWindow(), Qt::Key_A, Qt::ControlModifier);
      Type(ViewWindow(), text);
      Key(ViewWindow(), Qt::Key_Return);
    }
    bool WaitUpToDate() const { return QTest::qWaitFor([&] { return View()->IsUpToDate(); }, kSheetTimeout); }
    // A cell's middle in the view's window.
    QPoint InView(int row, int column) const {
      CSheetCell* cell = View()->Sheet()->Cell(row, column);
      View()->ScrollArea()->ensureWidgetVisible(cell);
      return cell->mapTo(View(), cell->rect().center());
    }
    // The row of a label ("TYPE III 16x").
    int Row(const std::string& label) const {
      const auto& rows = View()->Sheet()->Content().rows;
      for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].label == label) return static_cast<int>(r);
      return -1;
    }
  };

  // The sheet of the view's request as satin-render draws it.
  static QImage CommandLineSheet(const CLiveSheet::Request& request, const QString& folder) {
    const QString option = folder + "/sheet.dat", png = folder + "/sheet.png";
    if (!SaveOptionFile(option.toStdString(), request.option)) return {};
    QStringList sizes;
    for (int s : request.sizes) sizes << QString::number(s);
    QProcess render;
    render.start(QStringLiteral(SATIN_RENDER),
                 {option, "--sheet", "--sizes", sizes.join(','), "--dpi", QString::number(plat::ScreenDpiY()),
                  "--stroke-font", SATIN_GLYPH_SET_FILE, "-o", png});
    if (!render.waitForFinished(kSheetTimeout) || render.exitCode() != 0) {
      qWarning("satin-render: %s", render.readAllStandardError().constData());
      return {};
    }
    return QImage(png, "png");
  }

 private slots:
  void initTestCase() {
    SetGlyphSetPath(SATIN_GLYPH_SET_FILE);
    QVERIFY2(DefaultGlyphSet(), GlyphSetError().c_str());
  }

  // Start-up makes nothing of the view.
  void nothingIsMadeBeforeItOpens() {
    Fixture f;
    QVERIFY(!f.dlg->CompareView());
    QVERIFY(f.dlg->findChildren<CCompareView*>().isEmpty());
    QVERIFY(f.dlg->findChildren<CSheetWorker*>().isEmpty());
  }

  // The view opens from the display's menu (by the mouse or the menu key)
  // and by its key anywhere in the dialog; it is a window of its own that
  // leaves the dialog usable.
  void opensFromTheMenu_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("right click on the display") << "click";
    QTest::newRow("menu key on the display") << "menu key";
    QTest::newRow("Ctrl+H in the text box") << "key";
  }

  void opensFromTheMenu() {
    QFETCH(QString, how);
    Fixture f;
    if (how == "key") {
      QCOMPARE(QApplication::focusWidget(), f.dlg->TextBox());
      f.Key(f.Window(), Qt::Key_H, Qt::ControlModifier);
    } else {
      const QStringList items = pictures::InMenu(
          [&] {
            if (how == "click") {
              QTest::mouseClick(f.Window(), Qt::RightButton, {}, f.InDialog(1002));
            } else {
              QTest::mouseClick(f.Window(), Qt::LeftButton, {}, f.InDialog(1002));
              f.Key(f.Window(), Qt::Key_Menu);
            }
          },
          Qt::Key_H);
      QCOMPARE(items.last(), kOpenItem);
    }
    QVERIFY(f.View());
    QVERIFY(QTest::qWaitForWindowExposed(f.View()));
    QVERIFY(f.View()->isWindow());
    QCOMPARE(f.ViewWindow()->modality(), Qt::NonModal);
    QCOMPARE(f.View()->windowTitle(), QString("比較表示"));
    QVERIFY(f.WaitUpToDate());
    QVERIFY(f.View()->Sheet()->Image());
    // Opening it again shows the same view.
    CCompareView* view = f.View();
    f.dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.dlg.get()));
    f.Key(f.Window(), Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(f.View(), view);
    QCOMPARE(f.dlg->findChildren<CCompareView*>().size(), 1);
  }

  // Cell for cell, the view shows what satin-render --sheet makes of the
  // same settings, the stroke font's row included, with every cell named
  // for its mode, size and score.
  void cellsAreTheCommandLinesSheet() {
    Fixture f;
    f.Open();
    f.Sizes("9, 14");
    QVERIFY(f.WaitUpToDate());
    const CLiveSheet::Request& request = f.View()->Requested();
    QCOMPARE(request.sizes, (std::vector<int>{9, 14}));
    QCOMPARE(request.option.m_strCaption, std::string("いろはAb"));
    QCOMPARE(f.View()->SizesBox()->text(), QString("9, 14"));
    const QImage expected = CommandLineSheet(request, f.dir.path());
    QVERIFY(!expected.isNull());
    const QString difference = Difference(expected, *f.View()->Sheet()->Image());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    const ContactSheetContent& content = f.View()->Sheet()->Content();
    QCOMPARE(content.rows.back().label, std::string("stroke font 8x"));
    QCOMPARE(f.View()->Sheet()->Cells().size(), content.rows.size() * 2);
    // The scores are the command line's too.
    const ContactSheetContent again = SheetContent(request.option, request.sizes);
    std::vector<std::string> scores;
    RenderContactSheet(again, LayoutContactSheet(again), SheetCellApplier(request.option, again.text),
                       [&](int, int, const SheetCell& cell) { scores.push_back(SheetLabelScore(cell.score)); });
    for (CSheetCell* cell : f.View()->Sheet()->Cells()) {
      QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(cell);
      QVERIFY(spoken);
      QCOMPARE(spoken->role(), QAccessible::Button);
      const std::size_t r = static_cast<std::size_t>(cell->Row()), c = static_cast<std::size_t>(cell->Column());
      const QString name = QString::fromStdString(content.rows[r].label + " " +
                                                  std::to_string(content.sizes[c]) + "pt, " + scores[r * 2 + c]);
      QCOMPARE(spoken->text(QAccessible::Name), name);
    }
  }

  // A setting changed in the dialog reaches the view: it draws the sheet of
  // the display's new settings.
  void followsTheDialog_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("text") << "text";
    QTest::newRow("threshold") << "threshold";
    QTest::newRow("blend level") << "blend";
    QTest::newRow("face") << "face";
  }

  void followsTheDialog() {
    QFETCH(QString, change);
    Fixture f;
    f.Open();
    f.Sizes("10");
    QVERIFY(f.WaitUpToDate());
    const CLiveSheet::Request before = f.View()->Requested();
    f.dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.dlg.get()));
    if (change == "text") {
      f.Key(f.Window(), Qt::Key_E, Qt::AltModifier);
      f.Key(f.Window(), Qt::Key_Home, Qt::ControlModifier);
      f.Type(f.Window(), "Z");
      f.Key(f.Window(), Qt::Key_Return);
    } else if (change == "face") {
      f.Key(f.Window(), Qt::Key_F, Qt::AltModifier);
      f.Key(f.Window(), f.Combo(1006)->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
    } else {
      // TYPE I, then the list or the slider from the keyboard. The check
      // box's key clicks it a moment later.
      f.Key(f.Window(), Qt::Key_P, Qt::AltModifier);
      QTRY_VERIFY(f.dlg->Display().m_nAntiType != 99);
      f.Key(f.Window(), Qt::Key_A, Qt::AltModifier);
      f.Key(f.Window(), Qt::Key_Home);
      QCOMPARE(f.dlg->Display().m_nAntiType, 1);
      if (change == "threshold") {
        f.Key(f.Window(), Qt::Key_N, Qt::AltModifier);
        f.Key(f.Window(), Qt::Key_Down);
      } else {
        f.dlg->Control(1016)->setFocus();
        f.Key(f.Window(), Qt::Key_Home);
      }
    }
    QTRY_VERIFY(!(f.View()->Requested() == before));
    QVERIFY(f.WaitUpToDate());
    const CLiveSheet::Request& now = f.View()->Requested();
    if (change == "text") QCOMPARE(now.option.m_strCaption, "Z" + std::string("いろはAb"));
    if (change == "threshold") QCOMPARE(now.option.m_nSikiiLevel, 0x25000);
    if (change == "blend") QCOMPARE(now.option.m_nGraLevel, 1);
    if (change == "face") QVERIFY(now.option.m_strFontFace != before.option.m_strFontFace);
    // What the display shows, drawn afresh.
    const ContactSheetContent content = SheetContent(now.option, now.sizes);
    const auto fresh = RenderContactSheet(content, LayoutContactSheet(content), SheetCellApplier(now.option, content.text));
    QVERIFY(fresh);
    const QString difference = Difference(*fresh, *f.View()->Sheet()->Image());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
  }

  // A click on a cell, or Enter on it after the arrow keys, sets its mode,
  // factor and size in the dialog, which draws it.
  void choosingACellSetsTheDialog_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("keys");
    QTest::addColumn<bool>("antialiased");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("factor");
    QTest::newRow("click TYPE III 32x at 14") << "TYPE III 32x" << 1 << false << true << "TYPE III" << "32倍";
    QTest::newRow("click plain at 9") << "plain" << 0 << false << false << "TYPE III" << "８倍";
    QTest::newRow("keys to TYPE II at 14") << "TYPE II" << 1 << true << true << "TYPE II" << "８倍";
    QTest::newRow("click the stroke font at 14") << "stroke font 8x" << 1 << false << true << "TYPE III" << "８倍";
  }

  void choosingACellSetsTheDialog() {
    QFETCH(QString, label);
    QFETCH(int, column);
    QFETCH(bool, keys);
    QFETCH(bool, antialiased);
    QFETCH(QString, type);
    QFETCH(QString, factor);
    Fixture f;
    f.Open();
    f.Sizes("9,14");
    QVERIFY(f.WaitUpToDate());
    const int row = f.Row(label.toStdString());
    QVERIFY(row >= 0);
    // The settings the sheet was drawn with: the display's, before.
    COptionItem before = f.View()->Requested().option;
    before.m_strCaption = Start().m_strCaption;
    if (keys) {
      // Into the grid with Tab, at its first cell, then the arrows.
      f.Key(f.ViewWindow(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), f.View()->Sheet()->Cell(0, 0));
      for (int r = 0; r < row; ++r) f.Key(f.ViewWindow(), Qt::Key_Down);
      for (int c = 0; c < column; ++c) f.Key(f.ViewWindow(), Qt::Key_Right);
      f.Key(f.ViewWindow(), Qt::Key_Right);  // the last column: it stays
      QCOMPARE(QApplication::focusWidget(), f.View()->Sheet()->Cell(row, column));
      f.Key(f.ViewWindow(), Qt::Key_Return);
    } else {
      QTest::mouseClick(f.ViewWindow(), Qt::LeftButton, {}, f.InView(row, column));
    }
    const int points = column == 0 ? 9 : 14;
    QCOMPARE(f.Combo(1007)->currentText(), QString::asprintf("%02dpoint", points));
    QCOMPARE(qobject_cast<QCheckBox*>(f.dlg->Control(1024))->isChecked(), antialiased);
    QCOMPARE(f.Combo(1010)->currentText(), type);
    QCOMPARE(f.Combo(1022)->currentText(), factor);
    const bool stroke = label.startsWith("stroke");
    QCOMPARE(f.dlg->Display().m_bStrokeFont != 0, stroke);
    QCOMPARE(f.dlg->Display().m_nFontSize, points * 10);
    QCOMPARE(f.dlg->Display().m_nAntiType, antialiased ? f.Combo(1010)->currentIndex() + 1 : 99);
    QCOMPARE(f.Combo(1025)->isEnabled(), stroke);  // the dialog's own rules
    // The keyboard stays on the cell.
    QTRY_COMPARE(QApplication::focusWidget(), f.View()->Sheet()->Cell(row, column));
    // The dialog's display is the cell's: the same pixels as a display of
    // the cell's settings.
    const COptionItem cell = SheetCellOption(before, f.View()->Sheet()->Content().rows[static_cast<std::size_t>(row)], points);
    CAAStatic alone;
    const plat::Bitmap& shown = *f.dlg->Display().backing();
    QVERIFY(alone.PreSubclassWindow(shown.width(), shown.height()));
    {
      plat::ClientDC dc(&alone);
      dc.FillSolidRect(alone.GetClientRect(), cell.m_clrBack);
    }
    ApplyOptionToDisplay(cell, alone);
    const QString difference = Difference(*alone.backing(), shown);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
  }

  // The sheet's menu copies it to the clipboard and saves it as a PNG file,
  // pixel for pixel; Ctrl+C on a cell copies it too.
  void menuCopiesAndSavesTheSheet_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("copy") << "copy";
    QTest::newRow("save") << "save";
    QTest::newRow("Ctrl+C") << "ctrl+c";
  }

  void menuCopiesAndSavesTheSheet() {
    QFETCH(QString, how);
    Fixture f;
    f.Open();
    f.Sizes("9");
    QVERIFY(f.WaitUpToDate());
    QApplication::clipboard()->setText(QStringLiteral("before"));
    f.nextPicture = f.dir.filePath("sheet.png");
    if (how == "ctrl+c") {
      f.Key(f.ViewWindow(), Qt::Key_Tab);  // from the sizes to the grid
      QCOMPARE(QApplication::focusWidget(), f.View()->Sheet()->Cell(0, 0));
      f.Key(f.ViewWindow(), Qt::Key_C, Qt::ControlModifier);
    } else {
      const QStringList items = pictures::InMenu(
          [&] { QTest::mouseClick(f.ViewWindow(), Qt::RightButton, {}, f.InView(1, 0)); },
          how == "save" ? Qt::Key_S : Qt::Key_C);
      QCOMPARE(items, (QStringList{"コピー(&C)\tCtrl+C", "画像として保存...(&S)"}));
    }
    const QImage picture = how == "save" ? QImage(f.nextPicture, "png") : QApplication::clipboard()->image();
    QVERIFY2(!picture.isNull(), "nothing copied or saved");
    const QString difference = Difference(picture, *f.View()->Sheet()->Image());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
  }

  // Saving the sheet asks for the file over the view, not over the dialog
  // behind it.
  void saveAsksOverTheView() {
    Fixture f;
    QTemporaryDir pictures;
    f.Open();
    f.Sizes("9");
    QVERIFY(f.WaitUpToDate());
    f.dlg->choosePictureFile = [&](const QString&) {
      return f.realChoosePictureFile(pictures.filePath("sheet.png"));
    };
    QWidget* owner = nullptr;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      poll.stop();
      owner = dialog->parentWidget();
      QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
    });
    poll.start();
    pictures::InMenu([&] { QTest::mouseClick(f.ViewWindow(), Qt::RightButton, {}, f.InView(0, 0)); }, Qt::Key_S);
    QCOMPARE(owner, static_cast<QWidget*>(f.View()));
    const QString difference = Difference(QImage(pictures.filePath("sheet.png"), "png"), *f.View()->Sheet()->Image());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
  }

  // The view opens no larger than the screen, and scrolls a larger sheet;
  // a small sheet is shown whole.
  void fitsTheScreenAndScrolls() {
    Fixture f;
    f.Open();
    f.Sizes("48, 60, 72");
    QVERIFY(f.WaitUpToDate());
    const QRect room = f.View()->screen()->availableGeometry();
    QVERIFY(f.View()->width() <= room.width() && f.View()->height() <= room.height());
    QScrollArea* scroll = f.View()->ScrollArea();
    QVERIFY(f.View()->Sheet()->width() > scroll->viewport()->width() ||
            f.View()->Sheet()->height() > scroll->viewport()->height());
    QVERIFY(scroll->horizontalScrollBar()->maximum() > 0 || scroll->verticalScrollBar()->maximum() > 0);
    // The arrow keys bring the cell they reach into sight.
    f.Key(f.ViewWindow(), Qt::Key_Tab);
    const int last = static_cast<int>(f.View()->Sheet()->Content().rows.size()) - 1;
    for (int i = 0; i < last; ++i) f.Key(f.ViewWindow(), Qt::Key_Down);
    for (int i = 0; i < 2; ++i) f.Key(f.ViewWindow(), Qt::Key_Right);
    CSheetCell* cell = f.View()->Sheet()->Cell(last, 2);
    QCOMPARE(QApplication::focusWidget(), cell);
    const QRect seen(cell->mapTo(scroll->viewport(), QPoint(0, 0)), cell->size());
    QVERIFY(scroll->viewport()->rect().intersects(seen));

    Fixture small;
    small.Open();
    small.Sizes("9");
    QVERIFY(small.WaitUpToDate());
    QVERIFY(small.View()->Sheet()->height() <= small.View()->ScrollArea()->viewport()->height() ||
            small.View()->Sheet()->height() > room.height() / 2);
  }

  // Sizes the view cannot draw are refused with a word why; the sheet
  // stays as it was.
  void sizesBoxRefusesWhatItCannotDraw_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("too small") << "5, 9";
    QTest::newRow("too large") << "73";
    QTest::newRow("not a number") << "nine";
    QTest::newRow("nothing") << ",";
  }

  void sizesBoxRefusesWhatItCannotDraw() {
    QFETCH(QString, typed);
    Fixture f;
    f.Open();
    f.Sizes("9");
    QVERIFY(f.WaitUpToDate());
    f.Sizes(typed);
    QVERIFY(f.View()->Status()->text().contains("6 から 72"));
    QCOMPARE(f.View()->Requested().sizes, std::vector<int>{9});
    QCOMPARE(f.View()->SizesBox()->text(), typed);
  }

  // A first line too long for a sheet: the view says so instead.
  void tooLargeASheetIsSaid() {
    COptionItem start = Start();
    start.m_strCaption = std::string(600, 'M');
    Fixture f(start);
    f.Open();
    f.Sizes("72");
    QVERIFY(f.WaitUpToDate());
    QVERIFY(!f.View()->Sheet()->Image());
    QVERIFY(f.View()->Sheet()->Cells().empty());
    QVERIFY2(f.View()->Status()->text().contains("大きすぎます"), qPrintable(f.View()->Status()->text()));
  }

  // Requests one after another: only sheets of the request that is the
  // newest when they arrive come back; those of requests made stale before
  // they were done are stopped or dropped.
  void staleSheetsAreDropped() {
    CSheetWorker worker;
    std::vector<quint64> arrived;
    connect(&worker, &CSheetWorker::sheetReady, this, [&](const std::shared_ptr<CSheetWorker::Sheet>& sheet) {
      QCOMPARE(sheet->generation, worker.Generation());
      arrived.push_back(sheet->generation);
    });
    // Made stale at once: nothing of them comes back.
    quint64 newest = 0;
    for (int i = 0; i < 5; ++i) newest = worker.Request(CLiveSheet::Request{Start(), {9 + i, 20}});
    QVERIFY(QTest::qWaitFor([&] { return !arrived.empty() && arrived.back() == newest; }, kSheetTimeout));
    QTest::qWait(100);
    for (quint64 g : arrived) QCOMPARE(g, newest);
    // Made stale while being drawn.
    for (int i = 0; i < 5; ++i) {
      newest = worker.Request(CLiveSheet::Request{Start(), {9, 10 + i, 30}});
      QTest::qWait(5);
    }
    QVERIFY(QTest::qWaitFor([&] { return arrived.back() == newest; }, kSheetTimeout));
  }


  // The zoom level from its box (Alt+Z and the arrow keys), Ctrl+plus and
  // Ctrl+minus in the window, and Ctrl with the wheel over the sheet: every
  // display pixel becomes a square of its cell's pixel, with the grid from
  // 6 on; the labels keep their size.
  void zoomLevelsMagnifyTheCells_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("zoom");
    QTest::newRow("the box's arrows") << "box" << 3;
    QTest::newRow("Ctrl+plus") << "plus" << 6;
    QTest::newRow("Ctrl+wheel") << "wheel" << 4;
    QTest::newRow("Ctrl+plus to the top, Ctrl+minus back") << "minus" << 14;
  }

  void zoomLevelsMagnifyTheCells() {
    QFETCH(QString, how);
    QFETCH(int, zoom);
    Fixture f;
    f.Open();
    f.Sizes("9");
    QVERIFY(f.WaitUpToDate());
    CSheetWidget* sheet = f.View()->Sheet();
    QCOMPARE(f.View()->ZoomBox()->value(), 1);
    if (how == "box") {
      f.Key(f.ViewWindow(), Qt::Key_Z, Qt::AltModifier);
      QCOMPARE(QApplication::focusWidget(), f.View()->ZoomBox());
      for (int i = 1; i < zoom; ++i) f.Key(f.ViewWindow(), Qt::Key_Up);
    } else if (how == "plus") {
      for (int i = 1; i < zoom; ++i) f.Key(f.ViewWindow(), Qt::Key_Plus, Qt::ControlModifier);
    } else if (how == "minus") {
      for (int i = 0; i < 20; ++i) f.Key(f.ViewWindow(), Qt::Key_Plus, Qt::ControlModifier);
      QCOMPARE(f.View()->ZoomBox()->value(), kMaxZoom);
      for (int i = zoom; i < kMaxZoom; ++i) f.Key(f.ViewWindow(), Qt::Key_Minus, Qt::ControlModifier);
    } else {
      // The wheel as the window system hands it over: to the view's window,
      // over a cell.
      for (int i = 1; i < zoom; ++i) {
        const QPointF at = f.InView(5, 0);
        QWheelEvent wheel(at, f.View()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(f.ViewWindow(), &wheel);
      }
    }
    QCOMPARE(f.View()->ZoomBox()->value(), zoom);
    const ContactSheetLayout& drawn = sheet->Layout();
    QCOMPARE(sheet->Shown(), ZoomedLayout(drawn, zoom));
    QCOMPARE(sheet->size(), QSize(static_cast<int>(sheet->Shown().width), static_cast<int>(sheet->Shown().height)));
    const plat::Bitmap& image = *sheet->Image();
    for (std::size_t r : {std::size_t{0}, std::size_t{5}}) {
      const plat::RECT from = drawn.Display(r, 0), to = sheet->Shown().Display(r, 0);
      // The text's first rows: a band of the display's top.
      const plat::RECT band{to.left, to.top, to.right, to.top + std::min(to.Height(), 12 * zoom)};
      const QImage shown = Grabbed(sheet, band);
      for (int y = 0; y < band.Height(); ++y)
        for (int x = 0; x < band.Width(); ++x) {
          plat::Pixel p = image.row(from.top + y / zoom)[from.left + x / zoom];
          if (zoom >= kGridZoom && (x % zoom == 0 || y % zoom == 0)) p = GridPixel(p);
          QCOMPARE(shown.pixel(x, y) & 0xFFFFFFu, p);
        }
      // The label as drawn, one to one.
      const plat::RECT a = drawn.Label(r, 0), b = sheet->Shown().Label(r, 0);
      const QImage label = Grabbed(sheet, plat::RECT{b.left, b.top, b.left + a.Width(), b.top + 2 * a.Height() / 3});
      for (int y = 0; y < label.height(); ++y)
        for (int x = 0; x < label.width(); ++x) QCOMPARE(label.pixel(x, y) & 0xFFFFFFu, image.row(a.top + y)[a.left + x]);
    }
    // Copied as shown, without the times.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    pictures::InMenu([&] { QTest::mouseClick(f.ViewWindow(), Qt::RightButton, {}, f.InView(1, 0)); }, Qt::Key_C);
    const auto whole = PresentWholeSheet(sheet->Pictures(), sheet->View());
    QVERIFY(whole);
    const QString difference = Difference(QApplication::clipboard()->image(), *whole);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
  }

  // The heat map against the ideal: each display pixel HeatPixel of the
  // cell's pixel and its ideal's, the ideal being the one its display has
  // (IdealImage); against another row: of the cell and that row's cell of
  // its size, the row's own cells white.
  void heatMapsShowWhereTheErrorLies() {
    Fixture f;
    f.Open();
    f.Sizes("12");
    QVERIFY(f.WaitUpToDate());
    CSheetWidget* sheet = f.View()->Sheet();
    const ContactSheetLayout& layout = sheet->Layout();
    const ContactSheetContent& content = sheet->Content();
    const plat::Bitmap& image = *sheet->Image();
    f.Key(f.ViewWindow(), Qt::Key_D, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), f.View()->PictureBox());
    f.Key(f.ViewWindow(), Qt::Key_Down);  // 理想との差
    QCOMPARE(sheet->View().picture, SheetPicture::kFromIdeal);
    const COptionItem option = f.View()->Requested().option;
    for (std::size_t r : {std::size_t{0}, std::size_t{5}}) {
      const plat::RECT d = layout.Display(r, 0);
      // The ideal the view has is the cell's own.
      CAAStatic alone;
      QVERIFY(alone.PreSubclassWindow(d.Width(), d.Height()));
      SheetCellApplier(option, content.text)(alone, content.rows[r], 12);
      const IdealText ideal = IdealImage(alone, d.Width(), d.Height());
      const QImage shown = Grabbed(sheet, d);
      bool coloured = false;
      for (int y = 0; y < d.Height(); ++y)
        for (int x = 0; x < d.Width(); ++x) {
          QCOMPARE(sheet->Ideals()->row(d.top + y)[d.left + x], ideal.image->row(y)[x]);
          const plat::Pixel heat = HeatPixel(image.row(d.top + y)[d.left + x], ideal.image->row(y)[x]);
          QCOMPARE(shown.pixel(x, y) & 0xFFFFFFu, heat);
          coloured = coloured || heat != 0xFFFFFFu;
        }
      QVERIFY(coloured);
    }
    // Against the plain text's row.
    f.Key(f.ViewWindow(), Qt::Key_D, Qt::AltModifier);
    f.Key(f.ViewWindow(), Qt::Key_Down);  // 行との差
    f.Key(f.ViewWindow(), Qt::Key_R, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), f.View()->RowBox());
    f.Key(f.ViewWindow(), Qt::Key_Home);
    QCOMPARE(sheet->View().picture, SheetPicture::kFromRow);
    QCOMPARE(sheet->View().referenceRow, std::size_t{0});
    const plat::RECT e = layout.Display(0, 0);
    for (std::size_t r : {std::size_t{0}, std::size_t{3}}) {
      const plat::RECT d = layout.Display(r, 0);
      const QImage shown = Grabbed(sheet, d);
      for (int y = 0; y < d.Height(); ++y)
        for (int x = 0; x < d.Width(); ++x)
          QCOMPARE(shown.pixel(x, y) & 0xFFFFFFu,
                   HeatPixel(image.row(d.top + y)[d.left + x], image.row(e.top + y)[e.left + x]));
    }
    const QImage own = Grabbed(sheet, e);
    for (int y = 0; y < own.height(); ++y)
      for (int x = 0; x < own.width(); ++x) QCOMPARE(own.pixel(x, y) & 0xFFFFFFu, 0xFFFFFFu);
  }

  // The mouse over a cell's pixel: the strip shows that pixel of every row
  // of its size, and of the cell's ideal, in the middle of a pane, with its
  // colour and coverage.
  void everyModeMagnifiedSideBySide() {
    Fixture f;
    f.Open();
    f.Sizes("9, 16");
    QVERIFY(f.WaitUpToDate());
    CSheetWidget* sheet = f.View()->Sheet();
    CCellMagnifier* strip = f.View()->Magnifier();
    QCOMPARE(strip->Panes(), 0);
    const std::size_t row = 5, column = 1;  // TYPE III 8x at 16 points
    const plat::RECT d = sheet->Shown().Display(row, column);
    // Onto the first ink of the cell's display.
    const plat::Bitmap& image = *sheet->Image();
    const plat::Pixel back = image.row(d.bottom - 2)[d.right - 2];
    QPoint ink(-1, -1);
    for (int y = d.top + 2; y < d.bottom - 2 && ink.x() < 0; ++y)
      for (int x = d.left + 2; x < d.right - 2 && ink.x() < 0; ++x)
        if (image.row(y)[x] != back) ink = QPoint(x, y);
    QVERIFY(ink.x() >= 0);
    CSheetCell* cell = sheet->Cell(static_cast<int>(row), static_cast<int>(column));
    f.View()->ScrollArea()->ensureWidgetVisible(cell);
    QTest::mouseMove(f.ViewWindow(), sheet->mapTo(f.View(), ink + QPoint(1, 1)));
    const SheetSpot spot{row, column, ink.x() + 1 - d.left, ink.y() + 1 - d.top};
    QCOMPARE(strip->Spot(), std::optional<SheetSpot>(spot));
    const std::size_t rows = sheet->Content().rows.size();
    QCOMPARE(strip->Panes(), static_cast<int>(rows) + 1);
    const plat::Pixel backColour = plat::SwapRedBlue(Start().m_clrBack), textColour = plat::SwapRedBlue(Start().m_clrText);
    for (int i = 0; i < strip->Panes(); ++i) {
      const plat::Bitmap* source = i == 0 ? sheet->Ideals() : &image;
      const plat::RECT at = sheet->Layout().Display(i == 0 ? row : static_cast<std::size_t>(i - 1), column);
      const plat::Pixel expected = source->row(at.top + spot.y)[at.left + spot.x];
      CMagnifierPane* pane = strip->Pane(i);
      const plat::RECT square = pane->Spot();
      QCOMPARE(square.Width(), strip->Zoom());
      const plat::Bitmap& shown = *pane->Surface().backing();
      QCOMPARE(shown.row(square.top + 1)[square.left + 1], expected);  // inside the square, off its grid line
      QCOMPARE(strip->Value(i), PixelWords(expected, backColour, textColour));
      if (i > 0) QCOMPARE(strip->Name(i), QString::fromStdString(sheet->Content().rows[static_cast<std::size_t>(i - 1)].label));
    }
    // From the keyboard: the cell the arrows reach shows the middle of its
    // text.
    f.Key(f.ViewWindow(), Qt::Key_S, Qt::AltModifier);
    f.Key(f.ViewWindow(), Qt::Key_Tab);
    f.Key(f.ViewWindow(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), sheet->Cell(1, 0));
    const plat::RECT box = sheet->CellsDrawn()[2].score.box;
    QCOMPARE(strip->Spot(), std::optional<SheetSpot>(SheetSpot{1, 0, (box.left + box.right) / 2, (box.top + box.bottom) / 2}));
  }

  // The outline switch draws the ideal's outlines over the displays (the
  // labels stay as they are); the outlines are each cell's ideal's. The
  // times go on the labels' last line and nowhere else.
  void outlinesAndTimesAreOverlays() {
    Fixture f;
    f.Open();
    f.Sizes("24");
    QVERIFY(f.WaitUpToDate());
    CSheetWidget* sheet = f.View()->Sheet();
    const ContactSheetLayout& layout = sheet->Layout();
    const plat::RECT d = layout.Display(5, 0), label = layout.Label(5, 0), line = layout.LastLabelLine(5, 0);
    const QImage plain = Grabbed(sheet, d);
    const QImage timedLabel = Grabbed(sheet, label);
    f.Key(f.ViewWindow(), Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(f.View()->OutlineBox()->isChecked());
    QVERIFY(Grabbed(sheet, d) != plain);
    QCOMPARE(Grabbed(sheet, label), timedLabel);
    const COptionItem option = f.View()->Requested().option;
    CAAStatic alone;
    QVERIFY(alone.PreSubclassWindow(d.Width(), d.Height()));
    SheetCellApplier(option, sheet->Content().text)(alone, sheet->Content().rows[5], 24);
    QVERIFY(sheet->CellsDrawn()[5].outlines == IdealImage(alone, d.Width(), d.Height()).outlines);
    // Times: on the last line, at its right; without them, the sheet as drawn.
    const SheetCell& cell = sheet->CellsDrawn()[5];
    QVERIFY(cell.firstMicros >= 0 && cell.warmMicros >= 0);
    f.Key(f.ViewWindow(), Qt::Key_T, Qt::AltModifier);
    QTRY_VERIFY(!f.View()->TimesBox()->isChecked());
    const QImage untimed = Grabbed(sheet, label);
    for (int y = 0; y < untimed.height(); ++y)
      for (int x = 0; x < untimed.width(); ++x)
        QCOMPARE(untimed.pixel(x, y) & 0xFFFFFFu, sheet->Image()->row(label.top + y)[label.left + x]);
    int differ = 0;
    for (int y = 0; y < untimed.height(); ++y)
      for (int x = 0; x < untimed.width(); ++x)
        if (untimed.pixel(x, y) != timedLabel.pixel(x, y)) {
          ++differ;
          QVERIFY(line.Contains(label.left + x, label.top + y));
          QVERIFY(label.left + x > line.left + line.Width() / 3);
        }
    QVERIFY(differ > 0);
  }

  // With the stroke font, every row is one of its own modes, and no two
  // rows show the same pixels.
  void strokeFontRowsDiffer() {
    COptionItem start = Start();
    start.m_strFontFace = kStrokeFontFace;
    Fixture f(start);
    f.Open();
    f.Sizes("12");
    QVERIFY(f.WaitUpToDate());
    const CSheetWidget* sheet = f.View()->Sheet();
    QStringList labels;
    for (const SheetRow& row : sheet->Content().rows) labels << QString::fromStdString(row.label);
    QCOMPARE(labels, (QStringList{"stroke font plain", "stroke font 2x", "stroke font 4x", "stroke font 8x",
                                  "stroke font 16x", "stroke font 32x", "stroke font 64x"}));
    const std::size_t rows = static_cast<std::size_t>(labels.size());
    for (std::size_t a = 0; a < rows; ++a)
      for (std::size_t b = a + 1; b < rows; ++b)
        QVERIFY2(!Difference(*DisplayOf(*sheet->Image(), sheet->Layout().Display(a, 0)),
                             *DisplayOf(*sheet->Image(), sheet->Layout().Display(b, 0)))
                      .isEmpty(),
                 qPrintable(labels[static_cast<int>(a)] + " and " + labels[static_cast<int>(b)]));
  }

  // The blend slider dragged with the mouse, the view open and zoomed: the
  // view follows to the level the drag ends at, shows that sheet as drawn
  // afresh, still zoomed. The output gives the slowest step of the drag (the
  // dialog's handling of one move, the view's request included) and the time
  // from the release until the view shows the whole new sheet.
  void blendSliderDraggedWithTheViewZoomed() {
    Fixture f;
    f.Open();
    f.Sizes("9, 12, 16, 24, 36");
    QVERIFY(f.WaitUpToDate());
    for (int i = 1; i < 3; ++i) f.Key(f.ViewWindow(), Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(f.View()->ZoomBox()->value(), 3);
    f.dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.dlg.get()));
    // TYPE I, whose cells the blend level reaches; the slider at its left end.
    f.Key(f.Window(), Qt::Key_P, Qt::AltModifier);
    QTRY_VERIFY(f.dlg->Display().m_nAntiType != 99);
    f.Key(f.Window(), Qt::Key_A, Qt::AltModifier);
    f.Key(f.Window(), Qt::Key_Home);
    auto* slider = qobject_cast<QSlider*>(f.dlg->Control(1016));
    QVERIFY(slider && slider->isEnabled());
    slider->setFocus();
    f.Key(f.Window(), Qt::Key_Home);
    QCOMPARE(slider->value(), slider->minimum());
    QVERIFY(f.WaitUpToDate());

    // Pressed on the handle, moved to the groove's right end a few pixels at
    // a time, released there.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->value();
    option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QPoint from = slider->mapTo(f.dlg.get(), handle.center());
    const QPoint to = slider->mapTo(f.dlg.get(), QPoint(slider->width() - 1, handle.center().y()));
    QVERIFY(to.x() > from.x());
    QTest::mousePress(f.Window(), Qt::LeftButton, {}, from);
    QElapsedTimer clock;
    qint64 slowest = 0;
    int steps = 0;
    for (int x = from.x() + 3; x <= to.x(); x += 3, ++steps) {
      clock.start();
      QTest::mouseMove(f.Window(), QPoint(x, from.y()));
      QCoreApplication::processEvents();
      slowest = std::max(slowest, clock.nsecsElapsed());
    }
    // Until the view says it shows the finished sheet of the newest
    // settings, in an event loop of its own (no polling between looks).
    qint64 shown = 0;
    QTest::mouseRelease(f.Window(), Qt::LeftButton, {}, QPoint(to.x(), from.y()));
    clock.start();
    if (!f.View()->IsUpToDate()) {
      QEventLoop loop;
      connect(f.View(), &CCompareView::sheetShown, &loop, [&] {
        shown = clock.nsecsElapsed();
        if (f.View()->IsUpToDate()) loop.quit();
      });
      QTimer::singleShot(kSheetTimeout, &loop, &QEventLoop::quit);
      loop.exec();
    }
    QVERIFY(f.View()->IsUpToDate());
    qInfo("blend slider dragged: %d steps, the slowest %.2f ms; the whole new sheet shown %.2f ms after the release",
          steps, static_cast<double>(slowest) / 1e6, static_cast<double>(shown) / 1e6);

    QCOMPARE(slider->value(), slider->maximum());
    const CLiveSheet::Request& now = f.View()->Requested();
    QCOMPARE(now.option.m_nGraLevel, f.dlg->Display().m_nGraLevel);
    QCOMPARE(f.View()->ZoomBox()->value(), 3);
    CSheetWidget* sheet = f.View()->Sheet();
    QCOMPARE(sheet->Shown(), ZoomedLayout(sheet->Layout(), 3));
    const ContactSheetContent content = SheetContent(now.option, now.sizes);
    const auto fresh = RenderContactSheet(content, LayoutContactSheet(content), SheetCellApplier(now.option, content.text));
    QVERIFY(fresh);
    const QString difference = Difference(*fresh, *sheet->Image());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
  }

  // Closing the dialog with the view drawing ends both.
  void closingTheDialogEndsTheView() {
    Fixture f;
    f.Open();
    QPointer<CCompareView> view = f.View();
    f.dlg.reset();
    QVERIFY(!view);
  }
};

QTEST_MAIN(CompareViewTest)
#include "compare_view_test.moc"
