/*
 * Runs the three test classes under one QApplication, BrandTest first because it must see the
 * accent before StepBarTest changes it.
 */
#include "BrandTest.h"
#include "StepBarTest.h"
#include "WidgetsTest.h"

#include <QApplication>
#include <QTest>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setStyle("Fusion");
    int failures = 0;
    {
        BrandTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        StepBarTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        WidgetsTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    // Unix keeps only the low 8 bits of an exit status, so 256 failures returned as a count would
    // read as success.
    return failures == 0 ? 0 : 1;
}
