// The dialogs on a screen of two device pixels per logical pixel (the test
// runs with QT_SCALE_FACTOR=2): laid out as at scale 1, while the display,
// the magnified view and the WaterProof view render at their size in device
// pixels and are shown one rendered pixel per device pixel.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/aa_static_widget.h"
#include "app/compare_view.h"
#include "app/velour_dlg.h"
#include "controls/zoom_static.h"
#include "platform/dialog_units.h"
#include "res/main_dialog.h"
#include "settings/apply_option.h"
#include "settings/sheet_option.h"
#include "waterproof/wave_proof_widget.h"
#include "waterproof/zelk_demo_dlg.h"

namespace {

// The widget as it reaches the screen equals its window's pixels, one to one.
bool ShowsItsWindowOneToOne(CWindowWidget* widget) {
  const plat::Bitmap& bm = *widget->PlatformWindow()->backing();
  const QImage shown = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (shown.size() != QSize(bm.width(), bm.height())) return false;
  for (int y = 0; y < bm.height(); ++y)
    for (int x = 0; x < bm.width(); ++x)
      if ((shown.pixel(x, y) & 0xFFFFFF) != (bm.row(y)[x] & 0xFFFFFF)) return false;
  return true;
}

// The rows of a window that hold a pixel other than the background, inside
// its frame.
int InkRows(const plat::Bitmap& bm, plat::Pixel background) {
  int rows = 0;
  for (int y = 1; y < bm.height() - 1; ++y)
    for (int x = 1; x < bm.width() - 1; ++x)
      if (bm.row(y)[x] != background) {
        ++rows;
        break;
      }
  return rows;
}

// The bands of rows with ink, separated by rows of background only.
int InkBands(const plat::Bitmap& bm, plat::Pixel background) {
  int bands = 0;
  bool inBand = false;
  for (int y = 0; y < bm.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < bm.width() && !ink; ++x) ink = bm.row(y)[x] != background;
    if (ink && !inBand) ++bands;
    inBand = ink;
  }
  return bands;
}

// Whether an image is made of 2 x 2 blocks of one colour: a scaled-up image.
bool MadeOfDoubledPixels(const plat::Bitmap& bm) {
  for (int y = 0; y + 1 < bm.height(); y += 2)
    for (int x = 0; x + 1 < bm.width(); x += 2) {
      const plat::Pixel p = bm.row(y)[x];
      if (bm.row(y)[x + 1] != p || bm.row(y + 1)[x] != p || bm.row(y + 1)[x + 1] != p) return false;
    }
  return true;
}

}  // namespace

class HighDensityTest : public QObject {
  Q_OBJECT

  QTemporaryDir config;
  QTemporaryDir optionDir;

