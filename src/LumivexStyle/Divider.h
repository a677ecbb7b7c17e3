#pragma once

#include <QFrame>

namespace LumivexStyle {

// A one-pixel separator line.
class Divider final : public QFrame {
public:
    explicit Divider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
};

} // namespace LumivexStyle
