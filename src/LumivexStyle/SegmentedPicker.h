#pragma once

#include <QIcon>
#include <QWidget>

#include <optional>
#include <vector>

namespace LumivexStyle {

// A row of exclusive segments; choosing one reports its value. No segment is marked when the current
// value names none of them.
class SegmentedPicker final : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString title;
        QIcon icon;
        int value = 0;
    };

    explicit SegmentedPicker(const QString& title, QWidget* parent = nullptr);

    void setSegments(std::vector<Segment> segments);
    const std::vector<Segment>& segments() const { return items; }
    void setCurrent(std::optional<int> value);
    std::optional<int> current() const { return selected; }

    // The segment under a point, as an index into segments().
    std::optional<int> segmentAt(QPoint point) const;
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void chosen(int value);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int segmentWidth(const Segment& segment) const;

    std::vector<Segment> items;
    std::optional<int> selected;
};

} // namespace LumivexStyle
