// Starts the real application in a virtual X server on a generated folder, types rating keys into its window
// and reads the folder's catalog file back from disk.
#include "SelvoKit/Catalog.h"

#include "support/Program.h"
#include "support/TempDir.h"

#include <nlohmann/json.hpp>

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <fstream>

namespace {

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

} // namespace

class CullingEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void ratingKeysTypedIntoTheWindowReachTheCatalogFile() {
        if (!TestSupport::hasProgram("Xvfb") || !TestSupport::hasProgram("xdotool"))
            QSKIP("needs Xvfb and xdotool (scripts/install-deps.sh installs both)");
        TestSupport::TempDir home;
        const auto shoot = home / "Shoot";
        std::filesystem::create_directories(shoot);
        writePhoto(shoot / "A.jpg", Qt::red);
        writePhoto(shoot / "B.jpg", Qt::green);
        writePhoto(shoot / "C.jpg", Qt::blue);

        VirtualDisplay display;
        QVERIFY2(!display.name.isEmpty(), "the virtual X server did not start");

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display.name);
        environment.remove("QT_QPA_PLATFORM");
        // X11 libraries read strings in ways the sanitizers' strict checks reject; the application's own code
        // is checked by the other tests.
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        environment.insert("HOME", QString::fromStdString(home.path().string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString((home / "data").string()));
        QProcess application;
        application.setProcessEnvironment(environment);
        application.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        application.start(SELVO_APPLICATION, {"-LXOpenFolder", QString::fromStdString(shoot.string())});
        QVERIFY(application.waitForStarted(10000));

        const auto xdotool = [&](std::vector<std::string> arguments) {
            arguments.insert(arguments.begin(), {"env", "DISPLAY=" + display.name.toStdString(), "xdotool"});
            return TestSupport::runProgram(arguments);
        };
        // The title names the folder once its photos are listed.
        std::string window;
        QElapsedTimer waited;
        waited.start();
        while (window.empty() && waited.elapsed() < 60000) {
            const auto found = xdotool({"search", "--onlyvisible", "--name", "^Shoot .* 3 of 3 photos$"});
            if (found.exitCode == 0) window = found.output.substr(0, found.output.find('\n'));
            else QTest::qWait(250);
        }
        QVERIFY2(!window.empty(), "the browser window did not show the folder");
        QCOMPARE(xdotool({"windowfocus", "--sync", window}).exitCode, 0);
        // A gets 5 stars and the selection moves on; B is picked; C is rejected.
        QCOMPARE(xdotool({"key", "--delay", "150", "5", "p", "x"}).exitCode, 0);

        const auto file = home / "data" / "Lumivex Selvo" / "Catalogs" / (SelvoKit::Catalog::key(shoot) + ".json");
        nlohmann::json ratings;
        waited.restart();
        while (waited.elapsed() < 20000) {
            if (const auto json = readJSON(file); json && json->contains("ratings") && (*json)["ratings"].size() == 3) {
                ratings = (*json)["ratings"];
                break;
            }
            QTest::qWait(200);
        }
        application.terminate();
        application.waitForFinished(10000);
        QVERIFY2(ratings.size() == 3, "the catalog did not receive three ratings");
        QCOMPARE(ratings["A"]["stars"].get<int>(), 5);
        QCOMPARE(ratings["B"]["flag"].get<std::string>(), std::string("pick"));
        QCOMPARE(ratings["C"]["flag"].get<std::string>(), std::string("reject"));
    }
};

QTEST_GUILESS_MAIN(CullingEndToEndTest)
#include "CullingEndToEndTest.moc"
