#include <QDesktopServices>
#include <QSettings>
#include <QUrl>
#include <QSignalSpy>
#include <QTest>

#include "controls/banner_static.h"
#include "controls/font_combo.h"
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

  void bannerOpensOnReleaseOverIt() {
    // A scheme of the test's own, so that nothing outside is started.
    QDesktopServices::setUrlHandler("satintest", this, "Visit");
    QSettings().setValue("banner/url", "satintest://maker/page");
    QWidget window;
    CBannerStatic banner(&window);
    banner.setGeometry(0, 0, 86, 31);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy opened(&banner, &CBannerStatic::opened);
    QTest::mousePress(&banner, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&banner, Qt::LeftButton, {}, QPoint(200, 5));  // released elsewhere
    QCOMPARE(opened.size(), 0);
    QTest::mouseClick(&banner, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(visited, QStringList{"satintest://maker/page"});
    QSettings().remove("banner/url");
    QTest::mouseClick(&banner, Qt::LeftButton, {}, QPoint(10, 10));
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
