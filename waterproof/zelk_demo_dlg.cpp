#include "waterproof/zelk_demo_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QtMath>
#include <vector>

#include "controls/accessible.h"
#include "controls/cp932_text.h"
#include "controls/dialog_template.h"
#include "controls/picture_menu.h"
#include "controls/window_widget.h"
#include "controls/zoom_box.h"
#include "platform/font.h"
#include "res/waterproof_dialog.h"
#include "settings/apply_option.h"
#include "settings/option_file.h"
#include "waterproof/wave_proof_widget.h"

namespace {


QString StartSizeItem(int points) { return QString::asprintf("%02dpoint", points); }

// A static picture control: the bitmap stretched over the control's
// rectangle in device pixels, each pixel taking the bitmap pixel nearest to
// it (no smoothing), as a stretching block copy does. Where the control is
// larger than the template makes it, the picture at the template's size
// grows by repeating one column and one row of it (within the panel and a
// plain part of the title strip), so that its frame and title keep their
// shape.
class CPictureStatic : public QWidget {
  Q_OBJECT

 public:
  // The column and the row of the bitmap that are repeated.
  static constexpr int kStretchColumn = 177, kStretchRow = 127;

  CPictureStatic(const QString& resource, QWidget* parent)
      : QWidget(parent), m_image(resource) {
    InstallAccessibleInterfaces();
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  // The control's size in the template, in logical pixels.
  void SetTemplateSize(QSize size) { m_templateSize = size; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (m_image.isNull()) {
      p.fillRect(rect(), palette().color(QPalette::Window));
      return;
    }
    const qreal ratio = devicePixelRatio();
    const QSize device = DeviceSize(size(), ratio);
    if (m_scaled.size() != device || m_scaled.devicePixelRatio() != ratio) {
      const QSize base = m_templateSize.isValid() ? DeviceSize(m_templateSize, ratio) : device;
      m_scaled = m_image.scaled(base, Qt::IgnoreAspectRatio, Qt::FastTransformation);
      if (base != device && !base.isEmpty()) m_scaled = Grown(m_scaled, device);
      m_scaled.setDevicePixelRatio(ratio);
    }
    p.drawImage(0, 0, m_scaled);
  }

 private:
  static QSize DeviceSize(QSize logical, qreal ratio) {
    return QSize(qCeil(logical.width() * ratio - 1e-6), qCeil(logical.height() * ratio - 1e-6));
  }

  // The picture `to` large: its column and row at the stretch point repeated
  // (or, for a smaller size, the picture squeezed).
  QImage Grown(const QImage& from, QSize to) const {
    if (to.width() < from.width() || to.height() < from.height())
      return from.scaled(to, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const int cx = kStretchColumn * from.width() / m_image.width();
    const int cy = kStretchRow * from.height() / m_image.height();
    const int dx = to.width() - from.width(), dy = to.height() - from.height();
    QImage grown(to, from.format());
    QPainter p(&grown);
    // Per axis: before the point as it is, the point's line repeated, the
    // rest as it is.
    const int xs[] = {0, cx, cx + 1, from.width()}, ys[] = {0, cy, cy + 1, from.height()};
    const int xt[] = {0, cx, cx + 1 + dx, to.width()}, yt[] = {0, cy, cy + 1 + dy, to.height()};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        p.drawImage(QRect(QPoint(xt[i], yt[j]), QPoint(xt[i + 1] - 1, yt[j + 1] - 1)), from,
                    QRect(QPoint(xs[i], ys[j]), QPoint(xs[i + 1] - 1, ys[j + 1] - 1)));
    return grown;
  }

  QImage m_image;
  QImage m_scaled;
  QSize m_templateSize;
};

}  // namespace

CZelkDemoDlg::CZelkDemoDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  showMessage = [this](const QString& text, const QString& title) {
    QMessageBox::warning(this, title, text, QMessageBox::Ok);
  };
  choosePictureFile = [this](const QString& initial) { return ChoosePictureFile(this, initial); };
  m_pictureMenu = new CPictureMenu(this);
  m_pictureMenu->chooseFile = [this](const QString& initial) { return choosePictureFile(initial); };
  m_pictureMenu->showMessage = [this](const QString& text, const QString& title) { showMessage(text, title); };
  // Text is rendered at the resolution of the screen's device pixels.
  FollowDevicePixels(this);
  CreateControls();
}

CZelkDemoDlg::~CZelkDemoDlg() {
  // The waterfall widget shows m_wndProof, which goes before the base class
  // deletes the children: let the widget go first.
  delete m_proofWidget;
}

QRect CZelkDemoDlg::DialogUnitsToPixels(int x, int y, int w, int h) const {
  return m_template->ToPixels(x, y, w, h);
}

const plat::DialogBaseUnits& CZelkDemoDlg::BaseUnits() const { return m_template->Units(); }

QWidget* CZelkDemoDlg::Control(int id) const {
  switch (id) {
    case 1030: return m_lblStartSize;
    case 1007: return m_cmbStartSize;
    case res::kIdOk: return m_btnClose;
    case res::kWaveProofId: return m_proofWidget;
    case res::kWaveZoomId: return m_zoomLevel;
    case -1: return m_picture;
    default: return nullptr;
  }
}

// Template 130, laid out in dialog units of the dialog font, in logical
// pixels: Qt scales them to the screen.
void CZelkDemoDlg::CreateControls() {
  setWindowTitle(QString::fromUtf8(res::kWaterProofDialogCaption));
  m_template = std::make_unique<CDialogTemplate>(this, res::kWaterProofDialogFont, res::kWaterProofDialogFontPoints,
                                                 staticMetaObject.className());
  // The dialog's own controls: the picture and the waterfall over it.
  m_template->Build(res::kWaterProofDialog, res::kWaterProofDialogWidth,
                    [this](const res::DialogItem& item, const QString&, QRect& place) -> QWidget* {
                      switch (item.kind) {
                        case res::Kind::kBitmap: {
                          auto* picture = new CPictureStatic(QString::fromUtf8(res::kWaterProofBitmap), this);
                          picture->SetTemplateSize(place.size());
                          // What the picture says.
                          picture->setAccessibleName(QStringLiteral("antialiasing WaterProof IMAGE"));
                          return m_picture = picture;
                        }
                        case res::Kind::kStatic:
                          return m_proofWidget = new CWaveProofWidget(&m_wndProof, this);
                        case res::Kind::kSpinBox:
                          return m_zoomLevel = new CZoomBox(this);
                        default:
                          return nullptr;
                      }
                    });
  m_lblStartSize = qobject_cast<QLabel*>(m_template->Control(1030));
  m_cmbStartSize = qobject_cast<QComboBox*>(m_template->Control(1007));
  m_btnClose = qobject_cast<QPushButton*>(m_template->Control(res::kIdOk));
  m_pictureMenu->Add(m_proofWidget, QStringLiteral("waterproof.png"));
  // The waterfall has its client size in device pixels from the start; its
  // surface is made at the first paint.
  const QSize proofSize = m_proofWidget->DeviceSize();
  m_wndProof.SetClientSize(proofSize.width(), proofSize.height());

  // The scroll bar stands right of the waterfall, which keeps the
  // template's width: the window and its picture are as much wider, the
  // picture's panel reaching under the bar.
  m_scrollBar = new QScrollBar(Qt::Vertical, this);
  m_scrollBar->setFocusPolicy(Qt::NoFocus);
  m_scrollBar->setAccessibleName(tr("WaterProof のスクロール"));
  const int bar = m_scrollBar->sizeHint().width();
  const QRect proof = m_proofWidget->geometry();
  m_scrollBar->setGeometry(proof.right() + 1, proof.top(), bar, proof.height());
  m_picture->resize(m_picture->width() + bar, m_picture->height());
  m_btnClose->move(m_btnClose->x() + bar, m_btnClose->y());
  m_proofWidget->SetScrollBar(m_scrollBar);

  // That size is the smallest; room beyond it goes to the waterfall,
  // which then shows more lines.
  const QSize client =
      DialogUnitsToPixels(0, 0, res::kWaterProofDialogWidth, res::kWaterProofDialogHeight).size() + QSize(bar, 0);
  setMinimumSize(client);
  resize(client);
  m_stretch.Capture(this, m_proofWidget->geometry());
  // The close button stays in the corner.
  m_stretch.KeepRight(m_btnClose);

  // Keys reach the focused control before the dialog: the keyboard rule
  // watches every control (an editable list's keys go to the list itself,
  // and from it to its edit field).
  installEventFilter(this);
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

  connect(m_cmbStartSize, &QComboBox::activated, this, &CZelkDemoDlg::OnSelEndOkStartSize);
  // The waterfall magnified, from its top left corner.
  m_zoomLevel->setToolTip(tr("WaterProof の倍率。Ctrl+ホイール、Ctrl++ / Ctrl+- でも変わります。"));
  m_zoomLevel->StepFrom(this, {m_proofWidget});
  connect(m_zoomLevel, &QSpinBox::valueChanged, m_proofWidget, &CWaveProofWidget::SetZoom);
  connect(m_btnClose, &QPushButton::clicked, this, &CZelkDemoDlg::OnOK);
}

void CZelkDemoDlg::setVisible(bool visible) {
  if (visible && !m_initialised) {
    m_initialised = true;
    OnInitDialog();
  }
  QDialog::setVisible(visible);
}

void CZelkDemoDlg::OnInitDialog() {
  if (m_option.m_strFontFace == kStrokeFontFace) {
    setWindowTitle(tr("WaterProof (ストロークフォント View)"));
  } else {
    setWindowTitle(QStringLiteral("WaterProof (%1 View)").arg(FromCp932(m_option.m_strFontFace)));
  }
  FitTitle();
  for (int n = 6; n <= 72; ++n) m_cmbStartSize->addItem(StartSizeItem(n));
  const int found = m_cmbStartSize->findText(StartSizeItem(m_nStartSize / 10), Qt::MatchStartsWith);
  if (found != -1) m_cmbStartSize->setCurrentIndex(found);
  ShowWaterfall();
  m_cmbStartSize->setFocus();
}

void CZelkDemoDlg::FitTitle() {
  // The window manager writes the title in a bold face beside its buttons:
  // as wide as the title with room to spare and those buttons, within the
  // screen.
  QFont bold = QApplication::font();
  bold.setBold(true);
  const int title = QFontMetrics(bold).horizontalAdvance(windowTitle());
  const int buttons = 5 * style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
  int want = title + title / 10 + buttons;
  if (const QScreen* room = screen())
    want = std::min(want, room->availableGeometry().width() - (frameGeometry().width() - width()));
  if (want > width()) resize(want, height());
}

void CZelkDemoDlg::ShowWaterfall() {
  // A new waterfall starts at its top.
  m_wndProof.m_nScrollY = 0;
  m_wndProof.Show(WaterProofValues(m_option, m_nStartSize));
  m_proofWidget->FitScrollBar();
}

void CZelkDemoDlg::OnSelEndOkStartSize() {
  const int i = m_cmbStartSize->currentIndex();
  m_nStartSize = i * 10 + 60;
  ShowWaterfall();
}

void CZelkDemoDlg::OnStartSizeEnter() {
  const QString text = m_cmbStartSize->currentText();
  if (text.isEmpty()) return;
  const int n = ParseDecimal(ToCp932(text));
  const int found = m_cmbStartSize->findText(StartSizeItem(n), Qt::MatchStartsWith);
  if (found != -1) {
    m_cmbStartSize->setCurrentIndex(found);
    m_nStartSize = n * 10;
    ShowWaterfall();
    return;
  }
  showMessage(tr("指定されたフォントサイズが範囲を超えています"), tr("Error Info"));
  m_cmbStartSize->setFocus();
}

void CZelkDemoDlg::OnOK() { accept(); }

void CZelkDemoDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  m_stretch.Apply(size() - minimumSize());
}

bool CZelkDemoDlg::PreTranslateKey(QObject* receiver, int key) {
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (enter && (receiver == m_cmbStartSize || receiver == m_cmbStartSize->lineEdit()))
    OnStartSizeEnter();
  return enter || key == Qt::Key_Escape;
}

bool CZelkDemoDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == this &&
        PreTranslateKey(watched, static_cast<QKeyEvent*>(event)->key()))
      return true;
  }
  return QDialog::eventFilter(watched, event);
}

void CZelkDemoDlg::keyPressEvent(QKeyEvent* event) {
  if (PreTranslateKey(this, event->key())) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

#include "zelk_demo_dlg.moc"
