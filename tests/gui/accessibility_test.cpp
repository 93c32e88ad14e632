// What a screen reader learns of the two dialogs' controls through Qt's
// accessibility interface: names from the labels, roles, and descriptions
// that follow what the controls show.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/velour_dlg.h"
#include "controls/colour_picker.h"
#include "waterproof/zelk_demo_dlg.h"

Q_DECLARE_METATYPE(QAccessible::Role)

namespace {

// The name a screen reader speaks for a control. A list box is named by its
// label (Qt gives it as the label relation and names the list itself by its
// selection on this platform).
QString SpokenName(QAccessibleInterface* control) {
  if (control->role() == QAccessible::ComboBox) {
    const auto labels = control->relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
  }
  return control->text(QAccessible::Name);
}

QAccessibleInterface* Accessible(QWidget* widget) {
  return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

  QTemporaryDir config;  // the user's settings folder while the tests run
  QTemporaryDir optionDir;  // no "option.dat": the defaults
  std::unique_ptr<CVelourDlg> mainDlg;
  std::unique_ptr<CZelkDemoDlg> proofDlg;

  QWidget* Control(const QString& dialog, int id) const {
    return dialog == "main" ? mainDlg->Control(id) : proofDlg->Control(id);
  }

 private slots:
  void initTestCase() {
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    mainDlg = std::make_unique<CVelourDlg>(nullptr, optionDir.path().toStdString());
    mainDlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainDlg.get()));
    proofDlg = std::make_unique<CZelkDemoDlg>();
    proofDlg->m_option.m_strCaption = "WaterProof";
    proofDlg->m_option.m_strFontFace = "IPAPGothic";
    proofDlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(proofDlg.get()));
  }

  void cleanupTestCase() {
    proofDlg.reset();
    mainDlg.reset();
  }

  void everyControlHasAName_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");
    // Mnemonics are the controls' accelerators, not part of their names.
    QTest::newRow("text box") << "main" << 1000 << "テキスト" << QAccessible::EditableText;
    QTest::newRow("load") << "main" << 1015 << "読込" << QAccessible::Button;
    QTest::newRow("save") << "main" << 1013 << "保存" << QAccessible::Button;
    QTest::newRow("default") << "main" << 1014 << "Default" << QAccessible::Button;
    QTest::newRow("clear") << "main" << 1021 << "クリア" << QAccessible::Button;
    QTest::newRow("verify") << "main" << 1003 << "確認" << QAccessible::Button;
    QTest::newRow("font") << "main" << 1006 << "フォント名" << QAccessible::ComboBox;
    QTest::newRow("size") << "main" << 1007 << "フォントサイズ" << QAccessible::ComboBox;
    QTest::newRow("text colour") << "main" << 1008 << "文字色" << QAccessible::Button;
    QTest::newRow("background colour") << "main" << 1009 << "背景色" << QAccessible::Button;
    QTest::newRow("type") << "main" << 1010 << "アンチエリアス種類" << QAccessible::ComboBox;
    QTest::newRow("threshold") << "main" << 1011 << "アンチエリアスレベル" << QAccessible::ComboBox;
    QTest::newRow("range") << "main" << 1012 << "レンジタイプ" << QAccessible::ComboBox;
    QTest::newRow("oversampling") << "main" << 1022 << "ｵｰﾊﾞｰｻﾝﾌﾟﾘﾝｸﾞ倍数" << QAccessible::ComboBox;
    QTest::newRow("blend") << "main" << 1016 << "ブレンド" << QAccessible::Slider;
    QTest::newRow("line level") << "main" << 1025 << "StrokeFontラインレベル" << QAccessible::ComboBox;
    QTest::newRow("mode") << "main" << 1024 << "アンチエイリアスモード" << QAccessible::CheckBox;
    QTest::newRow("optimisation") << "main" << 1017 << "Windows最適化処理" << QAccessible::ComboBox;
    QTest::newRow("display") << "main" << 1002 << "描画文字" << QAccessible::Graphic;
    QTest::newRow("magnified view") << "main" << 1005 << "拡大表示" << QAccessible::Graphic;
    QTest::newRow("banner") << "main" << 1032 << "satin" << QAccessible::Graphic;  // no address set
    QTest::newRow("start size") << "waterproof" << 1007 << "表示開始フォントサイズ" << QAccessible::ComboBox;
    QTest::newRow("close") << "waterproof" << 1 << "閉じる" << QAccessible::Button;
    QTest::newRow("waterfall") << "waterproof" << 1028 << "WaterProof" << QAccessible::Graphic;
    QTest::newRow("frame picture") << "waterproof" << -1 << "antialiasing WaterProof IMAGE" << QAccessible::Graphic;
  }

  void everyControlHasAName() {
    QFETCH(QString, dialog);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    QAccessibleInterface* control = Accessible(Control(dialog, id));
    QVERIFY(control);
    QCOMPARE(control->role(), role);
    QCOMPARE(SpokenName(control), name);
  }

  // The blend label keeps the slider's name and tells its percentage; the
  // label itself reads without the tab.
  void blendPercentageDescribesTheSlider() {
    COptionItem rec;
    rec.m_nGraLevel = 4;
    mainDlg->SetOptionToControls(rec);
    QAccessibleInterface* slider = Accessible(mainDlg->Control(1016));
    QCOMPARE(slider->text(QAccessible::Name), QString("ブレンド"));
    QCOMPARE(slider->text(QAccessible::Description), QString("40%"));
    QCOMPARE(Accessible(mainDlg->Control(1018))->text(QAccessible::Name), QString("ブレンド (40%)"));
  }

  void descriptionsFollowWhatIsShown() {
    QAccessibleInterface* textBox = Accessible(mainDlg->TextBox());
    QCOMPARE(textBox->text(QAccessible::Description), QString("CTRL+ENTERで改行です、ENTERのみは表示を変更します。"));
    // Typed and applied with Enter, as the window system delivers keys.
    mainDlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mainDlg.get()));
    mainDlg->TextBox()->setFocus();
    for (char c : std::string("Hello")) QTest::keyClick(mainDlg->windowHandle(), c);
    QTest::keyClick(mainDlg->windowHandle(), Qt::Key_Return);
    QCOMPARE(Accessible(mainDlg->Control(1002))->text(QAccessible::Description), QString("Hello"));

    COptionItem rec;
    rec.m_clrText = 0x0000FF;
    rec.m_clrBack = 0x030201;
    mainDlg->SetOptionToControls(rec);
    QCOMPARE(Accessible(mainDlg->Control(1008))->text(QAccessible::Description), QString("Red"));
    QCOMPARE(Accessible(mainDlg->Control(1009))->text(QAccessible::Description), QString("R:1 G:2 B:3"));

    QCOMPARE(Accessible(proofDlg->Control(1028))->text(QAccessible::Description), QString("WaterProof"));
  }

  // The context menu of the display and of the magnified view: a popup menu
  // of two items named by their labels (Qt leaves a mnemonic's letter in
  // its brackets), the copy item with its shortcut; the display's has two
  // more, after a separator: opening font files, and the comparison view
  // with its key.
  void pictureMenuItemsHaveNames_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("more");  // the items after the picture's two
    QTest::newRow("display") << 1002
                             << QStringList{QString(), QStringLiteral("フォントファイルを開く..."), QStringLiteral("比較表示...")};
    QTest::newRow("magnified view") << 1005 << QStringList{};
  }

  void pictureMenuItemsHaveNames() {
    QFETCH(int, id);
    QFETCH(QStringList, more);
    mainDlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mainDlg.get()));
    QStringList names, accelerators;
    QAccessible::Role menuRole = QAccessible::NoRole;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      poll.stop();
      QAccessibleInterface* popup = Accessible(menu);
      menuRole = popup->role();
      for (int i = 0; i < popup->childCount(); ++i) {
        QAccessibleInterface* item = popup->child(i);
        names << (item->role() == QAccessible::MenuItem ? item->text(QAccessible::Name) : QString());
        accelerators << item->text(QAccessible::Accelerator);
      }
      QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
    });
    poll.start();
    QWidget* widget = mainDlg->Control(id);
    QTest::mouseClick(mainDlg->windowHandle(), Qt::RightButton, {}, widget->mapTo(mainDlg.get(), widget->rect().center()));
    QCOMPARE(menuRole, QAccessible::PopupMenu);
    QCOMPARE(names.size(), 2 + more.size());
    QVERIFY2(names[0].startsWith("コピー") && names[1].startsWith("画像として保存..."), qPrintable(names.join(", ")));
    for (qsizetype i = 0; i < more.size(); ++i)
      QVERIFY2(more[i].isEmpty() ? names[2 + i].isEmpty() : names[2 + i].startsWith(more[i]), qPrintable(names.join(", ")));
    QCOMPARE(accelerators[0], QString("Ctrl+C"));
    if (id == 1002) QCOMPARE(accelerators.last(), QString("Ctrl+H"));
  }

  // With an address the banner is a link that a screen reader can follow.
  void bannerIsALink() {
    QDesktopServices::setUrlHandler("satintest", this, "Visit");
    QSettings().setValue("banner/url", "satintest://maker/page");
    QAccessibleInterface* banner = Accessible(mainDlg->Control(1032));
    QCOMPARE(banner->role(), QAccessible::Link);
    QVERIFY(banner->state().linked);
    QCOMPARE(banner->text(QAccessible::Description), QString("satintest://maker/page"));
    QAccessibleActionInterface* actions = banner->actionInterface();
    QVERIFY(actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(visited, QStringList{"satintest://maker/page"});
    QSettings().remove("banner/url");
    QDesktopServices::unsetUrlHandler("satintest");
    QCOMPARE(banner->role(), QAccessible::Graphic);
  }

 public slots:
  void Visit(const QUrl& url) { visited << url.toString(); }

 private:
  QStringList visited;
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
