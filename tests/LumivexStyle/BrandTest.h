/*
 * Qt Test runs these slots in declared order; the accent's default is read before any slot sets
 * it.
 */
#pragma once

#include <QObject>

class BrandTest : public QObject {
    Q_OBJECT
private slots:
    void coloursAreTheFamilysValues();
    void accentStartsAsThePlatformHighlightAndFollowsItsSetter();
    void headerGradientIsDrawnInTheAccent();
    void headerShowsTitleAndSubtitleUnchanged();
};
