#include "app/velour_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <utility>
#include <vector>

#include "app/aa_static_widget.h"
#include "app/axis_panel.h"
#include "app/compare_view.h"
#include "app/font_file_opener.h"
#include "app/freetype_panel.h"
#include "app/startup.h"
#include "controls/accessible.h"
#include "controls/banner_static.h"
#include "controls/colour_picker.h"
#include "controls/cp932_text.h"
#include "controls/dialog_template.h"
#include "controls/font_combo.h"
#include "controls/no_qt_settings.h"
#include "controls/picture_menu.h"
#include "controls/slider_ex.h"
#include "controls/zoom_box.h"
#include "controls/zoom_static.h"
#include "render/magnify.h"
#include "platform/cp932.h"
#include "platform/font.h"
#include "res/main_dialog.h"
#include "settings/apply_option.h"
#include "settings/option_file.h"
#include "settings/record_face.h"
#include "settings/sheet_option.h"
#include "waterproof/zelk_demo_dlg.h"

namespace {

constexpr int kTextLimit = 32766;

// What a character of the text box counts toward its limit: a line break is
// the box's own CR LF, two characters.
int LimitWeight(QChar c) { return c == QLatin1Char('\n') ? 2 : 1; }

// The start of `text` that the text box can hold.
QString CutToTextLimit(const QString& text) {
  int length = 0, end = 0;
  while (end < text.size() && length + LimitWeight(text[end]) <= kTextLimit) length += LimitWeight(text[end++]);
  // A character outside the basic plane stays whole or goes whole.
  if (end > 0 && end < text.size() && text[end].isLowSurrogate() && text[end - 1].isHighSurrogate()) --end;
  return text.left(end);
}

int Selection(const QComboBox* combo) { return combo->currentIndex(); }

// Selects an item, or clears the selection for an index outside the list.
// The index is 64-bit so that a record's value minus one cannot overflow.
void Select(QComboBox* combo, std::int64_t index) {
  combo->setCurrentIndex(index >= 0 && index < combo->count() ? static_cast<int>(index) : -1);
}

// What an item stands for: its item data where it carries one (the stroke
// font's entry, whose text is in the user's language), else its text.
QString ItemValue(const QComboBox* combo, int i) {
  const QVariant value = combo->itemData(i);
  return value.isValid() ? value.toString() : combo->itemText(i);
}

// A drop-down list's window text: its selected item's text.
QString WindowText(const QComboBox* combo) { return combo->currentText(); }

}  // namespace

