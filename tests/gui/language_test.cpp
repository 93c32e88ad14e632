// The interface in the user's language: English under an English locale;
// Japanese, exactly as it has always been, under the C locale and every
// other. What the dialog stores does not depend on the language: an option
// file reads the same whichever language wrote it.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QProcess>
#include <QPushButton>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "app/axis_panel.h"
#include "app/compare_view.h"
#include "app/freetype_panel.h"
#include "app/ui_language.h"
#include "app/velour_dlg.h"
#include "controls/colour_picker.h"
#include "controls/colour_popup.h"
#include "japanese_text.h"
#include "platform/cp932.h"
#include "platform/font.h"
#include "res/waterproof_dialog.h"
#include "settings/option_file.h"
#include "strokefont/glyph_set.h"
#include "waterproof/zelk_demo_dlg.h"

Q_DECLARE_METATYPE(UiLanguage)
Q_DECLARE_METATYPE(COptionItem)

namespace {

// Long enough for a comparison sheet under the sanitizers on a busy machine.
constexpr int kSheetTimeout = 240000;

QString Q(const std::string& sjis) { return QString::fromStdString(plat::cp932::ToUtf8(sjis)); }
std::string Sjis(const QString& text) { return plat::cp932::FromUtf8(text.toStdString()); }

// The installed families' names, which the dialog shows as they are.
const QStringList& FontNames() {
  static const QStringList names = [] {
    QStringList list;
    for (const std::string& name : plat::EnumJapaneseFamilies()) list << Q(name);
    // Longest first, so that a name inside a longer one goes with it.
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return list;
  }();
  return names;
}

// An installed family that covers Japanese, as the font list names it.
std::string Family(std::size_t i) {
  const std::vector<std::string> names = plat::EnumJapaneseFamilies();
  return names.empty() ? std::string() : names[i % names.size()];
}

// Every text a user sees or hears of a window: its title; its widgets'
// texts, list items, tooltips, accessible names and descriptions (as
// screen readers get them); and the items of their menus.
QStringList Texts(QWidget* window) {
  QStringList texts{window->windowTitle()};
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  for (QWidget* w : widgets) {
    texts << w->toolTip() << w->accessibleName() << w->accessibleDescription();
    if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w))
      texts << a->text(QAccessible::Name) << a->text(QAccessible::Description);
    if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
    if (auto* c = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
    if (auto* e = qobject_cast<QLineEdit*>(w)) texts << e->placeholderText();
    for (QAction* action : w->actions()) texts << action->text() << action->toolTip();
  }
  texts.removeAll(QString());
  return texts;
}

// The texts that hold Japanese once the font names are taken out.
QStringList JapaneseTexts(const QStringList& texts) {
  QStringList found;
  for (QString text : texts) {
    for (const QString& name : FontNames()) text.replace(name, QStringLiteral("<font>"));
    if (HasJapanese(text)) found << text;
  }
  return found;
}

// Runs `open`, which shows a modal dialog or a menu (and may wait in it);
// once a widget that `find` accepts is up, `inspect` reads it, and then it
// is closed. Returns whether it came up.
bool WhileOpen(const std::function<void()>& open, const std::function<QWidget*()>& find,
               const std::function<void(QWidget*)>& inspect) {
  bool seen = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* w = find();
    if (!w || !w->isVisible()) return;
    poll.stop();
    seen = true;
    const QPointer<QWidget> shown = w;
    inspect(w);
    if (!shown || !shown->isVisible()) return;  // gone already
    if (auto* menu = qobject_cast<QMenu*>(w)) {
      menu->close();
    } else if (auto* dialog = qobject_cast<QDialog*>(w)) {
      dialog->reject();
    } else {
      QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
    }
  });
  poll.start();
  open();
  if (!seen) (void)QTest::qWaitFor([&] { return seen; }, 5000);
  return seen;
}

// The controls of `window` (its own, not those of windows it owns) that
// share a mnemonic with another: a label's with a buddy, a button's or a
// group box's, as "Alt+G: Gamma | Stem darkening".
QStringList MnemonicClashes(QWidget* window) {
  std::map<QString, QStringList> owners;  // mnemonic: the texts that have it
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  for (QWidget* w : widgets) {
    if (w->window() != window) continue;
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) text = l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
    const QKeySequence mnemonic = QKeySequence::mnemonic(text);
    if (!mnemonic.isEmpty()) owners[mnemonic.toString()] << text;
  }
  QStringList clashes;
  for (const auto& [key, texts] : owners)
    if (texts.size() > 1) clashes << window->windowTitle() + " " + key + ": " + texts.join(QStringLiteral(" | "));
  return clashes;
}

