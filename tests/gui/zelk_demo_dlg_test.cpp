#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QFontMetrics>
#include <QScreen>
#include <QWheelEvent>
#include <map>

#include "app/aa_static_widget.h"
#include "app/velour_dlg.h"
#include "platform/cp932.h"
#include "res/waterproof_dialog.h"
#include "settings/apply_option.h"
#include "waterproof/wave_proof_widget.h"
#include "waterproof/zelk_demo_dlg.h"
#include "picture_menu_util.h"

namespace {

std::string Sjis(const char* utf8) { return plat::cp932::FromUtf8(utf8); }

COptionItem Settings(const std::string& face = "IPAPGothic") {
  COptionItem rec;
  rec.m_strCaption = "The quick brown fox";
  rec.m_strFontFace = face;
  rec.m_nTtfAntion = 1;
  rec.m_nAntiType = 3;
  rec.m_nOverType = 1;
  rec.m_nWinOptimize = 1;
  return rec;
}

std::vector<plat::Pixel> Shown(CZelkDemoDlg& dlg) {
  const plat::Bitmap* bm = dlg.Proof().backing();
  return std::vector<plat::Pixel>(bm->bits(), bm->bits() + bm->width() * bm->height());
}

// The visible WaterProof dialogs among the top-level widgets.
QList<CZelkDemoDlg*> OpenWaterProofDialogs() {
  QList<CZelkDemoDlg*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<CZelkDemoDlg*>(w); d && d->isVisible()) found << d;
  return found;
}

}  // namespace

class ZelkDemoDlgTest : public QObject {
  Q_OBJECT

  // The dialog shown with a record, answering its messages from the test.
  struct Fixture {
    std::unique_ptr<CZelkDemoDlg> dlg;
    QStringList messages;
    QString nextPicture;           // the answer to the picture's file question
    QStringList pictureQuestions;  // the paths it proposed
    explicit Fixture(const COptionItem& rec = Settings()) {
      dlg = std::make_unique<CZelkDemoDlg>();
      dlg->m_option = rec;
      dlg->showMessage = [this](const QString& text, const QString& title) { messages << title + ": " + text; };
      dlg->choosePictureFile = [this](const QString& initial) {
        pictureQuestions << initial;
        return nextPicture;
      };
      dlg->show();
      (void)QTest::qWaitForWindowExposed(dlg.get());
      dlg->activateWindow();
    }
    QWindow* Window() const { return dlg->windowHandle(); }
    QComboBox* List() const { return dlg->m_cmbStartSize; }
    bool ListHasFocus() const {
      QWidget* f = QApplication::focusWidget();
      return f == List() || f == List()->lineEdit();
    }
    // Keys as the window system delivers them: to the window.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(Window(), key, modifiers); }
    void TypeSize(const QString& text) {
      Key(Qt::Key_A, Qt::ControlModifier);  // replace what the field holds
      Key(Qt::Key_Backspace);
      if (!text.isEmpty()) QTest::keyClicks(QApplication::focusWidget(), text);
      Key(Qt::Key_Return);
    }
    // A point of the waterfall in the window's coordinates.
    QPoint OverProof() const { return dlg->ProofWidget()->mapTo(dlg.get(), dlg->ProofWidget()->rect().center()); }
  };

