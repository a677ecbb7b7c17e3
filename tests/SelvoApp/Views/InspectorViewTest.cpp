/*
 * Runs the inspector column against a live model and compares what it shows, or what its buttons
 * write, with expected values. Most tests build an Inspector, change the model or click a button
 * found by object name, then read visible label texts or the shot's rating. The column catches up
 * with the model through the event loop, so texts are awaited with QTRY macros, while ratings
 * written by a click are compared at once.
 */
#include "SelvoApp/Views/InspectorView.h"

#include "SelvoApp/Views/LabelButton.h"
#include "ViewFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QTest>

using SelvoApp::InspectorView;
using SelvoApp::SelvoModel;
using SelvoKit::Rating;
using Flag = Rating::Flag;
using Label = Rating::Label;

namespace {

// The texts of the labels the view shows.
QStringList texts(const QWidget& view) {
    // isVisibleTo asks whether a label would show if the view did, so this works on a view that
    // was never shown. Labels of hidden rows are left out.
    QStringList result;
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&view)) result << label->text();
    }
    return result;
}

// Gives the first visible label whose whole text matches, or null, so callers must check before
// measuring it.
const QLabel* shown(const QWidget& view, const QString& text) {
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&view) && label->text() == text) return label;
    }
    return nullptr;
}

// The member order matters: the view is built on the model reference, which points into the
// fixture, so the fixture must come first and is destroyed last.
struct Inspector {
    ViewFixture::Model fixture;
    SelvoModel& model = fixture.model;
    InspectorView view{model};

    Inspector() {
        auto shots = ViewFixture::shots(4);
        // s1 carries every detail and s2 only a height, so moving the selection from s1 to s2
        // shows which rows vanish when data is missing.
        shots[0].width = 6000;
        shots[0].height = 4000;
        shots[0].camera = "Canon EOS R5";
        shots[0].lens = "RF 50mm";
        shots[0].exposure = "1/250 s · f/2.8 · ISO 400";
        shots[0].captureDate = std::chrono::system_clock::from_time_t(1700000000);
        shots[1].height = 3000; // width unknown
        // With this on, a rating could move the selection away from s1 in the middle of a test.
        model.setAutoAdvance(false);
        model.setShots(shots);
        // All four shots share burst number 2, which is where the "2 · 4 frames" text comes from.
        model.setBursts({{"s1", 2}, {"s2", 2}, {"s3", 2}, {"s4", 2}});
        model.setSelection("s1");
    }

    QAbstractButton* button(const QString& name) { return view.findChild<QAbstractButton*>(name); }
};

} // namespace

class InspectorViewTest : public QObject {
    Q_OBJECT
private slots:
    void withoutSelectionOnlyTheKeysShow() {
        Inspector inspector;
        inspector.model.setSelection(std::nullopt);
        QTRY_VERIFY(texts(inspector.view).contains("No photo selected"));
        const QStringList shown = texts(inspector.view);
        QVERIFY(shown.contains("Keys"));
        QVERIFY(shown.contains("Space, Z"));
        QVERIFY(shown.contains("Zoom to 100% (or double-click a spot)"));
        QVERIFY(!shown.contains("Files"));
        // The button still exists without a selection and is merely hidden; a missing one would
        // make this a null dereference.
        QVERIFY(!inspector.button("Pick")->isVisibleTo(&inspector.view));
    }

    void detailsShowWhatIsKnown() {
        Inspector inspector;
        QTRY_VERIFY(texts(inspector.view).contains("s1"));
        const QStringList shown = texts(inspector.view);
        for (const char* expected : {"s1", "Files", "JPG", "Taken", "Camera", "Canon EOS R5", "Lens", "RF 50mm",
                                     "Exposure", "Size", "6000 × 4000", "Burst", "2 · 4 frames"})
            QVERIFY2(shown.contains(expected), expected);
        inspector.model.setSelection("s2");
        QTRY_VERIFY(texts(inspector.view).contains("s2"));
        const QStringList second = texts(inspector.view);
        // s2 has a height of 3000 but no width, and half a size is not shown.
        QVERIFY(!second.contains("Size"));
        QVERIFY(!second.contains("Taken"));
        QVERIFY(!second.contains("Camera"));
        QVERIFY(second.contains("Not checked"));
    }

