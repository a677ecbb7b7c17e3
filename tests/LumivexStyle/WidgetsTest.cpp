/*
 * Checks the icon font and its symbols, the segmented picker and the toolbar's placement of its
 * groups. Symbols are looked up by name, then both their glyph and their drawn pixels are
 * examined. The picker is clicked at a point taken from its own segment geometry, and the toolbar
 * tests share a helper that builds a row of fixed-size groups.
 */
#include "WidgetsTest.h"

#include "LumivexStyle/SegmentedPicker.h"
#include "LumivexStyle/Symbols.h"
#include "LumivexStyle/ToolbarRow.h"

#include <QPainter>

#include <memory>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>

using namespace LumivexStyle;

void WidgetsTest::everySymbolIsInTheIconFont() {
    const QRawFont raw = QRawFont::fromFont(Symbols::font(24));
    QVERIFY(raw.isValid());
    // Qt quietly substitutes another font when a family is missing, so a valid font alone does not
    // prove that the icon font was loaded.
    QCOMPARE(raw.familyName(), QString("Material Icons"));
    for (const QString& name : Symbols::names()) {
        const auto glyph = Symbols::codepoint(name.toStdString());
        QVERIFY2(glyph && raw.supportsCharacter(uint(*glyph)), qPrintable(name));
        // The icon draws ink.
        const QImage image = Symbols::icon(name.toStdString(), QColor(Qt::black)).pixmap(24, 24).toImage();
        // A glyph can exist and still be blank, so at least one pixel must be more than half
        // opaque; both loops stop at the first one.
        bool ink = false;
        for (int y = 0; y < image.height() && !ink; ++y)
            for (int x = 0; x < image.width() && !ink; ++x) ink = image.pixelColor(x, y).alpha() > 128;
        QVERIFY2(ink, qPrintable(name));
    }
}

void WidgetsTest::unknownSymbolGivesNoIcon() {
    QVERIFY(!Symbols::codepoint("no.such.symbol"));
    QVERIFY(Symbols::icon("no.such.symbol").isNull());
}

void WidgetsTest::segmentedPickerReportsTheChosenValue() {
    SegmentedPicker picker("Show");
    picker.setSegments({{"All", {}, 10}, {"Picks", {}, 20}, {"Rejects", {}, 30}});
    // 99 belongs to no segment, yet it is kept as the current value until a click chooses another
    // one.
    picker.setCurrent(99);
    QCOMPARE(picker.current(), std::optional<int>(99));
    QSignalSpy chosen(&picker, &SegmentedPicker::chosen);
    QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.segmentRect(1).center());
    // The spy counts a single signal for the click, and it carries the segment's value 20, not its
    // index 1.
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().toInt(), 20);
    QCOMPARE(picker.current(), std::optional<int>(20));
    QCOMPARE(picker.accessibleName(), QString("Show"));
    QVERIFY(picker.segmentRect(0).right() < picker.segmentRect(1).left());
}

namespace {

// A toolbar with groups 80, 200 and `trailing` points wide, shown at a width.
std::unique_ptr<ToolbarRow> toolbar(int trailing, int width) {
    // Returned by pointer because widgets cannot be copied or moved.
    auto row = std::make_unique<ToolbarRow>();
    const std::pair<ToolbarRow::Placement, int> groups[] = {
        {ToolbarRow::Placement::leading, 80}, {ToolbarRow::Placement::centre, 200}, {ToolbarRow::Placement::trailing, trailing}};
    for (const auto& [placement, groupWidth] : groups) {
        auto* item = new QWidget;
        item->setFixedSize(groupWidth, 20);
        row->add(placement, item);
    }
    row->resize(width, 38);
    row->show();
    return row;
}

} // namespace

void WidgetsTest::toolbarCentresItsPrincipalGroup() {
    // In a row 1200 wide the 200 wide group covers 500 to 699, and QRect's integer centre of that
    // is 599. The outer groups keep a margin of 10, so the trailing one ends at 1199 - 10 = 1189.
    const auto row = toolbar(300, 1200);
    QCOMPARE(row->group(ToolbarRow::Placement::centre)->geometry().center().x(), 599);
    QCOMPARE(row->group(ToolbarRow::Placement::leading)->geometry().left(), 10);
    QCOMPARE(row->group(ToolbarRow::Placement::trailing)->geometry().right(), 1189);
}

void WidgetsTest::toolbarKeepsGroupsApartWhenNarrow() {
    // Centred in 760, the middle group would cover 280 to 479, but a trailing group of 400 with
    // the margin of 10 starts at 350. The middle group has to give up its centre and fit between
    // 90 and 349.
    const auto row = toolbar(400, 760);
    const QRect middle = row->group(ToolbarRow::Placement::centre)->geometry();
    QVERIFY(middle.right() < row->group(ToolbarRow::Placement::trailing)->geometry().left());
    QVERIFY(middle.left() > row->group(ToolbarRow::Placement::leading)->geometry().right());
}
