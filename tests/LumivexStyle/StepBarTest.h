/*
 * Qt Test calls initTestCase first and runs each slot that has a _data partner once for every row
 * it adds.
 */
#pragma once

#include <QObject>

class StepBarTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void circlesAndConnectorsFollowTheCurrentStep_data();
    void circlesAndConnectorsFollowTheCurrentStep();
    void accessibilityLabelNamesTheStep_data();
    void accessibilityLabelNamesTheStep();
    void oneStepHasNoConnector();
    void busyReplacesTheDotBySpinner();
    void statusIsCutAfterTwoLines();
};