 private slots:
  void initTestCase() { QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false); }

  void title_data() {
    QTest::addColumn<QByteArray>("face");
    QTest::addColumn<QString>("title");
    QTest::newRow("latin") << QByteArray("IPAPGothic") << QString("WaterProof (IPAPGothic View)");
    QTest::newRow("japanese") << QByteArray(Sjis("IPA Pゴシック").c_str())
                              << QString("WaterProof (IPA Pゴシック View)");
    QTest::newRow("stroke font") << QByteArray(kStrokeFontFace.c_str())
                                 << QString("WaterProof (ストロークフォント View)");
  }

  void title() {
    QFETCH(QByteArray, face);
    QFETCH(QString, title);
    Fixture f(Settings(face.toStdString()));
    QCOMPARE(f.dlg->windowTitle(), title);
    // The window opens wide enough for its title in a bold face (its title
    // was cut at the size it opened), within the screen.
    QFont bold = QApplication::font();
    bold.setBold(true);
    QVERIFY(f.dlg->width() >= QFontMetrics(bold).horizontalAdvance(title));
    QVERIFY(f.dlg->frameGeometry().width() <= f.dlg->screen()->availableGeometry().width());
  }

  // The waterfall scrolls down to its 72-point line (it showed only the
  // sizes that fit): by the scroll bar beside it, the wheel over it, and
  // Up, Down, PageUp, PageDown, Home and End once a click has given it the
  // focus. At its top it is the waterfall as it was; scrolled, it shows
  // the rows of a waterfall tall enough for every size; a new start size
  // starts at the top again.
  void scrollsToTheLastLine() {
    Fixture f;
    CWaveProof& proof = f.dlg->Proof();
    QScrollBar* bar = f.dlg->ProofWidget()->ScrollBar();
    const int height = proof.GetClientRect().Height(), width = proof.GetClientRect().Width();
    const int content = proof.ContentHeight();
    QVERIFY(content > height);
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), content - height);
    QCOMPARE(bar->pageStep(), height);
    QVERIFY(bar->isEnabled());
    const std::vector<plat::Pixel> top = Shown(*f.dlg);
    CWaveProof at;  // the waterfall as drawn before it scrolled
    at.SetClientSize(width, height);
    at.Show(WaterProofValues(f.dlg->m_option, f.dlg->StartSize()));
    QVERIFY(std::equal(top.begin(), top.end(), at.backing()->bits()));
    CWaveProof whole;
    whole.SetClientSize(width, content);
    whole.Show(WaterProofValues(f.dlg->m_option, f.dlg->StartSize()));
    auto showsWholeFrom = [&](int k) {
      const plat::Bitmap& shown = *proof.backing();
      for (int y = 0; y < height - 12; ++y)
        if (!std::equal(shown.row(y), shown.row(y) + width, whole.backing()->row(y + k))) return false;
      return true;
    };

    QWheelEvent wheel(f.OverProof(), f.Window()->mapToGlobal(f.OverProof()), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(f.Window(), &wheel);
    QVERIFY(bar->value() > 0);
    QCOMPARE(proof.m_nScrollY, bar->value());
    QVERIFY(showsWholeFrom(bar->value()));

    QTest::mouseClick(f.Window(), Qt::LeftButton, {}, f.OverProof());
    QCOMPARE(QApplication::focusWidget(), f.dlg->ProofWidget());
    f.Key(Qt::Key_End);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(showsWholeFrom(bar->maximum()));
    f.Key(Qt::Key_Home);
    QCOMPARE(bar->value(), 0);
    QVERIFY(Shown(*f.dlg) == top);
    f.Key(Qt::Key_PageDown);
    QCOMPARE(bar->value(), height);
    f.Key(Qt::Key_Up);
    QCOMPARE(bar->value(), height - bar->singleStep());
    QVERIFY(showsWholeFrom(bar->value()));

    // Another start size, chosen from the list: its waterfall from the top.
    f.Key(Qt::Key_L, Qt::AltModifier);
    QVERIFY(f.ListHasFocus());
    f.Key(Qt::Key_Down, Qt::AltModifier);  // opens the list
    QTRY_VERIFY(f.List()->view()->isVisible());
    for (int i = 0; i < 4; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!f.List()->view()->isVisible());
    QCOMPARE(f.dlg->StartSize(), 100);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(proof.m_nScrollY, 0);
    QCOMPARE(bar->maximum(), std::max(0, proof.ContentHeight() - height));
  }

  void startsAtSixPointsWithTheList() {
    Fixture f;
    QComboBox* list = f.List();
    QCOMPARE(list->count(), 67);
    QCOMPARE(list->itemText(0), QString("06point"));
    QCOMPARE(list->itemText(66), QString("72point"));
    QCOMPARE(list->currentText(), QString("06point"));
    QVERIFY(list->isEditable());
    QCOMPARE(f.dlg->StartSize(), 60);
    QCOMPARE(f.dlg->Proof().m_nFontSize, 60);
    QVERIFY(f.ListHasFocus());
    // The label names the list and takes the user to it.
    auto* label = qobject_cast<QLabel*>(f.dlg->Control(1030));
    QCOMPARE(label->text(), QString("表示開始フォントサイズ(&L)"));
    QCOMPARE(label->buddy(), list);
    QCOMPARE(qobject_cast<QPushButton*>(f.dlg->Control(1))->text(), QString("閉じる(&C)"));
    // Laid out in dialog units of the dialog font, at the template's size
    // and the scroll bar's width beside the waterfall, its smallest; the
    // waterfall has the template's place and shows its window one to one,
    // already painted.
    QScrollBar* bar = f.dlg->ProofWidget()->ScrollBar();
    QVERIFY(bar);
    QCOMPARE(f.dlg->size(), f.dlg->DialogUnitsToPixels(0, 0, 224, 191).size() + QSize(bar->width(), 0));
    QCOMPARE(f.dlg->minimumSize(), f.dlg->size());
    QCOMPARE(f.dlg->ProofWidget()->geometry(), f.dlg->DialogUnitsToPixels(8, 22, 209, 113));
    QCOMPARE(bar->geometry(), QRect(f.dlg->ProofWidget()->geometry().topRight() + QPoint(1, 0),
                                    QSize(bar->width(), f.dlg->ProofWidget()->height())));
    QCOMPARE(f.dlg->Control(-1)->geometry(), f.dlg->DialogUnitsToPixels(0, 1, 224, 156).adjusted(0, 0, bar->width(), 0));
    const plat::RECT client = f.dlg->Proof().GetClientRect();
    QCOMPARE(client.Width(), f.dlg->ProofWidget()->width());
    QCOMPARE(client.Height(), f.dlg->ProofWidget()->height());
    const std::vector<plat::Pixel> px = Shown(*f.dlg);
    QVERIFY(std::count(px.begin(), px.end(), SwapRedBlue(f.dlg->m_option.m_clrBack)) < static_cast<long>(px.size()));
    // The picture, stretched over its control, has the panel under the
    // waterfall in the waterfall's default background colour, and its frame
    // round it.
    QWidget* picture = f.dlg->Control(-1);
    QVERIFY(!picture->isEnabled());
    const QImage shown = picture->grab().toImage();
    QCOMPARE(shown.size(), picture->size());
    QCOMPARE(shown.pixel(f.dlg->ProofWidget()->geometry().center() - picture->pos()) & 0xFFFFFF, 0xADAAFFu);
    QVERIFY((shown.pixel(2, 2) & 0xFFFFFF) != 0xADAAFFu);
  }

  // The view can be enlarged: the waterfall takes the room and shows more
  // lines, the picture's frame grows round it with its title as it was, the
  // list moves down and the button stays in the corner (it stayed in the
  // middle of a wider window). Back at the smallest, everything is as it
  // was.
  void tallerShowsMoreLines() {
    Fixture f;
    auto lines = [&] {
      plat::ClientDC dc(&f.dlg->Proof());
      return f.dlg->Proof().DrawWaterfall(&dc);
    };
    const int fewer = lines();
    const std::vector<plat::Pixel> pixels = Shown(*f.dlg);
    std::map<QWidget*, QRect> before;
    for (int id : {1030, 1007, 1, res::kWaveProofId, -1}) before[f.dlg->Control(id)] = f.dlg->Control(id)->geometry();
    const QImage picture = f.dlg->Control(-1)->grab().toImage();
    const QSize smallest = f.dlg->size(), extra(120, 200);
    f.Window()->resize(smallest + extra);
    QTRY_COMPARE(f.dlg->size(), smallest + extra);
    QCOMPARE(f.dlg->ProofWidget()->size(), before[f.dlg->ProofWidget()].size() + extra);
    QCOMPARE(f.dlg->Control(-1)->size(), before[f.dlg->Control(-1)].size() + extra);
    for (int id : {1030, 1007})
      QCOMPARE(f.dlg->Control(id)->geometry(), before[f.dlg->Control(id)].translated(0, extra.height()));
    QCOMPARE(f.dlg->Control(1)->geometry(), before[f.dlg->Control(1)].translated(extra.width(), extra.height()));
    QCOMPARE(f.dlg->Proof().GetClientRect().Height(), f.dlg->ProofWidget()->height());
    QVERIFY2(lines() > fewer, qPrintable(QString("%1 lines, then %2").arg(fewer).arg(lines())));
    // The title strip's left part, and the frame's corners, as they were.
    const QImage grown = f.dlg->Control(-1)->grab().toImage();
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 100; ++x) QCOMPARE(grown.pixel(x, y), picture.pixel(x, y));
    QCOMPARE(grown.pixel(grown.width() - 2, grown.height() - 2), picture.pixel(picture.width() - 2, picture.height() - 2));

    f.Window()->resize(smallest);
    QTRY_COMPARE(f.dlg->size(), smallest);
    for (const auto& [w, r] : before) QCOMPARE(w->geometry(), r);
    QCOMPARE(lines(), fewer);
    QVERIFY(Shown(*f.dlg) == pixels);
    QCOMPARE(f.dlg->Control(-1)->grab().toImage(), picture);
  }

  void choosingFromTheList() {
    Fixture f;
    const std::vector<plat::Pixel> before = Shown(*f.dlg);
    f.Key(Qt::Key_Down, Qt::AltModifier);  // opens the list
    QTRY_VERIFY(f.List()->view()->isVisible());
    for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!f.List()->view()->isVisible());
    QCOMPARE(f.List()->currentText(), QString("09point"));
    QCOMPARE(f.dlg->StartSize(), 90);
    QCOMPARE(f.dlg->Proof().m_nFontSize, 90);
    QVERIFY(Shown(*f.dlg) != before);
    QVERIFY(f.dlg->isVisible());
    QVERIFY(f.messages.isEmpty());
  }

  void typedSizes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("start");  // 0: the range message
    QTest::newRow("7") << "7" << 70;
    QTest::newRow("07") << "07" << 70;
    QTest::newRow("7point") << "7point" << 70;
    QTest::newRow("blank 12") << " 12" << 120;
    QTest::newRow("72") << "72" << 720;
    QTest::newRow("5") << "5" << 0;
    QTest::newRow("73") << "73" << 0;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("-7") << "-7" << 0;
    QTest::newRow("huge") << "99999999999999999999" << 0;
  }

  void typedSizes() {
    QFETCH(QString, typed);
    QFETCH(int, start);
    Fixture f;
    const std::vector<plat::Pixel> before = Shown(*f.dlg);
    f.TypeSize(typed);
    QVERIFY(f.dlg->isVisible());
    if (start) {
      QVERIFY(f.messages.isEmpty());
      QCOMPARE(f.List()->currentText(), QString::asprintf("%02dpoint", start / 10));
      QCOMPARE(f.dlg->StartSize(), start);
      QCOMPARE(f.dlg->Proof().m_nFontSize, start);
      QVERIFY(Shown(*f.dlg) != before);
    } else {
      QCOMPARE(f.messages, QStringList{"Error Info: 指定されたフォントサイズが範囲を超えています"});
      QCOMPARE(f.dlg->StartSize(), 60);
      QCOMPARE(f.dlg->Proof().m_nFontSize, 60);
      QVERIFY(Shown(*f.dlg) == before);
      QVERIFY(f.ListHasFocus());
    }
  }

  // Enter and Escape go nowhere: not from the list, not from the close
  // button, not with an empty field.
  void enterAndEscapeNeverClose() {
    Fixture f;
    QSignalSpy finished(f.dlg.get(), &QDialog::finished);
    f.TypeSize("");
    QVERIFY(f.messages.isEmpty());
    QCOMPARE(f.dlg->StartSize(), 60);
    f.Key(Qt::Key_Escape);
    f.Key(Qt::Key_Enter);
    f.Key(Qt::Key_Tab);  // to the close button
    QCOMPARE(QApplication::focusWidget(), f.dlg->Control(1));
    f.Key(Qt::Key_Return);
    f.Key(Qt::Key_Enter);
    f.Key(Qt::Key_Escape);
    QTest::qWait(20);
    QVERIFY(f.dlg->isVisible());
    QCOMPARE(finished.size(), 0);
    QVERIFY(f.messages.isEmpty());
  }

  void closeButtonAndCloseBox_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("button") << "button" << int(QDialog::Accepted);
    QTest::newRow("mnemonic") << "mnemonic" << int(QDialog::Accepted);
    QTest::newRow("close box") << "close box" << int(QDialog::Rejected);
  }

  void closeButtonAndCloseBox() {
    QFETCH(QString, how);
    QFETCH(int, result);
    Fixture f;
    if (how == "button") {
      QWidget* button = f.dlg->Control(1);
      QTest::mouseClick(f.Window(), Qt::LeftButton, {}, button->geometry().center());
    } else if (how == "mnemonic") {
      f.Key(Qt::Key_C, Qt::AltModifier);
    } else {
      f.Window()->close();  // what the window system's close box asks for
    }
    QTRY_VERIFY(!f.dlg->isVisible());
    QCOMPARE(f.dlg->result(), result);
  }

  // The dialog changes nothing of the settings it was given.
  void settingsStayAsGiven() {
    const COptionItem rec = Settings();
    Fixture f(rec);
    f.TypeSize("30");
    QCOMPARE(f.dlg->m_option, rec);
  }

  // A double-click on the main dialog's rendered text, delivered to the main
  // dialog's window, opens the WaterProof view modally with the first line.
  // The start-size list showed 4 rows of its 67; it shows at least 10.
  void listShowsTenRows() {
    Fixture f;
    QVERIFY(f.ListHasFocus());
    f.Key(Qt::Key_F4);
    QAbstractItemView* view = f.List()->view();
    auto rows = [&] {
      int shown = 0;
      for (int i = 0; i < f.List()->count(); ++i) {
        const QRect row = view->visualRect(f.List()->model()->index(i, 0));
        shown += row.top() >= 0 && row.bottom() < view->viewport()->height();
      }
      return shown;
    };
    QTRY_VERIFY(view->isVisible());
    QTRY_VERIFY2(rows() >= 10, qPrintable(QString::number(rows())));
    QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(!view->isVisible());
    QVERIFY(f.dlg->isVisible());
  }

  // The waterfall had no picture menu. It has the display's: a right click
  // on the window over the waterfall opens it, Copy puts what the waterfall
  // shows on the clipboard, Save writes it into a PNG file, pixel for
  // pixel; the next picture is proposed where this one went.
  void pictureMenu_data() {
    QTest::addColumn<bool>("save");
    QTest::newRow("copy") << false;
    QTest::newRow("save") << true;
  }

  void pictureMenu() {
    QFETCH(bool, save);
    Fixture f;
    QTemporaryDir dir;
    QApplication::clipboard()->setText(QStringLiteral("before"));
    f.nextPicture = dir.filePath("picture.png");
    const QStringList menu = pictures::InMenu(
        [&] { QTest::mouseClick(f.Window(), Qt::RightButton, {}, f.OverProof()); }, save ? Qt::Key_S : Qt::Key_C);
    QCOMPARE(menu, pictures::kMenu);
    QCOMPARE(f.dlg->focusWidget(), f.dlg->ProofWidget());
    const QImage picture = save ? QImage(f.nextPicture, "png") : QApplication::clipboard()->image();
    QVERIFY2(!picture.isNull(), "nothing copied or saved");
    const QString difference = pictures::Difference(picture, *f.dlg->Proof().backing());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(f.messages.isEmpty());
    if (save) {
      QCOMPARE(f.pictureQuestions.size(), 1);
      QCOMPARE(QFileInfo(f.pictureQuestions[0]).fileName(), QString("waterproof.png"));
      f.nextPicture.clear();
      pictures::InMenu([&] { QTest::mouseClick(f.Window(), Qt::RightButton, {}, f.OverProof()); }, Qt::Key_S);
      QCOMPARE(f.pictureQuestions.value(1), dir.filePath("waterproof.png"));
    } else {
      QVERIFY(f.pictureQuestions.isEmpty());
    }
    QVERIFY(f.dlg->isVisible());  // neither key closed the view
  }

  // The display's keys: once a click has given the waterfall the focus,
  // Ctrl+C copies it, and the menu key and Shift+F10 open its menu. In the
  // start-size list Ctrl+C stays the list's own.
  void keyboardCopiesThePicture_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier);
    QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
  }

  void keyboardCopiesThePicture() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Fixture f;
    QTest::mouseClick(f.Window(), Qt::LeftButton, {}, f.OverProof());
    QCOMPARE(QApplication::focusWidget(), f.dlg->ProofWidget());
    QApplication::clipboard()->setText(QStringLiteral("before"));
    const auto press = [&] { f.Key(Qt::Key(key), Qt::KeyboardModifiers(modifiers)); };
    if (key == Qt::Key_C) {
      press();
    } else {
      QCOMPARE(pictures::InMenu(press, Qt::Key_C), pictures::kMenu);
    }
    const QString difference = pictures::Difference(QApplication::clipboard()->image(), *f.dlg->Proof().backing());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The list copies its own text. The offscreen platform leaves the
    // dialog inactive after a menu has closed, where a window system
    // activates it again; the mnemonic is a shortcut of the active window.
    f.dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.dlg.get()));
    f.Key(Qt::Key_L, Qt::AltModifier);
    QVERIFY(f.ListHasFocus());
    f.Key(Qt::Key_A, Qt::ControlModifier);
    f.Key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("06point"));
  }

  // A picture saved in the view is proposed, next time, where the main
  // dialog's went, and the main dialog's next where the view's went.
  void pictureFolderIsShared() {
    QTemporaryDir dir, first, second;
    CVelourDlg main(nullptr, dir.path().toStdString());
    QStringList questions;
    QString answer = first.filePath("a.png");
    main.choosePictureFile = [&](const QString& initial) {
      questions << initial;
      return answer;
    };
    main.OnSavePicture(main.DisplayWidget(), QStringLiteral("satin.png"));
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
      const QList<CZelkDemoDlg*> open = OpenWaterProofDialogs();
      if (open.size() != 1) return;
      poll.stop();
      CZelkDemoDlg* view = open.front();
      view->choosePictureFile = [&](const QString& initial) {
        questions << initial;
        return second.filePath("b.png");
      };
      pictures::InMenu([&] {
        QTest::mouseClick(view->windowHandle(), Qt::RightButton, {},
                          view->ProofWidget()->mapTo(view, view->ProofWidget()->rect().center()));
      }, Qt::Key_S);
      view->close();
    });
    poll.start();
    main.OnWaterProof(Settings());
    answer.clear();
    main.OnSavePicture(main.DisplayWidget(), QStringLiteral("satin.png"));
    QCOMPARE(questions.size(), 3);
    QCOMPARE(QFileInfo(questions[1]).absolutePath(), first.path());
    QCOMPARE(QFileInfo(questions[2]).absolutePath(), second.path());
  }

  void doubleClickOnTheDisplayOpensIt() {
    QTemporaryDir dir;
    CVelourDlg main(nullptr, dir.path().toStdString());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.TextBox()->setPlainText("first line\nsecond line");
    QTest::keyClick(main.windowHandle(), Qt::Key_Return);  // shows it

    QString title, caption;
    int startSize = 0;
    bool modal = false, overMain = false;
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, [&] {
      const QList<CZelkDemoDlg*> open = OpenWaterProofDialogs();
      if (open.isEmpty()) return;
      CZelkDemoDlg* d = open.first();
      title = d->windowTitle();
      caption = QString::fromStdString(plat::cp932::ToUtf8(d->m_option.m_strCaption));
      startSize = d->StartSize();
      modal = QApplication::activeModalWidget() == d;
      overMain = d->parentWidget() == &main;
      d->windowHandle()->close();
      closer.stop();
    });
    closer.start();
    const QPoint at = main.DisplayWidget()->mapTo(&main, QPoint(40, 30));
    QTest::mouseDClick(main.windowHandle(), Qt::LeftButton, {}, at);
    QTRY_VERIFY(!caption.isEmpty());
    QCOMPARE(caption, QString("first line"));
    QVERIFY(title.startsWith("WaterProof ("));
    QCOMPARE(startSize, 60);
    QVERIFY(modal);
    QVERIFY(overMain);
    QTRY_VERIFY(OpenWaterProofDialogs().isEmpty());
    QVERIFY(main.isVisible());
  }

  // The zoom level (Alt+Z and the arrows, Ctrl+plus): the waterfall shown
  // magnified from its top left corner, as its copy is.
  void zoomMagnifiesTheWaterfall() {
    Fixture f;
    CWaveProofWidget* view = f.dlg->ProofWidget();
    const plat::Bitmap& drawn = *f.dlg->Proof().backing();
    f.Key(Qt::Key_Z, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), f.dlg->Control(res::kWaveZoomId));
    f.Key(Qt::Key_Up);
    f.Key(Qt::Key_Up);
    f.Key(Qt::Key_Plus, Qt::ControlModifier);
    f.Key(Qt::Key_Plus, Qt::ControlModifier);
    f.Key(Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(view->Zoom(), 6);
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage copied = view->Picture();
    QCOMPARE(copied.size(), QSize(drawn.width(), drawn.height()));
    for (int y = 0; y < copied.height(); ++y)
      for (int x = 0; x < copied.width(); ++x) {
        plat::Pixel p = drawn.row(y / 6)[x / 6];
        if (x % 6 == 0 || y % 6 == 0) p = plat::BlendColor(p, 0x7F7F7F, 64);
        QCOMPARE(copied.pixel(x, y) & 0xFFFFFFu, p);
        QCOMPARE(shown.pixel(x, y) & 0xFFFFFFu, p);
      }
    // The drawing itself is as it was.
    f.Key(Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(view->Zoom(), 5);
  }
};

QTEST_MAIN(ZelkDemoDlgTest)
#include "zelk_demo_dlg_test.moc"
