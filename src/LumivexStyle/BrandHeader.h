#pragma once

#include <QWidget>

namespace LumivexStyle {

// The top of a start screen: the application's icon, a title and a subtitle, and a trailing view,
// on a faint accent gradient.
class BrandHeader final : public QWidget {
    Q_OBJECT
public:
    BrandHeader(const QString& title, const QString& subtitle, QWidget* trailing = nullptr, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
};

} // namespace LumivexStyle
