// The WaterProof dialog: the waterfall of the user's text over its frame
// picture, the list of start sizes and the close button. Modal; it changes
// nothing outside itself.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

#include "controls/dialog_stretch.h"
#include "platform/dialog_units.h"
#include "settings/option_item.h"
#include "waterproof/wave_proof.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;
class CDialogTemplate;
class CPictureMenu;
class CWaveProofWidget;
class CZoomBox;

class CZelkDemoDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CZelkDemoDlg(QWidget* parent = nullptr);
  ~CZelkDemoDlg() override;

  // Initialises the dialog from m_option the first time it is shown.
  void setVisible(bool visible) override;

  // Start size chosen from the list: index x 10 + 60 tenths of a point.
  void OnSelEndOkStartSize();
  // Enter in the list's edit field: the typed size, or the range message.
  void OnStartSizeEnter();
  // The close button: ends the dialog with Accepted.
  void OnOK();

  // What the dialog tells the user; replaceable so that tests can answer.
  std::function<void(const QString& text, const QString& title)> showMessage;
  // The PNG file to save the view's picture in; returns the chosen path or
  // an empty text.
  std::function<QString(const QString& initialPath)> choosePictureFile;
  // The view's picture menu, the display's: copy, save as PNG.
  CPictureMenu* PictureMenu() const { return m_pictureMenu; }

  // The controls, by the ids of the template (-1: the picture).
  QWidget* Control(int id) const;
  CWaveProof& Proof() { return m_wndProof; }
  CWaveProofWidget* ProofWidget() const { return m_proofWidget; }
  int StartSize() const { return m_nStartSize; }
  const plat::DialogBaseUnits& BaseUnits() const;
  QRect DialogUnitsToPixels(int x, int y, int w, int h) const;

  CWaveProof m_wndProof;
  QLabel* m_lblStartSize = nullptr;
  QComboBox* m_cmbStartSize = nullptr;
  int m_nStartSize = 60;  // tenths of a point
  // The settings shown; the opener assigns them before the dialog runs.
  COptionItem m_option;

 protected:
  // Enter and Escape anywhere in the dialog stop here: Enter in the list's
  // edit field takes the typed size, and neither key presses the default
  // button or closes the dialog.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Room beyond the smallest size goes to the waterfall.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateControls();
  void OnInitDialog();
  // The waterfall of m_option from the start size, at its top.
  void ShowWaterfall();
  // Widens the window, within the screen, where its title would be cut.
  void FitTitle();
  bool PreTranslateKey(QObject* receiver, int key);

  CWaveProofWidget* m_proofWidget = nullptr;
  QScrollBar* m_scrollBar = nullptr;
  QPushButton* m_btnClose = nullptr;
  CZoomBox* m_zoomLevel = nullptr;
  QWidget* m_picture = nullptr;
  CPictureMenu* m_pictureMenu = nullptr;
  bool m_initialised = false;
  std::unique_ptr<CDialogTemplate> m_template;  // the controls by id, the dialog units
  CDialogStretch m_stretch;
};
