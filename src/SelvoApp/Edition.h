#pragma once

class QWidget;

namespace SelvoApp {

// The distribution edition a build runs as, handed down the widget tree: a widget reads the edition installed on
// it or its nearest ancestor, and the store edition where none is installed.
struct SelvoEdition {
    enum class Kind { direct, appStore };

    Kind kind = Kind::appStore;

    static const SelvoEdition appStore;

    static SelvoEdition of(const QWidget* widget);
    static void install(QWidget* widget, SelvoEdition edition);

    bool operator==(const SelvoEdition&) const = default;
};

} // namespace SelvoApp
