/*
 * Each slot builds what it tests, so the order of these checks does not matter.
 */
#pragma once

#include <QObject>

class WidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void everySymbolIsInTheIconFont();
    void unknownSymbolGivesNoIcon();
    void segmentedPickerReportsTheChosenValue();
    void toolbarCentresItsPrincipalGroup();
    void toolbarKeepsGroupsApartWhenNarrow();
};
