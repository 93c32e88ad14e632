// The comparison view on a screen of a given size (the offscreen platform's
// configuration of its screens: SATIN_SCREEN names the one the test runs
// on): it opens large enough to show every column of its sheet, at least
// 800 x 500, within the screen; the sizes box keeps its width when a
// message comes, and the message wraps; nothing of the controls is cut.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "app/compare_view.h"
#include "app/velour_dlg.h"
#include "platform/cp932.h"
#include "strokefont/glyph_set.h"

namespace {

constexpr int kSheetTimeout = 240000;

}  // namespace

class CompareViewScreenTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir;

  std::unique_ptr<CVelourDlg> Dialog() {
    COptionItem o;
    o.m_strCaption = std::string("いろはAb");
    o.m_strFontFace = "IPAGothic";
    auto dlg = std::make_unique<CVelourDlg>(nullptr, dir.path().toStdString(), o);
    dlg->showMessage = [](const QString& text, const QString&) { qWarning("message: %s", qPrintable(text)); };
    dlg->show();
    dlg->activateWindow();
    (void)QTest::qWaitForWindowActive(dlg.get());
    return dlg;
  }

  // Every control of the view's bars shows all of itself: as wide and as
  // high as it asks to be at least, and its text within it.
  static void CheckNothingCut(CCompareView* view) {
    for (QWidget* w : view->findChildren<QWidget*>()) {
      if (!w->isVisible() || w->parentWidget() != view) continue;
      if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QComboBox*>(w) &&
          !qobject_cast<QLineEdit*>(w) && !qobject_cast<QSpinBox*>(w))
        continue;
      const QSize least = w->minimumSizeHint();
      QVERIFY2(w->width() >= least.width() && w->height() >= least.height(),
               qPrintable(QStringLiteral("%1 \"%2\" %3x%4 < %5x%6")
                              .arg(w->metaObject()->className(), w->accessibleName())
                              .arg(w->width()).arg(w->height()).arg(least.width()).arg(least.height())));
      QVERIFY2(view->rect().contains(w->geometry()), qPrintable(w->accessibleName()));
    }
    QLineEdit* sizes = view->SizesBox();
    const int text = sizes->fontMetrics().horizontalAdvance(sizes->text());
    QVERIFY2(text <= sizes->contentsRect().width() - 4, qPrintable(sizes->text()));
  }

 private slots:
  void initTestCase() {
    SetGlyphSetPath(SATIN_GLYPH_SET_FILE);
    QVERIFY2(DefaultGlyphSet(), GlyphSetError().c_str());
    // The screen the configuration describes.
    const QString expected = qEnvironmentVariable("SATIN_SCREEN");
    QVERIFY(!expected.isEmpty());
    QCOMPARE(QGuiApplication::primaryScreen()->name(), expected);
  }

  void opensLargeEnoughForEveryColumn() {
    const auto dlg = Dialog();
    QTest::keyClick(dlg->windowHandle(), Qt::Key_H, Qt::ControlModifier);
    CCompareView* view = dlg->CompareView();
    QVERIFY(view && QTest::qWaitForWindowExposed(view));
    QVERIFY(QTest::qWaitFor([&] { return view->IsUpToDate(); }, kSheetTimeout));
    QScreen* screen = view->screen();
    const QRect room = screen->availableGeometry();
    const QRect frame = view->frameGeometry();
    QVERIFY2(room.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    QVERIFY2(view->width() >= 800 && view->height() >= 500, qPrintable(QStringLiteral("%1x%2").arg(view->width()).arg(view->height())));
    // Every column in sight at once: the sheet's width in the view, no
    // scrolling across.
    QScrollArea* scroll = view->ScrollArea();
    QVERIFY2(view->Sheet()->width() <= scroll->viewport()->width(),
             qPrintable(QStringLiteral("sheet %1, view %2").arg(view->Sheet()->width()).arg(scroll->viewport()->width())));
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    // The dialog is still on the screen.
    QVERIFY(room.intersects(dlg->frameGeometry()));
    CheckNothingCut(view);

    // A size it cannot draw: the message wraps under the bar, the box keeps
    // its width.
    const int boxWidth = view->SizesBox()->width();
    view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view));
    for (const char* typed : {"0", "500", "abc"}) {
      QTest::keyClick(view->windowHandle(), Qt::Key_S, Qt::AltModifier);
      QCOMPARE(QApplication::focusWidget(), view->SizesBox());
      QTest::keyClick(view->windowHandle(), Qt::Key_A, Qt::ControlModifier);
      for (const char* c = typed; *c; ++c) QTest::keyClick(view->windowHandle(), *c);
      QTest::keyClick(view->windowHandle(), Qt::Key_Return);
      QLabel* status = view->Status();
      QVERIFY(status->text().contains(QStringLiteral("6 から 72")));
      QTRY_COMPARE(view->SizesBox()->width(), boxWidth);
      // The whole message within the label: as high as its lines need at
      // its width, and no wider than the view.
      QTRY_VERIFY2(status->height() >= status->heightForWidth(status->width()),
                   qPrintable(QStringLiteral("%1 < %2").arg(status->height()).arg(status->heightForWidth(status->width()))));
      QVERIFY(status->width() <= view->width());
      CheckNothingCut(view);
    }
  }
};

QTEST_MAIN(CompareViewScreenTest)
#include "compare_view_screen_test.moc"
