/*
 * Checks which bundles count as configured for updates and how AppUpdater passes on the state of
 * its controller. The table-driven test hands made-up bundles to isConfigured, while the others
 * construct an updater, two of them with a factory that would supply a FakeController. A change of
 * the controller's flag is expected to reach the updater through the event loop, so processEvents
 * has to run before a new value shows.
 */
#include "Updates/AppUpdater.h"

#include <QSignalSpy>
#include <QTest>

using namespace Updates;

namespace {

const QString validKey = "q2l0ZSBrZXk=";

// An invalid QVariant leaves its entry out of the map, while a valid one is stored even when its
// string is empty. QVariant() therefore tests a missing key, and QVariant("") a key that is
// present but empty.
Bundle bundle(const QString& path, const QVariant& feed, const QVariant& key) {
    QVariantMap info;
    if (feed.isValid()) info[Bundle::feedKey] = feed;
    if (key.isValid()) info[Bundle::publicKeyKey] = key;
    return {path, info};
}

class FakeController final : public UpdateController {
public:
    explicit FakeController(bool initial) : value(initial) {}
    bool canCheckForUpdates() const override { return value; }
    void observeCanCheck(std::function<void(bool)> callback) override { observer = std::move(callback); }
    void checkForUpdates() override { ++checks; }

    // An observer must be registered first, since calling an empty std::function throws. The value
    // is set before the call, so an observer that asks canCheckForUpdates gets the new state.
    void change(bool to) {
        value = to;
        observer(to);
    }

    bool value;
    std::function<void(bool)> observer;
    int checks = 0;
};

} // namespace

class AppUpdaterTest : public QObject {
    Q_OBJECT
private slots:
    void configurationFollowsTheBundle_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("feed");
        QTest::addColumn<QVariant>("key");
        QTest::addColumn<bool>("configured");
        const QVariant https("https://updates.example.com/feed.xml");
        // The rows below each spoil one thing in this one, so a failing row points to a single
        // condition.
        QTest::newRow("complete") << "/Applications/Selvo.app" << https << QVariant(validKey) << true;
        QTest::newRow("http feed") << "/Applications/Selvo.app" << QVariant("http://updates.example.com/feed.xml")
                                   << QVariant(validKey) << false;
        // QUrl lowercases the scheme it parses, so a check on the parsed scheme alone would accept
        // this feed.
        QTest::newRow("scheme in capitals") << "/Applications/Selvo.app"
                                            << QVariant("HTTPS://updates.example.com/feed.xml") << QVariant(validKey)
                                            << false;
        QTest::newRow("feed not a URL") << "/Applications/Selvo.app" << QVariant("https://exa mple.com/%zz")
                                        << QVariant(validKey) << false;
        QTest::newRow("no feed") << "/Applications/Selvo.app" << QVariant() << QVariant(validKey) << false;
        QTest::newRow("feed of another type") << "/Applications/Selvo.app" << QVariant(42) << QVariant(validKey)
                                              << false;
        QTest::newRow("empty key") << "/Applications/Selvo.app" << https << QVariant("") << false;
        QTest::newRow("no key") << "/Applications/Selvo.app" << https << QVariant() << false;
        QTest::newRow("not a bundle") << "/usr/local/bin" << https << QVariant(validKey) << false;
        QTest::newRow("bundle extension in capitals") << "/Applications/Selvo.APP" << https << QVariant(validKey)
                                                      << false;
    }

    void configurationFollowsTheBundle() {
        QFETCH(QString, path);
        QFETCH(QVariant, feed);
        QFETCH(QVariant, key);
        QFETCH(bool, configured);
        QCOMPARE(AppUpdater::isConfigured(bundle(path, feed, key)), configured);
    }

    void runningProgramIsUnconfiguredAndChecksDoNothing() {
        AppUpdater updater(Bundle::main());
        // Lets a queued change arrive, so the false below is not merely a flag still under way.
        QCoreApplication::processEvents();
        QVERIFY(!updater.isConfigured());
        QVERIFY(!updater.canCheckForUpdates());
        updater.checkForUpdates();
        QVERIFY(!updater.canCheckForUpdates());
    }

    void configuredBundleWithoutFrameworkStaysUnconfigured() {
        // Feed and key are acceptable here, but no factory is given, and the updater must still
        // report itself unconfigured.
        AppUpdater updater(bundle("/Applications/Selvo.app", "https://example.com/feed", validKey));
        QVERIFY(!updater.isConfigured());
    }

    void unconfiguredBundleNeverMakesAController() {
        bool made = false;
        AppUpdater updater(bundle("/usr/bin", "https://example.com/feed", validKey), [&] {
            made = true;
            return std::make_unique<FakeController>(true);
        });
        QVERIFY(!made);
        QVERIFY(!updater.isConfigured());
    }

    void configuredFlagArrivesThroughTheEventLoopAndFollowsTheFramework() {
        FakeController* controller = nullptr;
        AppUpdater updater(bundle("/Applications/Selvo.app", "https://example.com/feed", validKey), [&] {
            auto made = std::make_unique<FakeController>(true);
            // Ownership moves out with the return; this plain pointer lets the test drive the fake
            // while the updater holds it.
            controller = made.get();
            return made;
        });
        QVERIFY(updater.isConfigured());
        QVERIFY(!updater.canCheckForUpdates());
        // The spy is attached before the event loop first runs, so it counts both the change to
        // true and the later one to false, which makes the two expected below.
        QSignalSpy changes(&updater, &AppUpdater::canCheckForUpdatesChanged);
        QCoreApplication::processEvents();
        QVERIFY(updater.canCheckForUpdates());
        controller->change(false);
        // The observer has already been told false, yet the old value must stand until events are
        // processed.
        QVERIFY(updater.canCheckForUpdates());
        QCoreApplication::processEvents();
        QVERIFY(!updater.canCheckForUpdates());
        QCOMPARE(changes.size(), 2);
        updater.checkForUpdates();
        QCOMPARE(controller->checks, 1);
    }
};

QTEST_GUILESS_MAIN(AppUpdaterTest)
#include "AppUpdaterTest.moc"
