/*
 * Checks the brand colours, the shared accent and the header drawn with it. The accent is one
 * value for the whole process: a test that sets it changes what later tests see. The slots
 * therefore depend on their order, and the platform default can only be read before the first
 * setAccent call. Header checks render the widget into an image without showing it and compare
 * pixels.
 */
#include "BrandTest.h"

#include "LumivexStyle/Brand.h"
#include "LumivexStyle/BrandHeader.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QTest>

using namespace LumivexStyle;

// Channels must match within 0.001, which is finer than an 8-bit channel: 0.83 rounded to 212/255
// is 0.8314 and would fail.
void BrandTest::coloursAreTheFamilysValues() {
    const struct {
        QColor colour;
        double red, green, blue;
    } cases[] = {
        {Brand::salvex(), 0.83, 0.33, 0.13}, {Brand::verika(), 0.77, 0.53, 0.04}, {Brand::mendra(), 0.05, 0.55, 0.52},
        {Brand::ferrix(), 0.17, 0.42, 0.86}, {Brand::selvo(), 0.42, 0.27, 0.82},
    };
    for (const auto& entry : cases) {
        QVERIFY(qAbs(entry.colour.redF() - entry.red) < 1e-3);
        QVERIFY(qAbs(entry.colour.greenF() - entry.green) < 1e-3);
        QVERIFY(qAbs(entry.colour.blueF() - entry.blue) < 1e-3);
        QCOMPARE(entry.colour.alphaF(), 1.0f);
    }
}

// Has to run before anything in the process calls setAccent, or the first comparison meets that
// colour instead of the palette's highlight.
void BrandTest::accentStartsAsThePlatformHighlightAndFollowsItsSetter() {
    QCOMPARE(Brand::accent(), QApplication::palette().color(QPalette::Highlight));
    Brand::setAccent(Brand::selvo());
    QCOMPARE(Brand::accent(), Brand::selvo());
}

void BrandTest::headerGradientIsDrawnInTheAccent() {
    // Sets the accent before building a new header, so the result does not depend on an existing
    // header repainting itself.
    const auto cornerColour = [](const QColor& accent) {
        Brand::setAccent(accent);
        BrandHeader header("Title", "Subtitle");
        header.resize(600, 64);
        return header.grab().toImage().pixelColor(1, 1);
    };
    const QColor red = cornerColour(Qt::red);
    const QColor blue = cornerColour(Qt::blue);
    QVERIFY(red.red() > red.blue());
    QVERIFY(blue.blue() > blue.red());
    // Stronger at the top-leading corner than at the bottom-trailing one.
    Brand::setAccent(Qt::red);
    BrandHeader header("Title", "Subtitle");
    header.resize(600, 64);
    const QImage picture = header.grab().toImage();
    const QColor window = QApplication::palette().color(QPalette::Window);
    // Sums the red and green differences from the plain window colour, so a larger value means
    // more accent at that pixel.
    const auto distance = [&](const QColor& c) { return qAbs(c.red() - window.red()) + qAbs(c.green() - window.green()); };
    QVERIFY(distance(picture.pixelColor(1, 1)) > distance(picture.pixelColor(598, 62)));
    Brand::setAccent(Brand::selvo());
}

// The markup in the subtitle must come out as typed: with Qt's automatic text format the b tags
// could be taken as rich text and vanish.
void BrandTest::headerShowsTitleAndSubtitleUnchanged() {
    BrandHeader header("Lumivex Selvo", "Pick your best shots fast & <b>hand</b> them");
    QCOMPARE(header.findChild<QLabel*>("title")->text(), QString("Lumivex Selvo"));
    QCOMPARE(header.findChild<QLabel*>("subtitle")->text(), QString("Pick your best shots fast & <b>hand</b> them"));
    QCOMPARE(header.findChild<QLabel*>("subtitle")->textFormat(), Qt::PlainText);
    QCOMPARE(header.findChild<QLabel*>("icon")->size(), QSize(44, 44));
}
