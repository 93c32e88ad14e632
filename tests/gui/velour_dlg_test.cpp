#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <optional>

#include "app/aa_static_widget.h"
#include "app/option_file.h"
#include "app/velour_dlg.h"
#include "controls/colour_picker.h"
#include "controls/zoom_static.h"
#include "platform/cp932.h"
#include "waterproof/zelk_demo_dlg.h"

Q_DECLARE_METATYPE(COptionItem)

namespace {

std::string Sjis(const char* utf8) { return plat::cp932::FromUtf8(utf8); }

}  // namespace

class VelourDlgTest : public QObject {
  Q_OBJECT

  // The dialog over a folder of its own for "option.dat", answering its
  // questions from the test.
  struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<CVelourDlg> dlg;
    QStringList messages;
    QString nextFile;
    int fileQuestions = 0;
    explicit Fixture(const std::string& optionDat = {}, std::optional<COptionItem> start = std::nullopt) {
      if (!optionDat.empty()) std::ofstream(dir.filePath("option.dat").toStdString(), std::ios::binary) << optionDat;
      dlg = std::make_unique<CVelourDlg>(nullptr, dir.path().toStdString(), start);
      dlg->showMessage = [this](const QString& text, const QString& title) { messages << title + ": " + text; };
      dlg->chooseFile = [this](bool, const QString&) {
        ++fileQuestions;
        return nextFile;
      };
      dlg->show();
      (void)QTest::qWaitForWindowExposed(dlg.get());
    }
    template <class T> T* C(int id) const { return qobject_cast<T*>(dlg->Control(id)); }
    QComboBox* Combo(int id) const { return C<QComboBox>(id); }
    QPlainTextEdit* Text() const { return dlg->TextBox(); }
    CAAStatic& Display() const { return dlg->Display(); }
    // A copy of what the display's window shows.
    std::vector<plat::Pixel> Shown() const {
      const plat::Bitmap* bm = Display().backing();
      return std::vector<plat::Pixel>(bm->bits(), bm->bits() + bm->width() * bm->height());
    }
    void Type(const QString& text) { QTest::keyClicks(Text(), text); }
    void Choose(int id, int index) {
      QComboBox* c = Combo(id);
      c->setCurrentIndex(index);
      emit c->activated(index);
    }
  };

 private slots:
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
    // Fixed size and laid out in dialog units of the dialog font.
    QCOMPARE(f.dlg->minimumSize(), f.dlg->maximumSize());
    QCOMPARE(f.dlg->DisplayWidget()->geometry(), f.dlg->DialogUnitsToPixels(5, 102, 272, 149));
  }

  void startUpWithOptionFile() {
    Fixture f("<caption>=\"Hello\r\r\n\"\r\n<caption>=\"abc\"\r\n<fontface>=\"No Such Face\"\r\n"
              "<font-size>=\"150\"\r\n<anti-type>=\"1\"\r\n<ttf-antion>=\"1\"\r\n<abst-range>=\"3\"\r\n"
              "<after-draw>=\"0\"\r\n<gra-level>=\"4\"\r\n<line-level>=\"99\"\r\n<sikii-level>=\"12345\"\r\n");
    QCOMPARE(f.Text()->toPlainText(), QString("abc"));
    QCOMPARE(f.Combo(1006)->currentIndex(), 0);  // not installed: the first item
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
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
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
    qunsetenv("XDG_CONFIG_HOME");
  }

  void enterAndCtrlEnter() {
    Fixture f;
    f.Type("Satin");
    QVERIFY(f.C<QPushButton>(1003)->isEnabled());
    QVERIFY(f.Display().m_strText.empty());  // typing renders nothing
    QTest::keyClick(f.Text(), Qt::Key_Return);
    QCOMPARE(f.Text()->toPlainText(), QString("Satin"));  // no line break
    QCOMPARE(f.Display().m_strText, std::string("Satin"));
    QTest::keyPress(f.Text(), Qt::Key_Control);
    QTest::keyClick(f.Text(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyRelease(f.Text(), Qt::Key_Control);
    f.Type("two");
    QCOMPARE(f.Text()->toPlainText(), QString("Satin\ntwo"));
    QCOMPARE(f.Display().m_strText, std::string("Satin"));  // Ctrl+Enter renders nothing
    QTest::keyClick(f.Text(), Qt::Key_Return);
    QCOMPARE(f.Display().m_strText, std::string("Satin\r\ntwo"));
    // Escape in the text box does nothing.
    QTest::keyClick(f.Text(), Qt::Key_Escape);
    QVERIFY(f.dlg->isVisible());
    // Enter with an empty box still applies; the caption stays as it was.
    QTest::keyClick(f.Combo(1010), Qt::Key_Return);
    QVERIFY(f.dlg->isVisible());
  }

  void typedSizes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("15") << "15" << true;
    QTest::newRow("5") << "5" << false;
    QTest::newRow("73") << "73" << false;
    QTest::newRow("abc") << "abc" << false;
  }

  void typedSizes() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    Fixture f;
    QLineEdit* edit = f.Combo(1007)->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    if (accepted) {
      QCOMPARE(f.Combo(1007)->currentText(), QString("15point"));
      QCOMPARE(f.Display().m_nFontSize, 150);
      QVERIFY(f.messages.isEmpty());
      QVERIFY(f.Text()->hasFocus());
    } else {
      QCOMPARE(f.messages, QStringList{"Error Info: 指定されたフォントサイズが範囲を超えています"});
      QCOMPARE(f.Display().m_nFontSize, 200);
      QVERIFY(f.dlg->isVisible());
    }
  }

  void typeSwitchingAndCheckBox() {
    Fixture f;
    QCheckBox* check = f.C<QCheckBox>(1024);
    QTest::mouseClick(check, Qt::LeftButton);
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
    QTest::mouseClick(check, Qt::LeftButton);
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
    QTest::keyClick(f.Text(), Qt::Key_Return);
    QTest::mouseClick(f.C<QPushButton>(1021), Qt::LeftButton);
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
    QTest::mouseClick(f.C<QPushButton>(1013), Qt::LeftButton);
    COptionItem saved;
    QVERIFY(LoadOptionFile(f.nextFile.toStdString(), saved));
    QCOMPARE(saved.m_strCaption, std::string("saved"));
    QCOMPARE(saved.m_nAntiType, 2);
    QCOMPARE(f.dlg->Option().m_strCaption, std::string("saved"));

    // Load restores the controls.
    f.Text()->clear();
    f.Choose(1010, 0);
    QTest::mouseClick(f.C<QPushButton>(1015), Qt::LeftButton);
    QCOMPARE(f.Text()->toPlainText(), QString("saved"));
    QCOMPARE(f.Combo(1010)->currentText(), QString("TYPE II"));
    QVERIFY(f.Text()->hasFocus());

    // Default without option.dat: built-in defaults, the check box checked.
    QTest::mouseClick(f.C<QPushButton>(1014), Qt::LeftButton);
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
    QTest::mouseClick(f.C<QPushButton>(1015), Qt::LeftButton);
    QCOMPARE(f.Combo(1025)->currentIndex(), -1);
    QCOMPARE(f.Display().m_nStrokePenDivisor, 40 - 99);

    // Default with option.dat.
    QVERIFY(SaveOptionFile(f.dir.filePath("option.dat").toStdString(), saved));
    QTest::mouseClick(f.C<QPushButton>(1014), Qt::LeftButton);
    QCOMPARE(f.Text()->toPlainText(), QString("saved"));

    // A save that cannot be written says so.
    f.nextFile = f.dir.filePath("no/such/folder/x.dat");
    QTest::mouseClick(f.C<QPushButton>(1013), Qt::LeftButton);
    QCOMPARE(f.messages.size(), 1);
    QVERIFY(f.messages[0].contains("no/such/folder/x.dat"));
    // Cancelled dialogs do nothing.
    f.nextFile.clear();
    QTest::mouseClick(f.C<QPushButton>(1015), Qt::LeftButton);
    QCOMPARE(f.messages.size(), 1);
  }

  void magnifiedViewFollowsTheMouse() {
    Fixture f;
    f.Type("WWW");
    QTest::keyClick(f.Text(), Qt::Key_Return);
    CAAStaticWidget* display = f.dlg->DisplayWidget();
    CZoomStatic* zoom = f.dlg->Zoom();
    const plat::Bitmap& z = *zoom->Surface().backing();
    const std::vector<plat::Pixel> before(z.bits(), z.bits() + z.width() * z.height());
    // Inside the margins nothing is reported.
    for (QPoint p : {QPoint(1, 50), QPoint(50, 2), QPoint(display->width() - 9, 50), QPoint(50, display->height() - 3)}) {
      QTest::mouseMove(display, p);
      QVERIFY(std::equal(before.begin(), before.end(), z.bits()));
    }
    QTest::mouseMove(display, QPoint(5, 4));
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

  void doubleClickAsksForTheFirstLine() {
    Fixture f;
    QSignalSpy spy(f.dlg.get(), &CVelourDlg::waterProofRequested);
    f.Type("one");
    QTest::keyPress(f.Text(), Qt::Key_Control);
    QTest::keyClick(f.Text(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyRelease(f.Text(), Qt::Key_Control);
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
    QTest::mouseDClick(f.dlg->DisplayWidget(), Qt::LeftButton, {}, QPoint(40, 40));
    QVERIFY(spy.isEmpty() || spy.size() == 1);
    QTRY_COMPARE(spy.size(), 1);  // posted
    const COptionItem rec = spy[0][0].value<COptionItem>();
    QCOMPARE(rec.m_strCaption, std::string("one"));
  }

  void enterPressesOnlyAFocusedButton() {
    Fixture f;
    f.Type("x");
    for (int id : {1024, 1016, 1010, 1006}) {
      f.dlg->Control(id)->setFocus();
      QTest::keyClick(f.dlg->Control(id), Qt::Key_Return);
      QCOMPARE(f.fileQuestions, 0);
      QVERIFY(f.dlg->isVisible());
      QCOMPARE(f.Text()->toPlainText(), QString("x"));
    }
    f.dlg->Control(1015)->setFocus();
    QTest::keyClick(f.dlg->Control(1015), Qt::Key_Return);
    QCOMPARE(f.fileQuestions, 1);
    f.dlg->Control(1021)->setFocus();
    QTest::keyClick(f.dlg->Control(1021), Qt::Key_Return);
    QVERIFY(f.Text()->toPlainText().isEmpty());
  }

  void escapeClosesTheDialog() {
    Fixture f;
    f.Combo(1010)->setFocus();
    QTest::keyClick(f.Combo(1010), Qt::Key_Escape);
    QVERIFY(!f.dlg->isVisible());
  }

  void longAndOddText() {
    Fixture f;
    f.Text()->setPlainText(QString(40000, QChar(u'字')));
    QCOMPARE(f.Text()->toPlainText().size(), 32766);
    f.Text()->setPlainText(QStringLiteral("tab\there 😀 ①"));
    QTest::keyClick(f.Text(), Qt::Key_Return);
    QCOMPARE(f.Display().m_strText, Sjis("tab        here ? ①"));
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
