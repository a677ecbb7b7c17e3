/*
 * Checks the settings store mostly by a round trip: one store writes to a file in a temporary
 * folder, and a second one built on the same file reads the values back. The other tests cover
 * command line arguments, the reading of values as true or false, damaged files, a save that fails
 * and the default path. A result of set that tests as true means the save failed, so success is
 * checked by negation.
 */
#include "SelvoApp/UserDefaults.h"

#include "support/TempDir.h"

#include <QTest>

#include <cstdlib>
#include <fstream>
#include <iterator>

using SelvoApp::DefaultsValue;
using SelvoApp::UserDefaults;

namespace {

// Reads the raw bytes, without newline translation. A file that can't be opened gives an empty
// text, which then fails the comparison.
std::string contents(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

} // namespace

class UserDefaultsTest : public QObject {
    Q_OBJECT

private slots:
    void valuesKeepTheirTypesAcrossAReload() {
        TestSupport::TempDir folder;
        const auto file = folder / "config/Lumivex Selvo/defaults.json";
        // Values that a loose format would mix up: false and "false", 1.0 and 1, bytes that are
        // not valid text, nested and empty lists. A double would turn the large integer into
        // -9007199254740992.
        const DefaultsValue values[] = {
            false,
            true,
            std::int64_t(-9007199254740993), // not representable as a double
            0.1,
            1.0,
            "false",
            "",
            DefaultsValue::Data{0, 255, 'a'},
            DefaultsValue::List{"a", 2, DefaultsValue::List{}},
            DefaultsValue::List{DefaultsValue::Dictionary{{"path", "/media/card"},
                                                          {"bookmark", DefaultsValue::Data{1, 2, 3}}}},
        };
        {
            // This store is gone before the next one is built, so what is read back comes from the
            // file.
            UserDefaults defaults(file, {});
            for (std::size_t i = 0; i < std::size(values); ++i)
                QVERIFY(!defaults.set("Key" + std::to_string(i), values[i]));
        }
        UserDefaults reloaded(file, {});
        for (std::size_t i = 0; i < std::size(values); ++i) {
            const auto value = reloaded.object("Key" + std::to_string(i));
            QVERIFY2(value.has_value(), std::to_string(i).c_str());
            QVERIFY2(*value == values[i], std::to_string(i).c_str());
        }
        // boolean() gives an optional. Key0 holds false, so this checks that a boolean is there,
        // not that it is true.
        QVERIFY(reloaded.object("Key0")->boolean());
        QVERIFY(!reloaded.object("Key5")->boolean()); // the text "false" stays a text
        QVERIFY(!reloaded.object("Key4")->integer()); // 1.0 stays a real
    }

    void removeAndOverwriteAreSaved() {
        TestSupport::TempDir folder;
        const auto file = folder / "defaults.json";
        {
            UserDefaults defaults(file, {});
            defaults.set("A", 1);
            defaults.set("B", 2);
            // Overwriting also changes the type, from integer to text. Removing a key that was
            // never set, two lines down, must leave the rest alone.
            defaults.set("A", "one");
            defaults.remove("B");
            defaults.remove("Missing");
        }
        UserDefaults reloaded(file, {});
        QCOMPARE(reloaded.text("A"), std::optional<std::string>("one"));
        QVERIFY(!reloaded.object("B"));
    }

    void argumentsOverrideStoredValuesAsTexts() {
        // After the program name, a dashed name takes the next entry as its value. "stray" has no
        // dash and is skipped without shifting the later pairs; "-Trailing" has nothing after it
        // and is dropped.
        UserDefaults defaults({"LumivexSelvo", "-LXOpenFolder", "/media/card/DCIM", "stray", "-AutoAdvance", "NO",
                               "-LXDemoRatings", "YES", "-Trailing"});
        defaults.set("AutoAdvance", true);
        defaults.set("Stored", true);
        QCOMPARE(defaults.text("LXOpenFolder"), std::optional<std::string>("/media/card/DCIM"));
        QVERIFY(defaults.object("AutoAdvance")->text()); // the command line wins, as text
        QVERIFY(!defaults.boolean("AutoAdvance"));
        QVERIFY(defaults.boolean("LXDemoRatings"));
        QVERIFY(!defaults.object("Trailing"));
        QVERIFY(!defaults.object("stray"));
        QVERIFY(defaults.argument("LXDemoRatings"));
        // argument looks at the command line alone, so a key that is merely stored is absent here
        // although boolean finds it.
        QVERIFY(!defaults.argument("Stored"));
        QVERIFY(defaults.boolean("Stored"));
    }