CVelourDlg::CVelourDlg(QWidget* parent, const std::string& optionDirectory,
                       std::optional<COptionItem> startRecord)
    // An application window of its own, with a task-bar button and a
    // minimise box, not a dialog that window managers keep off the task bar.
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_optionDirectory(optionDirectory),
      m_startRecord(std::move(startRecord)) {
  if (m_optionDirectory.empty()) {
    const std::string path = DefaultOptionFilePath();
    m_optionDirectory = path.substr(0, path.rfind('/') + 1);
  }
  if (!m_optionDirectory.empty() && m_optionDirectory.back() != '/') m_optionDirectory += '/';
  showMessage = [this](const QString& text, const QString& title) {
    QMessageBox::warning(this, title, text, QMessageBox::Ok);
  };
  chooseFile = [this](bool save, const QString& initial) {
    // Qt's file dialog would keep its history in a settings file of its own.
    const CNoQtSettings noQtSettings;
    const QString filter = tr("option file(*.dat)");
    QFileDialog dialog(this, QString(), initial, filter);
    dialog.setDefaultSuffix(QStringLiteral("dat"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Load takes a name that does not exist as well: the file then reads as
    // missing and the controls show the record as it was.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(initial);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
  };
  // Over the window whose picture is saved: the dialog's, or the
  // comparison view's.
  choosePictureFile = [this](const QString& initial) {
    QWidget* owner = QApplication::activeWindow() ? QApplication::activeWindow() : this;
    return ChoosePictureFile(owner, initial);
  };
  m_pictureMenu = new CPictureMenu(this);
  m_pictureMenu->chooseFile = [this](const QString& initial) { return choosePictureFile(initial); };
  m_pictureMenu->showMessage = [this](const QString& text, const QString& title) { showMessage(text, title); };
  // Text is rendered at the resolution of the screen's device pixels.
  FollowDevicePixels(this);
  CreateControls();
  // The icon's images, read at start-up while the controls were made.
  for (const QImage& image : TakeIconImages()) m_hIcon.addPixmap(QPixmap::fromImage(image));
  setWindowIcon(m_hIcon);
  OnInitDialog();
}

CVelourDlg::~CVelourDlg() {
  // The comparison view follows the display widget, which shows m_display;
  // m_display goes before the base class deletes the children: let them go
  // first.
  delete m_compareView;
  delete m_aaStatic;
  delete m_freetype;
}

QRect CVelourDlg::DialogUnitsToPixels(int x, int y, int w, int h) const {
  return m_template->ToPixels(x, y, w, h);
}

QWidget* CVelourDlg::Control(int id) const { return m_template->Control(id); }

const plat::DialogBaseUnits& CVelourDlg::BaseUnits() const { return m_template->Units(); }

// Template 102, laid out in dialog units of the dialog font, in logical
// pixels: Qt scales them to the screen.
void CVelourDlg::CreateControls() {
  setWindowTitle(QString::fromUtf8(res::kMainDialogCaption));
  m_template = std::make_unique<CDialogTemplate>(this, res::kMainDialogFont, res::kMainDialogFontPoints,
                                                 staticMetaObject.className());
  // The controls of the dialog's own classes.
  m_template->Build(res::kMainDialog, res::kMainDialogWidth,
                    [this](const res::DialogItem& item, const QString&, QRect& place) -> QWidget* {
                      switch (item.kind) {
                        case res::Kind::kComboBox:
                          if (item.id == 1006) return m_cmbFont = new CFontCombo(this);
                          return nullptr;
                        case res::Kind::kPushButton:
                          if (item.id == 1008 || item.id == 1009) {
                            auto* picker = new CColourPickerXP(this);
                            picker->SetControlId(item.id);
                            return (item.id == 1008 ? m_btnTextColor : m_btnBackColor) = picker;
                          }
                          return nullptr;
                        case res::Kind::kTrackbar:
                          return m_sldBlend = new CSliderCtrlEx(this);
                        case res::Kind::kStatic:
                          if (item.id == res::kDisplayId) return m_aaStatic = new CAAStaticWidget(&m_display, this);
                          return m_zoomStatic = new CZoomStatic(this);
                        case res::Kind::kSpinBox:
                          return m_zoomLevel = new CZoomBox(this, tr("標準"));
                        case res::Kind::kBitmap:
                          m_banner = new CBannerStatic(this);
                          // A bitmap control takes the size of its bitmap.
                          if (!m_banner->pixmap().isNull()) place.setSize(m_banner->pixmap().size());
                          return m_banner;
                        default:
                          return nullptr;
                      }
                    });
  m_edtText = qobject_cast<QPlainTextEdit*>(Control(1000));
  m_chkAntiMode = qobject_cast<QCheckBox*>(Control(1024));
  m_lblBlend = qobject_cast<QLabel*>(Control(1018));
  m_chkOutline = qobject_cast<QCheckBox*>(Control(res::kOutlineId));
  m_chkLayout = qobject_cast<QCheckBox*>(Control(res::kLayoutId));
  m_wndDisplayFrame = qobject_cast<QGroupBox*>(Control(1023));

  // The members bound to the template's controls.
  auto combo = [this](int id) { return qobject_cast<QComboBox*>(Control(id)); };
  m_cmbFontSize = combo(1007);
  m_cmbAntiType = combo(1010);
  m_cmbSikiiLevel = combo(1011);
  m_cmbRangeType = combo(1012);
  m_cmbOverType = combo(1022);
  m_cmbLineLevel = combo(1025);
  m_cmbWinOptimize = combo(1017);
  m_btnVerify = qobject_cast<QPushButton*>(Control(1003));
  m_btnClear = qobject_cast<QPushButton*>(Control(1021));
  m_cmbStyle = combo(1040);
  m_btnAxes = qobject_cast<QPushButton*>(Control(1041));
  m_lblStatus = qobject_cast<QLabel*>(Control(1042));
  m_lblStatus->setAccessibleName(tr("状態"));
  // The template's list items.
  for (const res::ListItems& list : res::kMainDialogLists) {
    QStringList items;
    for (int i = 0; i < list.count; ++i) items.append(tr(list.items[i]));
    combo(list.id)->addItems(items);
  }
  // The display makes its surface at its client size in device pixels.
  const QSize displaySize = m_aaStatic->DeviceSize();
  if (!m_display.PreSubclassWindow(displaySize.width(), displaySize.height()))
    QMessageBox::information(this, QApplication::applicationName(),
                             QCoreApplication::translate("CAAStatic", kPictureFailedMessage.c_str()));
  // Until the mouse first moves over the text, the view shows the dialog.
  m_zoomStatic->Clear();
  m_pictureMenu->Add(m_aaStatic, QStringLiteral("satin.png"));
  m_pictureMenu->Add(m_zoomStatic, QStringLiteral("satin-zoom.png"));
  m_fontFiles = new CFontFileOpener(this, m_aaStatic);
  m_fontFiles->showProblem = [this](const QString& text, const QString& title) { showMessage(text, title); };
  connect(m_fontFiles, &CFontFileOpener::familiesAdded, this, &CVelourDlg::OnFontFilesOpened);
  connect(m_fontFiles, &CFontFileOpener::filesReloaded, this, &CVelourDlg::OnFontFilesReloaded);
  connect(m_fontFiles, &CFontFileOpener::reloadFailed, this, &CVelourDlg::ShowStatus);
  // After the font files in the display's menu: the comparison view.
  auto* compare = new QAction(tr("比較表示...(&H)"), m_aaStatic);
  compare->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  compare->setShortcutContext(Qt::WindowShortcut);
  connect(compare, &QAction::triggered, this, &CVelourDlg::OnCompareView);
  m_aaStatic->addAction(compare);
  // The FreeType settings, in a window of their own: Ctrl+T anywhere in
  // the dialog (the type list's tip says so).
  m_freetype = new CFreeTypePanel;
  connect(m_freetype, &CFreeTypePanel::changed, this, &CVelourDlg::Apply);
  auto* freetype = new QAction(tr("FreeType の設定..."), this);
  freetype->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  freetype->setShortcutContext(Qt::WindowShortcut);
  connect(freetype, &QAction::triggered, this, &CVelourDlg::OnFreeTypePanel);
  addAction(freetype);
  m_cmbAntiType->setToolTip(tr("FreeType のヒンティング、ガンマ、LCD の設定: Ctrl+T"));

  // The template's size is the smallest; room beyond it goes to the display.
  const QRect client = DialogUnitsToPixels(0, 0, res::kMainDialogWidth, res::kMainDialogHeight);
  setMinimumSize(client.size());
  resize(client.size());
  // The display takes the room gained in height. In width, the text box
  // takes it above, and the display shares it with the magnified view
  // beside it, in proportion to their widths.
  m_stretch.Capture(this, m_aaStatic->geometry(),
                    {{m_edtText->geometry(), 1},
                     {m_aaStatic->geometry(), m_aaStatic->width()},
                     {m_zoomStatic->geometry(), m_zoomStatic->width()}});
  // The magnified view grows taller with the display; its zoom level and
  // outline switch under it move down.
  m_stretch.GrowTall(m_zoomStatic);
  m_stretch.MoveDown(m_zoomLevel);
  m_stretch.MoveDown(m_chkOutline);
  for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
    if (label->buddy() == m_zoomLevel) m_stretch.MoveDown(label);

  // Keys reach the focus widget: the text box, or the size list itself,
  // which hands them on to its edit field without further filtering.
  m_edtText->installEventFilter(this);
  m_cmbFontSize->installEventFilter(this);

  // The reactions.
  connect(m_edtText->document(), &QTextDocument::contentsChange, this,
          [this](int position, int, int added) { m_lastInsert = {position, added}; });
  connect(m_edtText, &QPlainTextEdit::textChanged, this, [this] {
    KeepTextLimit();
    OnChangeText();
  });
  connect(m_btnVerify, &QPushButton::clicked, this, &CVelourDlg::OnVerify);
  connect(m_btnClear, &QPushButton::clicked, this, &CVelourDlg::OnClear);
  connect(qobject_cast<QPushButton*>(Control(1013)), &QPushButton::clicked, this, &CVelourDlg::OnSave);
  connect(qobject_cast<QPushButton*>(Control(1014)), &QPushButton::clicked, this, &CVelourDlg::OnDefault);
  connect(qobject_cast<QPushButton*>(Control(1015)), &QPushButton::clicked, this, &CVelourDlg::OnLoad);
  connect(m_cmbFont, &QComboBox::activated, this, &CVelourDlg::OnSelEndOkFont);
  connect(m_cmbStyle, &QComboBox::activated, this, &CVelourDlg::OnSelEndOkStyle);
  connect(m_btnAxes, &QPushButton::clicked, this, &CVelourDlg::OnAxisPanel);
  connect(m_cmbFontSize, &QComboBox::activated, this, &CVelourDlg::Apply);
  connect(m_cmbSikiiLevel, &QComboBox::activated, this, [this] {
    m_display.m_nSikiiLevel = HexToInt(ToCp932(WindowText(m_cmbSikiiLevel)));
    Redraw();
  });
  connect(m_cmbAntiType, &QComboBox::activated, this, &CVelourDlg::OnTypeChange);
  connect(m_cmbRangeType, &QComboBox::activated, this, [this] {
    if (Selection(m_cmbRangeType) == -1) return;
    m_display.m_nRangeType = Selection(m_cmbRangeType);
    Redraw();
  });
  connect(m_cmbWinOptimize, &QComboBox::activated, this, [this] {
    if (Selection(m_cmbWinOptimize) == -1) return;
    m_display.m_nWinOptimize = Selection(m_cmbWinOptimize);
    Redraw();
  });
  connect(m_cmbOverType, &QComboBox::activated, this, [this] {
    if (Selection(m_cmbOverType) != -1) Apply();
  });
  connect(m_sldBlend, &QSlider::valueChanged, this, &CVelourDlg::OnBlendChange);
  connect(m_sldBlend, &QSlider::sliderReleased, this, &CVelourDlg::OnBlendChange);
  connect(m_chkAntiMode, &QCheckBox::clicked, this, &CVelourDlg::ShowAndApplyControls);
  connect(m_chkLayout, &QCheckBox::clicked, this, &CVelourDlg::Apply);
  connect(m_cmbLineLevel, &QComboBox::activated, this, &CVelourDlg::ShowAndApplyControls);
  for (CColourPickerXP* picker : {m_btnTextColor, m_btnBackColor}) {
    connect(picker, &CColourPickerXP::notify, this, [this](int message, plat::COLORREF, int id) {
      if (message == WM_PICKER_SELENDOK) OnColourChange(id);
    });
  }
  connect(m_aaStatic, &CAAStaticWidget::mouseReport, this, &CVelourDlg::OnMagnify);
  connect(m_aaStatic, &CAAStaticWidget::redrawnUnderMouse, this, &CVelourDlg::OnMagnify);
  m_zoomLevel->setToolTip(tr("拡大表示の倍率。標準は 8 x 20 ピクセルを拡大表示いっぱいに引き伸ばします。Ctrl+ホイール、Ctrl++ / Ctrl+- でも変わります。"));
  m_zoomLevel->StepFrom(this, {m_aaStatic, m_zoomStatic});
  connect(m_zoomLevel, &QSpinBox::valueChanged, this, [this] { MagnifyAgain(); });
  connect(m_chkOutline, &QCheckBox::toggled, this, [this] {
    m_outlinesFor.reset();
    MagnifyAgain();
  });
  connect(m_aaStatic, &CAAStaticWidget::doubleClicked, this, &CVelourDlg::OnDisplayDoubleClick);
  // At another resolution the display draws other pixels.
  connect(m_aaStatic, &CWindowWidget::resolutionChanged, this, &CVelourDlg::EmitSettings);
  connect(this, &CVelourDlg::waterProofRequested, this, &CVelourDlg::OnWaterProof);
}

void CVelourDlg::OnInitDialog() {
  // The record given to start with, else the default option file's; a
  // missing file leaves the defaults.
  if (m_startRecord) {
    m_option = *m_startRecord;
  } else {
    LoadOptionFile(OptionFilePath(), m_option);
  }
  m_option.m_nAbstRange = 1;
  m_cmbFont->FillFontList();
  SetTextBoxCaption(m_option.m_strCaption, false);
  // Each list's items are appended at once: one insertion for the list's
  // model instead of one an item.
  QStringList items;
  for (int size = 6; size <= 72; ++size) items.append(QString::asprintf("%02dpoint", size));
  m_cmbFontSize->addItems(std::exchange(items, {}));
  const int found = FontIndex(m_option.m_strFontFace);
  if (found != -1) {
    m_cmbFont->setCurrentIndex(found);
  } else {
    m_cmbFont->setCurrentIndex(m_cmbFont->count() ? 0 : -1);
    m_option.m_strFontFace = ToCp932(m_cmbFont->CurrentFace());
  }
  for (int k = 0; k <= 72; ++k) items.append(QString::asprintf("%06x", k == 0 ? 1 : k * 4096));
  m_cmbSikiiLevel->addItems(std::exchange(items, {}));
  for (int level = 1; level <= 32; ++level) items.append(QString::asprintf("%02d", level));
  m_cmbLineLevel->addItems(std::exchange(items, {}));
  {
    const QSignalBlocker block(m_sldBlend);
    m_sldBlend->setRange(1, 10);
  }
  m_option.m_nTtfAntion = 0;
  SetOptionToControls(m_option);
  OnSelEndOkFont();
  ApplyOptionToDisplay(m_option);
  m_zoomStatic->DrawFrame();
  m_edtText->setFocus();
}

std::string CVelourDlg::OptionFilePath() const { return m_optionDirectory + "option.dat"; }

void CVelourDlg::accept() {}

void CVelourDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter clicks a focused push button and does nothing anywhere else.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled())
      button->click();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

std::string CVelourDlg::TextBoxCaption() const {
  // The box's lines end in CR LF, as the record holds them; UTF-8.
  QString text = m_edtText->toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return text.toStdString();
}

void CVelourDlg::SetTextBoxCaption(const std::string& caption, bool undoable) {
  QString text = QString::fromStdString(caption);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text = CutToTextLimit(text);
  if (text == m_edtText->toPlainText()) return;
  const QSignalBlocker block(m_edtText);
  if (!undoable) {
    m_edtText->setPlainText(text);
    return;
  }
  // One step the user can undo (Ctrl+Z), as though the text were typed over
  // the whole box; the cursor goes to the start, as a new text's does.
  QTextCursor cursor(m_edtText->document());
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.insertText(text);
  cursor.endEditBlock();
  cursor.movePosition(QTextCursor::Start);
  m_edtText->setTextCursor(cursor);
}

int CVelourDlg::RoomInTextBox() const {
  int used = 0;
  for (QChar c : m_edtText->toPlainText()) used += LimitWeight(c);
  for (QChar c : m_edtText->textCursor().selectedText()) used -= c == QChar::ParagraphSeparator ? 2 : 1;
  return kTextLimit - used;
}

void CVelourDlg::KeepTextLimit() {
  const QString text = m_edtText->toPlainText();
  int excess = -kTextLimit;
  for (QChar c : text) excess += LimitWeight(c);
  if (excess <= 0) return;
  // Typed keys are refused before they come in (eventFilter). What was just
  // pasted, dropped or composed goes back from its end, as far as it passes
  // the limit; the text that was there stays.
  const int first = std::clamp(m_lastInsert.position, 0, static_cast<int>(text.size()));
  const int end = std::clamp(m_lastInsert.position + m_lastInsert.added, first, static_cast<int>(text.size()));
  int begin = end;
  while (begin > first && excess > 0) excess -= LimitWeight(text[--begin]);
  if (begin > 0 && begin < text.size() && text[begin].isLowSurrogate() && text[begin - 1].isHighSurrogate())
    --begin;
  QTextCursor cursor(m_edtText->document());
  // One undo step with the input it cuts.
  cursor.joinPreviousEditBlock();
  cursor.setPosition(begin);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  if (excess > 0) {
    // More than the last input (never from the keyboard): the end goes.
    const QString rest = m_edtText->toPlainText();
    cursor.setPosition(static_cast<int>(CutToTextLimit(rest).size()));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  cursor.endEditBlock();
}

std::int32_t CVelourDlg::HexToInt(const std::string& text) {
  std::uint32_t value = 0;
  for (char ch : text) {
    value <<= 4;
    if (ch >= '0' && ch <= '9') value += static_cast<std::uint32_t>(ch - '0');
    else if (ch >= 'a' && ch <= 'f') value += static_cast<std::uint32_t>(ch - 'a' + 10);
    else if (ch >= 'A' && ch <= 'F') value += static_cast<std::uint32_t>(ch - 'A' + 10);
  }
  return static_cast<std::int32_t>(value);
}

int CVelourDlg::FindString(const QComboBox* combo, int start, const QString& text) {
  const int n = combo->count();
  if (text.isEmpty() || n == 0) return -1;
  const int first = (start < 0 || start >= n) ? 0 : start + 1;
  for (int k = 0; k < n; ++k) {
    const int i = (first + k) % n;
    if (ItemValue(combo, i).startsWith(text, Qt::CaseInsensitive)) return i;
  }
  return -1;
}

void CVelourDlg::GetOptionFromControls(COptionItem& o) {
  if (!m_edtText->toPlainText().isEmpty()) o.m_strCaption = TextBoxCaption();
  o.m_strFontFace = ToCp932(m_cmbFont->CurrentFace());
  o.m_strFontFaceUtf8 = WholeFaceName(o.m_strFontFace);
  if (int s = Selection(m_cmbFontSize); s != -1) o.m_nFontSize = s * 10 + 60;
  o.m_nLayout = m_chkLayout->isChecked() ? 1 : 0;
  o.m_clrText = m_btnTextColor->GetColour();
  o.m_clrBack = m_btnBackColor->GetColour();
  if (int s = Selection(m_cmbAntiType); s != -1) o.m_nAntiType = s + 1;
  o.m_nSikiiLevel = HexToInt(ToCp932(WindowText(m_cmbSikiiLevel)));
  if (int s = Selection(m_cmbRangeType); s != -1) o.m_nRangeType = s;
  o.m_nGraLevel = m_sldBlend->value();
  if (int s = Selection(m_cmbWinOptimize); s != -1) o.m_nWinOptimize = s;
  if (int s = Selection(m_cmbOverType); s != -1) o.m_nOverType = s;
  o.m_nTtfAntion = m_chkAntiMode->isChecked() ? 1 : 0;
  if (int s = Selection(m_cmbLineLevel); s != -1) o.m_nLineLevel = ParseDecimal(ToCp932(m_cmbLineLevel->itemText(s)));
  m_freetype->GetValues(o);
  // The style list and the axes are those of the family listed.
  const bool sameFamily = m_styleFace == o.m_strFontFace;
  o.m_strFontStyle = sameFamily ? ListStyle() : std::string();
  o.m_strVariation = sameFamily ? m_variation : std::string();
}

void CVelourDlg::EnableAntialiasControls(bool ttfAntion, int type) {
  const bool typeIII = type == 2;
  // The filters' settings for TYPE I and II; FreeType's modes (rows 3 and
  // 4) use neither theirs nor TYPE III's.
  const bool filter = !typeIII && type != 3 && type != 4;
  m_cmbAntiType->setEnabled(ttfAntion);
  m_cmbSikiiLevel->setEnabled(ttfAntion && filter);
  m_cmbRangeType->setEnabled(ttfAntion && filter);
  m_sldBlend->setEnabled(ttfAntion && filter);
  m_cmbOverType->setEnabled(ttfAntion && typeIII);
  m_freetype->EnableFor(ToCp932(m_cmbFont->CurrentFace()) == kStrokeFontFace, ttfAntion, type);
}

void CVelourDlg::SetOptionToControls(COptionItem o) {
  SetTextBoxCaption(o.m_strCaption);
  const int font = FontIndex(o.m_strFontFace);
  if (font != -1) {
    m_cmbFont->setCurrentIndex(font);
  } else {
    m_cmbFont->setCurrentIndex(m_cmbFont->count() ? 0 : -1);
    o.m_strFontFace = ToCp932(m_cmbFont->FaceAt(0));
  }
  {
    // The style and the axes as the face has them.
    const std::string face = ToCp932(m_cmbFont->CurrentFace());
    const RecordStyleChoice choice = RecordStyle(face, o.m_strFontStyle, o.m_strVariation);
    FillStyleList(face, choice.style);
    m_variation = choice.variation;
    ShowAxes();
  }
  Select(m_cmbFontSize, std::int64_t{o.m_nFontSize} / 10 - 6);
  m_btnTextColor->SetColour(o.m_clrText);
  m_btnBackColor->SetColour(o.m_clrBack);
  const int level = FindString(m_cmbSikiiLevel, 0, QString::asprintf("%06x", static_cast<unsigned>(o.m_nSikiiLevel)));
  m_cmbSikiiLevel->setCurrentIndex(level != -1 ? level : 0);
  m_chkAntiMode->setChecked(o.m_nTtfAntion != 0);
  m_chkLayout->setChecked(o.m_nLayout == 1);
  const int line = FindString(m_cmbLineLevel, -1, QString::asprintf("%02d", o.m_nLineLevel));
  if (line != -1) m_cmbLineLevel->setCurrentIndex(line);
  Select(m_cmbWinOptimize, o.m_nWinOptimize);
  Select(m_cmbAntiType, std::int64_t{o.m_nAntiType} - 1);
  m_freetype->SetValues(o);
  EnableAntialiasControls(o.m_nTtfAntion != 0, Selection(m_cmbAntiType));
  m_cmbLineLevel->setEnabled(o.m_strFontFace == kStrokeFontFace);
  Select(m_cmbRangeType, o.m_nRangeType);
  Select(m_cmbOverType, o.m_nOverType);
  Select(m_cmbLineLevel, std::int64_t{o.m_nLineLevel} - 1);
  {
    const QSignalBlocker block(m_sldBlend);
    m_sldBlend->setRange(1, 10);
    m_sldBlend->setValue(o.m_nGraLevel);
  }
  // In 64 bits: a level from a file may be any 32-bit value.
  SetBlendLabel(tr("ブレンド\t(%1%)").arg(static_cast<qint64>(o.m_nGraLevel) * 10));
  OnChangeText();
}

void CVelourDlg::ApplyOptionToDisplay(COptionItem option) {
  // The face the list shows for the record, as satin-render draws it, in
  // the style and with the axes it has.
  option.m_strFontFace = RecordFace(option.m_strFontFace, ListFaces());
  const RecordStyleChoice style = RecordStyle(option.m_strFontFace, option.m_strFontStyle, option.m_strVariation);
  option.m_strFontStyle = style.style;
  option.m_strVariation = style.variation;
  ::ApplyOptionToDisplay(option, m_display);
  EmitSettings();
}

void CVelourDlg::Redraw() {
  m_display.Redraw();
  EmitSettings();
}

void CVelourDlg::EmitSettings() { emit settingsChanged(OptionFromDisplay(m_display.Values())); }

std::vector<std::string> CVelourDlg::ListFaces() const {
  std::vector<std::string> faces;
  for (int i = 0; i < m_cmbFont->count(); ++i) faces.push_back(ToCp932(m_cmbFont->FaceAt(i)));
  return faces;
}

int CVelourDlg::FontIndex(const std::string& face) const {
  const std::vector<std::string> faces = ListFaces();
  if (faces.empty()) return -1;
  const auto it = std::find(faces.begin(), faces.end(), RecordFace(face, faces));
  return it == faces.end() ? -1 : static_cast<int>(it - faces.begin());
}

void CVelourDlg::ShowFaceName(const std::string& face) {
  QString shown = face == kStrokeFontFace ? tr("ストロークフォント") : FromCp932(face);
  if (face == m_styleFace && !ListStyle().empty()) shown += QLatin1Char(' ') + FromCp932(ListStyle());
  m_wndDisplayFrame->setTitle(tr("%1 (描画文字をダブルクリックすると WaterProof を作成します)").arg(shown));
}

void CVelourDlg::Apply() {
  COptionItem rec;
  GetOptionFromControls(rec);
  ApplyOptionToDisplay(rec);
}

void CVelourDlg::ShowAndApply(const COptionItem& rec) {
  SetOptionToControls(rec);
  ApplyOptionToDisplay(rec);
}

void CVelourDlg::ShowAndApplyControls() {
  COptionItem rec;
  GetOptionFromControls(rec);
  ShowAndApply(rec);
}

void CVelourDlg::OnChangeText() {
  const bool any = !m_edtText->toPlainText().isEmpty();
  m_btnVerify->setEnabled(any);
  m_btnClear->setEnabled(any);
  activateWindow();
  m_edtText->setFocus();
}

void CVelourDlg::OnVerify() {
  if (!m_edtText->toPlainText().isEmpty()) Apply();
  activateWindow();
  m_edtText->setFocus();
}

void CVelourDlg::OnClear() {
  m_edtText->textCursor().removeSelectedText();
  {
    const QSignalBlocker block(m_edtText);
    m_edtText->clear();
  }
  OnChangeText();
}

void CVelourDlg::OnSelEndOkFont() {
  // Another family starts from its default face, at its axes' own values.
  const std::string face = ToCp932(m_cmbFont->CurrentFace());
  if (face != m_styleFace) {
    FillStyleList(face, {});
    m_variation.clear();
  }
  ShowFaceName(face);
  ShowAndApplyControls();
}

void CVelourDlg::OnSelEndOkStyle() {
  m_variation.clear();
  ShowFaceName(ToCp932(m_cmbFont->CurrentFace()));
  ShowAndApplyControls();
}

void CVelourDlg::FillStyleList(const std::string& face, const std::string& style, bool rebuild) {
  if (rebuild || face != m_styleFace) {
    m_styleFace = face;
    m_cmbStyle->clear();
    m_cmbStyle->setToolTip(QString());
    m_cmbStyle->setAccessibleDescription(QString());
    if (!face.empty() && face != kStrokeFontFace) {
      const plat::FamilyStyles family = plat::FaceFamilyStyles(face);
      // The face the family's name draws stands for no style; where it is
      // none of the styles (a variable face between its instances) it has
      // an item of its own.
      if (family.current == -1 && !family.styles.empty()) m_cmbStyle->addItem(tr("既定"), QString());
      for (std::size_t i = 0; i < family.styles.size(); ++i) {
        const QString name = QString::fromStdString(family.styles[i].name);
        m_cmbStyle->addItem(name, static_cast<int>(i) == family.current ? QString() : name);
      }
      if (family.total > static_cast<int>(family.styles.size())) {
        const QString note = tr("%1 個のスタイルのうち最初の %2 個です。").arg(family.total).arg(family.styles.size());
        m_cmbStyle->setToolTip(note);
        m_cmbStyle->setAccessibleDescription(note);
      }
    }
    m_cmbStyle->setEnabled(m_cmbStyle->count() > 0);
  }
  // The style's item, else the family's own face's.
  const QString wanted = QString::fromStdString(plat::cp932::ToUtf8(style));
  int at = wanted.isEmpty() ? -1 : m_cmbStyle->findData(wanted);
  if (at == -1) at = m_cmbStyle->findData(QString());
  m_cmbStyle->setCurrentIndex(at != -1 ? at : (m_cmbStyle->count() ? 0 : -1));
}

std::string CVelourDlg::ListStyle() const {
  if (m_cmbStyle->currentIndex() < 0) return {};
  return plat::cp932::FromUtf8(m_cmbStyle->currentData().toString().toStdString());
}

void CVelourDlg::ShowAxes() {
  const std::string face = ToCp932(m_cmbFont->CurrentFace());
  plat::FaceAxes axes, own;
  if (!face.empty() && face != kStrokeFontFace) {
    const plat::FaceStyle style{plat::cp932::ToUtf8(ListStyle()), {}};
    own = plat::AxesOfFace(plat::MatchFace(face, style));
    if (!own.axes.empty())
      axes = plat::AxesOfFace(plat::MatchFace(face, plat::FaceStyle{style.style, plat::ParseVariation(m_variation)}));
  }
  if (!m_axisPanel) return;
  QString name = face == kStrokeFontFace ? tr("ストロークフォント") : FromCp932(face);
  if (!ListStyle().empty()) name += QLatin1Char(' ') + FromCp932(ListStyle());
  if (axes.axes.empty()) {
    m_axisPanel->Clear(name);
  } else {
    m_axisPanel->ShowAxes(name, axes.axes, axes.values, own.values, axes.total);
  }
}

void CVelourDlg::OnAxisPanel() {
  if (!m_axisPanel) {
    m_axisPanel = new CAxisPanel(this);
    connect(m_axisPanel, &CAxisPanel::variationChanged, this, [this](const QString& variation) {
      m_variation = variation.toStdString();
      Apply();
    });
  }
  ShowAxes();
  m_axisPanel->show();
  m_axisPanel->raise();
  m_axisPanel->activateWindow();
}

CAxisPanel* CVelourDlg::AxisPanel() const { return m_axisPanel; }

void CVelourDlg::ShowStatus(const QString& text) {
  // One line: a longer text is cut in its middle, and whole in the tooltip
  // and for screen readers.
  m_lblStatus->setText(m_lblStatus->fontMetrics().elidedText(text, Qt::ElideMiddle, m_lblStatus->width()));
  m_lblStatus->setToolTip(text);
  m_lblStatus->setAccessibleDescription(text);
}

void CVelourDlg::OnFontFilesReloaded(const QStringList& families, const QString& status) {
  ShowStatus(status);
  for (const QString& family : families) m_cmbFont->AddFamily(family);
  // The family's styles may be others now; the style chosen stays where
  // the new version has it.
  const std::string face = ToCp932(m_cmbFont->CurrentFace());
  FillStyleList(face, face == m_styleFace ? ListStyle() : std::string(), true);
  ShowAndApplyControls();
  emit fontsChanged();
}

void CVelourDlg::OnTypeChange() {
  const int s = Selection(m_cmbAntiType);
  if (s == -1) return;
  m_display.m_nAntiType = s + 1;
  // The check box is ticked: the list is only then enabled.
  EnableAntialiasControls(true, s);
  Redraw();
}

void CVelourDlg::OnBlendChange() {
  const int p = m_sldBlend->value();
  SetBlendLabel(tr("ブレンド\t(%1%)\t").arg(p * 10));
  Apply();
}

void CVelourDlg::SetBlendLabel(const QString& text) {
  m_lblBlend->setText(text);
  // The slider keeps its name; the percentage in the parentheses describes it.
  m_lblBlend->setAccessibleName(SpokenName(text));
  const qsizetype open = text.indexOf(QLatin1Char('('));
  const qsizetype close = text.indexOf(QLatin1Char(')'), open);
  m_sldBlend->setAccessibleDescription(open != -1 && close != -1 ? text.mid(open + 1, close - open - 1)
                                                                 : QString());
}

void CVelourDlg::OnColourChange(int id) {
  if (id == 1008) {
    m_display.m_clrText = m_btnTextColor->GetColour();
  } else if (id == 1009) {
    m_display.m_clrBack = m_btnBackColor->GetColour();
  } else {
    return;
  }
  Redraw();
}

void CVelourDlg::OnMagnify(const AASTATIC_MOUSEINFO* info) {
  if (!info) return;
  m_magnified = QPoint(info->x, info->y);
  MagnifyAt(*m_magnified);
}

void CVelourDlg::MagnifyAgain() {
  if (m_magnified && m_display.IsReportedPosition(m_magnified->x(), m_magnified->y())) MagnifyAt(*m_magnified);
}

void CVelourDlg::MagnifyAt(QPoint at) {
  plat::Window& zoom = m_zoomStatic->Surface();
  const plat::RECT rc = zoom.GetClientRect();
  const int level = m_zoomLevel->value();
  // Where the display's pixels land in the view.
  QTransform fromDisplay;
  if (level < kMinZoom) {
    // 8 x 20 display pixels from the mouse on, stretched over the view.
    plat::RECT r = rc;
    r.top += at.y();
    r.bottom = r.top + 20;
    r.left += at.x();
    r.right = r.left + 8;
    {
      plat::ClientDC src(&m_display);
      CAAStatic::DrawMagnified(&zoom, &src, r.left, r.top, r.right, r.bottom);
    }
    fromDisplay = QTransform::fromTranslate(-at.x(), -at.y()) *
                  QTransform::fromScale(rc.Width() / 8.0, rc.Height() / 20.0);
  } else if (const plat::Bitmap* shown = m_display.backing(); shown && zoom.backing()) {
    // The pixel under the mouse in the middle, `level` times.
    Magnification m;
    m.zoom = level;
    m.originX = (rc.Width() - level) / 2 - std::int64_t{at.x()} * level;
    m.originY = (rc.Height() - level) / 2 - std::int64_t{at.y()} * level;
    m.from = shown->bounds();
    ::Magnify(*shown, m, *zoom.backing(), rc);
    zoom.Invalidate(rc);
    fromDisplay = QTransform::fromScale(level, level) *
                  QTransform::fromTranslate(static_cast<qreal>(m.originX), static_cast<qreal>(m.originY));
  }
  m_zoomStatic->DrawFrame();
  std::vector<PlacedOutline> outlines;
  if (m_chkOutline->isChecked()) {
    // The ideal of what the display shows now.
    const plat::RECT client = m_display.GetClientRect();
    const DisplayValues values = m_display.Values();
    if (!m_outlinesFor || !(*m_outlinesFor == values) || m_outlinesSize != QSize(client.Width(), client.Height())) {
      m_outlines = IdealOutlines(m_display, client.Width(), client.Height());
      m_outlinesFor = values;
      m_outlinesSize = QSize(client.Width(), client.Height());
    }
    outlines = m_outlines;
  }
  m_zoomStatic->SetOutlines(std::move(outlines), fromDisplay);
}

void CVelourDlg::OnDisplayDoubleClick() {
  COptionItem rec;
  GetOptionFromControls(rec);
  rec.m_strCaption = WaterProofCaption(rec.m_strCaption);
  emit waterProofRequested(rec);
}

void CVelourDlg::OnWaterProof(const COptionItem& option) {
  CZelkDemoDlg dlg(this);
  dlg.m_option = option;
  // Font files read again while it is open: it draws again.
  const QMetaObject::Connection reloads = connect(this, &CVelourDlg::fontsChanged, &dlg, [&dlg] {
    if (dlg.isVisible()) dlg.OnSelEndOkStartSize();
  });
  // Pictures of the view are proposed where the last one went, and the
  // next one here where the view's went.
  dlg.PictureMenu()->SetDirectory(m_pictureMenu->Directory());
  dlg.exec();
  disconnect(reloads);
  m_pictureMenu->SetDirectory(dlg.PictureMenu()->Directory());
}

void CVelourDlg::OnCompareView() {
  if (!m_compareView) {
    m_compareView = new CCompareView(this, m_pictureMenu);
    m_compareView->Follow(OptionFromDisplay(m_display.Values()));
    connect(this, &CVelourDlg::settingsChanged, m_compareView, &CCompareView::Follow);
    connect(this, &CVelourDlg::fontsChanged, m_compareView, &CCompareView::DrawAgain);
    connect(m_compareView, &CCompareView::cellChosen, this, &CVelourDlg::ShowSheetCell);
  }
  m_compareView->show();
  m_compareView->raise();
  m_compareView->activateWindow();
}

CCompareView* CVelourDlg::CompareView() const { return m_compareView; }

void CVelourDlg::OnFreeTypePanel() {
  if (!m_freetype->isVisible()) {
    // Beside the dialog, on its right, the first time and whenever it was closed.
    m_freetype->adjustSize();
    m_freetype->move(frameGeometry().topRight() + QPoint(8, 0));
  }
  m_freetype->show();
  m_freetype->raise();
  m_freetype->activateWindow();
}

void CVelourDlg::ShowSheetCell(const SheetRow& row, int points) {
  COptionItem rec;
  GetOptionFromControls(rec);
  SetOptionToControls(SheetCellOption(rec, row, points));
  OnSelEndOkFont();
}

void CVelourDlg::OnFontFilesOpened(const QStringList& families) {
  for (const QString& family : families) m_cmbFont->AddFamily(family);
  // A file opened again is read again: what is drawn with it may change.
  emit fontsChanged();
  const int at = families.isEmpty() ? -1 : m_cmbFont->findText(families.first());
  if (at == -1) return;
  m_cmbFont->setCurrentIndex(at);
  // The family's styles may be more now (its Bold opened after its
  // Regular): listed again, from the family's own face.
  m_styleFace.clear();
  OnSelEndOkFont();
}

void CVelourDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  m_stretch.Apply(size() - minimumSize());
}

void CVelourDlg::OnSavePicture(CWindowWidget* widget, const QString& fileName) {
  m_pictureMenu->Save(widget, fileName);
}

void CVelourDlg::OnLoad() {
  const QString path = chooseFile(false, QString::fromStdString(OptionFilePath()));
  if (path.isEmpty()) return;
  LoadOptionFile(path.toStdString(), m_option);
  SetOptionToControls(m_option);
  ApplyOptionToDisplay(m_option);
  ShowFaceName(m_display.GetFontFace());
}

void CVelourDlg::OnSave() {
  GetOptionFromControls(m_option);
  // The user's configuration folder may not be there yet.
  QDir().mkpath(QString::fromStdString(m_optionDirectory));
  const QString path = chooseFile(true, QString::fromStdString(OptionFilePath()));
  if (path.isEmpty()) return;
  std::string reason;
  if (!SaveOptionFile(path.toStdString(), m_option, &reason)) {
    showMessage(tr("オプションファイルを保存できませんでした。\n%1\n%2")
                    .arg(path, QString::fromLocal8Bit(reason.c_str())),
                tr("Error Info"));
  }
}

void CVelourDlg::OnDefault() {
  COptionItem rec;
  LoadOptionFile(OptionFilePath(), rec);
  SetOptionToControls(rec);
  ApplyOptionToDisplay(rec);
  ShowFaceName(m_display.GetFontFace());
}

bool CVelourDlg::OnSizeEnter() {
  const QString text = m_cmbFontSize->currentText();
  if (text.isEmpty()) return false;
  const int n = ParseDecimal(ToCp932(text));
  const int found = FindString(m_cmbFontSize, -1, QString::asprintf("%02dpoint", n));
  if (found != -1) {
    m_cmbFontSize->setCurrentIndex(found);
    COptionItem rec;
    GetOptionFromControls(rec);
    rec.m_nFontSize = n * 10;
    ShowAndApply(rec);
    return true;
  }
  showMessage(tr("指定されたフォントサイズが範囲を超えています"), tr("Error Info"));
  m_cmbFontSize->setFocus();
  return true;  // Enter then goes nowhere: it never closes the dialog
}

bool CVelourDlg::eventFilter(QObject* watched, QEvent* event) {
  const bool down = event->type() == QEvent::KeyPress;
  const bool up = event->type() == QEvent::KeyRelease;
  if (!down && !up) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == m_edtText) {
    if (key->key() == Qt::Key_Control) {
      m_bCtrlDown = down;
      return false;
    }
    if (down && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      if (!m_bCtrlDown) {
        Apply();  // no line break
        return true;
      }
      // Ctrl+Enter breaks the line, where the box has room for it.
      if (RoomInTextBox() >= LimitWeight(QLatin1Char('\n'))) m_edtText->insertPlainText(QStringLiteral("\n"));
      return true;
    }
    if (down && key->key() == Qt::Key_Escape) return true;  // the dialog stays open
    // A typed character the box has no room for is refused.
    const QString typed = key->text();
    if (down && !typed.isEmpty() && typed[0].isPrint() &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
        RoomInTextBox() < typed.size())
      return true;
    return false;
  }
  if (watched == m_cmbFontSize && down &&
      (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
    return OnSizeEnter();
  }
  return QDialog::eventFilter(watched, event);
}
