// Text of any script through the main dialog's window: typed, drawn as
// satin's core draws that text (not as "?"), saved and loaded back whole;
// the Shaping switch lays the line out again.
#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

#include "app/velour_dlg.h"
#include "platform/cp932.h"
#include "platform/font_file.h"
#include "render/aa_static.h"
#include "res/main_dialog.h"
#include "settings/apply_option.h"
#include "settings/option_file.h"

namespace {

struct Fixture {
  QTemporaryDir dir;
  std::unique_ptr<CVelourDlg> dlg;
  QString nextFile;
  Fixture() {
    dlg = std::make_unique<CVelourDlg>(nullptr, dir.path().toStdString());
    dlg->showMessage = [](const QString&, const QString&) {};
    dlg->chooseFile = [this](bool, const QString&) { return nextFile; };
    dlg->show();
    dlg->activateWindow();
    (void)QTest::qWaitForWindowActive(dlg.get());
  }
  QWindow* Window() const { return dlg->windowHandle(); }
  // Each character as a key the window system sends with its text.
  void Type(const QString& text) {
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, Window(), Qt::Key_unknown, QString(c), {});
  }
  void Enter() { QTest::keyClick(Window(), Qt::Key_Return); }
  void Click(int id) {
    QWidget* w = dlg->Control(id);
    QTest::mouseClick(Window(), Qt::LeftButton, {}, w->mapTo(dlg.get(), QPoint(5, w->height() / 2)));
  }
  std::vector<plat::Pixel> Shown() const {
    const plat::Bitmap* bm = dlg->Display().backing();
    return std::vector<plat::Pixel>(bm->bits(), bm->bits() + bm->width() * bm->height());
  }
  // The display's values drawn by another display of its size.
  std::vector<plat::Pixel> DrawnAlone(const std::string& text) const {
    CAAStatic other;
    const plat::Bitmap* bm = dlg->Display().backing();
    other.PreSubclassWindow(bm->width(), bm->height());
    DisplayValues v = dlg->Display().Values();
    v.m_strText = text;
    other.SetValues(v);
    other.Redraw();
    const plat::Bitmap* ob = other.backing();
    return std::vector<plat::Pixel>(ob->bits(), ob->bits() + ob->width() * ob->height());
  }
};

}  // namespace

class UnicodeTextTest : public QObject {
  Q_OBJECT