 private slots:
  void initTestCase() { qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit()); }

  void displayRendersAtDevicePixels() {
    CVelourDlg dlg(nullptr, optionDir.path().toStdString());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.devicePixelRatio(), 2.0);
    QCOMPARE(plat::ScreenDpiY(), 192);  // points are device pixels at 96 dpi x 2

    // Laid out in logical pixels as at scale 1: Qt doubles them.
    const plat::DialogBaseUnits units = plat::MeasureDialogBaseUnits(res::kMainDialogFont, res::kMainDialogFontPoints * 10, 96);
    QCOMPARE(dlg.BaseUnits().cx, units.cx);
    QCOMPARE(dlg.BaseUnits().cy, units.cy);

    // TYPE III at 20 points.
    COptionItem rec;
    rec.m_strCaption = "Hello";
    rec.m_strFontFace = "IPAPGothic";
    dlg.SetOptionToControls(rec);
    dlg.ApplyOptionToDisplay(rec);
    CAAStaticWidget* display = dlg.DisplayWidget();
    const plat::Bitmap& shown = *dlg.Display().backing();
    QCOMPARE(QSize(shown.width(), shown.height()), display->size() * 2);
    QVERIFY(ShowsItsWindowOneToOne(display));
    // Rendered at twice the pixel size, not a scale-1 image doubled.
    QVERIFY(!MadeOfDoubledPixels(shown));
    const plat::Pixel background = SwapRedBlue(rec.m_clrBack);
    plat::SetScreenDpiY(96);
    CAAStatic single;
    single.PreSubclassWindow(display->width(), display->height());
    ApplyOptionToDisplay(rec, single);
    plat::SetScreenDpiY(192);
    const int rows = InkRows(shown, background), singleRows = InkRows(*single.backing(), background);
    QVERIFY2(singleRows > 10 && std::abs(rows - 2 * singleRows) <= 2,
             qPrintable(QString("%1 rows at scale 2, %2 at scale 1").arg(rows).arg(singleRows)));

    // The mouse is reported in device pixels, and the magnified view shows
    // 8 x 20 of them over its own device pixels.
    std::vector<QPoint> reports;
    connect(display, &CAAStaticWidget::mouseReport, &dlg,
            [&](const AASTATIC_MOUSEINFO* info) { reports.emplace_back(info->x, info->y); });
    QTest::mouseMove(dlg.windowHandle(), display->mapTo(&dlg, QPoint(6, 5)));
    QCOMPARE(reports, std::vector<QPoint>{QPoint(12, 10)});
    CZoomStatic* zoom = dlg.Zoom();
    const plat::Bitmap& z = *zoom->Surface().backing();
    QCOMPARE(QSize(z.width(), z.height()), zoom->size() * 2);
    for (int y = 1; y < z.height() - 1; ++y)
      for (int x = 1; x < z.width() - 1; ++x) {
        const int sx = 12 + (2 * x + 1) * 8 / (2 * z.width());
        const int sy = 10 + (2 * y + 1) * 20 / (2 * z.height());
        QCOMPARE(z.row(y)[x], shown.row(sy)[sx]);
      }
    QVERIFY(ShowsItsWindowOneToOne(zoom));
  }

  // Copied and saved pictures of the display and the magnified view hold
  // their device pixels, twice the widgets' size, one to one; their
  // resolution is the rendering's, 192 dpi (7559 dots per metre).
  void picturesHoldDevicePixels() {
    CVelourDlg dlg(nullptr, optionDir.path().toStdString());
    QString saved;
    dlg.choosePictureFile = [&](const QString&) { return saved = optionDir.filePath("picture.png"); };
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QWindow* window = dlg.windowHandle();
    for (char c : std::string("Hello")) QTest::keyClick(window, c);
    QTest::keyClick(window, Qt::Key_Return);
    QTest::mouseMove(window, dlg.DisplayWidget()->mapTo(&dlg, QPoint(6, 5)));
    for (CWindowWidget* widget : {static_cast<CWindowWidget*>(dlg.DisplayWidget()), static_cast<CWindowWidget*>(dlg.Zoom())}) {
      const plat::Bitmap& shown = *widget->PlatformWindow()->backing();
      QCOMPARE(QSize(shown.width(), shown.height()), widget->size() * 2);
      // A window manager gives the activation back to the dialog when the
      // menu before closes; the offscreen platform has none. (Without it, a
      // click and Ctrl+C could come while no window was active, and copy
      // nothing.)
      dlg.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&dlg));
      const QPoint centre = widget->mapTo(&dlg, widget->rect().center());
      // Ctrl+C after a click, and Save from the menu of a right click.
      // The offscreen platform leaves the dialog inactive after the last
      // widget's menu has closed, where a window system activates it again;
      // without this the click on the magnified view often left the focus
      // where it was, and Ctrl+C copied the display's picture instead.
      dlg.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&dlg));
      QTest::mouseClick(window, Qt::LeftButton, {}, centre);
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(widget));
      QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
      // The menu's S once it shows, however long that takes.
      QTimer poll;
      poll.setInterval(10);
      QObject::connect(&poll, &QTimer::timeout, [&poll] {
        if (QWidget* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
          poll.stop();
          QTest::keyClick(menu->windowHandle(), Qt::Key_S);
        }
      });
      poll.start();
      QTest::mouseClick(window, Qt::RightButton, {}, centre);
      for (const QImage& picture : {QApplication::clipboard()->image(), QImage(saved, "png")}) {
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), QSize(shown.width(), shown.height()));
        QCOMPARE(picture.devicePixelRatio(), 1.0);
        QCOMPARE(picture.dotsPerMeterX(), 7559);
        QCOMPARE(picture.dotsPerMeterY(), 7559);
        for (int y = 0; y < shown.height(); ++y)
          for (int x = 0; x < shown.width(); ++x) QCOMPARE(picture.pixel(x, y) & 0xFFFFFFu, shown.row(y)[x] & 0xFFFFFFu);
      }
      QFile::remove(saved);
    }
  }

  // The comparison view's sheet is drawn at the device pixels' resolution
  // and shown one to one; its cells lie over their cells, and a click on
  // one (in logical pixels) chooses that cell.
  void comparisonViewRendersAtDevicePixels() {
    COptionItem rec;
    rec.m_strCaption = "Sheet";
    rec.m_strFontFace = "IPAPGothic";
    CVelourDlg dlg(nullptr, optionDir.path().toStdString(), rec);
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTest::keyClick(dlg.windowHandle(), Qt::Key_H, Qt::ControlModifier);
    CCompareView* view = dlg.CompareView();
    QVERIFY(view && QTest::qWaitForWindowExposed(view));
    view->SizesBox()->setText("9, 12");
    emit view->SizesBox()->returnPressed();
    QVERIFY(QTest::qWaitFor([&] { return view->IsUpToDate(); }, 240000));
    CSheetWidget* sheet = view->Sheet();
    const plat::Bitmap& shown = *sheet->Image();
    // The times on the labels change from run to run: without them the
    // widget shows the sheet as drawn.
    view->TimesBox()->setChecked(false);
    // The widget covers every device pixel of the sheet, one to one.
    QCOMPARE(sheet->size(), QSize((shown.width() + 1) / 2, (shown.height() + 1) / 2));
    const QImage grabbed = sheet->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) QCOMPARE(grabbed.pixel(x, y) & 0xFFFFFFu, shown.row(y)[x] & 0xFFFFFFu);
    const ContactSheetContent content = SheetContent(view->Requested().option, view->Requested().sizes);
    const auto fresh = RenderContactSheet(content, LayoutContactSheet(content),
                                          SheetCellApplier(view->Requested().option, content.text));
    QVERIFY(fresh && fresh->width() == shown.width() && fresh->height() == shown.height());
    QVERIFY(std::equal(shown.bits(), shown.bits() + shown.width() * shown.height(), fresh->bits()));
    const plat::RECT cell = sheet->Layout().Cell(2, 1);
    CSheetCell* widget = sheet->Cell(2, 1);
    QCOMPARE(widget->geometry(), QRect(cell.left / 2, cell.top / 2, (cell.right + 1) / 2 - cell.left / 2,
                                       (cell.bottom + 1) / 2 - cell.top / 2));
    // In sight first: the screen (400 x 400 logical pixels) holds little
    // of the view.
    view->ScrollArea()->ensureWidgetVisible(widget);
    QTest::mouseClick(view->windowHandle(), Qt::LeftButton, {}, widget->mapTo(view, widget->rect().center()));
    QCOMPARE(dlg.Display().m_nAntiType, 2);  // TYPE II
    QCOMPARE(dlg.Display().m_nFontSize, 120);
  }

  void waterProofRendersAtDevicePixels() {
    CZelkDemoDlg dlg;
    dlg.m_option.m_strCaption = "WaterProof";
    dlg.m_option.m_strFontFace = "IPAPGothic";
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    CWaveProofWidget* view = dlg.ProofWidget();
    const plat::Bitmap& shown = *dlg.Proof().backing();
    QCOMPARE(QSize(shown.width(), shown.height()), view->size() * 2);
    QVERIFY(!MadeOfDoubledPixels(shown));
    QVERIFY(ShowsItsWindowOneToOne(view));
    // Margins, label column and gaps grow with the text: the view holds the
    // lines it holds at scale 1.
    plat::SetScreenDpiY(96);
    CWaveProof single;
    single.SetClientSize(view->width(), view->height());
    single.Show(WaterProofValues(dlg.m_option, dlg.StartSize()));
    plat::SetScreenDpiY(192);
    const plat::Pixel background = SwapRedBlue(dlg.m_option.m_clrBack);
    const int lines = InkBands(*single.backing(), background);
    QVERIFY(lines > 3);
    QCOMPARE(InkBands(shown, background), lines);
  }
};

QTEST_MAIN(HighDensityTest)
#include "high_density_test.moc"
