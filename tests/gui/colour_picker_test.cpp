#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "controls/colour_picker.h"
#include "controls/colour_popup.h"

namespace {

struct Note {
  int message;
  plat::COLORREF colour;
  int id;
  bool operator==(const Note&) const = default;
};

}  // namespace

Q_DECLARE_METATYPE(Note)

class ColourPickerTest : public QObject {
  Q_OBJECT

 private:
  // A picker in a window, recording its notifications.
  struct Fixture {
    QWidget window;
    CColourPickerXP* picker;
    std::vector<Note> notes;
    Fixture() {
      window.resize(300, 200);
      picker = new CColourPickerXP(&window);
      picker->SetControlId(1008);
      picker->setGeometry(20, 20, 60, 22);
      QObject::connect(picker, &CColourPickerXP::notify, &window,
                       [this](int m, plat::COLORREF c, int id) { notes.push_back({m, c, id}); });
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    CColourPopupXP* Open() {
      QTest::mouseClick(picker, Qt::LeftButton);
      CColourPopupXP* popup = picker->Popup();
      if (popup) (void)QTest::qWaitForWindowExposed(popup);
      return popup;
    }
  };

 private slots:
  void newPickerColours() {
    CColourPickerXP picker;
    QCOMPARE(picker.GetColour(), CLR_AUTOMATIC);
    QCOMPARE(picker.GetColour(false), CLR_AUTOMATIC);
    QCOMPARE(picker.GetColour(true), picker.GetAutomaticColour());
    QVERIFY(picker.GetAutomaticColour() != CLR_AUTOMATIC);
  }

  void acceptACell() {
    Fixture f;
    CColourPopupXP* popup = f.Open();
    QVERIFY(popup);
    QVERIFY(f.picker->PopupOpen());
    const QPoint red = popup->ItemRect(16).center();
    QTest::mouseMove(popup, red);
    QTest::mouseClick(popup, Qt::LeftButton, {}, red);
    QCOMPARE(f.picker->GetColour(), plat::COLORREF{0x0000FF});
    QVERIFY(!f.picker->PopupOpen());
    const std::vector<Note> expected = {
        {WM_PICKER_DROPDOWN, CLR_AUTOMATIC, 1008}, {WM_PICKER_SELCHANGE, 0x0000FF, 1008},
        {WM_PICKER_CLOSEUP, 0x0000FF, 1008},       {WM_PICKER_SELENDOK, 0x0000FF, 1008},
        {WM_PICKER_SELCHANGE, 0x0000FF, 1008},
    };
    QVERIFY(f.notes == expected);
    QTRY_VERIFY(!f.picker->Popup());  // the popup deleted itself
  }

  void acceptAutomaticAndTheSameColour() {
    Fixture f;
    f.picker->SetColour(0x123456);
    CColourPopupXP* popup = f.Open();
    QTest::keyClick(popup, Qt::Key_Up);  // first cell ... wraps: up from nothing
    popup->ChangeHotItem(CColourPopupXP::ITEM_AUTO);
    QTest::keyClick(popup, Qt::Key_Return);
    QCOMPARE(f.picker->GetColour(), CLR_AUTOMATIC);
    QCOMPARE(f.picker->GetColour(false), CLR_AUTOMATIC);

    // Accepting what is already set: no change notification.
    f.picker->SetColour(0x00FF00);
    f.notes.clear();
    popup = f.Open();
    QTest::keyClick(popup, Qt::Key_Return);  // Enter before any move accepts the start
    const std::vector<Note> expected = {{WM_PICKER_DROPDOWN, 0x00FF00, 1008},
                                        {WM_PICKER_CLOSEUP, 0x00FF00, 1008},
                                        {WM_PICKER_SELENDOK, 0x00FF00, 1008}};
    QVERIFY(f.notes == expected);
  }

