#include "app/axis_panel.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString Text(std::int32_t value) { return QString::fromStdString(plat::FixedText(value)); }

}  // namespace

CAxisPanel::CAxisPanel(QWidget* owner) : QWidget(owner, Qt::Window), m_owner(owner) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(tr("可変軸"));
  auto* layout = new QVBoxLayout(this);
  m_title = new QLabel(this);
  m_title->setTextFormat(Qt::PlainText);
  layout->addWidget(m_title);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);
  m_rowsArea = new QWidget(scroll);
  m_rowsLayout = new QVBoxLayout(m_rowsArea);
  m_rowsLayout->setContentsMargins(0, 0, 0, 0);
  scroll->setWidget(m_rowsArea);
  layout->addWidget(scroll, 1);
  m_note = new QLabel(this);
  m_note->setTextFormat(Qt::PlainText);
  m_note->setWordWrap(true);
  m_note->hide();
  layout->addWidget(m_note);
  m_reset = new QPushButton(tr("スタイルの値に戻す(&R)"), this);
  m_reset->setAutoDefault(false);
  connect(m_reset, &QPushButton::clicked, this, [this] {
    for (Row& row : m_rows) Set(row, row.styleValue);
    Changed();
  });
  auto* close = new QPushButton(tr("閉じる(&C)"), this);
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_reset);
  buttons->addStretch(1);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  resize(360, 220);
  // Moves with its owner.
  owner->installEventFilter(this);
}

void CAxisPanel::Clear(const QString& face) { ShowAxes(face, {}, {}, {}, 0); }

void CAxisPanel::ShowAxes(const QString& face, const std::vector<plat::FontAxis>& axes,
                          const std::vector<std::int32_t>& values, const std::vector<std::int32_t>& styleValues,
                          int total) {
  m_showing = true;
  // The same axes keep their rows, and the focus in them.
  const bool same = axes.size() == m_rows.size() &&
                    std::equal(axes.begin(), axes.end(), m_rows.begin(), [](const plat::FontAxis& a, const Row& r) {
                      return a.tag == r.axis.tag && a.minimum == r.axis.minimum && a.maximum == r.axis.maximum;
                    });
  if (!same) {
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    m_rows.clear();
    for (std::size_t i = 0; i < axes.size(); ++i) {
      Row row;
      row.axis = axes[i];
      auto* line = new QWidget(m_rowsArea);
      auto* grid = new QGridLayout(line);
      grid->setContentsMargins(0, 0, 0, 0);
      const QString name = QStringLiteral("%1 (%2)").arg(QString::fromStdString(row.axis.name),
                                                         QString::fromStdString(plat::AxisTagText(row.axis.tag)));
      auto* label = new QLabel(name, line);
      label->setTextFormat(Qt::PlainText);
      row.slider = new QSlider(Qt::Horizontal, line);
      const std::int32_t low = std::min(row.axis.minimum, row.axis.maximum);
      const std::int32_t high = std::max(row.axis.minimum, row.axis.maximum);
      row.slider->setRange(low, high);
      // A step of one unit of the axis, a page of a tenth of its range; an
      // axis of a few units (italic, 0 to 1) steps by hundredths.
      const std::int64_t range = std::int64_t{high} - low;
      row.slider->setSingleStep(static_cast<int>(range >= 100 * 65536 ? 65536 : std::max<std::int64_t>(1, range / 100)));
      row.slider->setPageStep(static_cast<int>(std::max<std::int64_t>(1, range / 10)));
      row.slider->setAccessibleName(name);
      row.slider->setAccessibleDescription(tr("%1 から %2 まで、既定値 %3").arg(Text(low), Text(high), Text(row.axis.defaultValue)));
      label->setBuddy(row.slider);
      row.box = new QLineEdit(line);
      row.box->setAccessibleName(tr("%1 の値").arg(name));
      row.box->setMaximumWidth(row.box->fontMetrics().horizontalAdvance(QStringLiteral("-32767.99998")) + 12);
      grid->addWidget(label, 0, 0, 1, 2);
      grid->addWidget(row.slider, 1, 0);
      grid->addWidget(row.box, 1, 1);
      m_rowsLayout->addWidget(line);
      const std::size_t at = m_rows.size();
      connect(row.slider, &QSlider::valueChanged, this, [this, at](int value) {
        if (m_showing || at >= m_rows.size()) return;
        m_rows[at].box->setText(Text(value));
        Changed();
      });
      connect(row.box, &QLineEdit::returnPressed, this, [this, at] {
        if (at >= m_rows.size()) return;
        Row& r = m_rows[at];
        // A value that does not read as a number shows the axis's again.
        const auto typed = plat::ParseFixed(r.box->text().trimmed().toStdString());
        Set(r, typed ? plat::ClampToAxis(r.axis, *typed) : Value(r));
        Changed();
      });
      m_rows.push_back(row);
    }
    m_rowsLayout->addStretch(1);
  }
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    m_rows[i].styleValue = i < styleValues.size() ? styleValues[i] : m_rows[i].axis.defaultValue;
    Set(m_rows[i], i < values.size() ? values[i] : m_rows[i].styleValue);
  }
  m_title->setText(axes.empty() ? tr("%1 は可変フォントではありません。").arg(face) : face);
  m_reset->setEnabled(!axes.empty());
  const bool more = total > static_cast<int>(axes.size());
  m_note->setText(more ? tr("%1 本の軸のうち最初の %2 本です。").arg(total).arg(axes.size()) : QString());
  m_note->setVisible(more);
  m_showing = false;
}

