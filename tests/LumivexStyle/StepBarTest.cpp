/*
 * Checks the step bar through its rendered pixels, its accessible name and its named child
 * widgets, and the status label through the lines it breaks text into. The pixel tests rest on a
 * pure red accent set once at the start: the bar is drawn into an image, points inside its
 * children are mapped to that image, and red minus green tells accent from grey.
 */
#include "StepBarTest.h"

#include "LumivexStyle/Brand.h"
#include "LumivexStyle/ClampedLabel.h"
#include "LumivexStyle/StepBar.h"

#include <QApplication>
#include <QPalette>
#include <QTest>

using namespace LumivexStyle;

namespace {

const QStringList steps{"Open", "Cull", "Hand off"};

// How far a colour has moved from the window background towards pure red.
int redness(const QColor& colour) { return colour.red() - colour.green(); }

// The picture covers the whole bar, so a point inside a child is first mapped to the bar's
// coordinates. Children are found by object name, and pixels match coordinates at a device pixel
// ratio of 1.
QColor pixelOf(const StepBar& bar, const QImage& picture, const char* child, QPoint inside) {
    const auto* widget = bar.findChild<QWidget*>(child);
    return picture.pixelColor(widget->mapTo(&bar, inside));
}

} // namespace

// With pure red, redness gives 255 for the full accent and 0 for a neutral grey; another accent
// would make the thresholds below meaningless.
void StepBarTest::initTestCase() { Brand::setAccent(QColor(255, 0, 0)); }

void StepBarTest::circlesAndConnectorsFollowTheCurrentStep_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("discs");      // f = filled accent, p = pale accent, c = clear
    QTest::addColumn<QString>("connectors"); // a = accent, g = grey
    // One letter per step, then one per connector. For "second", step 0 is done (f), step 1 is
    // current (p) and step 2 is still to come (c); only the connector behind the current step is
    // lit.
    QTest::newRow("first") << 0 << "pcc" << "gg";
    QTest::newRow("second") << 1 << "fpc" << "ag";
    QTest::newRow("past the last") << 3 << "fff" << "aa";
}

void StepBarTest::circlesAndConnectorsFollowTheCurrentStep() {
    QFETCH(int, current);
    QFETCH(QString, discs);
    QFETCH(QString, connectors);
    StepBar bar(steps, current, "S", false);
    bar.resize(700, 80);
    // Grabbing also lays out the children of a bar that was never shown, so their positions can be
    // mapped afterwards.
    const QImage picture = bar.grab().toImage();
    for (int i = 0; i < 3; ++i) {
        const QByteArray name = "step" + QByteArray::number(i);
        const int disc = redness(pixelOf(bar, picture, name, {6, 6}));
        const int ring = redness(pixelOf(bar, picture, name, {10, 0}));
        switch (discs[i].toLatin1()) {
        case 'f': QVERIFY2(disc > 200, name); break;
        case 'p': QVERIFY2(disc > 10 && disc < 80, name); break;
        default: QVERIFY2(disc < 8, name);
        }
        // Filled and pale discs both need an accent ring; only a step still to come has a faint
        // one.
        if (discs[i] == 'c') QVERIFY2(ring < 60, name);
        else QVERIFY2(ring > 100, name);
    }
    for (int i = 0; i < 2; ++i) {
        const QByteArray name = "connector" + QByteArray::number(i);
        const auto* connector = bar.findChild<QWidget*>(name);
        const int lit = redness(pixelOf(bar, picture, name, {connector->width() / 2, 1}));
        if (connectors[i] == 'a') QVERIFY2(lit > 200, name);
        else QVERIFY2(lit < 30, name);
    }
}

void StepBarTest::accessibilityLabelNamesTheStep_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("label");
    QTest::newRow("0") << 0 << "Step 1 of 3: Open. S";
    QTest::newRow("1") << 1 << "Step 2 of 3: Cull. S";
    // The index counts from 0 and the label from 1. Index 3 is past the end, so the label stays at
    // the last step instead of saying 4 of 3.
    QTest::newRow("3") << 3 << "Step 3 of 3: Hand off. S";
}

void StepBarTest::accessibilityLabelNamesTheStep() {
    QFETCH(int, current);
    QFETCH(QString, label);
    StepBar bar(steps, current, "S", false);
    QCOMPARE(bar.accessibleName(), label);
}

void StepBarTest::oneStepHasNoConnector() {
    StepBar bar({"Only"}, 0, "S", false);
    QVERIFY(bar.findChild<QWidget*>("step0"));
    QVERIFY(!bar.findChild<QWidget*>("connector0"));
}

void StepBarTest::busyReplacesTheDotBySpinner() {
    StepBar bar(steps, 0, "Working", true);
    // A child's isVisible is false until its window is shown, so without this the spinner check
    // would fail.
    bar.show();
    QVERIFY(bar.findChild<QWidget*>("spinner")->isVisible());
    QVERIFY(!bar.findChild<QWidget*>("dot")->isVisible());
    bar.setState(0, "Working", false);
    QVERIFY(!bar.findChild<QWidget*>("spinner")->isVisible());
    QVERIFY(bar.findChild<QWidget*>("dot")->isVisible());
    QCOMPARE(bar.findChild<ClampedLabel*>("status")->text(), QString("Working"));
}

void StepBarTest::statusIsCutAfterTwoLines() {
    ClampedLabel label(2);
    label.setText(QString("word ").repeated(200));
    const QStringList lines = label.lines(300);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.last().endsWith(QChar(0x2026)));
    label.setText("short");
    QCOMPARE(label.lines(300), QStringList{"short"});
}
