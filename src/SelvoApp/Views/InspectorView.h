#pragma once

#include "SelvoKit/Rating.h"
#include "SelvoKit/Shot.h"

#include <QColor>
#include <QScrollArea>

#include <array>
#include <optional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace SelvoApp {

class LabelButton;
class SelvoModel;

// The right-hand column: the selected shot's files and capture details, rating controls, check results and
// a table of the keys. Built once; every model change updates the values in place.
class InspectorView final : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int columnWidth = 270;

    explicit InspectorView(SelvoModel& model, QWidget* parent = nullptr);

    // The values of the "Taken", "Exposure" and "Faces" rows. The exposure breaks only between its pieces, so
    // "ISO" stays with its number and each value with its unit.
    static QString takenText(std::chrono::system_clock::time_point date);
    static QString exposureText(const std::string& exposure);
    static QString facesText(std::int64_t faces, std::int64_t eyesClosed);

private:
    // One title and value of a grid, shown or hidden together; the value wraps within its column.
    struct Row {
        QLabel* title = nullptr;
        QLabel* value = nullptr;
        void show(const QString& text, const QColor& colour);
        void hide();
    };

    QWidget* makeDetails();
    QWidget* makeControls();
    QWidget* makeChecks();
    QWidget* makeKeys();
    static Row addRow(QGridLayout* grid, const QString& title, bool selectable);
    void refresh();
    void showDetails(const SelvoKit::Shot& shot);
    void showRating(const SelvoKit::Rating& rating);
    void showChecks(const SelvoKit::Shot& shot);

    SelvoModel& model;
    std::string shotID; // the shot the controls act on
    std::optional<SelvoKit::Rating> shownRating;

    QLabel* noSelection;
    std::vector<QWidget*> selectedParts; // details, controls, checks and the dividers between them

    QLabel* name;
    Row files, taken, camera, lens, exposure, size, burst;

    std::array<QToolButton*, 5> stars;
    QPushButton* pick;
    QPushButton* reject;
    std::vector<LabelButton*> labels;
    QCheckBox* advance;

    QLabel* checkState; // "Checking…" or "Not checked" while the shot has no result
    QWidget* checkGrid;
    Row focus, faces, ai, burstCheck;
};

} // namespace SelvoApp
