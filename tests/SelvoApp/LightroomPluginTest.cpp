/*
 * Checks on temporary folders how the Lightroom plug-in is found from the folder of the binary,
 * and how it is saved elsewhere. The file Info.lua stands for the whole plug-in in each test.
 */
#include "SelvoApp/LightroomPlugin.h"

#include "ModelSupport/HandoffCard.h"
#include "support/TempDir.h"

#include <QTest>

#include <stdexcept>

namespace LightroomPlugin = SelvoApp::LightroomPlugin;
using ModelSupport::filesBelow;

class LightroomPluginTest : public QObject {
    Q_OBJECT
private slots:
    // Beside the binary in the build tree; in <prefix>/share/lumivex-selvo once installed under <prefix>/bin.
    void foundFromTheBinarysFolder() {
        TestSupport::TempDir tree;
        const auto build = tree / "build/src/LumivexSelvo";
        const auto prefix = tree / "usr";
        tree.write("build/src/LumivexSelvo/LumivexSelvo.lrplugin/Info.lua", "");
        tree.write("usr/share/lumivex-selvo/LumivexSelvo.lrplugin/Info.lua", "");
        // Only folders are needed here: the search starts from the folder of the binary and no
        // binary is looked for.
        std::filesystem::create_directories(prefix / "bin");
        std::filesystem::create_directories(tree / "elsewhere/bin");
        QCOMPARE(LightroomPlugin::findFrom(build), std::optional(build / "LumivexSelvo.lrplugin"));
        QCOMPARE(LightroomPlugin::findFrom(prefix / "bin"),
                 std::optional(prefix / "share/lumivex-selvo/LumivexSelvo.lrplugin"));
        // This bin folder has no share folder beside it, so nothing is found.
        QCOMPARE(LightroomPlugin::findFrom(tree / "elsewhere/bin"), std::nullopt);
    }

    void aPlaceInsideThePluginIsRefused() {
        TestSupport::TempDir dir;
        const auto plugin = dir.write("LumivexSelvo.lrplugin/Info.lua", "return {}").parent_path();
        // Copying a folder into itself would make the copy part of its own source, so it is
        // refused before anything is written.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, LightroomPlugin::save(plugin, plugin / "Copy.lrplugin"));
        QCOMPARE(filesBelow(plugin), (std::set<std::string>{"Info.lua"}));
        LightroomPlugin::save(plugin, dir / "Saved.lrplugin");
        QCOMPARE(filesBelow(dir / "Saved.lrplugin"), (std::set<std::string>{"Info.lua"}));
        // The two files are the plug-in's own Info.lua and the saved one.
        QVERIFY2(filesBelow(dir.path()).size() == 2, "no staging folder is left");
    }
};

QTEST_GUILESS_MAIN(LightroomPluginTest)
#include "LightroomPluginTest.moc"
