// A push button that shows a colour and opens the colour popup palette.
#pragma once

#include <QPointer>
#include <QPushButton>
#include <QString>

#include "controls/colour_convert.h"
#include "controls/colour_popup.h"
#include "controls/colour_table.h"

class CColourPickerXP : public QPushButton {
  Q_OBJECT

 public:
  explicit CColourPickerXP(QWidget* parent = nullptr);
  ~CColourPickerXP() override;

  // The id the notifications carry.
  void SetControlId(int id) { m_controlId = id; }
  int ControlId() const { return m_controlId; }

  // With automaticAsReal and the automatic marker set, the automatic colour.
  virtual plat::COLORREF GetColour(bool automaticAsReal) const;
  // The colour as stored, CLR_AUTOMATIC included.
  virtual plat::COLORREF GetColour() const { return colour; }
  virtual void SetColour(plat::COLORREF c);
  virtual plat::COLORREF GetAutomaticColour() const { return automaticColour; }
  virtual void SetAutomaticColour(plat::COLORREF c) { automaticColour = c; }
  virtual void SetMoreColoursText(const QString& text) { moreColoursText = text; }
  virtual void SetAutomaticText(const QString& text);
  virtual void SetRegistrySection(const QString& section) { registrySection = section; }
  virtual void SetLiveTracking(bool on) { liveTracking = on; }
  virtual bool GetLiveTracking() const { return liveTracking; }
  virtual void SetComboStyle(bool on);
  virtual bool GetComboStyle() const { return comboStyle; }
  virtual void SetChannelLabels(const QString& labels);
  virtual void SetShowChannelValues(bool on);
  virtual bool GetShowChannelValues() const { return showChannelValues; }
  virtual void DrawDropButton(bool hot);

  const QString& ChannelLabels() const { return channelLabels; }
  const QString& AutomaticText() const { return automaticText; }
  const QString& MoreColoursText() const { return moreColoursText; }
  bool PopupOpen() const { return popupOpen; }
  bool MouseOver() const { return mouseOver; }

  // The combo look's caption for a colour.
  static QString Caption(plat::COLORREF colour, const QString& automaticText,
                         const QString& channelLabels, bool showChannelValues);

  // A report of the popup (lParam 0): WM_PICKER_SELENDOK, _SELENDCANCEL or
  // _SELCHANGE with a colour. Returns 1.
  int OnPopupMessage(int message, plat::COLORREF colour);

  // The popup this picker opened, while it exists.
  CColourPopupXP* Popup() const { return m_popup; }

  // Opens the popup below the picker, as a click does.
  void OpenPopup();

  QSize sizeHint() const override;

 signals:
  // A notification to the parent: the message, its colour (wParam) and the
  // picker's control id (lParam). Delivered synchronously.
  void notify(int message, plat::COLORREF colour, int controlId);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void Notify(int message, plat::COLORREF c) { emit notify(message, c, m_controlId); }
  // The accessible description: the colour's caption.
  void Describe();
  void PaintPushButton(QPainter& p);
  void PaintCombo(QPainter& p);

  plat::COLORREF colour = CLR_AUTOMATIC;
  plat::COLORREF automaticColour;
  QString automaticText = QStringLiteral("Automatic");
  QString moreColoursText = QStringLiteral("More Colors...");
  bool popupOpen = false;
  bool liveTracking = false;
  bool mouseOver = false;
  bool flatMenus = false;
  bool comboStyle = false;
  bool showChannelValues = false;
  QString channelLabels = QStringLiteral("RGB");
  QString registrySection;
  int m_controlId = 0;
  QPointer<CColourPopupXP> m_popup;
};