// The texts of `window` that do not show whole: a label, button or check
// box narrower than its text needs, or reaching over the frame of the
// group box it stands in.
QStringList CutTexts(QWidget* window) {
  QStringList cut;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisible()) continue;
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->pixmap().isNull()) text = l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
    if (text.isEmpty()) continue;
    // A push button's hint has a width of its own below which it is never
    // made: its text and a few pixels each side are what it needs.
    const int needs = qobject_cast<QPushButton*>(w)
                          ? w->fontMetrics().horizontalAdvance(QString(text).remove(QLatin1Char('&'))) + 8
                          : w->sizeHint().width();
    if (w->width() < needs) {
      cut << QStringLiteral("%1: %2 wide, needs %3").arg(text).arg(w->width()).arg(needs);
      continue;
    }
    // The group boxes it stands in, as their child or drawn over them.
    const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
    for (QGroupBox* group : window->findChildren<QGroupBox*>()) {
      if (group->window() != window || !group->isVisible() || group == w || w->isAncestorOf(group)) continue;
      const QRect box(group->mapTo(window, QPoint(0, 0)), group->size());
      if (!box.contains(at.topLeft())) continue;
      QStyleOptionGroupBox option;
      option.initFrom(group);
      const int frame = group->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, group);
      if (at.right() > box.right() - frame) cut << QStringLiteral("%1: over the frame of %2").arg(text, group->title());
    }
    // Nor does its text reach over a control beside it (or another text).
    const auto shown = [window](QWidget* c) {
      const QRect r(c->mapTo(window, QPoint(0, 0)), c->size());
      if (!qobject_cast<QLabel*>(c) && !qobject_cast<QCheckBox*>(c)) return r;
      return QRect(r.topLeft(), QSize(std::min(r.width(), c->sizeHint().width()), r.height()));
    };
    for (QWidget* other : window->findChildren<QWidget*>()) {
      if (other == w || other->window() != window || !other->isVisible() || qobject_cast<QGroupBox*>(other) ||
          other->isAncestorOf(w) || w->isAncestorOf(other) || other->parentWidget() != w->parentWidget())
        continue;
      if (shown(w).intersects(shown(other)))
        cut << QStringLiteral("%1: over %2")
                   .arg(text, other->accessibleName().isEmpty() ? QString::fromLatin1(other->metaObject()->className())
                                                                : other->accessibleName());
    }
  }
  return cut;
}

QWidget* ActivePopup() { return QApplication::activePopupWidget(); }
QWidget* ActiveModal() { return QApplication::activeModalWidget(); }

// Sizes typed into the comparison view's box, reached with its mnemonic
// (Alt+S in both languages), then Enter. False when the mnemonic missed.
bool TypeSizes(CCompareView* view, const QString& sizes) {
  view->activateWindow();
  if (!QTest::qWaitForWindowActive(view)) return false;
  QTest::keyClick(view->windowHandle(), Qt::Key_S, Qt::AltModifier);
  if (QApplication::focusWidget() != view->SizesBox()) return false;
  QTest::keyClick(view->windowHandle(), Qt::Key_A, Qt::ControlModifier);
  for (QChar c : sizes) QTest::keyClick(view->windowHandle(), c.toLatin1());
  QTest::keyClick(view->windowHandle(), Qt::Key_Return);
  return true;
}

bool WaitDrawn(CCompareView* view) {
  return QTest::qWaitFor([view] { return view->IsUpToDate(); }, kSheetTimeout);
}

// A record as the settings it holds, for comparisons that say what differs.
QString Describe(const COptionItem& o) {
  return QStringLiteral("caption=%1 face=%2 size=%3 text=%4 back=%5 type=%6 level=%7 range=%8 blend=%9 ")
             .arg(Q(o.m_strCaption), Q(o.m_strFontFace))
             .arg(o.m_nFontSize)
             .arg(o.m_clrText)
             .arg(o.m_clrBack)
             .arg(o.m_nAntiType)
             .arg(o.m_nSikiiLevel)
             .arg(o.m_nRangeType)
             .arg(o.m_nGraLevel) +
         QStringLiteral("optimize=%1 abst=%2 after=%3 over=%4 sf=%5 ttf=%6 line=%7")
             .arg(o.m_nWinOptimize)
             .arg(o.m_nAbstRange)
             .arg(o.m_nAfterDraw)
             .arg(o.m_nOverType)
             .arg(o.m_nSfAntion)
             .arg(o.m_nTtfAntion)
             .arg(o.m_nLineLevel);
}

// Installs the language the locale `name` asks for, as satin does at start.
UiLanguage SpeakAs(const QString& name) {
  const UiLanguage language = ChooseUiLanguage(QLocale(name));
  if (!InstallTranslators(language)) qWarning("a translation is missing");
  return language;
}

}  // namespace

class LanguageTest : public QObject {
  Q_OBJECT

