/*
 * Keeps a dialog in step with a model flag, in both directions. The owner calls follow() after the
 * flag may have changed.
 */
#include "SelvoApp/Views/Sheet.h"

namespace SelvoApp {

Sheet::Sheet(QWidget* owner, std::function<bool()> isShown, std::function<void(bool)> setShown, Content makeContent)
    : QObject(owner), window(owner), flag(std::move(isShown)), setFlag(std::move(setShown)),
      content(std::move(makeContent)) {}

void Sheet::follow() {
    if (flag() && !shown) {
        shown = new QDialog(window);
        shown->setWindowModality(Qt::WindowModal);
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->setMinimumSize(520, 360);
        if (content) content(*shown);
        connect(shown, &QDialog::finished, this, [this] {
            // Cleared before setFlag(), so that a follow() called from there finds no dialog left
            // to close. When follow() did the closing, the flag is already false and isn't written
            // again.
            shown = nullptr;
            if (flag()) setFlag(false);
        });
        shown->open();
    } else if (!flag() && shown) {
        QDialog* closing = shown;
        shown = nullptr;
        closing->close();
    }
}

} // namespace SelvoApp
