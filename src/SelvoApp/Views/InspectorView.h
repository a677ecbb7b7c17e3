#pragma once

#include "SelvoKit/Shot.h"

#include <QScrollArea>

namespace SelvoApp {

class SelvoModel;

// The right-hand column: the selected shot's files and capture details, rating controls, check results and
// a table of the keys. Rebuilt from the model whenever it changes.
class InspectorView final : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int columnWidth = 270;

    explicit InspectorView(SelvoModel& model, QWidget* parent = nullptr);

    // The values of the "Taken" and "Faces" rows.
    static QString takenText(std::chrono::system_clock::time_point date);
    static QString facesText(std::int64_t faces, std::int64_t eyesClosed);

private:
    void rebuild();
    QWidget* details(const SelvoKit::Shot& shot);
    QWidget* controls(const SelvoKit::Shot& shot);
    QWidget* checks(const SelvoKit::Shot& shot);
    QWidget* keys();

    SelvoModel& model;
};

} // namespace SelvoApp
