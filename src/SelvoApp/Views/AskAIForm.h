#pragma once

#include "SelvoApp/Views/AskAIPreset.h"

#include <QWidget>

#include <string>
#include <string_view>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;

namespace SelvoApp {

// The Ask an AI request form: which request ("Ask for"), the user's own words for "My own words" or else the
// preset's request shown read-only, how many photos at most, whether to send only the photos shown now, and the
// cost line. It keeps the choices; the sheet gives it the numbers and the company the cost line names.
class AskAIForm final : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultCount = 20;
    static constexpr int maximumCount = 200;

    explicit AskAIForm(QWidget* parent = nullptr);

    AskAIPreset preset() const;
    // The request as the service is asked it.
    std::string request() const;
    int count() const;
    bool onlyShown() const;

    // `visible`: the photos the browser shows now; `photos`: the ones that would be sent.
    void setNumbers(int visible, int photos, std::string_view company);

    QComboBox* presetPicker() const { return presets; }
    QPlainTextEdit* customField() const { return custom; }
    QLabel* presetRequest() const { return presetText; }
    QSpinBox* countStepper() const { return stepper; }
    QCheckBox* onlyShownToggle() const { return toggle; }
    QLabel* costLine() const { return cost; }

signals:
    // A choice changed.
    void changed();

private:
    void follow();
    void fitCustomField();

    QComboBox* presets;
    QPlainTextEdit* custom;
    QLabel* presetText;
    QSpinBox* stepper;
    QCheckBox* toggle;
    QLabel* cost;
};

} // namespace SelvoApp
