// The main dialog: the text box, the display and its magnified view, every
// setting, and the option-file buttons.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/dialog_stretch.h"
#include "platform/dialog_units.h"
#include "render/aa_static.h"
#include "render/coverage_score.h"
#include "settings/option_item.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class CAAStaticWidget;
class CAxisPanel;
class CBannerStatic;
class CColourPickerXP;
class CCompareView;
class CDialogTemplate;
class CFontCombo;
class CFontFileOpener;
class CFreeTypePanel;
class CPictureMenu;
class CSliderCtrlEx;
class CWindowWidget;
class CZoomBox;
class CZoomStatic;
struct SheetRow;

class CVelourDlg : public QDialog {
  Q_OBJECT

 public:
  // optionDirectory: where "option.dat" is read from and proposed; empty
  // means the default option file's folder (DefaultOptionFilePath()).
  // startRecord: the settings to start with instead of that file's.
  explicit CVelourDlg(QWidget* parent = nullptr, const std::string& optionDirectory = {},
                      std::optional<COptionItem> startRecord = std::nullopt);
  ~CVelourDlg() override;

  // Moving settings between a record, the controls and the display.
  void GetOptionFromControls(COptionItem& option);
  void SetOptionToControls(COptionItem option);
  void ApplyOptionToDisplay(COptionItem option);

  // The reactions.
  void OnChangeText();
  void OnSelEndOkFont();
  void OnVerify();
  void OnClear();
  void OnLoad();
  void OnSave();
  void OnDefault();
  void OnTypeChange();
  void OnBlendChange();
  void OnColourChange(int controlId);
  void OnMagnify(const AASTATIC_MOUSEINFO* info);
  void OnDisplayDoubleClick();
  // Runs the WaterProof dialog modally with a copy of the record.
  void OnWaterProof(const COptionItem& option);
  // Saves what a widget of the dialog's pictures shows into a PNG file of
  // the user's choice, as its context menu does.
  void OnSavePicture(CWindowWidget* widget, const QString& fileName);
  // The menu of every picture the dialog and its views show: copy, save.
  CPictureMenu* PictureMenu() const { return m_pictureMenu; }
  // Opens the comparison view, made the first time.
  void OnCompareView();
  // Shows the FreeType settings beside the dialog.
  void OnFreeTypePanel();
  CFreeTypePanel* FreeTypePanel() const { return m_freetype; }
  CCompareView* CompareView() const;
  // A cell of the comparison view's sheet chosen: its mode, factor (or the
  // stroke font) and size are set in the controls and shown, as choosing a
  // font does.
  void ShowSheetCell(const SheetRow& row, int points);
  // Font files opened: their families join the font list and the first is
  // drawn, as choosing it does.
  void OnFontFilesOpened(const QStringList& families);
  // Font files read again (a new version of a file opened): every view
  // draws again with the same settings, and the status line says so.
  void OnFontFilesReloaded(const QStringList& families, const QString& status);
  // A style chosen in the style list: drawn with the style's own axes.
  void OnSelEndOkStyle();
  // Opens the axis panel of the face drawn, made the first time.
  void OnAxisPanel();
  CAxisPanel* AxisPanel() const;
  // The status line's text (font files read again, or not); the whole text
  // is its tooltip and description.
  void ShowStatus(const QString& text);

  static std::int32_t HexToInt(const std::string& text);
  // A list's case-insensitive prefix search from after `start` (-1: from
  // the top), wrapping round; an empty text finds nothing. An item with
  // item data is searched by that value instead of its text.
  static int FindString(const QComboBox* combo, int start, const QString& text);

  // What the dialog shows the user and asks of the user; replaceable so
  // that tests can answer.
  std::function<void(const QString& text, const QString& title)> showMessage;
  // save: a Save dialog; returns the chosen path or an empty text.
  std::function<QString(bool save, const QString& initialPath)> chooseFile;
  // The PNG file to save a picture in; returns the chosen path or an empty
  // text.
  std::function<QString(const QString& initialPath)> choosePictureFile;

  // The controls, by the ids of the template.
  QWidget* Control(int id) const;
  QPlainTextEdit* TextBox() const { return m_edtText; }
  CAAStatic& Display() { return m_display; }
  CAAStaticWidget* DisplayWidget() const { return m_aaStatic; }
  CZoomStatic* Zoom() const { return m_zoomStatic; }
  // The magnified view's zoom level (0: 8 x 20 pixels stretched over it)
  // and its outline switch.
  CZoomBox* ZoomLevel() const { return m_zoomLevel; }
  QCheckBox* OutlineBox() const { return m_chkOutline; }
  // Opens font files dropped on the window or chosen from the display's menu.
  CFontFileOpener* FontFiles() const { return m_fontFiles; }
  const COptionItem& Option() const { return m_option; }
  const plat::DialogBaseUnits& BaseUnits() const;
  QRect DialogUnitsToPixels(int x, int y, int w, int h) const;

