// The stroke font in the main dialog, with the glyph set the build makes.
#include <QComboBox>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <fstream>

#include "app/velour_dlg.h"
#include "platform/cp932.h"
#include "strokefont/glyph_set.h"

// Opens the main dialog over a temporary folder and checks the stroke font's list entry, the line
// level list it enables and the pixels it draws. Open() can write an option.dat for the dialog to
// start from, and Ink() measures the result. The folder is shared by the tests, which run in the
// order of their declaration: an option.dat written by one is still there for the next, so the
// test that relies on the defaults comes first.
class StrokeEntryTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  static QString StrokeEntry() { return QString::fromStdString(plat::cp932::ToUtf8(kStrokeFontFace)); }

  std::unique_ptr<CVelourDlg> Open(const std::string& optionDat = {}) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the dialog reads it.
    if (!optionDat.empty()) std::ofstream(dir.filePath("option.dat").toStdString(), std::ios::binary) << optionDat;
    auto dlg = std::make_unique<CVelourDlg>(nullptr, dir.path().toStdString());
    dlg->show();
    (void)QTest::qWaitForWindowExposed(dlg.get());
    return dlg;
  }
  static int Ink(CVelourDlg& dlg) {
    const plat::Bitmap* bm = dlg.Display().backing();
    const plat::Pixel back = plat::SwapRedBlue(dlg.Display().m_clrBack);
    int n = 0;
    for (int i = 1; i < bm->width() * bm->height(); ++i) n += bm->bits()[i] != back;
    return n;
  }

 private slots:
  void initTestCase() {
    // The path has to be set before the set is asked for. A failure here skips the tests and
    // reports the reason.
    SetGlyphSetPath(SATIN_GLYPH_SET_FILE);
    QVERIFY2(DefaultGlyphSet(), GlyphSetError().c_str());
  }

  void entryComesLastAndDraws() {
    auto dlg = Open();
    auto* fonts = qobject_cast<QComboBox*>(dlg->Control(1006));
    // At least one installed family stands before the stroke entry, so index 0 below is not the
    // stroke font.
    QVERIFY(fonts->count() > 1);
    QCOMPARE(fonts->itemText(fonts->count() - 1), StrokeEntry());
    QVERIFY(fonts->currentIndex() == 0);  // start-up keeps the first installed family
    auto* lineLevel = qobject_cast<QComboBox*>(dlg->Control(1025));
    QVERIFY(!lineLevel->isEnabled());

    // Choose it as a user does: click the list open, End, Enter.
    QTest::mouseClick(dlg->windowHandle(), Qt::LeftButton, {}, fonts->mapTo(dlg.get(), fonts->rect().center()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(fonts->currentText(), StrokeEntry());
    QTRY_VERIFY(lineLevel->isEnabled());
    QVERIFY(dlg->Display().m_bStrokeFont);
    QCOMPARE(qobject_cast<QGroupBox*>(dlg->Control(1023))->title().left(9), QString("ストロークフォント"));
    QVERIFY(Ink(*dlg) > 0);  // the default caption, drawn with strokes
  }

  void lineLevelWidensTheStrokes() {
    auto dlg = Open("<caption>=\"\x8a\xbf\x8e\x9a\"\r\n<fontface>=\"" + kStrokeFontFace + "\"\r\n<font-size>=\"720\"\r\n<line-level>=\"1\"\r\n");
    auto* fonts = qobject_cast<QComboBox*>(dlg->Control(1006));
    QCOMPARE(fonts->currentText(), StrokeEntry());  // found at start-up
    auto* lineLevel = qobject_cast<QComboBox*>(dlg->Control(1025));
    QVERIFY(lineLevel->isEnabled());
    int previous = Ink(*dlg);
    // The pen's divisor is 40 less the level: from 39 at level 1 it falls to 30, 20 and 8, and the
    // strokes widen.
    for (int index : {9, 19, 31}) {  // levels 10, 20, 32
      lineLevel->setCurrentIndex(index);
      // setCurrentIndex() does not emit activated(), as a user's choice would.
      emit lineLevel->activated(index);
      const int ink = Ink(*dlg);
      QVERIFY2(ink > previous, qPrintable(QString("level %1: %2 after %3").arg(index + 1).arg(ink).arg(previous)));
      previous = ink;
    }
  }
};

QTEST_MAIN(StrokeEntryTest)
#include "stroke_entry_test.moc"
