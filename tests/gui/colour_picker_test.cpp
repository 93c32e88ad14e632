/*
 * Sends real mouse and key events to a colour picker and its popup, then checks the picker's
 * colour, its notifications in order and the pixels it draws. Tests that open the popup build a
 * Fixture, call Open, and send further input to the popup's own window. Closing the popup and
 * deleting it are two steps, so a test that needs it gone waits until the picker's popup pointer
 * is null. The rules for arrow keys and captions are checked from tables through static functions,
 * with no popup. The settings folder is shared by all tests, and one of them lists its files, so a
 * test that writes there must clean up.
 */
#include <QApplication>
#include <QColorDialog>
#include <QDirIterator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "controls/colour_picker.h"
#include "controls/colour_popup.h"

namespace {

// One notification as the picker sent it. The defaulted comparison lets a test check a whole
// sequence, order included, with a single ==.
struct Note {
  int message;
  // Red is in the low byte: 0x0000FF is red and plat::RGB(1, 2, 3) is 0x030201.
  plat::COLORREF colour;
  int id;
  bool operator==(const Note&) const = default;
};

}  // namespace

Q_DECLARE_METATYPE(Note)

class ColourPickerTest : public QObject {
  Q_OBJECT

 private:
  // A picker in a window, recording its notifications. Input goes where the
  // window system sends it: to the window, or to the popup's own window
  // while the popup is open.
  struct Fixture {
    QWidget window;
    // A child of the window, which deletes it.
    CColourPickerXP* picker;
    std::vector<Note> notes;
    Fixture() {
      window.resize(300, 200);
      picker = new CColourPickerXP(&window);
      picker->SetControlId(1008);
      picker->setGeometry(20, 20, 60, 22);
      // The lambda keeps the address of this Fixture, so a Fixture must stay where it was made and
      // not be copied or moved.
      QObject::connect(picker, &CColourPickerXP::notify, &window,
                       [this](int m, plat::COLORREF c, int id) { notes.push_back({m, c, id}); });
      window.show();
      window.activateWindow();
      // Keys sent to the window reach the picker only through the focus, and there is no focus
      // widget until the window is active.
      QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    // Returns null when the click opened nothing. The wait makes sure that the popup is on the
    // screen before a test sends it input.
    CColourPopupXP* Open() {
      // The picker is a direct child, so its geometry is already in window coordinates: the click
      // lands at (49, 30).
      QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, picker->geometry().center());
      CColourPopupXP* popup = picker->Popup();
      if (popup) (void)QTest::qWaitForWindowExposed(popup);
      return popup;
    }
    void Key(Qt::Key key) { QTest::keyClick(window.windowHandle(), key); }
    static void Key(CColourPopupXP* popup, Qt::Key key) { QTest::keyClick(popup->windowHandle(), key); }
    static void Move(CColourPopupXP* popup, QPoint p) { QTest::mouseMove(popup->windowHandle(), p); }
    // The point is in the popup's coordinates and may lie outside it, as (-20, -20) does in the
    // cancel test.
    static void Click(CColourPopupXP* popup, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
      QTest::mouseClick(popup->windowHandle(), button, {}, p);
    }
  };

  QTemporaryDir config;  // the user's settings folder while the tests run

 private slots:
  void initTestCase() {
    // Set before a test makes a settings object, so that the user's own settings stay untouched.
    // The two names below give the file its path, satin-test/colour_picker_test.conf, which a
    // later test expects.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QCoreApplication::setOrganizationName("satin-test");
    QCoreApplication::setApplicationName("colour_picker_test");
  }