 signals:
  // A double-click on the rendered text asks for the WaterProof view of
  // this record (its caption cut to the first line).
  void waterProofRequested(const COptionItem& option);
  // The display was drawn again with other settings, or at another
  // resolution: the record of what it draws now (its text with the tabs
  // expanded).
  void settingsChanged(const COptionItem& shown);
  // Font files were read again: text drawn with them may look different
  // under the same settings.
  void fontsChanged();

 public slots:
  void accept() override;  // Enter never closes the dialog

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Room beyond the smallest size goes to the display.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateControls();
  void OnInitDialog();
  // Draws the display again after its settings changed, and tells those
  // who follow it.
  void Redraw();
  // settingsChanged with the display's settings.
  void EmitSettings();
  void Apply();
  void ShowAndApply(const COptionItem& option);
  // Show and apply a record built from the controls.
  void ShowAndApplyControls();
  bool OnSizeEnter();
  std::string TextBoxCaption() const;
  // The record's caption into the text box; another text than the box's
  // replaces it as one step the user can undo, unless `undoable` is false
  // (the first text).
  void SetTextBoxCaption(const std::string& caption, bool undoable = true);
  // Characters the text box can still take, its selection replaced.
  int RoomInTextBox() const;
  // Takes back input that passes the text box's limit.
  void KeepTextLimit();
  std::string OptionFilePath() const;
  // The font list's faces (code page 932), in its order.
  std::vector<std::string> ListFaces() const;
  // The list item a record's face is shown as (RecordFace), or -1.
  int FontIndex(const std::string& face) const;
  // Group box 1023 names the face in use, and its style.
  void ShowFaceName(const std::string& face);
  // The style list holds the styles of the family `face` (code page 932)
  // with `style` selected (the family's default face for an empty one or
  // one it does not have); kept as it is when it holds that family's
  // already and `keep`.
  void FillStyleList(const std::string& face, const std::string& style, bool keep = false);
  // The style list's selected style, as a record holds it: empty for the
  // family's default face.
  std::string ListStyle() const;
  // The axis panel follows the face, style and variation shown.
  void ShowAxes();
  void EnableAntialiasControls(bool ttfAntion, int type);
  // The blend label's text, and the slider's description from it.
  void SetBlendLabel(const QString& text);
  // The magnified view of the display around a position of its pixels, at
  // the view's zoom level, with the ideal's outlines when they are asked
  // for; again where it last was.
  void MagnifyAt(QPoint at);
  void MagnifyAgain();

  CAAStatic m_display;
  QPlainTextEdit* m_edtText = nullptr;
  QPushButton* m_btnVerify = nullptr;
  QPushButton* m_btnClear = nullptr;
  QGroupBox* m_wndDisplayFrame = nullptr;
  CAAStaticWidget* m_aaStatic = nullptr;
  CZoomStatic* m_zoomStatic = nullptr;
  CBannerStatic* m_banner = nullptr;
  CFontCombo* m_cmbFont = nullptr;
  QComboBox* m_cmbFontSize = nullptr;
  CColourPickerXP* m_btnTextColor = nullptr;
  CColourPickerXP* m_btnBackColor = nullptr;
  QComboBox* m_cmbAntiType = nullptr;
  QComboBox* m_cmbSikiiLevel = nullptr;
  QComboBox* m_cmbRangeType = nullptr;
  QComboBox* m_cmbOverType = nullptr;
  QLabel* m_lblBlend = nullptr;
  CSliderCtrlEx* m_sldBlend = nullptr;
  QComboBox* m_cmbLineLevel = nullptr;
  QComboBox* m_cmbWinOptimize = nullptr;
  QCheckBox* m_chkAntiMode = nullptr;
  COptionItem m_option;
  bool m_bCtrlDown = false;
  QIcon m_hIcon;

  struct Insert {
    int position = 0;
    int added = 0;
  };
  Insert m_lastInsert;  // the text box's last change: where, and how much came in
  std::unique_ptr<CDialogTemplate> m_template;  // the controls by id, the dialog units
  std::string m_optionDirectory;
  std::optional<COptionItem> m_startRecord;
  CPictureMenu* m_pictureMenu = nullptr;  // the display's, the magnified view's, the comparison view's
  CDialogStretch m_stretch;
  QPointer<CCompareView> m_compareView;
  CFontFileOpener* m_fontFiles = nullptr;
  CFreeTypePanel* m_freetype = nullptr;  // hinting, gamma, LCD and stem darkening
  CZoomBox* m_zoomLevel = nullptr;
  QCheckBox* m_chkLayout = nullptr;
  QCheckBox* m_chkOutline = nullptr;
  std::optional<QPoint> m_magnified;  // the display's pixel magnified last
  // The ideal's outlines of the display, for the values and size they were
  // made for.
  std::vector<PlacedOutline> m_outlines;
  std::optional<DisplayValues> m_outlinesFor;
  QSize m_outlinesSize;
  QComboBox* m_cmbStyle = nullptr;
  QPushButton* m_btnAxes = nullptr;
  QLabel* m_lblStatus = nullptr;
  QPointer<CAxisPanel> m_axisPanel;
  std::string m_styleFace;  // the family the style list holds (code page 932)
  std::string m_variation;  // the variation the axis panel sets, as a record holds it
};