    void booleanReading() {
        // Numbers read as true unless they are zero. Texts ignore case, and " -2x" counts as true
        // by its leading number despite the space, the sign and the trailing letter. A lone "y" is
        // false, and so are data and lists, whatever they hold.
        const struct {
            DefaultsValue value;
            bool readsTrue;
        } cases[] = {
            {true, true},    {false, false},   {0, false},       {7, true},      {0.0, false},
            {0.5, true},     {"YES", true},    {"yes", true},    {"True", true}, {"1", true},
            {" -2x", true},  {"0", false},     {"no", false},    {"", false},    {"y", false},
            {DefaultsValue::Data{1}, false},   {DefaultsValue::List{true}, false},
        };
        for (std::size_t i = 0; i < std::size(cases); ++i)
            QVERIFY2(cases[i].value.readsTrue() == cases[i].readsTrue, std::to_string(i).c_str());
    }

    void aDamagedFileIsSetAsideBeforeItIsReplaced() {
        TestSupport::TempDir folder;
        // Valid JSON with two bad entries: a real that holds text, and a bare number where a typed
        // object belongs. The good entry must still load.
        const std::string damaged = R"({"Good": {"boolean": false}, "Bad": {"real": "x"}, "Worse": 3})";
        const auto file = folder.write("defaults.json", damaged);
        UserDefaults defaults(file, {});
        QCOMPARE(defaults.object("Good"), std::optional<DefaultsValue>(false));
        QVERIFY(!defaults.object("Bad"));
        QVERIFY(!defaults.set("New", 1));
        // The copy holds the original text in full, including the entries that could not be read.
        QCOMPARE(contents(folder / "defaults 2.json"), damaged);
        UserDefaults reloaded(file, {});
        QVERIFY(reloaded.object("Good") && reloaded.object("New"));

        const auto notJSON = folder.write("other.json", "{truncated");
        UserDefaults empty(notJSON, {});
        QVERIFY(!empty.object("Good"));
        empty.set("A", 1);
        QCOMPARE(contents(folder / "other 2.json"), std::string("{truncated"));
    }

    void aFailedSaveIsReportedAndKeepsTheValue() {
        TestSupport::TempDir folder;
        // With a plain file in place of the parent folder, neither the folder nor the settings
        // file can be created, whatever the user's permissions.
        folder.write("blocker", "a file where the folder should be");
        UserDefaults defaults(folder / "blocker/defaults.json", {});
        QVERIFY(defaults.set("A", 1));
        // The value stays readable in memory although it never reached the disk.
        QCOMPARE(defaults.object("A"), std::optional<DefaultsValue>(1));
    }

    void standardFileFollowsXDGConfigHome() {
        const char* saved = std::getenv("XDG_CONFIG_HOME");
        // Copied because changing the environment can invalidate the pointer from getenv.
        // Afterwards the pointer only tells whether the variable was set.
        const std::string restore = saved ? saved : "";
        qputenv("XDG_CONFIG_HOME", "/tmp/config-home");
        QCOMPARE(UserDefaults::standardFile(), std::filesystem::path("/tmp/config-home/Lumivex Selvo/defaults.json"));
        // A relative path is ignored, and the default under the home folder applies.
        qputenv("XDG_CONFIG_HOME", "relative/config");
        QCOMPARE(UserDefaults::standardFile(),
                 std::filesystem::path(qEnvironmentVariable("HOME").toStdString()) / ".config/Lumivex Selvo/defaults.json");
        // An unset variable is unset again rather than left empty, which keeps the two states
        // apart.
        if (saved) qputenv("XDG_CONFIG_HOME", restore.c_str()); else qunsetenv("XDG_CONFIG_HOME");
    }
};

QTEST_GUILESS_MAIN(UserDefaultsTest)
#include "UserDefaultsTest.moc"