void CAxisPanel::Set(Row& row, std::int32_t value) {
  const bool showing = std::exchange(m_showing, true);
  row.slider->setValue(value);
  row.box->setText(Text(value));
  m_showing = showing;
}

std::int32_t CAxisPanel::Value(const Row& row) const { return row.slider->value(); }

QString CAxisPanel::Variation() const {
  std::vector<plat::AxisValue> variation;
  for (const Row& row : m_rows)
    if (Value(row) != row.styleValue) variation.push_back(plat::AxisValue{row.axis.tag, Value(row)});
  return QString::fromStdString(plat::VariationText(variation));
}

QSlider* CAxisPanel::Slider(int row) const {
  return row >= 0 && row < Rows() ? m_rows[static_cast<std::size_t>(row)].slider : nullptr;
}

QLineEdit* CAxisPanel::ValueBox(int row) const {
  return row >= 0 && row < Rows() ? m_rows[static_cast<std::size_t>(row)].box : nullptr;
}

void CAxisPanel::Changed() {
  if (!m_showing) emit variationChanged(Variation());
}

bool CAxisPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_owner && event->type() == QEvent::Move) {
    const QPoint now = m_owner->pos();
    if (isVisible() && m_placed) move(pos() + now - m_ownerPlace);
    m_ownerPlace = now;
  }
  return QWidget::eventFilter(watched, event);
}

void CAxisPanel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void CAxisPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  m_ownerPlace = m_owner->pos();
  if (m_placed) return;
  m_placed = true;
  // Beside the owner: on its right where the screen has room, else on its
  // left, else below it, else on the side with more room; within the
  // screen.
  const QRect owner = m_owner->frameGeometry();
  const QRect room = m_owner->screen() ? m_owner->screen()->availableGeometry() : QRect(owner.topLeft(), size());
  const QSize me = frameGeometry().size();
  const int right = room.right() - owner.right(), left = owner.left() - room.left();
  int x = owner.right() + 1, y = owner.top();
  if (right < me.width() && left >= me.width()) {
    x = owner.left() - me.width();
  } else if (right < me.width() && room.bottom() - owner.bottom() >= me.height()) {
    x = owner.left();
    y = owner.bottom() + 1;
  } else if (right < me.width() && left > right) {
    x = owner.left() - me.width();
  }
  x = std::clamp(x, room.left(), std::max(room.left(), room.right() - me.width()));
  y = std::clamp(y, room.top(), std::max(room.top(), room.bottom() - me.height()));
  move(x, y);
}