  // The automatic colour is a marker, not a drawable colour: GetColour hands out the marker unless
  // its argument asks for the real colour behind it.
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
    // Cells are numbered from 0 along the rows, eight to a row, so 16 is the first cell of the
    // third row.
    const QPoint red = popup->ItemRect(16).center();
    f.Move(popup, red);
    f.Click(popup, red);
    QCOMPARE(f.picker->GetColour(), plat::COLORREF{0x0000FF});
    QVERIFY(!f.picker->PopupOpen());
    // The first selection change comes while the popup is still open, and the last one follows the
    // acceptance because the colour differs from the one at opening. Closing is reported before
    // the result.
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
    f.Key(popup, Qt::Key_Down);  // from nothing to the automatic box
    QCOMPARE(popup->HotItem(), int(CColourPopupXP::ITEM_AUTO));
    f.Key(popup, Qt::Key_Return);
    QCOMPARE(f.picker->GetColour(), CLR_AUTOMATIC);
    QCOMPARE(f.picker->GetColour(false), CLR_AUTOMATIC);

    // Accepting what is already set: no change notification.
    f.picker->SetColour(0x00FF00);
    // Drops the notes of the first round, so that the exact comparison below covers the second
    // opening alone.
    f.notes.clear();
    popup = f.Open();
    f.Key(popup, Qt::Key_Return);  // Enter before any move accepts the start
    const std::vector<Note> expected = {{WM_PICKER_DROPDOWN, 0x00FF00, 1008},
                                        {WM_PICKER_CLOSEUP, 0x00FF00, 1008},
                                        {WM_PICKER_SELENDOK, 0x00FF00, 1008}};
    QVERIFY(f.notes == expected);
  }

  void cancelByEscapeAndOutside() {
    // Each way of cancelling gets a fresh Fixture, so neither sees the other's notes.
    for (bool escape : {true, false}) {
      Fixture f;
      f.picker->SetColour(0x00FF00);
      CColourPopupXP* popup = f.Open();
      f.Move(popup, popup->ItemRect(3).center());  // hovering a cell does not change the picker
      QCOMPARE(f.picker->GetColour(), plat::COLORREF{0x00FF00});
      if (escape) {
        f.Key(popup, Qt::Key_Escape);
      } else {
        f.Click(popup, QPoint(-20, -20));
      }
      QCOMPARE(f.picker->GetColour(), plat::COLORREF{0x00FF00});
      QVERIFY(!f.picker->PopupOpen());
      // The last two notes are the close and then the cancel, both with the colour set before
      // opening. Notes caused by hovering come earlier and are not checked.
      QCOMPARE(f.notes.back(), (Note{WM_PICKER_SELENDCANCEL, 0x00FF00, 1008}));
      QCOMPARE(f.notes[f.notes.size() - 2], (Note{WM_PICKER_CLOSEUP, 0x00FF00, 1008}));
    }
  }

  // A right or a middle click accepted the colour under the pointer; only a
  // left-button release ends the popup.
  void onlyTheLeftButtonAccepts_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
  }

  void onlyTheLeftButtonAccepts() {
    QFETCH(Qt::MouseButton, button);
    Fixture f;
    f.picker->SetColour(0x00FF00);
    CColourPopupXP* popup = f.Open();
    const QPoint red = popup->ItemRect(16).center();
    f.Move(popup, red);
    f.Click(popup, red, button);
    QVERIFY(f.picker->Popup());
    QVERIFY(f.picker->PopupOpen());
    QCOMPARE(f.picker->GetColour(), plat::COLORREF{0x00FF00});
    // The same popup must still take a left click, which shows that the other button neither
    // closed it nor left it stuck.
    f.Click(popup, red);
    QCOMPARE(f.picker->GetColour(), plat::COLORREF{0x0000FF});
    QCOMPARE(f.notes.back(), (Note{WM_PICKER_SELCHANGE, 0x0000FF, 1008}));
  }

  // Opening "More Colors..." wrote Qt's own settings file (the colour
  // dialog's custom colours). Nothing is written unless the picker has a
  // section, and then only the application's own settings.
  void moreColoursStoresNothing_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << QString() << true;
    QTest::newRow("cancelled") << QString() << false;
    QTest::newRow("with a section") << QString("Colours") << true;
  }

  void moreColoursStoresNothing() {
    QFETCH(QString, section);
    QFETCH(bool, accept);
    Fixture f;
    f.picker->SetColour(0x123456);
    f.picker->SetRegistrySection(section);
    CColourPopupXP* popup = f.Open();
    f.Move(popup, popup->ItemRect(CColourPopupXP::ITEM_MORE).center());
    QList<QColor> customColours;
    bool answered = false;
    // The click on the box does not come back until the colour dialog is closed, so the answer has
    // to be queued first and runs inside the dialog's event loop. It tries again every 10 ms until
    // the dialog is the active modal widget. It is a std::function because it passes itself to the
    // timer.
    std::function<void()> answer = [&] {
      auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
      if (!dialog) {
        QTimer::singleShot(10, answer);
        return;
      }
      answered = true;
      // Read while the dialog is open, before the key below closes it.
      for (int i = 0; i < 16; ++i) customColours << QColorDialog::customColor(i);
      QTest::keyClick(dialog->windowHandle(), accept ? Qt::Key_Return : Qt::Key_Escape);
    };
    QTimer::singleShot(0, answer);
    f.Click(popup, popup->ItemRect(CColourPopupXP::ITEM_MORE).center());
    QVERIFY(answered);
    QCOMPARE(customColours, QList<QColor>(16, QColor(Qt::white)));  // 16 white ones each time
    // Accepting the unchanged starting colour brings no selection change, so the result is the
    // last note in both cases. Only this note tells accepting from cancelling, as the colour is
    // the same either way.
    QCOMPARE(f.notes.back().message, accept ? WM_PICKER_SELENDOK : WM_PICKER_SELENDCANCEL);
    QCOMPARE(f.picker->GetColour(), plat::COLORREF{0x123456});  // the dialog started with it
    QTRY_VERIFY(!f.picker->Popup());
    // Every file under the settings folder, hidden ones too, so that a file written under an
    // unexpected name is also found.
    QStringList written;
    for (QDirIterator it(config.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
      written << QDir(config.path()).relativeFilePath(it.next());
    if (section.isEmpty()) {
      QCOMPARE(written, QStringList());
    } else {
      QCOMPARE(written, QStringList{"satin-test/colour_picker_test.conf"});
      // The last of the 16 slots, numbered from 0. White reads the same in either byte order.
      QCOMPARE(QSettings().value("Colours/CUSTOM_COLOR_15").toUInt(), 0xFFFFFFu);
      // The section goes first and the file after it, because removing the section can write the
      // file again. Left behind, the file would fail the rows that expect an empty folder.
      QSettings().remove("Colours");
      QFile::remove(config.filePath(written[0]));
    }
  }

  void switchingApplicationsCancels() {
    Fixture f;
    f.picker->SetColour(0x00FF00);
    CColourPopupXP* popup = f.Open();
    f.Move(popup, popup->ItemRect(5).center());
    // Sent by hand in place of a real switch to another application. The popup must cancel at
    // once, and the hovered cell 5 must not be taken.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    QCOMPARE(f.notes.back(), (Note{WM_PICKER_SELENDCANCEL, 0x00FF00, 1008}));
    QCOMPARE(f.picker->GetColour(), plat::COLORREF{0x00FF00});
  }

  // With live tracking, hovering sets the picker's colour at once, and Escape has to bring back
  // the one it had at opening.
  void liveTracking() {
    Fixture f;
    f.picker->SetLiveTracking(true);
    CColourPopupXP* popup = f.Open();
    f.Move(popup, popup->ItemRect(16).center());
    QCOMPARE(f.picker->GetColour(), plat::COLORREF{0x0000FF});
    f.Key(popup, Qt::Key_Escape);
    QCOMPARE(f.picker->GetColour(), CLR_AUTOMATIC);
  }

  void keyboardOpens() {
    Fixture f;
    f.picker->setFocus();
    QCOMPARE(QApplication::focusWidget(), f.picker);
    f.Key(Qt::Key_Up);
    QVERIFY(!f.picker->Popup());
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_F4, Qt::Key_Space}) {
      f.Key(key);
      QVERIFY2(f.picker->Popup(), qPrintable(QKeySequence(key).toString()));
      f.Key(f.picker->Popup(), Qt::Key_Escape);
      // Without this wait the old popup could still be there, and the check for the next key would
      // pass although that key opened nothing.
      QTRY_VERIFY(!f.picker->Popup());
    }
  }

  // Each row gives the hot item, the key, whether the two boxes exist, and the item that must
  // become hot.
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
      // Left and right walk a ring: the automatic box, cells 0 to 39, the "more" box, and round
      // again. Rows do not wrap, so right from 7 gives 8. Up and down move by 8, as from 3 to 11,
      // and leave the grid at its first and last rows: 35 + 8 is past 39, so down goes to the
      // "more" box. Without boxes the ring is the cells alone, and down from 35 gives 0.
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
    // One flag stands for both boxes, so they are present or absent together.
    QCOMPARE(CColourPopupXP::NextItem(hot, key, kColourCount, boxes, boxes), expected);
  }

  void arrowKeysMoveTheHotItem() {
    Fixture f;
    CColourPopupXP* popup = f.Open();
    f.Key(popup, Qt::Key_Down);
    QCOMPARE(popup->HotItem(), int(CColourPopupXP::ITEM_AUTO));
    f.Key(popup, Qt::Key_Right);
    QCOMPARE(popup->HotItem(), 0);
    f.Key(popup, Qt::Key_Left);
    QCOMPARE(popup->HotItem(), int(CColourPopupXP::ITEM_AUTO));
    f.Key(popup, Qt::Key_Escape);
  }

  // The popup marks the cell that holds the picker's colour, and a colour found in no cell, such
  // as 0x123456, marks the "more" box.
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
      f.Key(popup, Qt::Key_Escape);
    }
  }

  // An empty text removes its box, which leaves the grid of 8 by 5 cells with a margin on each
  // side. The picker is still automatic, but the box for that is gone, so no item is chosen.
  void layoutWithoutBoxes() {
    Fixture f;
    f.picker->SetAutomaticText(QString());
    f.picker->SetMoreColoursText(QString());
    CColourPopupXP* popup = f.Open();
    const int s = popup->CellSize(), m = popup->Margin();
    QCOMPARE(popup->width(), 8 * s + 2 * m);
    QCOMPARE(popup->height(), 5 * s + 2 * m);
    QCOMPARE(popup->ChosenItem(), int(CColourPopupXP::ITEM_NONE));
    f.Key(popup, Qt::Key_Escape);
  }

  void popupSitsBelowOrAbove() {
    Fixture f;
    CColourPopupXP* popup = f.Open();
    QCOMPARE(popup->geometry().topLeft(), f.picker->mapToGlobal(QPoint(0, f.picker->height())));
    f.Key(popup, Qt::Key_Escape);
    // At the bottom of the screen: directly above the picker.
    const QRect screen = f.picker->screen()->geometry();
    // The picker's lower edge is 42 pixels below the window's top, so about 18 pixels are left
    // under it, too few for the popup.
    f.window.move(screen.left() + 10, screen.bottom() - 60);
    // Gives the move time to take effect before the popup is placed from the picker's position on
    // the screen.
    QTest::qWait(10);
    popup = f.Open();
    // QRect's bottom is the last row inside the rectangle, so one more is the first row below the
    // popup, which must be the picker's top row.
    QCOMPARE(popup->geometry().bottom() + 1, f.picker->mapToGlobal(QPoint(0, 0)).y());
    f.Key(popup, Qt::Key_Escape);
  }

  // Labels are filled up with spaces to three characters: "xy" is stored as "xy ". A fourth one is
  // stored too, but the caption uses the first three.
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
    // A colour with a name shows the name alone unless the last argument asks for the channels as
    // well. The automatic colour shows the given text in either case.
    QCOMPARE(CColourPickerXP::Caption(0x0000FF, "Automatic", "RGB", false), QString("Red"));
    QCOMPARE(CColourPickerXP::Caption(0x0000FF, "Automatic", "RGB", true), QString("Red (R:255 G:0 B:0)"));
    QCOMPARE(CColourPickerXP::Caption(CLR_AUTOMATIC, "Auto", "RGB", true), QString("Auto"));
  }

  // The popup's frame was one pixel where the raised edge is two, and hot
  // and chosen items were filled with the flat-menu colours under 3-D
  // frames. The popup keeps the 3-D menu look throughout.
  void popupFrameAndItems() {
    Fixture f;
    f.picker->SetColour(0x0000FF);  // red: cell 16 is chosen
    CColourPopupXP* popup = f.Open();
    f.Move(popup, popup->ItemRect(17).center());  // cell 17 is hot
    // Widget coordinates are used below as image coordinates, which holds at a device pixel ratio
    // of 1.
    const QImage image = popup->grab().toImage();
    const QPalette pal = QApplication::palette("QMenu");
    auto at = [&](int x, int y) { return image.pixel(x, y); };
    const int w = image.width(), h = image.height();
    // The raised edge: light and highlight at top and left, dark shadow and
    // shadow at bottom and right.
    QCOMPARE(at(w / 2, 0), pal.color(QPalette::Midlight).rgb());
    QCOMPARE(at(w / 2, 1), pal.color(QPalette::Light).rgb());
    QCOMPARE(at(0, h / 2), pal.color(QPalette::Midlight).rgb());
    QCOMPARE(at(1, h / 2), pal.color(QPalette::Light).rgb());
    QCOMPARE(at(w / 2, h - 1), pal.color(QPalette::Shadow).rgb());
    QCOMPARE(at(w / 2, h - 2), pal.color(QPalette::Dark).rgb());
    QCOMPARE(at(w - 1, h / 2), pal.color(QPalette::Shadow).rgb());
    QCOMPARE(at(w - 2, h / 2), pal.color(QPalette::Dark).rgb());
    // Chosen: sunken; hot: raised; both on the menu colour.
    const QRect chosen = popup->ItemRect(16), hot = popup->ItemRect(17);
    QCOMPARE(at(chosen.center().x(), chosen.top()), pal.color(QPalette::Dark).rgb());
    QCOMPARE(at(chosen.center().x(), chosen.bottom()), pal.color(QPalette::Light).rgb());
    QCOMPARE(at(chosen.center().x(), chosen.top() + 1), pal.color(QPalette::Window).rgb());
    QCOMPARE(at(hot.center().x(), hot.top()), pal.color(QPalette::Light).rgb());
    QCOMPARE(at(hot.center().x(), hot.bottom()), pal.color(QPalette::Dark).rgb());
    QCOMPARE(at(hot.center().x(), hot.top() + 1), pal.color(QPalette::Window).rgb());
    f.Key(popup, Qt::Key_Escape);
  }

  // The picker's arrow was 4 pixels over 2 rows; it is 5, 3 and 1.
  void pickerArrow() {
    Fixture f;
    f.picker->SetColour(0xFFFFFF);
    const QImage image = f.picker->grab().toImage();
    std::vector<int> rows;
    // Counts the black pixels of each row in the last 12 columns and skips rows without any, so
    // the result is the arrow's shape from top to bottom, wherever it sits vertically.
    for (int y = 0; y < image.height(); ++y) {
      int black = 0;
      for (int x = image.width() - 12; x < image.width(); ++x) black += image.pixel(x, y) == qRgb(0, 0, 0);
      if (black) rows.push_back(black);
    }
    QCOMPARE(rows, (std::vector<int>{5, 3, 1}));
  }

  void disabledPickerShowsNoColourBox() {
    Fixture f;
    f.picker->SetColour(0x0000FF);
    // Counts pure red only, so blended pixels do not matter.
    auto countRed = [&] {
      const QImage image = f.picker->grab().toImage();
      int red = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) red += image.pixel(x, y) == qRgb(255, 0, 0);
      return red;
    };
    // Shows that the count does find the box while the picker is enabled; otherwise the zeros
    // below would prove nothing.
    QVERIFY(countRed() > 20);
    f.picker->setEnabled(false);
    QCOMPARE(countRed(), 0);
    f.picker->SetComboStyle(true);
    QCOMPARE(countRed(), 0);
  }
};

QTEST_MAIN(ColourPickerTest)
#include "colour_picker_test.moc"