  // The main dialog over a folder of its own, answering its questions from
  // the test. Input goes to its window, as the window system sends it.
  struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<CVelourDlg> dlg;
    QStringList messages;
    QString nextFile;
    std::function<void(const QString&, const QString&)> realShowMessage;
    std::function<QString(bool, const QString&)> realChooseFile;
    explicit Fixture(std::optional<COptionItem> start = std::nullopt) {
      dlg = std::make_unique<CVelourDlg>(nullptr, dir.path().toStdString(), start);
      realShowMessage = dlg->showMessage;
      dlg->showMessage = [this](const QString& text, const QString& title) { messages << title + ": " + text; };
      realChooseFile = dlg->chooseFile;
      dlg->chooseFile = [this](bool, const QString&) { return nextFile; };
      dlg->show();
      dlg->activateWindow();
      (void)QTest::qWaitForWindowActive(dlg.get());
    }
    QWindow* Window() const { return dlg->windowHandle(); }
    // Under load the window is not always active again when a popup or a
    // dialog over it has closed; shortcuts need it active.
    bool Activate() const {
      dlg->activateWindow();
      return QTest::qWaitForWindowActive(dlg.get());
    }
    QComboBox* Combo(int id) const { return qobject_cast<QComboBox*>(dlg->Control(id)); }
    QPoint At(QWidget* w) const { return w->mapTo(dlg.get(), w->rect().center()); }
    QPoint At(int id) const { return At(dlg->Control(id)); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(Window(), key, modifiers); }
    void Type(const QString& text) {
      for (QChar c : text) QTest::keyClick(Window(), c.toLatin1());
    }
    COptionItem Shown() const {
      COptionItem rec;
      dlg->GetOptionFromControls(rec);
      return rec;
    }
    // The comparison view, opened with its key in the dialog, drawing the
    // sizes typed into it; null when it did not open or take the sizes.
    CCompareView* Compare(const QString& sizes) {
      Key(Qt::Key_H, Qt::ControlModifier);
      CCompareView* view = dlg->CompareView();
      if (!view || !QTest::qWaitForWindowExposed(view) || !TypeSizes(view, sizes)) return nullptr;
      return view;
    }
    // The font list's last entry, chosen as a user does: the list opened
    // with a click, End, Enter.
    void ChooseLastFont() {
      QTest::mouseClick(Window(), Qt::LeftButton, {}, At(1006));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
  };

  // The WaterProof view of a record.
  struct Proof {
    std::unique_ptr<CZelkDemoDlg> dlg;
    QStringList messages;
    explicit Proof(const COptionItem& rec) {
      dlg = std::make_unique<CZelkDemoDlg>();
      dlg->m_option = rec;
      dlg->showMessage = [this](const QString& text, const QString& title) { messages << title + ": " + text; };
      dlg->show();
      dlg->activateWindow();
      (void)QTest::qWaitForWindowActive(dlg.get());
    }
    QWindow* Window() const { return dlg->windowHandle(); }
  };

  static COptionItem Record(const std::string& face) {
    COptionItem rec;
    rec.m_strCaption = "Satin";
    rec.m_strFontFace = face;
    return rec;
  }

  QTemporaryDir config;  // the user's settings folder while the tests run
  QStringList untranslatedMain, untranslatedProof, untranslatedCompare;

  // The texts of the dialogs at start-up, as a record shows them.
  static QStringList MainTexts() {
    Fixture f(Record(Family(0)));
    return Texts(f.dlg.get());
  }
  static QStringList ProofTexts(const std::string& face) {
    Proof p(Record(face));
    return Texts(p.dlg.get());
  }
  // The comparison view's, once it has drawn a size, and once it has
  // refused one.
  static QStringList CompareTexts(const std::string& face) {
    Fixture f(Record(face));
    CCompareView* view = f.Compare(QStringLiteral("9"));
    if (!view || !WaitDrawn(view)) return {QStringLiteral("the comparison view did not draw")};
    QStringList texts = Texts(view);
    if (!TypeSizes(view, QStringLiteral("5"))) return {QStringLiteral("the sizes box is out of reach")};
    return texts + Texts(view);
  }

 private slots:
  void initTestCase() {
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    SetGlyphSetPath(SATIN_GLYPH_SET_FILE);
    QVERIFY2(DefaultGlyphSet(), GlyphSetError().c_str());
    // Before any translation is installed: the texts as written.
    untranslatedMain = MainTexts();
    untranslatedProof = ProofTexts(kStrokeFontFace) + ProofTexts(Family(0));
    untranslatedCompare = CompareTexts(kStrokeFontFace) + CompareTexts(Family(0));
    QVERIFY(untranslatedMain.contains(QStringLiteral("フォント名(&F)")));
    QVERIFY2(untranslatedCompare.contains(QStringLiteral("比較表示")), qPrintable(untranslatedCompare.join(u'|')));
  }

  void cleanup() { InstallTranslators(UiLanguage::kJapanese); }

  void languageFromTheUsersLanguages_data() {
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<UiLanguage>("language");
    const auto ja = UiLanguage::kJapanese, en = UiLanguage::kEnglish;
    QTest::newRow("ja_JP") << QLocale(QStringLiteral("ja_JP")).uiLanguages() << ja;
    QTest::newRow("en_US") << QLocale(QStringLiteral("en_US")).uiLanguages() << en;
    QTest::newRow("en_GB") << QLocale(QStringLiteral("en_GB")).uiLanguages() << en;
    QTest::newRow("de_DE") << QLocale(QStringLiteral("de_DE")).uiLanguages() << ja;
    QTest::newRow("C") << QStringList{"C"} << ja;
    // LANGUAGE lists several: the first that satin speaks.
    QTest::newRow("de, then en") << QStringList{"de", "de-DE", "en", "en-US"} << en;
    QTest::newRow("ja, then en") << QStringList{"ja", "ja-JP", "en", "en-US"} << ja;
    QTest::newRow("fr only") << QStringList{"fr", "fr-FR"} << ja;
    QTest::newRow("none") << QStringList{} << ja;
  }
  void languageFromTheUsersLanguages() {
    QFETCH(QStringList, uiLanguages);
    QFETCH(UiLanguage, language);
    QCOMPARE(ChooseUiLanguage(uiLanguages), language);
  }

