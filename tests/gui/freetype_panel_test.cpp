// FreeType's modes and settings through the windows, as a user reaches
// them: the type list of the main dialog with its mnemonic and the arrow
// keys, Ctrl+T for the FreeType settings, and their mnemonics in that
// window. Every key goes to the window that has the keyboard.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>
#include <vector>

#include "app/freetype_panel.h"
#include "app/velour_dlg.h"
#include "platform/cp932.h"
#include "render/aa_static.h"
#include "settings/apply_option.h"

class FreeTypePanelTest : public QObject {
  Q_OBJECT

  QTemporaryDir config;

  struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<CVelourDlg> dlg;
    Fixture() {
      COptionItem start;
      start.m_strCaption = std::string("いろは Wag");
      start.m_strFontFace = "IPAPGothic";
      start.m_nAntiType = 1;
      dlg = std::make_unique<CVelourDlg>(nullptr, dir.path().toStdString(), start);
      dlg->showMessage = [](const QString&, const QString&) {};
      dlg->show();
      dlg->activateWindow();
      (void)QTest::qWaitForWindowActive(dlg.get());
    }
    CAAStatic& Display() const { return dlg->Display(); }
    CFreeTypePanel* Panel() const { return dlg->FreeTypePanel(); }
    QComboBox* Types() const { return qobject_cast<QComboBox*>(dlg->Control(1010)); }
    // Alt+P: the anti-aliasing check box, clicked (a mnemonic clicks a
    // moment later, as a button shows its press).
    bool ToggleAntialias() {
      auto* box = qobject_cast<QCheckBox*>(dlg->Control(1024));
      const bool was = box->isChecked();
      Key(Qt::Key_P, Qt::AltModifier);
      return QTest::qWaitFor([&] { return box->isChecked() != was; });
    }
    // A key to the window that is active, as the window system sends it.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
      QWindow* active = QGuiApplication::focusWindow();
      QTest::keyClick(active ? active : dlg->windowHandle(), key, modifiers);
    }
    std::vector<plat::Pixel> Shown() const {
      const plat::Bitmap* bm = Display().backing();
      return std::vector<plat::Pixel>(bm->bits(), bm->bits() + bm->width() * bm->height());
    }
    // What satin-render's display draws for the record the dialog shows.
    std::vector<plat::Pixel> Rendered() const {
      COptionItem rec;
      dlg->GetOptionFromControls(rec);
      CAAStatic display;
      const plat::Bitmap* bm = Display().backing();
      display.PreSubclassWindow(bm->width(), bm->height());
      {
        plat::ClientDC dc(&display);
        dc.FillSolidRect(display.GetClientRect(), rec.m_clrBack);
      }
      ApplyOptionToDisplay(rec, display);
      return std::vector<plat::Pixel>(display.backing()->bits(),
                                      display.backing()->bits() + bm->width() * bm->height());
    }
    bool OpenPanel() {
      Key(Qt::Key_T, Qt::ControlModifier);
      return QTest::qWaitForWindowActive(Panel());
    }
  };

 private slots:
  void initTestCase() { qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit()); }

  // The type list's two last rows are FreeType's modes, chosen with the
  // keyboard; the filters' and TYPE III's settings are then disabled.
  void typeListChoosesTheFreeTypeModes() {
    Fixture f;
    QVERIFY(f.ToggleAntialias());  // アンチエイリアスモード: on
    QCOMPARE(f.Display().m_nAntiType, 1);
    QCOMPARE(f.Types()->count(), 5);
    const std::vector<plat::Pixel> typeI = f.Shown();
    f.Key(Qt::Key_A, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), f.Types());
    f.Key(Qt::Key_End);
    QCOMPARE(f.Display().m_nAntiType, kModeFreeTypeLcd);
    QVERIFY(f.Shown() != typeI);
    QCOMPARE(f.Shown(), f.Rendered());
    f.Key(Qt::Key_Up);
    QCOMPARE(f.Display().m_nAntiType, kModeFreeTypeGray);
    QCOMPARE(f.Shown(), f.Rendered());
    for (int id : {1011, 1012, 1016, 1022}) QVERIFY2(!f.dlg->Control(id)->isEnabled(), qPrintable(QString::number(id)));
    f.Key(Qt::Key_Up);
    QCOMPARE(f.Display().m_nAntiType, kModeTypeIII);
    QVERIFY(f.dlg->Control(1022)->isEnabled());
  }

  // Ctrl+T opens the FreeType settings; each of its controls, reached by
  // its mnemonic, changes what the display draws, as satin-render draws
  // the same record. Escape closes the window.
  void settingsWindowChangesTheDisplay() {
    Fixture f;
    QVERIFY(f.ToggleAntialias());
    f.Key(Qt::Key_A, Qt::AltModifier);
    f.Key(Qt::Key_End);  // FreeType LCD
    QVERIFY(f.OpenPanel());
    CFreeTypePanel* p = f.Panel();
    for (QWidget* w : std::vector<QWidget*>{p->Hinting(), p->Gamma(), p->LcdOrder(), p->LcdFilter(), p->StemDarkening()})
      QVERIFY(w->isEnabled());

    struct Step {
      const char* what;
      Qt::Key mnemonic;
      std::vector<Qt::Key> keys;
      std::function<bool(const CAAStatic&)> done;
    };
    const std::vector<Step> steps = {
        {"hinting: none", Qt::Key_I, {Qt::Key_Down}, [](const CAAStatic& d) { return d.m_nHinting == 1; }},
        {"hinting: auto-hinter", Qt::Key_I, {Qt::Key_End}, [](const CAAStatic& d) { return d.m_nHinting == 4; }},
        // Light: the auto-hinter's light mode, which darkens stems of this face.
        {"hinting: light", Qt::Key_I, {Qt::Key_Up, Qt::Key_Up}, [](const CAAStatic& d) { return d.m_nHinting == 2; }},
        {"gamma 220", Qt::Key_G, {Qt::Key_2, Qt::Key_2, Qt::Key_0, Qt::Key_Return},
         [](const CAAStatic& d) { return d.m_nGamma == 220; }},
        {"BGR", Qt::Key_X, {Qt::Key_Down}, [](const CAAStatic& d) { return d.m_nLcdOrder == kLcdOrderBgr; }},
        {"vertical BGR", Qt::Key_X, {Qt::Key_End}, [](const CAAStatic& d) { return d.m_nLcdOrder == kLcdOrderVerticalBgr; }},
        {"filter: none", Qt::Key_U, {Qt::Key_End}, [](const CAAStatic& d) { return d.m_nLcdFilter == 3; }},
        {"stem darkening", Qt::Key_J, {}, [](const CAAStatic& d) { return d.m_nStemDarkening == 1; }},
    };
    for (const Step& s : steps) {
      const std::vector<plat::Pixel> before = f.Shown();
      f.Key(s.mnemonic, Qt::AltModifier);
      if (s.mnemonic == Qt::Key_J) QVERIFY(QTest::qWaitFor([&] { return s.done(f.Display()); }));
      if (s.mnemonic == Qt::Key_G) f.Key(Qt::Key_A, Qt::ControlModifier);  // over the spin box's text
      for (Qt::Key k : s.keys) f.Key(k);
      QVERIFY2(s.done(f.Display()), s.what);
      QVERIFY2(f.Shown() != before, s.what);
      QVERIFY2(f.Shown() == f.Rendered(), s.what);
    }
    f.Key(Qt::Key_Escape);
    QTRY_VERIFY(!p->isVisible());
    // Shown again, the controls keep the record's values.
    f.dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.dlg.get()));
    QVERIFY(f.OpenPanel());
    QCOMPARE(p->Gamma()->value(), 220);
    QCOMPARE(p->LcdOrder()->currentIndex(), kLcdOrderVerticalBgr);
  }

  // The settings that do not apply are disabled: the LCD ones outside LCD,
  // stem darkening outside FreeType's modes, the gamma with no blending
  // (anti-aliasing off).
  void controlsThatDoNotApplyAreDisabled() {
    Fixture f;
    CFreeTypePanel* p = f.Panel();
    auto enabled = [&] {
      return std::vector<bool>{p->Hinting()->isEnabled(), p->Gamma()->isEnabled(), p->LcdOrder()->isEnabled(),
                               p->LcdFilter()->isEnabled(), p->StemDarkening()->isEnabled()};
    };
    QCOMPARE(enabled(), (std::vector<bool>{true, false, false, false, false}));  // plain text
    QVERIFY(f.ToggleAntialias());
    QCOMPARE(enabled(), (std::vector<bool>{true, true, false, false, false}));  // TYPE I
    f.Key(Qt::Key_A, Qt::AltModifier);
    f.Key(Qt::Key_End);
    QCOMPARE(enabled(), (std::vector<bool>{true, true, true, true, true}));  // FreeType LCD
    f.Key(Qt::Key_Up);
    QCOMPARE(enabled(), (std::vector<bool>{true, true, false, false, true}));  // FreeType gray
    QVERIFY(f.ToggleAntialias());  // off: the plain text again
    QCOMPARE(enabled(), (std::vector<bool>{true, false, false, false, false}));
  }
};

QTEST_MAIN(FreeTypePanelTest)
#include "freetype_panel_test.moc"