  void cancelByEscapeAndOutside() {
    for (bool escape : {true, false}) {
      Fixture f;
      f.picker->SetColour(0x00FF00);
      CColourPopupXP* popup = f.Open();
      popup->ChangeHotItem(3);  // hovering a cell does not change the picker
      QCOMPARE(f.picker->GetColour(), plat::COLORREF{0x00FF00});
      if (escape) {
        QTest::keyClick(popup, Qt::Key_Escape);
      } else {
        QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-20, -20));
      }
      QCOMPARE(f.picker->GetColour(), plat::COLORREF{0x00FF00});
      QVERIFY(!f.picker->PopupOpen());
      QCOMPARE(f.notes.back(), (Note{WM_PICKER_SELENDCANCEL, 0x00FF00, 1008}));
      QCOMPARE(f.notes[f.notes.size() - 2], (Note{WM_PICKER_CLOSEUP, 0x00FF00, 1008}));
    }
  }

  void switchingApplicationsCancels() {
    Fixture f;
    f.picker->SetColour(0x00FF00);
    CColourPopupXP* popup = f.Open();
    popup->ChangeHotItem(5);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    QCOMPARE(f.notes.back(), (Note{WM_PICKER_SELENDCANCEL, 0x00FF00, 1008}));
    QCOMPARE(f.picker->GetColour(), plat::COLORREF{0x00FF00});
  }

  void liveTracking() {
    Fixture f;
    f.picker->SetLiveTracking(true);
    CColourPopupXP* popup = f.Open();
    popup->ChangeHotItem(16);
    QCOMPARE(f.picker->GetColour(), plat::COLORREF{0x0000FF});
    QTest::keyClick(popup, Qt::Key_Escape);
    QCOMPARE(f.picker->GetColour(), CLR_AUTOMATIC);
  }

  void keyboardOpens() {
    Fixture f;
    f.picker->setFocus();
    QTest::keyClick(f.picker, Qt::Key_Up);
    QVERIFY(!f.picker->Popup());
    QTest::keyClick(f.picker, Qt::Key_Down);
    QVERIFY(f.picker->Popup());
    QTest::keyClick(f.picker->Popup(), Qt::Key_Escape);
    QTRY_VERIFY(!f.picker->Popup());
    QTest::keyClick(f.picker, Qt::Key_F4);
    QVERIFY(f.picker->Popup());
    QTest::keyClick(f.picker->Popup(), Qt::Key_Escape);
    QTRY_VERIFY(!f.picker->Popup());
    QTest::keyClick(f.picker, Qt::Key_Space);
    QVERIFY(f.picker->Popup());
    QTest::keyClick(f.picker->Popup(), Qt::Key_Escape);
  }

  void arrowKeys_data() {
    QTest::addColumn<int>("hot");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("boxes");
    QTest::addColumn<int>("expected");
    const int A = CColourPopupXP::ITEM_AUTO, M = CColourPopupXP::ITEM_MORE,
              N = CColourPopupXP::ITEM_NONE;
    const int D = Qt::Key_Down, U = Qt::Key_Up, R = Qt::Key_Right, L = Qt::Key_Left;
    struct Row {
      const char* name;
      int hot, key;
      bool boxes;
      int expected;
    } rows[] = {
        {"down auto", A, D, true, 0},          {"down more", M, D, true, A},
        {"down none", N, D, true, A},          {"down none bare", N, D, false, 0},
        {"down cell", 3, D, true, 11},         {"down last row", 35, D, true, M},
        {"down last row bare", 35, D, false, 0},
        {"up auto", A, U, true, M},            {"up none", N, U, true, M},
        {"up none bare", N, U, false, 39},     {"up more", M, U, true, 39},
        {"up cell", 11, U, true, 3},           {"up first row", 3, U, true, A},
        {"up first row bare", 3, U, false, 39},
        {"right auto", A, R, true, 0},         {"right more", M, R, true, A},
        {"right none bare", N, R, false, 0},   {"right cell", 4, R, true, 5},
        {"right end of row", 7, R, true, 8},   {"right last", 39, R, true, M},
        {"right last bare", 39, R, false, 0},
        {"left auto", A, L, true, M},          {"left none bare", N, L, false, 39},
        {"left more", M, L, true, 39},         {"left cell", 5, L, true, 4},
        {"left row start", 8, L, true, 7},     {"left first", 0, L, true, A},
        {"left first bare", 0, L, false, 39},
    };
    for (const Row& r : rows) QTest::newRow(r.name) << r.hot << r.key << r.boxes << r.expected;
  }

  void arrowKeys() {
    QFETCH(int, hot);
    QFETCH(int, key);
    QFETCH(bool, boxes);
    QFETCH(int, expected);
    QCOMPARE(CColourPopupXP::NextItem(hot, key, kColourCount, boxes, boxes), expected);
  }

  void arrowKeysMoveTheHotItem() {
    Fixture f;
    CColourPopupXP* popup = f.Open();
    QTest::keyClick(popup, Qt::Key_Down);
    QCOMPARE(popup->HotItem(), int(CColourPopupXP::ITEM_AUTO));
    QTest::keyClick(popup, Qt::Key_Right);
    QCOMPARE(popup->HotItem(), 0);
    QTest::keyClick(popup, Qt::Key_Left);
    QCOMPARE(popup->HotItem(), int(CColourPopupXP::ITEM_AUTO));
    QTest::keyClick(popup, Qt::Key_Escape);
  }

  void chosenItem() {
    struct Case {
      plat::COLORREF colour;
      int chosen;
    } cases[] = {{0x0000FF, 16}, {CLR_AUTOMATIC, CColourPopupXP::ITEM_AUTO},
                 {0x123456, CColourPopupXP::ITEM_MORE}, {0xFFFFFF, 39}};
    for (const Case& c : cases) {
      Fixture f;
      f.picker->SetColour(c.colour);
      CColourPopupXP* popup = f.Open();
      QCOMPARE(popup->ChosenItem(), c.chosen);
      QTest::keyClick(popup, Qt::Key_Escape);
    }
  }

  void layoutWithoutBoxes() {
    Fixture f;
    f.picker->SetAutomaticText(QString());
    f.picker->SetMoreColoursText(QString());
    CColourPopupXP* popup = f.Open();
    const int s = popup->CellSize(), m = popup->Margin();
    QCOMPARE(popup->width(), 8 * s + 2 * m);
    QCOMPARE(popup->height(), 5 * s + 2 * m);
    QCOMPARE(popup->ChosenItem(), int(CColourPopupXP::ITEM_NONE));
    QTest::keyClick(popup, Qt::Key_Escape);
  }

  void popupSitsBelowOrAbove() {
    Fixture f;
    CColourPopupXP* popup = f.Open();
    QCOMPARE(popup->geometry().topLeft(), f.picker->mapToGlobal(QPoint(0, f.picker->height())));
    QTest::keyClick(popup, Qt::Key_Escape);
    // At the bottom of the screen: directly above the picker.
    const QRect screen = f.picker->screen()->geometry();
    f.window.move(screen.left() + 10, screen.bottom() - 60);
    QTest::qWait(10);
    popup = f.Open();
    QCOMPARE(popup->geometry().bottom() + 1, f.picker->mapToGlobal(QPoint(0, 0)).y());
    QTest::keyClick(popup, Qt::Key_Escape);
  }

  void channelLabels() {
    CColourPickerXP picker;
    struct Case {
      QString labels, stored, caption;
    } cases[] = {
        {QString(), "   ", " :1  :2  :3"},
        {"xy", "xy ", "x:1 y:2  :3"},
        {"HSVA", "HSVA", "H:1 S:2 V:3"},
    };
    for (const Case& c : cases) {
      picker.SetChannelLabels(c.labels);
      QCOMPARE(picker.ChannelLabels(), c.stored);
      QCOMPARE(CColourPickerXP::Caption(plat::RGB(1, 2, 3), "Automatic", picker.ChannelLabels(), false), c.caption);
    }
    QCOMPARE(CColourPickerXP::Caption(0x0000FF, "Automatic", "RGB", false), QString("Red"));
    QCOMPARE(CColourPickerXP::Caption(0x0000FF, "Automatic", "RGB", true), QString("Red (R:255 G:0 B:0)"));
    QCOMPARE(CColourPickerXP::Caption(CLR_AUTOMATIC, "Auto", "RGB", true), QString("Auto"));
  }

  void disabledPickerShowsNoColourBox() {
    Fixture f;
    f.picker->SetColour(0x0000FF);
    auto countRed = [&] {
      const QImage image = f.picker->grab().toImage();
      int red = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) red += image.pixel(x, y) == qRgb(255, 0, 0);
      return red;
    };
    QVERIFY(countRed() > 20);
    f.picker->setEnabled(false);
    QCOMPARE(countRed(), 0);
    f.picker->SetComboStyle(true);
    QCOMPARE(countRed(), 0);
  }
};

QTEST_MAIN(ColourPickerTest)
#include "colour_picker_test.moc"
