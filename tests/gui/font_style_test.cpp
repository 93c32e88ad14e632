// Styles and variable axes in the main dialog, and font files read again
// as they change. Input goes where the window system sends it: keys and
// drops to the dialog's window, keys to the axis panel's window.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <fstream>

#include "app/axis_panel.h"
#include "app/compare_view.h"
#include "app/font_file_opener.h"
#include "app/velour_dlg.h"
#include "platform/cp932.h"
#include "platform/font_file.h"
#include "render/aa_static.h"
#include "settings/apply_option.h"
#include "settings/option_file.h"
#include "tests/font_files.h"

namespace {

const QString kInter = QStringLiteral(SATIN_TEST_DATA "/inter-variable-subset.ttf");

// Characters typed into a window, one key each.
void TypeInto(QWindow* window, const char* text) {
  for (const char* c = text; *c; ++c) QTest::keyClick(window, *c);
}

std::vector<plat::Pixel> Pixels(const plat::Bitmap& bm) {
  return std::vector<plat::Pixel>(bm.bits(), bm.bits() + static_cast<std::size_t>(bm.width()) * bm.height());
}

}  // namespace

class FontStyleTest : public QObject {
  Q_OBJECT

  struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<CVelourDlg> dlg;
    QStringList messages;
    QString saveAs;
    explicit Fixture(const std::string& optionDat = {}) {
      if (!optionDat.empty()) std::ofstream(dir.filePath("option.dat").toStdString(), std::ios::binary) << optionDat;
      dlg = std::make_unique<CVelourDlg>(nullptr, dir.path().toStdString());
      dlg->showMessage = [this](const QString& text, const QString& title) { messages << title + ": " + text; };
      dlg->chooseFile = [this](bool, const QString&) { return saveAs; };
      dlg->show();
      dlg->activateWindow();
      (void)QTest::qWaitForWindowActive(dlg.get());
    }
    QWindow* Window() const { return dlg->windowHandle(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(Window(), key, modifiers); }
    void Type(const char* text) {
      for (const char* c = text; *c; ++c) QTest::keyClick(Window(), *c);
      Key(Qt::Key_Return);
    }
    QComboBox* Combo(int id) const { return qobject_cast<QComboBox*>(dlg->Control(id)); }
    QString Status() const { return qobject_cast<QLabel*>(dlg->Control(1042))->toolTip(); }
    std::vector<plat::Pixel> Shown() const { return Pixels(*dlg->Display().backing()); }
    // Drops files on the display, as a file manager's drag does.
    void Drop(const QStringList& paths) {
      QMimeData mime;
      QList<QUrl> urls;
      for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
      mime.setUrls(urls);
      QWidget* display = dlg->Control(1002);
      const QPoint at = display->mapTo(dlg.get(), display->rect().center());
      QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(Window(), &enter);
      QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(Window(), &move);
      QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(Window(), &drop);
      QCoreApplication::processEvents();
    }
    // What a display of the dialog's size draws for the record.
    std::vector<plat::Pixel> Drawn(const COptionItem& record) const {
      CAAStatic display;
      const plat::Bitmap& shown = *dlg->Display().backing();
      if (!display.PreSubclassWindow(shown.width(), shown.height())) return {};
      ApplyOptionToDisplay(record, display);
      return Pixels(*display.backing());
    }
    // The dialog's record as it draws it, with another style and variation.
    COptionItem Styled(const char* style, const char* variation) const {
      COptionItem record = OptionFromDisplay(dlg->Display().Values());
      record.m_strFontStyle = style;
      record.m_strVariation = variation;
      return record;
    }
  };

  QTemporaryDir files;  // font files outside every font folder

 private slots:
  void cleanup() { plat::ForgetFontFiles(); }