    // Uses values too long for one line and checks real geometry, so the view has to be shown and
    // laid out before anything is measured.
    void longValuesWrapWithinTheColumn() {
        Inspector inspector;
        auto shots = inspector.model.shots();
        shots[0].lens = "RF24-105mm F4 L IS USM";
        shots[0].camera = "Canon EOS R6 Mark II";
        shots[0].exposure = "1/125 s · f/5.6 · ISO 200 · 105 mm";
        inspector.model.setShots(shots);
        inspector.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&inspector.view));
        QTRY_VERIFY(texts(inspector.view).contains("RF24-105mm F4 L IS USM"));
        // Lets pending layout work finish, as new texts change label heights only after their
        // events are handled.
        QCoreApplication::processEvents();
        const QWidget* column = inspector.view.widget();
        for (const QString& value : {QString("RF24-105mm F4 L IS USM"), QString("Canon EOS R6 Mark II"),
                                     InspectorView::takenText(*shots[0].captureDate)}) {
            const QLabel* label = shown(inspector.view, value);
            QVERIFY2(label, qPrintable(value));
            const QRect place(label->mapTo(column, QPoint()), label->size());
            // right() is the last pixel inside the rectangle: in a column 300 wide it may be 284
            // at most.
            QVERIFY2(place.right() < column->width() - 15, qPrintable(value)); // inside the column's padding
            // Every line of the wrapped text fits the label's height.
            const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 10000),
                                                                    Qt::TextWordWrap, label->text());
            QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(),
                     qPrintable(QString("%1: %2×%3 in %4×%5").arg(value).arg(needed.width()).arg(needed.height())
                                    .arg(label->width()).arg(label->height())));
        }
        // "ISO" and its number stay on one line.
        const auto labels = inspector.view.findChildren<QLabel*>();
        // The model was given plain spaces, but the label holds no-break spaces between each
        // number and its unit. The spaces around the dots stay plain, so lines can break there.
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
            return label->isVisible() && label->text() == QString::fromUtf8("1/125\u00a0s · f/5.6 · ISO\u00a0200 · 105\u00a0mm");
        }));
    }

    // Guards against rebuilding the column on each change: the Pick button must stay the same
    // object and the number of child widgets must not grow or shrink.
    void valuesUpdateInPlace() {
        Inspector inspector;
        QTRY_VERIFY(texts(inspector.view).contains("s1"));
        const auto widgets = inspector.view.findChildren<QWidget*>().size();
        QAbstractButton* pick = inspector.button("Pick");
        inspector.model.setLabel(Label::green);
        inspector.model.pick();
        QTRY_VERIFY(static_cast<SelvoApp::LabelButton*>(inspector.button("Green"))->isCurrent());
        for (const char* other : {"Red", "Yellow", "Blue", "Purple"})
            QVERIFY(!static_cast<SelvoApp::LabelButton*>(inspector.button(other))->isCurrent());
        inspector.model.setSelection("s2");
        QTRY_VERIFY(texts(inspector.view).contains("s2"));
        QVERIFY(!texts(inspector.view).contains("RF 50mm"));
        // s2 has no label of its own, so the green mark must go out when the selection leaves s1.
        QVERIFY(!static_cast<SelvoApp::LabelButton*>(inspector.button("Green"))->isCurrent());
        QCOMPARE(inspector.button("Pick"), pick);
        QCOMPARE(inspector.view.findChildren<QWidget*>().size(), widgets);
    }

    // The first number counts faces and the second those with closed eyes; with no faces, eyes are
    // not mentioned.
    void facesTexts() {
        QCOMPARE(InspectorView::facesText(0, 0), QString("None found"));
        QCOMPARE(InspectorView::facesText(2, 0), QString("2 · eyes open"));
        QCOMPARE(InspectorView::facesText(3, 1), QString("3 · eyes closed on 1"));
    }

    // A second click on the same star clears the stars: 0 becomes 3, then 0 again, while the
    // reject flag set beforehand survives both clicks.
    void starButtonsToggleWithoutTouchingTheFlag() {
        Inspector inspector;
        inspector.model.reject();
        QTRY_VERIFY(texts(inspector.view).contains("s1"));
        QCOMPARE(inspector.button("star1")->toolTip(), QString("1 star (1)"));
        QCOMPARE(inspector.button("star3")->toolTip(), QString("3 stars (3)"));
        inspector.button("star3")->click();
        QCOMPARE(inspector.model.rating("s1"), (Rating{3, Flag::reject, Label::none}));
        inspector.button("star3")->click();
        QCOMPARE(inspector.model.rating("s1"), (Rating{0, Flag::reject, Label::none}));
        QCOMPARE(inspector.model.selection(), std::optional<std::string>("s1"));
    }

    // Auto-advance is switched on here on purpose, to show that clicks in the inspector keep s1
    // selected regardless.
    void flagAndLabelButtonsToggleAndNeverAdvance() {
        Inspector inspector;
        inspector.model.setAutoAdvance(true);
        QTRY_VERIFY(texts(inspector.view).contains("s1"));
        QCOMPARE(inspector.button("Pick")->toolTip(), QString("Pick (P)"));
        inspector.button("Pick")->click();
        QCOMPARE(inspector.model.rating("s1").flag, Flag::pick);
        // Pick and reject exclude each other, so this click replaces the flag.
        inspector.button("Reject")->click();
        QCOMPARE(inspector.model.rating("s1").flag, Flag::reject);
        inspector.button("Purple")->click();
        QCOMPARE(inspector.model.rating("s1").label, Label::purple);
        inspector.button("Purple")->click();
        QCOMPARE(inspector.model.rating("s1").label, Label::none);
        QCOMPARE(inspector.model.selection(), std::optional<std::string>("s1"));
        // Four clicks make four undo steps; taking the purple label off counts as a step too.
        QCOMPARE(inspector.model.undoStack().size(), size_t(4));
    }

    void autoAdvanceCheckboxIsBound() {
        Inspector inspector;
        QTRY_VERIFY(texts(inspector.view).contains("s1"));
        auto* box = inspector.view.findChild<QCheckBox*>("autoAdvance");
        QCOMPARE(box->text(), QString("Move to the next photo after rating"));
        // Unchecked because the fixture turned the setting off; the click below then has to reach
        // the model.
        QVERIFY(!box->isChecked());
        box->click();
        QVERIFY(inspector.model.autoAdvance());
    }
};

QTEST_MAIN(InspectorViewTest)
#include "InspectorViewTest.moc"
