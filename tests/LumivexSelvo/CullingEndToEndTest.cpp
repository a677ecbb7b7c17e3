// Starts the real application in a virtual X server on a generated folder, types rating keys and moves the mouse
// in its window, and reads the folder's catalog file and the hand-off's sidecars back from disk.
#include "SelvoKit/Catalog.h"

#include "support/Program.h"
#include "support/TempDir.h"

#include <nlohmann/json.hpp>

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <fstream>
#include <sstream>

namespace {

// The longest wait for the application to show, save or end: it only runs out when something is broken. Ending
// waits for the check of every photo under way, which takes seconds in a sanitizer build and far longer on a
// loaded machine.
constexpr int patience = 180'000; // ms

void writePhoto(const std::filesystem::path& file, const QColor& colour) {
    QImage image(900, 600, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(QString::fromStdString(file.string()), "JPEG"));
}

std::optional<nlohmann::json> readJSON(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    const auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return json;
}

// A virtual X server on a free display, ended with the test.
class VirtualDisplay {
public:
    VirtualDisplay() {
        server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1400x1000x24", "-nolisten", "tcp"});
        if (!server.waitForStarted(5000)) return;
        QElapsedTimer waited;
        waited.start();
        while (!server.canReadLine() && waited.elapsed() < 10000) server.waitForReadyRead(200);
        const QString number = QString::fromLatin1(server.readLine()).trimmed();
        if (!number.isEmpty()) name = ":" + number;
    }
    ~VirtualDisplay() {
        server.terminate();
        server.waitForFinished(5000);
    }
    QString name;

private:
    QProcess server;
};

// The application on a virtual display, opened on a shoot of photos of the given colours ("A.jpg", "B.jpg", …),
// each with a RAW twin ("A.NEF", a small TIFF structure with camera tags as exiftool makes it) when asked for.
class RunningApplication {
public:
    // Blocked: a file stands where the catalogs folder belongs, so every save fails until it is unblocked.
    enum class Catalogs { usable, blocked };
    enum class Twins { none, raw };

    explicit RunningApplication(const std::vector<QColor>& colours, Catalogs catalogs = Catalogs::usable,
                                Twins twins = Twins::none)
        : photos(colours.size()) {
        std::filesystem::create_directories(shoot);
        if (catalogs == Catalogs::blocked) home.write(std::filesystem::relative(catalogsFolder, home.path()).string(), "");
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const std::string name(1, char('A' + i));
            writePhoto(shoot / (name + ".jpg"), colours[i]);
            if (twins == Twins::raw) writeRaw(shoot / (name + ".NEF"));
        }
        if (display.name.isEmpty()) return;

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display.name);
        environment.remove("QT_QPA_PLATFORM");
        // X11 libraries read strings in ways the sanitizers' strict checks reject; the application's own code
        // is checked by the other tests.
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        environment.insert("HOME", QString::fromStdString(home.path().string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString((home / "data").string()));
        application.setProcessEnvironment(environment);
        application.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        launch({});
    }

    // Ends the application and starts it again on the same shoot and home, with more launch arguments.
    void restart(const QStringList& arguments) {
        QVERIFY(terminate());
        window.clear();
        launch(arguments);
    }

    ~RunningApplication() {
        application.terminate();
        application.waitForFinished(patience);
    }

    bool started() const { return !window.empty(); }