  // The style list holds the family's styles and draws the one chosen; the
  // axis panel sets the axes, typed or with the slider, and sets them back;
  // an option file keeps both.
  void styleListAndAxisPanelWorkThroughTheWindow() {
    Fixture f;
    f.Type("Satin Wave");
    f.Drop({kInter});
    QCOMPARE(f.Combo(1006)->currentText(), QString("Inter"));
    QComboBox* styles = f.Combo(1040);
    QCOMPARE(styles->count(), 18);
    QCOMPARE(styles->currentText(), QString("Regular"));
    QCOMPARE(f.dlg->Display().m_strFontStyle, std::string());
    // Alt with the list's letter, then the next style: Italic.
    f.Key(Qt::Key_I, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), styles);
    f.Key(Qt::Key_Down);
    QCOMPARE(styles->currentText(), QString("Italic"));
    QCOMPARE(f.dlg->Display().m_strFontStyle, std::string("Italic"));
    QCOMPARE(f.Shown(), f.Drawn(f.Styled("Italic", "")));
    QVERIFY(f.Shown() != f.Drawn(f.Styled("", "")));

    // The axis panel: a window of its own, the dialog still usable.
    f.Key(Qt::Key_X, Qt::AltModifier);  // a button's mnemonic clicks it a moment later
    QTRY_VERIFY(f.dlg->AxisPanel() && f.dlg->AxisPanel()->isVisible());
    CAxisPanel* panel = f.dlg->AxisPanel();
    QTRY_COMPARE(QApplication::activeWindow(), panel);
    QCOMPARE(panel->Rows(), 2);
    QCOMPARE(panel->Slider(0)->accessibleName(), QString("Weight (wght)"));
    QCOMPARE(panel->ValueBox(0)->text(), QString("400"));
    QCOMPARE(panel->ValueBox(1)->text(), QString("-10"));  // Italic's slant
    QWindow* axes = panel->windowHandle();
    panel->Slider(0)->setFocus();
    QTest::keyClick(axes, Qt::Key_End);
    QCOMPARE(f.dlg->Display().m_strVariation, std::string("wght=900"));
    QCOMPARE(panel->ValueBox(0)->text(), QString("900"));
    QCOMPARE(f.Shown(), f.Drawn(f.Styled("Italic", "wght=900")));
    // Typed: Tab to its box, a value, Enter; beyond the range, its end.
    QTest::keyClick(axes, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), panel->ValueBox(0));
    QTest::keyClick(axes, Qt::Key_A, Qt::ControlModifier);
    TypeInto(axes, "612.5");
    QTest::keyClick(axes, Qt::Key_Return);
    QCOMPARE(f.dlg->Display().m_strVariation, std::string("wght=612.5"));
    QCOMPARE(panel->Slider(0)->value(), 612 * 65536 + 32768);
    QTest::keyClick(axes, Qt::Key_A, Qt::ControlModifier);
    TypeInto(axes, "5000");
    QTest::keyClick(axes, Qt::Key_Return);
    QCOMPARE(panel->ValueBox(0)->text(), QString("900"));
    QTest::keyClick(axes, Qt::Key_A, Qt::ControlModifier);
    TypeInto(axes, "heavy");
    QTest::keyClick(axes, Qt::Key_Return);
    QCOMPARE(panel->ValueBox(0)->text(), QString("900"));  // not a number: as it was
    QCOMPARE(f.dlg->Display().m_strVariation, std::string("wght=900"));
    // Saved and read back: the style and the axes.
    f.saveAs = f.dir.filePath("styled.dat");
    f.dlg->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), f.dlg.get());
    f.Key(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(QFile::exists(f.saveAs));
    COptionItem saved;
    QVERIFY(LoadOptionFile(f.saveAs.toStdString(), saved));
    QCOMPARE(saved.m_strFontStyle, std::string("Italic"));
    QCOMPARE(saved.m_strVariation, std::string("wght=900"));
    // Set back to the style's own values.
    panel->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), panel);
    QTest::keyClick(axes, Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(f.dlg->Display().m_strVariation, std::string());
    QCOMPARE(panel->ValueBox(0)->text(), QString("400"));
    QCOMPARE(f.Shown(), f.Drawn(f.Styled("Italic", "")));
    // Another style sets the axes to its own.
    f.dlg->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), f.dlg.get());
    f.Key(Qt::Key_I, Qt::AltModifier);
    f.Key(Qt::Key_End);
    QCOMPARE(styles->currentText(), QString("Black Italic"));
    QCOMPARE(panel->ValueBox(0)->text(), QString("900"));
    QCOMPARE(f.dlg->Display().m_strVariation, std::string());
    // Escape closes the panel.
    panel->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), panel);
    QTest::keyClick(axes, Qt::Key_Escape);
    QVERIFY(!panel->isVisible());

    // The saved file, opened with the font: the style and the axes shown.
    std::ifstream in(f.saveAs.toStdString(), std::ios::binary);
    const std::string option((std::istreambuf_iterator<char>(in)), {});
    Fixture again(option);
    again.Drop({kInter});                   // the family is then chosen, at its own face...
    again.Key(Qt::Key_D, Qt::AltModifier);  // ...and Default reads the file again
    QTRY_COMPARE(again.Combo(1040)->currentText(), QString("Italic"));
    QCOMPARE(again.dlg->Display().m_strVariation, std::string("wght=900"));
    again.Key(Qt::Key_X, Qt::AltModifier);
    QTRY_VERIFY(again.dlg->AxisPanel() && again.dlg->AxisPanel()->isVisible());
    QCOMPARE(again.dlg->AxisPanel()->ValueBox(0)->text(), QString("900"));
    // A face without axes: the panel says so.
    again.dlg->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), again.dlg.get());
    again.Key(Qt::Key_F, Qt::AltModifier);
    again.Key(Qt::Key_End);  // the stroke font, or the last family
    QCOMPARE(again.dlg->AxisPanel()->Rows(), 0);
  }

  // The Regular (Book) and the Bold file of one family, dropped one after
  // the other: one family of two styles, its name drawing the Regular.
  void twoFilesOfOneFamilyAreItsStyles() {
    const fontfiles::Bytes book = fontfiles::Read(fontfiles::InstalledFile("DejaVu Sans"));
    const fontfiles::Bytes bold = fontfiles::Read(fontfiles::InstalledFile("DejaVu Sans", "Bold"));
    if (book.empty() || bold.empty()) QSKIP("DejaVu Sans and its Bold are not installed");
    const QString bookPath = files.filePath("SateenSans.ttf"), boldPath = files.filePath("SateenSans-Bold.ttf");
    QVERIFY(fontfiles::Write(bookPath.toStdString(), fontfiles::Renamed(book, "DejaVu", "Sateen")));
    QVERIFY(fontfiles::Write(boldPath.toStdString(), fontfiles::Renamed(bold, "DejaVu", "Sateen")));
    Fixture f;
    f.Type("Satin Wave");
    f.Drop({bookPath});
    const std::vector<plat::Pixel> regular = f.Shown();
    QCOMPARE(f.Combo(1040)->count(), 1);
    f.Drop({boldPath});
    QCOMPARE(f.Combo(1006)->currentText(), QString("Sateen Sans"));
    QCOMPARE(f.Combo(1006)->findText("Sateen Sans", Qt::MatchExactly), f.Combo(1006)->currentIndex());
    QCOMPARE(f.Combo(1040)->count(), 2);
    QCOMPARE(f.Combo(1040)->currentText(), QString("Book"));
    QCOMPARE(f.Shown(), regular);
    f.Key(Qt::Key_I, Qt::AltModifier);
    f.Key(Qt::Key_Down);
    QCOMPARE(f.Combo(1040)->currentText(), QString("Bold"));
    QVERIFY(f.Shown() != regular);
    QCOMPARE(f.Shown(), f.Drawn(f.Styled("Bold", "")));
  }

  // A font file opened is read again as it changes: a new version renamed
  // over it is drawn within a second, in the display and the comparison
  // view; one cut short leaves the last good version drawn and says so in
  // the status line; the next whole version is drawn again.
  void aReplacedFileIsDrawnAndACutOneLeavesTheLastGoodVersion() {
    const fontfiles::Bytes sans = fontfiles::Read(fontfiles::InstalledFile("DejaVu Sans"));
    const fontfiles::Bytes serif = fontfiles::Read(fontfiles::InstalledFile("DejaVu Serif"));
    if (sans.empty() || serif.empty()) QSKIP("DejaVu Sans and Serif are not installed");
    // Two versions of "Sateen Sans": DejaVu Sans's glyphs, then Serif's.
    const fontfiles::Bytes first = fontfiles::Renamed(sans, "DejaVu", "Sateen");
    const fontfiles::Bytes second = fontfiles::Renamed(fontfiles::Renamed(serif, "Serif", "Sans "), "DejaVu", "Sateen");
    const QString path = files.filePath("Sateen.ttf");
    QVERIFY(fontfiles::Write(path.toStdString(), first));
    Fixture f;
    f.Type("Satin Wave");
    f.Drop({path});
    QCOMPARE(f.Combo(1006)->currentText(), QString("Sateen Sans"));
    const std::vector<plat::Pixel> firstShown = f.Shown();
    f.Key(Qt::Key_H, Qt::ControlModifier);
    CCompareView* compare = f.dlg->CompareView();
    QVERIFY(compare);
    QTRY_VERIFY_WITH_TIMEOUT(compare->IsUpToDate(), 20000);
    const std::vector<plat::Pixel> firstSheet = Pixels(*compare->Sheet()->Image());
    f.dlg->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), f.dlg.get());

    // An editor's export: the new file written beside, renamed over.
    const QString temporary = files.filePath(".Sateen.ttf.part");
    QVERIFY(fontfiles::Write(temporary.toStdString(), second));
    QVERIFY(std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(f.Shown() != firstShown, 10000);
    const std::vector<plat::Pixel> secondShown = f.Shown();
    QVERIFY2(f.Status().contains(QStringLiteral("Sateen.ttf")), qPrintable(f.Status()));
    QCOMPARE(f.Combo(1006)->currentText(), QString("Sateen Sans"));  // the settings kept
    QCOMPARE(f.dlg->TextBox()->toPlainText(), QString("Satin Wave"));
    QTRY_VERIFY_WITH_TIMEOUT(compare->IsUpToDate() && Pixels(*compare->Sheet()->Image()) != firstSheet, 20000);

    // Half written, in place: the last good version stays drawn, at every
    // size, and the status line says why.
    const QString before = f.Status();
    QVERIFY(fontfiles::Write(path.toStdString(), fontfiles::Bytes(first.begin(), first.begin() + static_cast<long>(first.size() / 2))));
    QTRY_VERIFY_WITH_TIMEOUT(f.Status() != before, 10000);
    QVERIFY2(f.Status().contains(QStringLiteral("Sateen.ttf")), qPrintable(f.Status()));
    QVERIFY(f.messages.isEmpty());  // no message box
    QCOMPARE(f.Shown(), secondShown);
    f.Key(Qt::Key_L, Qt::AltModifier);
    f.Key(Qt::Key_Down);  // one point larger: a size never drawn before
    QVERIFY(f.dlg->Display().m_font.instance());
    QCOMPARE(f.Shown(), f.Drawn(OptionFromDisplay(f.dlg->Display().Values())));
    f.Key(Qt::Key_Up);
    QCOMPARE(f.Shown(), secondShown);
    // Whole again: drawn.
    QVERIFY(fontfiles::Write(path.toStdString(), first));
    QTRY_VERIFY_WITH_TIMEOUT(f.Shown() == firstShown, 10000);
  }
};

QTEST_MAIN(FontStyleTest)
#include "font_style_test.moc"
