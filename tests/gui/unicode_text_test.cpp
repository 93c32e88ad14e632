// Text of any script through the main dialog's window: typed, drawn as
// satin's core draws that text (not as "?"), saved and loaded back whole;
// the Shaping switch lays the line out again.
#include <ft2build.h>
#include FT_FREETYPE_H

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
#include "platform/font.h"
#include "platform/font_file.h"
#include "platform/utf8.h"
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
  // The pixels of the display's text colour where FreeType itself draws the
  // text: each character's bilevel glyph from the display's face, or from
  // DejaVu Sans for one the face lacks (the tests' fonts' first with Hebrew),
  // at the pen its rounded advances give, on the display's baseline, in the
  // frame's margin of 3 pixels. Everything else the background.
  std::vector<bool> FreeTypeInk(const std::string& text) const {
    const CAAStatic& d = dlg->Display();
    const plat::FontInstance* f = d.m_font.instance();
    const plat::Bitmap* bm = d.backing();
    std::vector<bool> ink(static_cast<std::size_t>(bm->width() * bm->height()), false);
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face own = nullptr, other = nullptr;
    FT_New_Face(library, f->filePath().c_str(), 0, &own);
    FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &other);
    for (FT_Face face : {own, other}) FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(f->pixelHeight()));
    int pen = 3;
    const int baseline = 3 + f->metrics().tmAscent;
    for (const char32_t c : plat::utf8::Decode(text)) {
      FT_Face face = FT_Get_Char_Index(own, c) ? own : other;
      if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
      const FT_Bitmap& g = face->glyph->bitmap;
      for (unsigned r = 0; r < g.rows; ++r)
        for (unsigned col = 0; col < g.width; ++col) {
          const int x = pen + face->glyph->bitmap_left + static_cast<int>(col);
          const int y = baseline - face->glyph->bitmap_top + static_cast<int>(r);
          if ((g.buffer[r * static_cast<unsigned>(g.pitch) + col / 8] & (0x80 >> (col % 8))) && x >= 0 &&
              x < bm->width() && y >= 0 && y < bm->height())
            ink[static_cast<std::size_t>(y * bm->width() + x)] = true;
        }
      pen += static_cast<int>((face->glyph->advance.x + 32) >> 6);
    }
    FT_Done_Face(own);
    FT_Done_Face(other);
    FT_Done_FreeType(library);
    return ink;
  }
  // The display's pixels of the text colour.
  std::vector<bool> DisplayInk() const {
    const CAAStatic& d = dlg->Display();
    const plat::Bitmap* bm = d.backing();
    const plat::Pixel text = plat::SwapRedBlue(d.m_clrText);
    std::vector<bool> ink;
    for (int y = 0; y < bm->height(); ++y)
      for (int x = 0; x < bm->width(); ++x) ink.push_back(bm->row(y)[x] == text);
    return ink;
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
    // Drawn plain (the anti-aliasing switch starts off) as FreeType draws it.
    QCOMPARE(f.dlg->Display().m_nAntiType, kModeOff);
    QVERIFY(f.DisplayInk() == f.FreeTypeInk(text.toStdString()));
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
