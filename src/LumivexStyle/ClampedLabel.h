#pragma once

#include <QWidget>

namespace LumivexStyle {

// Wrapped text cut after a number of lines (the last one shortened with an ellipsis). Zero lines: no limit.
class ClampedLabel final : public QWidget {
    Q_OBJECT
public:
    explicit ClampedLabel(int maximumLines = 0, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return content; }
    void setElideMode(Qt::TextElideMode mode);

    // The lines shown for a width.
    QStringList lines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString content;
    int maximumLines;
    Qt::TextElideMode elide = Qt::ElideRight;
};

} // namespace LumivexStyle
