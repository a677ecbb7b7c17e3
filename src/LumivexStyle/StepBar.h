#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;

namespace LumivexStyle {

class ClampedLabel;
class Spinner;

// Where the user stands in a short run of steps, with a one-line status and a busy indicator.
class StepBar final : public QWidget {
    Q_OBJECT
public:
    enum class StepState { done, current, pending };

    StepBar(QStringList steps, int current, const QString& status, bool busy, QWidget* parent = nullptr);

    void setState(int current, const QString& status, bool busy);

    static StepState stateOf(int index, int current);
    static QString accessibilityLabel(const QStringList& steps, int current, const QString& status);

private:
    void refresh();

    QStringList steps;
    int current;
    QString status;
    bool busy;
    std::vector<QWidget*> circles;
    std::vector<QLabel*> titles;
    std::vector<QWidget*> connectors;
    Spinner* spinner;
    QWidget* dot;
    ClampedLabel* statusLabel;
};

} // namespace LumivexStyle
