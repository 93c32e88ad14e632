#include <QApplication>
#include <QDesktopServices>
#include <QSettings>
#include <QUrl>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolTip>
#include <QWindow>

#include "controls/banner_static.h"
#include "controls/font_combo.h"
#include "controls/slider_ex.h"
#include "controls/zoom_static.h"
#include "render/display_settings.h"

class ControlsTest : public QObject {
  Q_OBJECT

 public slots:
  void Visit(const QUrl& url) { visited << url.toString(); }

 private:
  QStringList visited;

 private slots:
  void initTestCase() {
    QCoreApplication::setOrganizationName("satin-test");
    QCoreApplication::setApplicationName("controls_test");
  }

  void fontListIsSortedJapaneseAndFilledOnce() {
    QWidget window;
    CFontCombo combo(&window);
    combo.FillFontList();
    const int n = combo.count();
    QVERIFY(n > 0);
    combo.FillFontList();
    QCOMPARE(combo.count(), n);  // not doubled
    QStringList items;
    for (int i = 0; i < n; ++i) items << combo.itemText(i);
    QCOMPARE(items.removeDuplicates(), 0);
    for (int i = 1; i < n; ++i) QVERIFY(QString::compare(items[i - 1], items[i], Qt::CaseInsensitive) <= 0);
    for (const QString& name : items) QVERIFY(!name.startsWith('@'));
    QVERIFY(items.contains(QString::fromUtf8("IPA Pゴシック")));  // the Japanese name
  }

  // The closed list cut long names without an ellipsis; it shows one, and
  // the whole name as the tooltip.
  void fontComboShowsLongNamesWhole() {
    QWidget window;
    CFontCombo combo(&window);
    combo.setGeometry(10, 10, 120, 24);
    const QString longName = QString::fromUtf8("とても長い名前の試験用ゴシック体");
    combo.addItem(longName);
    combo.addItem("IPA");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(combo.ShownText().endsWith(QChar(0x2026)));
    QVERIFY(combo.ShownText().size() < longName.size());
    QTest::mouseMove(window.windowHandle(), combo.geometry().center());
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), longName);
    QToolTip::hideText();
    combo.setCurrentIndex(1);
    QCOMPARE(combo.ShownText(), QString("IPA"));  // short names stay as they are, without a tooltip
  }

  // The disabled blend slider looked enabled: the style drew its handle as
  // an enabled one, only its groove grey. Disabled, the whole slider is
  // dimmed: its handle's outline is lighter than when it is enabled.
  void disabledSliderLooksDisabled() {
    QWidget window;
    CSliderCtrlEx slider(&window);
    slider.setRange(1, 10);
    slider.setValue(10);
    slider.setGeometry(10, 10, 120, 24);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStyleOptionSlider opt;
    opt.initFrom(&slider);
    opt.orientation = Qt::Horizontal;
    opt.minimum = 1;
    opt.maximum = 10;
    opt.sliderPosition = opt.sliderValue = 10;
    const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, &slider);
    const QImage enabled = slider.grab().toImage();
    slider.setEnabled(false);
    const QImage disabled = slider.grab().toImage();
    // The handle's greys (not a coloured groove under it): lighter, none
    // darker.
    auto grey = [](QRgb c) { return std::abs(qRed(c) - qGreen(c)) <= 2 && std::abs(qGreen(c) - qBlue(c)) <= 2; };
    int lighter = 0, darker = 0;
    for (int y = handle.top(); y <= handle.bottom(); ++y)
      for (int x = handle.left(); x <= handle.right(); ++x) {
        const QRgb on = enabled.pixel(x, y), off = disabled.pixel(x, y);
        if (!grey(on) || !grey(off)) continue;
        lighter += qGray(off) > qGray(on) + 2;
        darker += qGray(off) + 2 < qGray(on);
      }
    QVERIFY2(lighter > 0 && darker == 0, qPrintable(QString("%1 lighter, %2 darker").arg(lighter).arg(darker)));
    slider.setEnabled(true);
    QCOMPARE(slider.grab().toImage(), enabled);
  }

  // The slider's PageDown went from 10 to 1 in one step and Down decreased
  // it; the keys are those of a trackbar: a page is a fifth of the range,
  // Down and PageDown go toward the maximum as Right does.
  void sliderKeys_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    struct Row {
      const char* name;
      int start, key, expected;
    } rows[] = {
        {"Right", 5, Qt::Key_Right, 6},        {"Down", 5, Qt::Key_Down, 6},
        {"Left", 5, Qt::Key_Left, 4},          {"Up", 5, Qt::Key_Up, 4},
        {"PageDown", 5, Qt::Key_PageDown, 6},  {"PageUp", 5, Qt::Key_PageUp, 4},
        {"PageDown at 10", 10, Qt::Key_PageDown, 10}, {"PageUp at 10", 10, Qt::Key_PageUp, 9},
        {"Home", 5, Qt::Key_Home, 1},          {"End", 5, Qt::Key_End, 10},
        {"Down at 10", 10, Qt::Key_Down, 10},  {"Up at 1", 1, Qt::Key_Up, 1},
    };
    for (const Row& r : rows) QTest::newRow(r.name) << r.start << r.key << r.expected;
  }

  void sliderKeys() {
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    QWidget window;
    CSliderCtrlEx slider(&window);
    slider.setGeometry(10, 10, 110, 20);
    slider.setRange(1, 10);
    slider.setValue(start);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    slider.setFocus();
    QCOMPARE(QApplication::focusWidget(), &slider);
    QTest::keyClick(window.windowHandle(), Qt::Key(key));
    QCOMPARE(slider.value(), expected);
    QCOMPARE(slider.pageStep(), 1);  // (10 - 1) / 5
    slider.setRange(0, 100);
    QCOMPARE(slider.pageStep(), 20);
  }

  void bannerOpensOnReleaseOverIt() {
    // A scheme of the test's own, so that nothing outside is started.
    QDesktopServices::setUrlHandler("satintest", this, "Visit");
    QSettings().setValue("banner/url", "satintest://maker/page");
    QWidget window;
    window.resize(300, 60);
    CBannerStatic banner(&window);
    banner.setGeometry(0, 0, 86, 31);
    QCOMPARE(banner.pixmap().size(), QSize(86, 31));  // the logo
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWindow* w = window.windowHandle();
    QSignalSpy opened(&banner, &CBannerStatic::opened);
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(200, 5));  // released elsewhere
    QCOMPARE(opened.size(), 0);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(visited, QStringList{"satintest://maker/page"});
    QSettings().remove("banner/url");
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(opened.size(), 1);  // no address, nothing opens
    QDesktopServices::unsetUrlHandler("satintest");
  }

  void zoomFrame() {
    QWidget window;
    CZoomStatic zoom(&window);
    zoom.setGeometry(0, 0, 40, 60);
    zoom.Surface().SetClientSize(40, 60);
    zoom.DrawFrame();
    const plat::Bitmap& bm = *zoom.Surface().backing();
    QCOMPARE(bm.row(0)[0], plat::SwapRedBlue(kFrameColour));
    QCOMPARE(bm.row(59)[39], plat::SwapRedBlue(kFrameColour));
    QCOMPARE(bm.row(30)[20], plat::Pixel{0});  // nothing inside
  }
};

QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
