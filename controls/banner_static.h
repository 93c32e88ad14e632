// The logo banner: opens the maker's web page when the left button is
// released over it.
#pragma once

#include <QLabel>
#include <QString>

class CBannerStatic : public QLabel {
  Q_OBJECT

 public:
  explicit CBannerStatic(QWidget* parent);

  // The page's address: the setting "banner/url" (empty: nothing opens).
  static QString Address();
  // Opens the page, as a click does.
  void Open();

 signals:
  void opened(const QString& address);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};