 private slots:
  void typedTextIsDrawnSavedAndLoadedWhole_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("accented Latin") << QStringLiteral("café ångström ß");
    QTest::newRow("Greek") << QStringLiteral("Ελληνικά ά");
    QTest::newRow("Cyrillic") << QStringLiteral("Кириллица ї");
    QTest::newRow("Hebrew") << QStringLiteral("שלום עולם");
  }

  void typedTextIsDrawnSavedAndLoadedWhole() {
    QFETCH(QString, text);
    Fixture f;
    f.dlg->TextBox()->clear();
    f.dlg->TextBox()->setFocus();
    f.Type(text);
    f.Enter();
    QCOMPARE(QString::fromStdString(f.dlg->Display().m_strText), text);
    // What the core draws for the text itself, and not its code page 932 form.
    const std::vector<plat::Pixel> shown = f.Shown();
    QVERIFY(shown == f.DrawnAlone(text.toStdString()));
    QVERIFY(shown != f.DrawnAlone(plat::cp932::ToUtf8(plat::cp932::FromUtf8(text.toStdString()))));

    // Saved whole, the caption line in code page 932 beside it.
    f.nextFile = f.dir.filePath("saved.dat");
    f.Click(1013);
    std::ifstream in(f.nextFile.toStdString(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    QVERIFY(bytes.str().rfind("<caption>=\"" + plat::cp932::FromUtf8(text.toStdString()) + "\"\r\n", 0) == 0);
    QVERIFY(bytes.str().find("<caption-utf8>=\"" + text.toStdString() + "\"\r\n") != std::string::npos);

    // Loaded back into a box typed over.
    f.dlg->TextBox()->setFocus();
    f.Type(QStringLiteral("x"));
    f.Enter();
    f.Click(1015);
    QCOMPARE(f.dlg->TextBox()->toPlainText(), text);
    QCOMPARE(QString::fromStdString(f.dlg->Display().m_strText), text);
    QVERIFY(f.Shown() == shown);
  }

  // Japanese text saves as it always did: no whole form beside it.
  void japaneseTextSavesAsBefore() {
    Fixture f;
    f.dlg->TextBox()->clear();
    f.dlg->TextBox()->setFocus();
    f.Type(QStringLiteral("いろは漢字"));
    f.Enter();
    f.nextFile = f.dir.filePath("j.dat");
    f.Click(1013);
    std::ifstream in(f.nextFile.toStdString(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    QVERIFY(bytes.str().rfind("<caption>=\"" + plat::cp932::FromUtf8("いろは漢字") + "\"\r\n", 0) == 0);
    QVERIFY(bytes.str().find("utf8") == std::string::npos);
    QVERIFY(bytes.str().find("layout") == std::string::npos);
  }

  // A face whose name code page 932 cannot hold (a font file opened as
  // "Déjàvu Sans") is loaded, drawn and saved again under its whole name.
  void faceNameIsSavedWhole() {
    QTemporaryDir fonts;
    const std::string file = fonts.filePath("renamed.ttf").toStdString();
    {
      std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // "DejaVu" in the name table's UTF-16 records (and its one-byte ones).
      for (std::size_t step : {std::size_t{1}, std::size_t{2}})
        for (std::size_t at = 0; at + 6 * step <= bytes.size(); ++at) {
          bool same = true;
          for (std::size_t i = 0; i < 6 && same; ++i)
            same = bytes[at + i * step + step - 1] == "DejaVu"[i] && (step == 1 || bytes[at + i * step] == 0);
          if (same)
            for (std::size_t i = 0; i < 6; ++i) bytes[at + i * step + step - 1] = "D\xE9j\xE0vu"[i];
        }
      std::ofstream(file, std::ios::binary) << bytes;
    }
    QCOMPARE(plat::AddFontFile(file), plat::FontFileProblem::kNone);
    {
      Fixture f;
      const std::string listed = plat::cp932::FromUtf8("Déjàvu Sans");
      f.nextFile = f.dir.filePath("face.dat");
      std::ofstream(f.nextFile.toStdString(), std::ios::binary)
          << "<caption>=\"caf?\"\r\n<fontface>=\"" << listed << "\"\r\n<caption-utf8>=\"café\"\r\n"
          << "<fontface-utf8>=\"Déjàvu Sans\"\r\n";
      f.Click(1015);
      QCOMPARE(f.dlg->Display().GetFontFace(), listed);
      f.nextFile = f.dir.filePath("again.dat");
      f.Click(1013);
      std::ifstream in(f.nextFile.toStdString(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      QVERIFY2(bytes.str().find("\r\n<fontface>=\"" + listed + "\"\r\n") != std::string::npos, bytes.str().c_str());
      QVERIFY2(bytes.str().find("\r\n<fontface-utf8>=\"Déjàvu Sans\"\r\n") != std::string::npos, bytes.str().c_str());
      QVERIFY(bytes.str().find("\r\n<caption-utf8>=\"café\"\r\n") != std::string::npos);
    }
    plat::ForgetFontFiles();
  }

  // The Shaping switch: clicked, the line is shaped (kerned), the record says
  // layout 1; clicked again, it is drawn as before.
  void shapingSwitchLaysTheLineOutAgain() {
    Fixture f;
    f.dlg->TextBox()->clear();
    f.dlg->TextBox()->setFocus();
    f.Type(QStringLiteral("AVAVAV שלום"));
    f.Enter();
    const std::vector<plat::Pixel> plain = f.Shown();
    auto* box = qobject_cast<QCheckBox*>(f.dlg->Control(res::kLayoutId));
    QVERIFY(box && box->isEnabled() && !box->isChecked());
    f.Click(res::kLayoutId);
    QVERIFY(box->isChecked());
    QCOMPARE(f.dlg->Display().m_nLayout, 1);
    QVERIFY(f.Shown() != plain);
    QVERIFY(f.Shown() == f.DrawnAlone("AVAVAV שלום"));
    f.Click(res::kLayoutId);
    QCOMPARE(f.dlg->Display().m_nLayout, 0);
    QVERIFY(f.Shown() == plain);
  }
};

QTEST_MAIN(UnicodeTextTest)
#include "unicode_text_test.moc"
