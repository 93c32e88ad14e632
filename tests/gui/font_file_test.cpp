// Font files opened in the main dialog: dropped on its window or chosen
// through the display's context menu. Input goes where the window system
// sends it: drags, drops, keys and clicks to the dialog's window.
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <fstream>

#include "app/compare_view.h"
#include "app/font_file_opener.h"
#include "app/velour_dlg.h"
#include "platform/cp932.h"
#include "platform/font_file.h"
#include "settings/record_face.h"
#include "strokefont/glyph_set.h"
#include "tests/font_files.h"

namespace {

QString StrokeEntry() { return QString::fromStdString(plat::cp932::ToUtf8(kStrokeFontFace)); }

// What a drop may change: the list, its selection, the frame's caption, the
// text box and what the display draws, with which face.
struct Shown {
  QStringList fonts;
  QString current;
  QString title;
  QString text;
  std::string face;
  std::vector<plat::Pixel> pixels;
  bool operator==(const Shown&) const = default;
};

}  // namespace

class FontFileTest : public QObject {
  Q_OBJECT

  struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<CVelourDlg> dlg;
    QStringList messages;
    QStringList answer;          // the files the menu's file dialog answers with
    QStringList foldersAskedIn;  // where it was asked to start
    explicit Fixture(const std::string& optionDat = {}) {
      if (!optionDat.empty()) std::ofstream(dir.filePath("option.dat").toStdString(), std::ios::binary) << optionDat;
      dlg = std::make_unique<CVelourDlg>(nullptr, dir.path().toStdString());
      dlg->showMessage = [this](const QString& text, const QString& title) { messages << title + ": " + text; };
      dlg->FontFiles()->chooseFontFiles = [this](const QString& folder) {
        foldersAskedIn << folder;
        return answer;
      };
      dlg->show();
      dlg->activateWindow();
      (void)QTest::qWaitForWindowActive(dlg.get());
    }
    QWindow* Window() const { return dlg->windowHandle(); }
    // Text typed into the text box, which has the focus, and shown.
    void Type(const std::string& text) {
      for (char c : text) QTest::keyClick(Window(), c);
      QTest::keyClick(Window(), Qt::Key_Return);
    }
    QComboBox* Fonts() const { return qobject_cast<QComboBox*>(dlg->Control(1006)); }
    QPoint At(int id) const {
      QWidget* w = dlg->Control(id);
      return w->mapTo(dlg.get(), w->rect().center());
    }
    Shown Now() const {
      Shown s;
      for (int i = 0; i < Fonts()->count(); ++i) s.fonts << Fonts()->itemText(i);
      s.current = Fonts()->currentText();
      s.title = qobject_cast<QGroupBox*>(dlg->Control(1023))->title();
      s.text = dlg->TextBox()->toPlainText();
      s.face = dlg->Display().GetFontFace();
      const plat::Bitmap* bm = dlg->Display().backing();
      s.pixels.assign(bm->bits(), bm->bits() + bm->width() * bm->height());
      return s;
    }
    // Drags files over the window to `at` and drops them there, as the
    // window system delivers a drag from a file manager. Returns whether
    // the window took the drop, and with which action.
    Qt::DropAction Drop(const QStringList& paths, QPoint at, Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction) {
      QMimeData mime;
      QList<QUrl> urls;
      for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
      mime.setUrls(urls);
      QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(Window(), &enter);
      QDragMoveEvent move(at, offered, &mime, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(Window(), &move);
      if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(Window(), &leave);
        return Qt::IgnoreAction;
      }
      QDropEvent drop(QPointF(at), offered, &mime, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(Window(), &drop);
      // The files are opened once the drop is over.
      QCoreApplication::processEvents();
      return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
    // Right-clicks the display and, once its menu shows, presses `key` in
    // it. Returns the menu's items as they read.
    QStringList DisplayMenu(Qt::Key key) {
      QStringList items;
      QTimer poll;
      poll.setInterval(10);
      QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        poll.stop();
        for (QAction* a : menu->actions()) items << a->text();
        QTest::keyClick(menu->windowHandle(), key);
      });
      poll.start();
      QTest::mouseClick(Window(), Qt::RightButton, {}, At(1002));
      return items;
    }
  };

  QTemporaryDir files;  // the font files, outside every font folder
  QTemporaryDir config;
  fontfiles::Bytes sans, serif, mono, bold;

  QString Put(const QString& name, const fontfiles::Bytes& bytes) {
    const QString path = files.filePath(name);
    fontfiles::Write(path.toStdString(), bytes);
    return path;
  }
  QString Sateen() { return Put("sateen.ttf", fontfiles::Renamed(sans, "DejaVu", "Sateen")); }

  // The list as it must read after `added` came in: sorted as before, the
  // stroke font's entry last.
  static void VerifyListed(const QStringList& before, const QStringList& after, const QStringList& added) {
    QStringList expected = before;
    expected.removeAll(StrokeEntry());
    for (const QString& name : added)
      if (!expected.contains(name)) expected << name;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    expected << StrokeEntry();
    QCOMPARE(after, expected);
  }

 private slots:
  void initTestCase() {
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    SetGlyphSetPath(SATIN_GLYPH_SET_FILE);
    QVERIFY2(DefaultGlyphSet(), GlyphSetError().c_str());
    sans = fontfiles::Read(fontfiles::InstalledFile("DejaVu Sans"));
    serif = fontfiles::Read(fontfiles::InstalledFile("DejaVu Serif"));
    mono = fontfiles::Read(fontfiles::InstalledFile("DejaVu Sans Mono"));
    if (sans.empty() || serif.empty() || mono.empty()) QSKIP("DejaVu Sans, Serif and Sans Mono are not installed");
    bold = fontfiles::Read(fontfiles::InstalledFile("DejaVu Sans", "Bold"));
  }
  // Each test starts with only the installed fonts.
  void cleanup() { plat::ForgetFontFiles(); }

  void droppedFontIsListedSelectedAndDrawn_data() {
    QTest::addColumn<int>("over");
    QTest::newRow("the display") << 1002;
    QTest::newRow("the text box") << 1000;
    QTest::newRow("the size list's field") << 1007;
    QTest::newRow("the magnified view") << 1005;
    QTest::newRow("a disabled list") << 1022;
    QTest::newRow("the banner") << 1032;
  }

  void droppedFontIsListedSelectedAndDrawn() {
    QFETCH(int, over);
    Fixture f;
    const QString path = Sateen();
    f.Type("Satin");
    const Shown before = f.Now();
    QCOMPARE(f.Drop({path}, f.At(over)), Qt::CopyAction);  // a copy: the file stays where it is
    QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join("; ")));
    const Shown after = f.Now();
    VerifyListed(before.fonts, after.fonts, {"Sateen Sans"});
    QCOMPARE(after.current, QString("Sateen Sans"));
    QCOMPARE(after.face, std::string("Sateen Sans"));
    QVERIFY(after.title.startsWith("Sateen Sans (描画文字をダブルクリックすると"));
    QCOMPARE(after.text, before.text);  // no path typed into the text box
    QVERIFY(after.pixels != before.pixels);
    QCOMPARE(plat::MatchFace("Sateen Sans").path, path.toStdString());
  }

  // A file that cannot be used is named with the reason; nothing changes,
  // the other files of the drop included.
  void droppedBadFileChangesNothing_data() {
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("bad");  // which of them is named
    QTest::addColumn<QString>("reason");
    const QString text = Put("notes.ttf", fontfiles::Bytes{'a', ' ', 'n', 'o', 't', 'e', '\n'});
    const QString cut = Put("cut.ttf", fontfiles::Bytes(sans.begin(), sans.begin() + static_cast<long>(sans.size() / 3)));
    const QString noMap = Put("nomap.ttf", fontfiles::WithoutTable(fontfiles::WithoutTable(sans, "cmap"), "post"));
    const QString sateen = Sateen();
    QTest::newRow("not a font") << QStringList{text} << 0 << QString("フォントファイルではありません。");
    QTest::newRow("empty") << QStringList{Put("empty.otf", {})} << 0 << QString("ファイルが空です。");
    QTest::newRow("cut short") << QStringList{cut} << 0 << QString("フォントが壊れているか、途中で切れています。");
    QTest::newRow("no character map") << QStringList{noMap} << 0 << QString("Unicode の文字を引ける文字マップがありません。");
    QTest::newRow("a folder") << QStringList{files.path()} << 0 << QString("フォルダーです。フォントファイルではありません。");
    QTest::newRow("gone") << QStringList{files.filePath("gone.ttf")} << 0 << QString("ファイルがありません。");
    QTest::newRow("a font, then not one") << QStringList{sateen, text} << 1 << QString("フォントファイルではありません。");
    QTest::newRow("too many faces") << QStringList{Put("many.ttc", fontfiles::SameFaceCollection(sans, 400))} << 0
                                    << QString("フォントコレクションの書体が多すぎます (256 個まで)。");
    QTest::newRow("loca too short") << QStringList{Put("shortloca.ttf", fontfiles::WithLocaTooShort(sans))} << 0
                                    << QString("フォントが壊れています。loca テーブルがグリフの数に足りません。");
    QTest::newRow("a Type 1 font") << QStringList{Put("type1.pfa", fontfiles::Type1Font())} << 0
                                   << QString("Type 1 フォントです。開けるのは TrueType、OpenType、WOFF のフォントだけです。");
  }

  void droppedBadFileChangesNothing() {
    QFETCH(QStringList, paths);
    QFETCH(int, bad);
    QFETCH(QString, reason);
    Fixture f;
    const Shown before = f.Now();
    f.Drop(paths, f.At(1002));
    QCOMPARE(f.messages, QStringList{"Error Info: フォントファイルを開けませんでした。\n" + paths[bad] + "\n" + reason});
    QVERIFY(f.Now() == before);
    QVERIFY(plat::AddedFontFamilies().empty());
  }

  // Drags that carry no local files are left to the control under them.
  void otherDragsAreNotTaken() {
    Fixture f;
    QMimeData mime;
    mime.setUrls({QUrl("https://example.org/font.ttf")});
    QDragEnterEvent enter(f.At(1002), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.Window(), &enter);
    QVERIFY(!enter.isAccepted());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(f.Window(), &leave);
    // Files offered to be moved only: satin takes only copies.
    QCOMPARE(f.Drop({Sateen()}, f.At(1002), Qt::MoveAction), Qt::IgnoreAction);
    QCOMPARE(f.Fonts()->findText("Sateen Sans"), -1);
  }

  void collectionAddsEveryFace() {
    Fixture f;
    const QString path = Put("both.ttc", fontfiles::Collection({fontfiles::Renamed(serif, "DejaVu", "Sateen"),
                                                                fontfiles::Renamed(sans, "DejaVu", "Sateen")}));
    const Shown before = f.Now();
    QCOMPARE(f.Drop({path}, f.At(1002)), Qt::CopyAction);
    const Shown after = f.Now();
    VerifyListed(before.fonts, after.fonts, {"Sateen Serif", "Sateen Sans"});
    QCOMPARE(after.current, QString("Sateen Serif"));  // the first face
    QCOMPARE(after.face, std::string("Sateen Serif"));
  }

  // "フォントファイルを開く..." in the display's menu, by its mnemonic.
  void openedFromTheDisplaysMenu() {
    Fixture f;
    f.Type("Satin");
    const Shown before = f.Now();
    f.answer = {Put("serif.ttf", fontfiles::Renamed(serif, "DejaVu", "Sateen")), Sateen()};
    const QStringList items = f.DisplayMenu(Qt::Key_F);
    QVERIFY2(items.contains(QString("フォントファイルを開く...(&F)")), qPrintable(items.join(u'|')));
    QCOMPARE(f.foldersAskedIn, QStringList{QDir::homePath()});
    const Shown after = f.Now();
    VerifyListed(before.fonts, after.fonts, {"Sateen Serif", "Sateen Sans"});
    QCOMPARE(after.current, QString("Sateen Serif"));  // the first file's
    QVERIFY(after.pixels != before.pixels);
    // The next time the dialog starts where the files were; cancelled, it
    // changes nothing.
    f.answer.clear();
    const Shown opened = f.Now();
    f.DisplayMenu(Qt::Key_F);
    QCOMPARE(f.foldersAskedIn.value(1), files.path());
    QVERIFY(f.Now() == opened);
    QVERIFY(f.messages.isEmpty());
  }

  // A family whose name begins another's keeps its own item when chosen:
  // the search for a record's face takes the whole name first. (A prefix
  // search from after the first item found "Azalea Sans Mono" for "Azalea
  // Sans" in the first place.)
  void familyNamedByThePrefixOfAnotherStaysChosen() {
    Fixture f;
    // The dropped families become the list's first items: "Azalea" sorts
    // before every installed family (with the tests' fonts, the IPA ones).
    const QString installedFirst = f.Fonts()->itemText(0);
    QVERIFY2(FontListOrder("Azalea Sans Mono", plat::cp932::FromUtf8(installedFirst.toStdString())),
             qPrintable("an installed family comes first: " + installedFirst));
    f.Drop({Put("mono.ttf", fontfiles::Renamed(mono, "DejaVu", "Azalea")),
            Put("sans.ttf", fontfiles::Renamed(sans, "DejaVu", "Azalea"))},
           f.At(1002));
    QCOMPARE(f.Fonts()->itemText(0), QString("Azalea Sans"));
    QCOMPARE(f.Fonts()->itemText(1), QString("Azalea Sans Mono"));
    QCOMPARE(f.Fonts()->currentText(), QString("Azalea Sans Mono"));
    QTest::keyClick(f.Window(), Qt::Key_F, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), f.Fonts());
    QTest::keyClick(f.Window(), Qt::Key_Home);
    QCOMPARE(f.Fonts()->currentText(), QString("Azalea Sans"));
    QCOMPARE(f.dlg->Display().GetFontFace(), std::string("Azalea Sans"));
  }

  // A file changed on disk and opened again is drawn as it is now, in the
  // comparison view too, though the settings are the same. (The view kept
  // the cells of the file as it was until the text changed.)
  void comparisonViewFollowsAFileOpenedAgain() {
    if (bold.empty()) QSKIP("DejaVu Sans Bold is not installed");
    Fixture f;
    const QString path = Sateen();
    f.Type("Satin");
    QCOMPARE(f.Drop({path}, f.At(1002)), Qt::CopyAction);
    QTest::keyClick(f.Window(), Qt::Key_H, Qt::ControlModifier);
    CCompareView* view = f.dlg->CompareView();
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(view->IsUpToDate(), 60000);
    const QImage sheet = view->Sheet()->Picture();
    const Shown regular = f.Now();
    // The same family, now bold.
    QVERIFY(fontfiles::Write(path.toStdString(), fontfiles::Renamed(bold, "DejaVu", "Sateen")));
    f.dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.dlg.get()));
    QCOMPARE(f.Drop({path}, f.At(1002)), Qt::CopyAction);
    QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join("; ")));
    const Shown now = f.Now();
    QCOMPARE(now.face, regular.face);
    QVERIFY(now.pixels != regular.pixels);
    QTRY_VERIFY_WITH_TIMEOUT(view->IsUpToDate(), 60000);
    QVERIFY(view->Sheet()->Picture() != sheet);
  }

  // The option file keeps the family's name. Started again while the file
  // is open it is chosen; once it is not, the family a missing face is drawn with.
  void optionFileKeepsTheFamilyName() {
    QTemporaryDir dir;
    const QString saved = dir.filePath("saved.dat");
    {
      Fixture f;
      f.Drop({Sateen()}, f.At(1002));
      f.dlg->chooseFile = [&](bool, const QString&) { return saved; };
      QTest::mouseClick(f.Window(), Qt::LeftButton, {}, f.At(1013));
      std::ifstream in(saved.toStdString(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      QVERIFY2(text.find("<fontface>=\"Sateen Sans\"") != std::string::npos, text.c_str());
    }
    std::ifstream in(saved.toStdString(), std::ios::binary);
    const std::string option((std::istreambuf_iterator<char>(in)), {});
    {
      Fixture again(option);
      QCOMPARE(again.Fonts()->currentText(), QString("Sateen Sans"));
    }
    plat::ForgetFontFiles();
    Fixture later(option);
    QCOMPARE(later.Fonts()->findText("Sateen Sans"), -1);
    // Drawn as a face that is not installed: with fontconfig's best match
    // among the listed families (with the tests' fonts, IPA Gothic).
    QCOMPARE(later.Fonts()->currentText(), QString("IPAゴシック"));
  }
};

QTEST_MAIN(FontFileTest)
#include "font_file_test.moc"