    // Gives the focus to a window of the application with exactly this title; false when none shows in time.
    bool focus(const std::string& title) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            const auto found = xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"});
            if (found.exitCode == 0) {
                const auto id = found.output.substr(0, found.output.find('\n'));
                return xdotool({"windowfocus", "--sync", id}).exitCode == 0;
            }
            QTest::qWait(250);
        }
        return false;
    }

    std::filesystem::path operator/(const std::string& name) const { return shoot / name; }

    TestSupport::ProgramResult xdotool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"env", "DISPLAY=" + display.name.toStdString(), "xdotool"});
        return TestSupport::runProgram(arguments);
    }

    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> arguments{"key", "--delay", "150"};
        arguments.insert(arguments.end(), names.begin(), names.end());
        QCOMPARE(xdotool(arguments).exitCode, 0);
    }

    // The window's size.
    QSize size() {
        std::istringstream shell(xdotool({"getwindowgeometry", "--shell", window}).output);
        QSize result;
        for (std::string line; std::getline(shell, line);) {
            if (line.rfind("WIDTH=", 0) == 0) result.setWidth(std::stoi(line.substr(6)));
            if (line.rfind("HEIGHT=", 0) == 0) result.setHeight(std::stoi(line.substr(7)));
        }
        return result;
    }

    // Presses the left button at a point of the window, moves by an offset in steps and lets go.
    void drag(QPoint from, QPoint by) {
        const auto to = [&](QPoint point) {
            QCOMPARE(xdotool({"mousemove", "--window", window, std::to_string(point.x()), std::to_string(point.y())})
                         .exitCode,
                     0);
            QTest::qWait(50);
        };
        to(from);
        QCOMPARE(xdotool({"mousedown", "1"}).exitCode, 0);
        for (int step = 1; step <= 5; ++step) to(from + by * step / 5);
        QCOMPARE(xdotool({"mouseup", "1"}).exitCode, 0);
        QTest::qWait(150);
    }

    void doubleClick(QPoint at) {
        QCOMPARE(xdotool({"mousemove", "--window", window, std::to_string(at.x()), std::to_string(at.y())}).exitCode, 0);
        QCOMPARE(xdotool({"click", "--repeat", "2", "--delay", "80", "1"}).exitCode, 0);
        QTest::qWait(600); // the full-resolution picture is decoded meanwhile
    }

    void unblockCatalogs() {
        std::filesystem::remove(catalogsFolder);
        std::filesystem::create_directory(catalogsFolder);
    }

    // Sends SIGTERM; true when the application then ended of itself with status 0.
    bool terminate() {
        application.terminate();
        return application.waitForFinished(patience) && application.exitStatus() == QProcess::NormalExit &&
               application.exitCode() == 0;
    }

    // The catalog's ratings once it holds `count` of them, or what it holds when patience runs out.
    nlohmann::json ratings(std::size_t count) {
        const auto file = catalogsFolder / (SelvoKit::Catalog::key(shoot) + ".json");
        nlohmann::json read = nlohmann::json::object();
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < patience) {
            if (const auto json = readJSON(file); json && json->contains("ratings")) read = (*json)["ratings"];
            if (read.size() == count) break;
            QTest::qWait(200);
        }
        return read;
    }

private:
    void launch(const QStringList& arguments) {
        application.start(SELVO_APPLICATION, QStringList{"-LXOpenFolder", QString::fromStdString(shoot.string())} + arguments);
        if (!application.waitForStarted(10000)) return;

        // The title names the folder once its photos are listed.
        const std::string title =
            "^Shoot .* " + std::to_string(photos) + " of " + std::to_string(photos) + " photos$";
        QElapsedTimer waited;
        waited.start();
        while (window.empty() && waited.elapsed() < 60000) {
            const auto found = xdotool({"search", "--onlyvisible", "--name", title});
            if (found.exitCode == 0) window = found.output.substr(0, found.output.find('\n'));
            else QTest::qWait(250);
        }
        if (!window.empty()) xdotool({"windowfocus", "--sync", window});
    }

    static void writeRaw(const std::filesystem::path& file) {
        auto made = file;
        made.replace_extension(".exif"); // exiftool makes new files only of its own kinds
        const auto written = TestSupport::runProgram(
            {"exiftool", "-q", "-o", made.string(), "-Make=Nikon", "-Model=NIKON Z 6", "-DateTimeOriginal=2024:05:18 16:42:07"});
        QCOMPARE(written.exitCode, 0);
        std::filesystem::rename(made, file);
    }

    std::size_t photos;
    TestSupport::TempDir home;
    const std::filesystem::path shoot = home / "Shoot";
    const std::filesystem::path catalogsFolder = home / "data" / "Lumivex Selvo" / "Catalogs";
    VirtualDisplay display;
    QProcess application;
    std::string window;
};

} // namespace

class CullingEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        if (!TestSupport::hasProgram("Xvfb") || !TestSupport::hasProgram("xdotool"))
            QSKIP("needs Xvfb and xdotool (scripts/install-deps.sh installs both)");
    }

    void ratingKeysTypedIntoTheWindowReachTheCatalogFile() {
        RunningApplication app({Qt::red, Qt::green, Qt::blue});
        QVERIFY2(app.started(), "the browser window did not show the folder");
        // A gets 5 stars and the selection moves on; B is picked; C is rejected.
        app.keys({"5", "p", "x"});
        const auto ratings = app.ratings(3);
        QVERIFY2(ratings.size() == 3, "the catalog did not receive three ratings");
        QCOMPARE(ratings["A"]["stars"].get<int>(), 5);
        QCOMPARE(ratings["B"]["flag"].get<std::string>(), std::string("pick"));
        QCOMPARE(ratings["C"]["flag"].get<std::string>(), std::string("reject"));
        QVERIFY(app.terminate());
    }

    void aRatingThatCouldNotBeSavedIsWrittenWhenTheApplicationIsTerminated() {
        RunningApplication app({Qt::red}, RunningApplication::Catalogs::blocked);
        QVERIFY2(app.started(), "the browser window did not show the folder");
        app.keys({"p"});
        QTest::qWait(1500); // the pick's save fails meanwhile
        app.unblockCatalogs();
        QVERIFY(app.terminate());
        const auto ratings = app.ratings(1);
        QVERIFY2(ratings.size() == 1, "the pick was not saved when the application ended");
        QCOMPARE(ratings["A"]["flag"].get<std::string>(), std::string("pick"));
    }

    void keysStillRateAfterTheMouseWasUsedInTheZoomView() {
        RunningApplication app({Qt::red, Qt::green, Qt::blue, Qt::yellow});
        QVERIFY2(app.started(), "the browser window did not show the folder");
        const QSize window = app.size();
        // The photo area: left of the inspector, above the filmstrip and the status bar.
        const QPoint photo((window.width() - 271) / 2, (window.height() - 130) / 2);
        const QPoint navigator(window.width() - 271 - 14 - 96, window.height() - 130 - 14 - 71);

        app.keys({"Return", "z"}); // A alone, at 100 %
        QTest::qWait(600);
        app.drag(photo, {-120, -80}); // the picture is panned
        app.keys({"Escape", "5"});    // A gets 5 stars and the selection moves to B

        app.doubleClick(photo); // B at 100 % on the clicked point
        app.doubleClick(photo); // and out again
        app.keys({"p"});        // B is picked

        app.keys({"space"});
        QTest::qWait(600);
        app.drag(navigator, {30, 20}); // the navigator moves the zoom view
        app.keys({"Escape", "x", "Right", "3"}); // C rejected; D given 3 stars

        const auto ratings = app.ratings(4);
        QVERIFY2(ratings.size() == 4, qPrintable(QString::fromStdString("the catalog holds " + ratings.dump())));
        QCOMPARE(ratings["A"]["stars"].get<int>(), 5);
        QCOMPARE(ratings["B"]["flag"].get<std::string>(), std::string("pick"));
        QCOMPARE(ratings["C"]["flag"].get<std::string>(), std::string("reject"));
        QCOMPARE(ratings["D"]["stars"].get<int>(), 3);
    }

    // Culled with keys, handed off from the sheet the launch key opens with Return: the sidecars beside the RAW
    // files read as exiftool reads them, and the flags file is there.
    void returnInTheHandOffSheetWritesSidecarsThatEditorsRead() {
        if (!TestSupport::hasProgram("exiftool")) QSKIP("needs exiftool (scripts/install-deps.sh installs it)");
        RunningApplication app({Qt::red, Qt::green, Qt::blue}, RunningApplication::Catalogs::usable,
                               RunningApplication::Twins::raw);
        QVERIFY2(app.started(), "the browser window did not show the folder");
        app.keys({"5", "p", "x"}); // A gets 5 stars; B is picked; C is rejected
        QVERIFY2(app.ratings(3).size() == 3, "the catalog did not receive three ratings");

        app.restart({"-LXShowHandoff", "YES"});
        QVERIFY2(app.started(), "the browser window did not show the folder again");
        QVERIFY2(app.focus("Hand Off"), "the hand-off sheet did not show");
        app.keys({"Return"});

        const auto flags = app / ".lumivex-selvo-flags.txt";
        QElapsedTimer waited;
        waited.start();
        while (!std::filesystem::exists(flags) && waited.elapsed() < 20000) QTest::qWait(200);
        QVERIFY2(std::filesystem::exists(flags), "the flags file was not written");
        const auto read = TestSupport::runProgram({"exiftool", "-j", "-XMP-xmp:Rating", "-XMP-dc:Subject",
                                                   (app / "A.xmp").string(), (app / "B.xmp").string(),
                                                   (app / "C.xmp").string()});
        QCOMPARE(read.exitCode, 0);
        const auto sidecars = nlohmann::json::parse(read.output);
        QCOMPARE(sidecars.size(), std::size_t(3));
        QCOMPARE(sidecars[0]["Rating"].get<int>(), 5);
        QCOMPARE(sidecars[1]["Subject"].get<std::string>(), std::string("Selvo Pick"));
        QCOMPARE(sidecars[2]["Subject"].get<std::string>(), std::string("Selvo Reject"));
        QVERIFY(app.terminate());
    }
};

QTEST_GUILESS_MAIN(CullingEndToEndTest)
#include "CullingEndToEndTest.moc"