  // The C locale is Japanese whatever languages Qt lists for it.
  void cLocaleIsJapanese_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C") << QLocale::c();
    QTest::newRow("POSIX") << QLocale(QStringLiteral("POSIX"));
    QTest::newRow("C.UTF-8") << QLocale(QStringLiteral("C.UTF-8"));
  }
  void cLocaleIsJapanese() {
    QFETCH(QLocale, locale);
    QCOMPARE(ChooseUiLanguage(locale), UiLanguage::kJapanese);
  }

  // Under the C locale, a Japanese one or one satin does not speak, every
  // text is the one written in the code.
  void japaneseIsAsWritten_data() {
    QTest::addColumn<QString>("locale");
    for (const char* name : {"C", "ja_JP", "de_DE"}) QTest::newRow(name) << QString(name);
  }
  void japaneseIsAsWritten() {
    QFETCH(QString, locale);
    QCOMPARE(SpeakAs(locale), UiLanguage::kJapanese);
    QCOMPARE(MainTexts(), untranslatedMain);
    QCOMPARE(ProofTexts(kStrokeFontFace) + ProofTexts(Family(0)), untranslatedProof);
    QCOMPARE(CompareTexts(kStrokeFontFace) + CompareTexts(Family(0)), untranslatedCompare);
    Fixture f;
    QCOMPARE(f.Combo(1022)->currentText(), QStringLiteral("８倍"));
    QCOMPARE(f.Combo(1006)->itemText(f.Combo(1006)->count() - 1), Q(kStrokeFontFace));
  }

  // Under an English locale nothing the dialogs show or tell a screen reader
  // is Japanese, but for the font names; the stroke font's entry shows an
  // English name and still stands for the face an option file names.
  void englishShowsNoJapanese() {
    QCOMPARE(SpeakAs(QStringLiteral("en_US.UTF-8")), UiLanguage::kEnglish);
    Fixture f(Record(Family(0)));
    QStringList japanese = JapaneseTexts(Texts(f.dlg.get()));
    QVERIFY2(japanese.isEmpty(), qPrintable(japanese.join(QLatin1Char('|'))));
    QCOMPARE(f.Combo(1022)->currentText(), QStringLiteral("8x"));

    f.ChooseLastFont();
    QTRY_COMPARE(f.Combo(1006)->currentText(), QStringLiteral("*Stroke Font*"));
    QVERIFY(f.dlg->Control(1025)->isEnabled());
    QCOMPARE(qobject_cast<QGroupBox*>(f.dlg->Control(1023))->title(),
             QStringLiteral("Stroke Font (double-click the text to open the WaterProof view)"));
    QCOMPARE(f.Shown().m_strFontFace, kStrokeFontFace);
    QVERIFY(f.dlg->Display().m_bStrokeFont);
    japanese = JapaneseTexts(Texts(f.dlg.get()));
    QVERIFY2(japanese.isEmpty(), qPrintable(japanese.join(QLatin1Char('|'))));

    for (const std::string& face : {kStrokeFontFace, Family(0)}) {
      Proof p(Record(face));
      japanese = JapaneseTexts(Texts(p.dlg.get()));
      QVERIFY2(japanese.isEmpty(), qPrintable(japanese.join(QLatin1Char('|'))));
    }
    Proof stroke(Record(kStrokeFontFace));
    QCOMPARE(stroke.dlg->windowTitle(), QStringLiteral("WaterProof (Stroke Font View)"));
  }

  // The comparison view under an English locale: nothing in it is Japanese
  // but the text and the font's name; its cells are named for their mode,
  // size and score in English, the stroke font's sheet by the font list's
  // English name for it; its one mnemonic reaches its sizes box (TypeSizes),
  // and what it says of sizes it cannot draw is English.
  void englishComparisonView_data() {
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("sheetName");  // the sheet's description; empty: a family's name
    QTest::newRow("a family") << Q(Family(0)) << QString();
    QTest::newRow("the stroke font") << Q(kStrokeFontFace) << QStringLiteral("*Stroke Font*");
  }
  void englishComparisonView() {
    QFETCH(QString, face);
    QFETCH(QString, sheetName);
    SpeakAs(QStringLiteral("en_US.UTF-8"));
    Fixture f(Record(Sjis(face)));
    CCompareView* view = f.Compare(QStringLiteral("9, 12"));
    QVERIFY(view);
    QVERIFY(WaitDrawn(view));
    QCOMPARE(view->windowTitle(), QStringLiteral("Compare Modes"));
    QVERIFY(view->SizesBox()->toolTip().startsWith(QStringLiteral("Sizes in points from 6 to 72")));
    QStringList japanese = JapaneseTexts(Texts(view));
    QVERIFY2(japanese.isEmpty(), qPrintable(japanese.join(QLatin1Char('|'))));
    QAccessibleInterface* sheet = QAccessible::queryAccessibleInterface(view->Sheet());
    QVERIFY(sheet);
    QCOMPARE(sheet->text(QAccessible::Name), QStringLiteral("Mode comparison sheet"));
    if (!sheetName.isEmpty()) QCOMPARE(sheet->text(QAccessible::Description), sheetName);

    // Every cell: its mode, its size and its score.
    static const QRegularExpression cellName(QStringLiteral(
        "^(plain|TYPE I|TYPE II|TYPE III \\d+x|FreeType gray|FreeType LCD|stroke font (\\d+x|plain)) (9|12)pt, mae [0-9.]+ +off10 [0-9.]+$"));
    const std::vector<CSheetCell*>& cells = view->Sheet()->Cells();
    QCOMPARE(cells.size(), view->Sheet()->Content().rows.size() * 2);
    for (CSheetCell* cell : cells) {
      QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(cell);
      QVERIFY(spoken);
      const QString name = spoken->text(QAccessible::Name);
      QVERIFY2(cellName.match(name).hasMatch(), qPrintable(name));
    }

    // The window's mnemonics, each its own: the sizes, and how the sheet is
    // shown (zoom, picture, reference row, outlines, times).
    QStringList mnemonics;
    for (QLabel* label : view->findChildren<QLabel*>())
      if (const QKeySequence key = QKeySequence::mnemonic(label->text()); !key.isEmpty()) mnemonics << key.toString();
    for (QAbstractButton* button : view->findChildren<QAbstractButton*>())
      if (const QKeySequence key = QKeySequence::mnemonic(button->text()); !key.isEmpty()) mnemonics << key.toString();
    mnemonics.sort();
    QCOMPARE(mnemonics, (QStringList{QStringLiteral("Alt+O"), QStringLiteral("Alt+P"), QStringLiteral("Alt+R"),
                                     QStringLiteral("Alt+S"), QStringLiteral("Alt+T"), QStringLiteral("Alt+Z")}));

    QVERIFY(TypeSizes(view, QStringLiteral("5")));
    QCOMPARE(view->Status()->text(),
             QStringLiteral("Enter the sizes as whole numbers from 6 to 72, separated by commas, at most 32."));
    japanese = JapaneseTexts(Texts(view));
    QVERIFY2(japanese.isEmpty(), qPrintable(japanese.join(QLatin1Char('|'))));
  }

  // The sheet's heading names the face as the font list does, in the
  // interface's language (it said "IPAPMincho" where the list says
  // "IPA P明朝", and "*ストロークフォント*" under English), and satin-render,
  // under the same locale, draws the same sheet.
  void sheetHeadingAsTheFontList_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("face");     // the record's
    QTest::addColumn<QString>("heading");  // the font list's name for it
    for (const QString& locale : {QStringLiteral("ja_JP.UTF-8"), QStringLiteral("en_US.UTF-8")}) {
      const bool english = locale.startsWith(QLatin1String("en"));
      QTest::addRow("%s, a family by another of its names", qPrintable(locale))
          << locale << QStringLiteral("IPAPMincho") << QStringLiteral("IPA P明朝");
      QTest::addRow("%s, the stroke font", qPrintable(locale))
          << locale << Q(kStrokeFontFace) << (english ? QStringLiteral("*Stroke Font*") : Q(kStrokeFontFace));
    }
  }
  void sheetHeadingAsTheFontList() {
    QFETCH(QString, locale);
    QFETCH(QString, face);
    QFETCH(QString, heading);
    SpeakAs(locale);
    Fixture f(Record(Sjis(face)));
    QCOMPARE(f.Combo(1006)->currentText(), heading);
    CCompareView* view = f.Compare(QStringLiteral("9, 12"));
    QVERIFY(view);
    QVERIFY(WaitDrawn(view));
    QCOMPARE(Q(view->Sheet()->Content().title), heading);
    QAccessibleInterface* sheet = QAccessible::queryAccessibleInterface(view->Sheet());
    QVERIFY(sheet);
    QCOMPARE(sheet->text(QAccessible::Description), heading);

    QTemporaryDir folder;
    const QString option = folder.filePath("sheet.dat"), png = folder.filePath("sheet.png");
    QVERIFY(SaveOptionFile(option.toStdString(), view->Requested().option));
    QProcess render;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), locale);
    render.setProcessEnvironment(env);
    render.start(QStringLiteral(SATIN_RENDER), {option, "--sheet", "--sizes", "9,12", "--dpi",
                                                QString::number(plat::ScreenDpiY()), "--stroke-font",
                                                SATIN_GLYPH_SET_FILE, "-o", png});
    QVERIFY(render.waitForFinished(120000));
    QVERIFY2(render.exitCode() == 0, render.readAllStandardError().constData());
    QCOMPARE(QImage(png, "png").convertToFormat(QImage::Format_RGB32), view->Sheet()->Picture());
  }

  // The menus: the pictures' own (the main dialog's, the WaterProof
  // view's and the comparison view's), and Qt's in the text box and the
  // size list's field, which come from Qt's catalogues.
  void englishMenus_data() {
    QTest::addColumn<QString>("window");  // "main", "WaterProof" or "comparison"
    QTest::addColumn<int>("id");          // the control (the comparison view: its sheet)
    QTest::addColumn<QStringList>("items");  // empty: Qt's own menu
    const QStringList pictureMenu{"&Copy", "&Save Image As..."};
    QTest::newRow("display") << "main" << 1002
                             << pictureMenu + QStringList{"Open &Font File...", "Co&mpare Modes..."};
    QTest::newRow("magnified view") << "main" << 1005 << pictureMenu;
    QTest::newRow("text box") << "main" << 1000 << QStringList();
    QTest::newRow("size list") << "main" << 1007 << QStringList();
    QTest::newRow("WaterProof view") << "WaterProof" << res::kWaveProofId << pictureMenu;
    QTest::newRow("comparison sheet") << "comparison" << 0 << pictureMenu;
  }
  void englishMenus() {
    QFETCH(QString, window);
    QFETCH(int, id);
    QFETCH(QStringList, items);
    SpeakAs(QStringLiteral("en_GB.UTF-8"));
    Fixture f(Record(Family(0)));
    std::unique_ptr<Proof> proof;
    QWindow* clicked = f.Window();
    QPoint at;
    if (window == "WaterProof") {
      proof = std::make_unique<Proof>(Record(Family(0)));
      clicked = proof->Window();
      QWidget* w = proof->dlg->Control(id);
      at = w->mapTo(proof->dlg.get(), w->rect().center());
    } else if (window == "comparison") {
      CCompareView* view = f.Compare(QStringLiteral("9"));
      QVERIFY(view);
      QVERIFY(WaitDrawn(view));
      clicked = view->windowHandle();
      CSheetCell* cell = view->Sheet()->Cell(0, 0);
      QVERIFY(cell);
      at = cell->mapTo(view, cell->rect().center());
    } else {
      at = f.At(id);
    }
    QStringList shown;
    QVERIFY(WhileOpen([&] { QTest::mouseClick(clicked, Qt::RightButton, {}, at); }, ActivePopup,
                      [&](QWidget* menu) {
                        for (QAction* a : menu->actions())
                          if (!a->isSeparator()) shown << a->text();
                      }));
    if (!items.isEmpty()) QCOMPARE(shown, items);
    QVERIFY(!shown.isEmpty());
    std::set<QString> mnemonics;
    for (const QString& item : shown) {
      const QString key = QKeySequence::mnemonic(item).toString();
      QVERIFY2(key.isEmpty() || mnemonics.insert(key).second, qPrintable(shown.join(QLatin1Char('|'))));
    }
    QVERIFY2(JapaneseTexts(shown).isEmpty(), qPrintable(shown.join(QLatin1Char('|'))));
  }

  // Qt's own dialogs and the colour popup speak English too: the file
  // dialog, the message box, the popup and the colour dialog behind it.
  void englishStandardDialogs() {
    SpeakAs(QStringLiteral("en_US.UTF-8"));
    Fixture f(Record(Family(0)));
    QStringList texts;
    auto collect = [&](QWidget* w) { texts = Texts(w); };

    f.dlg->chooseFile = f.realChooseFile;
    QVERIFY(WhileOpen([&] { QTest::mouseClick(f.Window(), Qt::LeftButton, {}, f.At(1015)); }, ActiveModal, collect));
    QVERIFY2(texts.contains(QStringLiteral("Option files (*.dat)")), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY2(JapaneseTexts(texts).isEmpty(), qPrintable(JapaneseTexts(texts).join(QLatin1Char('|'))));

    // A size out of range, with the real message box.
    QVERIFY(f.Activate());
    f.dlg->showMessage = f.realShowMessage;
    f.Key(Qt::Key_Z, Qt::AltModifier);
    f.Key(Qt::Key_A, Qt::ControlModifier);
    f.Type(QStringLiteral("99"));
    QVERIFY(WhileOpen([&] { f.Key(Qt::Key_Return); }, ActiveModal, collect));
    QVERIFY2(texts.contains(QStringLiteral("The font size must be from 6 to 72 points.")),
             qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY2(JapaneseTexts(texts).isEmpty(), qPrintable(JapaneseTexts(texts).join(QLatin1Char('|'))));

    // The text colour's popup, opened with a click, and its "More
    // Colors...", which opens the colour dialog.
    QWidget* popup = nullptr;
    QVERIFY(f.Activate());
    QVERIFY(WhileOpen(
        [&] { QTest::mouseClick(f.Window(), Qt::LeftButton, {}, f.At(1008)); },
        [] {
          for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("CColourPopupXP") && w->isVisible()) return w;
          return static_cast<QWidget*>(nullptr);
        },
        [&](QWidget* w) {
          popup = w;
          texts = Texts(w);
          QStringList inDialog;
          const QPoint more = static_cast<CColourPopupXP*>(w)->ItemRect(CColourPopupXP::ITEM_MORE).center();
          QVERIFY(WhileOpen(
              [&] {
                QTest::mouseMove(w->windowHandle(), more);
                QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, more);
              },
              [] { return qobject_cast<QColorDialog*>(ActiveModal()); },
              [&](QWidget* dialog) { inDialog = Texts(dialog); }));
          texts += inDialog;
          QVERIFY(inDialog.contains(QStringLiteral("More Colors...")));
        }));
    QVERIFY(popup);
    QVERIFY2(JapaneseTexts(texts).isEmpty(), qPrintable(JapaneseTexts(texts).join(QLatin1Char('|'))));
  }

  // Every mnemonic of a dialog is its own, and Alt with its letter, sent to
  // the window, reaches its control: a label's buddy, the control a group
  // box names, or a button, which it clicks. Controls that some settings
  // disable are tried under settings that enable them.
  void englishMnemonicsAreUniqueAndWork() {
    SpeakAs(QStringLiteral("en_US.UTF-8"));
    Fixture f(Record(Family(0)));
    f.dlg->chooseFile = [](bool, const QString&) { return QString(); };
    std::map<QString, QWidget*> owners;  // mnemonic: the widget whose text has it
    for (QWidget* w : f.dlg->findChildren<QWidget*>()) {
      QString text;
      if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
      if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
      if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
      const QKeySequence mnemonic = QKeySequence::mnemonic(text);
      if (mnemonic.isEmpty()) continue;
      const QString key = mnemonic.toString();
      QVERIFY2(!owners.count(key), qPrintable(key + ": " + text + " and another"));
      owners[key] = w;
    }

    // Settings under which the controls are enabled: the defaults with
    // anti-aliasing on and TYPE I, then TYPE III, then the stroke font.
    COptionItem typeI = Record(Family(0)), typeIII = typeI, stroke = typeI;
    typeI.m_nAntiType = 1;
    stroke.m_strFontFace = kStrokeFontFace;
    std::set<QString> reached;
    for (const COptionItem& rec : {typeI, typeIII, stroke}) {
      for (const auto& [key, owner] : owners) {
        f.dlg->SetOptionToControls(rec);
        QWidget* target = owner;
        if (auto* l = qobject_cast<QLabel*>(owner)) target = l->buddy();
        if (qobject_cast<QGroupBox*>(owner)) target = f.dlg->TextBox();  // the one with a mnemonic
        if (!target || !target->isEnabled()) continue;
        QVERIFY(f.Activate());
        if (target->hasFocus()) f.Key(Qt::Key_Tab);
        const Qt::Key letter = QKeySequence(key)[0].key();
        if (auto* button = qobject_cast<QAbstractButton*>(target)) {
          QSignalSpy clicked(button, &QAbstractButton::clicked);
          QTest::keyClick(f.Window(), letter, Qt::AltModifier);
          QTRY_VERIFY2_WITH_TIMEOUT(clicked.count() == 1, qPrintable(key), 5000);
          // A colour picker's click opens its popup.
          for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("CColourPopupXP") && w->isVisible()) QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
        } else {
          QTest::keyClick(f.Window(), letter, Qt::AltModifier);
          QWidget* focus = QApplication::focusWidget();
          QVERIFY2(focus == target || target->isAncestorOf(focus), qPrintable(key));
        }
        reached.insert(key);
      }
    }
    QCOMPARE(int(reached.size()), int(owners.size()));

    // The WaterProof view's two.
    Proof p(Record(Family(0)));
    QSignalSpy closed(p.dlg.get(), &QDialog::accepted);
    QTest::keyClick(p.Window(), Qt::Key_Tab);
    QTest::keyClick(p.Window(), Qt::Key_S, Qt::AltModifier);
    QVERIFY(p.dlg->Control(1007)->isAncestorOf(QApplication::focusWidget()) ||
            QApplication::focusWidget() == p.dlg->Control(1007));
    QTest::keyClick(p.Window(), Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 5000);
  }

  // In either language, in every window of satin (the main dialog, its
  // FreeType settings and variable axes, the comparison view and the
  // WaterProof view) no two controls share a mnemonic, and every label,
  // button and check box shows its whole text.
  void everyWindowsTextsAreWholeAndItsMnemonicsItsOwn_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("Japanese") << QStringLiteral("ja_JP.UTF-8");
    QTest::newRow("English") << QStringLiteral("en_US.UTF-8");
  }
  void everyWindowsTextsAreWholeAndItsMnemonicsItsOwn() {
    QFETCH(QString, locale);
    SpeakAs(locale);
    Fixture f(Record(Family(0)));
    f.Key(Qt::Key_T, Qt::ControlModifier);
    QTRY_VERIFY(f.dlg->FreeTypePanel()->isVisible());
    QVERIFY(f.Activate());
    f.Key(Qt::Key_X, Qt::AltModifier);
    QTRY_VERIFY(f.dlg->AxisPanel() && f.dlg->AxisPanel()->isVisible());
    QVERIFY(f.Activate());
    CCompareView* view = f.Compare(QStringLiteral("9"));
    QVERIFY(view);
    QVERIFY(WaitDrawn(view));
    Proof p(Record(Family(0)));
    QStringList faults;
    const auto windows = {static_cast<QWidget*>(f.dlg.get()), static_cast<QWidget*>(f.dlg->FreeTypePanel()),
                          static_cast<QWidget*>(f.dlg->AxisPanel()), static_cast<QWidget*>(view),
                          static_cast<QWidget*>(p.dlg.get())};
    for (QWidget* window : windows) faults << MnemonicClashes(window) << CutTexts(window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
  }

  // The size lists keep their items in English, so a size is typed as in
  // Japanese: a number, with or without "point" or " pt" after it.
  void englishTypedSizes_data() {
    QTest::addColumn<bool>("proof");  // the WaterProof view's list, else the main dialog's
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("size");  // tenths of a point; 0: out of range
    for (bool proof : {false, true}) {
      const char* where = proof ? "WaterProof" : "main";
      QTest::addRow("%s: 7", where) << proof << "7" << 70;
      QTest::addRow("%s: 07", where) << proof << "07" << 70;
      QTest::addRow("%s: 7point", where) << proof << "7point" << 70;
      QTest::addRow("%s: 7 pt", where) << proof << "7 pt" << 70;
      QTest::addRow("%s: 72", where) << proof << "72" << 720;
      QTest::addRow("%s: 5", where) << proof << "5" << 0;
      QTest::addRow("%s: abc", where) << proof << "abc" << 0;
    }
  }
  void englishTypedSizes() {
    QFETCH(bool, proof);
    QFETCH(QString, typed);
    QFETCH(int, size);
    SpeakAs(QStringLiteral("en_US.UTF-8"));
    const QString outOfRange = QStringLiteral("Error: The font size must be from 6 to 72 points.");
    if (proof) {
      Proof p(Record(Family(0)));
      QTest::keyClick(p.Window(), Qt::Key_S, Qt::AltModifier);
      QTest::keyClick(p.Window(), Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(QApplication::focusWidget(), typed);
      QTest::keyClick(p.Window(), Qt::Key_Return);
      QCOMPARE(p.dlg->StartSize(), size ? size : 60);
      QCOMPARE(p.messages, size ? QStringList() : QStringList{outOfRange});
    } else {
      Fixture f(Record(Family(0)));
      f.Key(Qt::Key_Z, Qt::AltModifier);
      f.Key(Qt::Key_A, Qt::ControlModifier);
      f.Type(typed);
      f.Key(Qt::Key_Return);
      QCOMPARE(f.dlg->Display().m_nFontSize, size ? size : 200);
      QCOMPARE(f.messages, size ? QStringList() : QStringList{outOfRange});
    }
  }

  // A file saved under either language holds the same bytes, and loaded
  // under either language shows the settings it was saved with (but for the
  // anti-alias mode, which a file does not hold: a load leaves it as it
  // was, off after start-up). Save and Load are Alt+S and Alt+O in both.
  void filesReadTheSameInEitherLanguage_data() {
    QTest::addColumn<COptionItem>("rec");
    COptionItem stroke = Record(kStrokeFontFace);
    stroke.m_nTtfAntion = 1;
    stroke.m_nAntiType = 1;
    stroke.m_nLineLevel = 5;
    stroke.m_nGraLevel = 4;
    QTest::newRow("stroke font") << stroke;
    COptionItem oversampled = Record(Family(0));
    oversampled.m_strCaption = std::string("いろは Satin");
    oversampled.m_nTtfAntion = 1;
    oversampled.m_nOverType = 5;
    oversampled.m_nWinOptimize = 1;
    oversampled.m_nFontSize = 120;
    oversampled.m_clrText = 0x0000FF;
    QTest::newRow("TYPE III at 64x") << oversampled;
    COptionItem plain = Record(Family(1));
    plain.m_nTtfAntion = 0;
    plain.m_nRangeType = 2;
    plain.m_nSikiiLevel = 0x10000;
    QTest::newRow("no anti-aliasing") << plain;
  }
  void filesReadTheSameInEitherLanguage() {
    QFETCH(COptionItem, rec);
    QTemporaryDir files;
    std::map<UiLanguage, COptionItem> shown;
    std::map<UiLanguage, std::string> bytes;
    for (UiLanguage writer : {UiLanguage::kJapanese, UiLanguage::kEnglish}) {
      InstallTranslators(writer);
      Fixture f;
      f.dlg->SetOptionToControls(rec);
      shown[writer] = f.Shown();
      f.nextFile = files.filePath(writer == UiLanguage::kEnglish ? "en.dat" : "ja.dat");
      f.Key(Qt::Key_S, Qt::AltModifier);
      QTRY_VERIFY(QFile::exists(f.nextFile));
      std::ifstream in(f.nextFile.toStdString(), std::ios::binary);
      bytes[writer] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    QCOMPARE(Describe(shown[UiLanguage::kEnglish]), Describe(shown[UiLanguage::kJapanese]));
    QCOMPARE(bytes[UiLanguage::kEnglish], bytes[UiLanguage::kJapanese]);
    QCOMPARE(Q(shown[UiLanguage::kEnglish].m_strFontFace), Q(rec.m_strFontFace));
    COptionItem expected = shown[UiLanguage::kEnglish];
    expected.m_nTtfAntion = 0;

    for (UiLanguage writer : {UiLanguage::kJapanese, UiLanguage::kEnglish}) {
      for (UiLanguage reader : {UiLanguage::kJapanese, UiLanguage::kEnglish}) {
        InstallTranslators(reader);
        Fixture f;
        f.nextFile = files.filePath(writer == UiLanguage::kEnglish ? "en.dat" : "ja.dat");
        f.Key(Qt::Key_O, Qt::AltModifier);
        QTRY_COMPARE(Describe(f.Shown()), Describe(expected));
      }
    }
  }
};

QTEST_MAIN(LanguageTest)
#include "language_test.moc"
