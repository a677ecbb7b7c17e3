/*
 * Starts a private D-Bus session with its own keyring daemon and points this process at it through
 * DBUS_SESSION_BUS_ADDRESS. The constructor spawns a shell script under dbus-run-session and reads
 * two lines from it, the bus address and then "ready", before it touches the environment. A pipe
 * to the script's standard input keeps the session alive; closing it ends the session. Failures
 * are stored as text, kept apart for the bus and the keyring.
 */
#include "support/PrivateKeyring.h"

#include "support/Program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <vector>

extern char** environ;

namespace TestSupport {
namespace {

// A bus with no service activation, so nothing but the daemon started here can answer for the keyring.
constexpr const char* busConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Run inside the session with the home folder as $1: prints the bus address, starts the keyring, waits until
// its login collection is there and unlocked, prints "ready", then waits for standard input to close.
constexpr const char* sessionScript = R"(
echo "$DBUS_SESSION_BUS_ADDRESS"
export HOME="$1" XDG_DATA_HOME="$1/data" XDG_CONFIG_HOME="$1/config" XDG_CACHE_HOME="$1/cache" XDG_RUNTIME_DIR="$1/run"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
printf test | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring=$!
tries=0
until dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets/collection/login \
      org.freedesktop.DBus.Properties.Get string:org.freedesktop.Secret.Collection string:Locked 2>/dev/null |
      grep -q "boolean false"; do
  tries=$((tries + 1))
  if [ $tries -gt 200 ] || ! kill -0 $keyring 2>/dev/null; then echo "the keyring daemon did not start" >&2; exit 1; fi
  sleep 0.05
done
echo ready
cat >/dev/null
kill $keyring
wait $keyring
)";

// Reads byte by byte so that nothing of the next line is consumed and lost between calls. On
// timeout, error or end of input it returns what it has, perhaps an empty string. The timeout
// covers the wait for each byte, not the whole line.
std::string readLine(int fd, int timeoutMilliseconds) {
    std::string line;
    char c;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, timeoutMilliseconds) <= 0) return line;
        if (read(fd, &c, 1) != 1 || c == '\n') return line;
        line += c;
    }
}

} // namespace

PrivateKeyring::PrivateKeyring(const std::filesystem::path& home) {
    if (!hasProgram("dbus-run-session")) {
        busFailure_ = "dbus-run-session is not installed";
        return;
    }
    for (const char* program : {"dbus-send", "gnome-keyring-daemon"}) {
        if (!hasProgram(program)) {
            keyringFailure_ = std::string(program) + " is not installed";
            return;
        }
    }
    std::filesystem::create_directories(home);
    const auto config = home / "session.conf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the bus reads it.
    std::ofstream(config) << busConfig;

    int toChild[2], fromChild[2];
    // Close-on-exec keeps the child from inheriting this process's ends. If it held the writing
    // end of its own input, its cat would not see the end of input and the session would not stop.
    if (pipe2(toChild, O_CLOEXEC) != 0) {
        keyringFailure_ = "no pipe to the session";
        return;
    }
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        keyringFailure_ = "no pipe from the session";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates on descriptors 0 and 1 do not carry the close-on-exec flag, so they survive
    // into the new program.
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    // After the script text, "sh" becomes $0 and the home folder $1.
    const std::vector<std::string> arguments{"dbus-run-session", "--config-file=" + config.string(), "--", "sh", "-c",
                                             sessionScript, "sh", home.string()};
    std::vector<char*> argv;
    // These pointers lead into the strings of arguments, which must stay unchanged until the
    // spawn.
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies. Keeping the writing end of fromChild open here would hide the
    // child's early exit, and readLine would wait out its timeout.
    close(toChild[0]);
    close(fromChild[1]);
    if (spawned != 0) {
        close(toChild[1]);
        close(fromChild[0]);
        busFailure_ = "dbus-run-session could not be started";
        return;
    }
    pid = child;
    input = toChild[1];
    const std::string address = readLine(fromChild[0], 10000);
    const bool ready = !address.empty() && readLine(fromChild[0], 20000) == "ready";
    close(fromChild[0]);
    if (!ready) {
        // The child is ended and reaped first; whether an address had arrived then tells a missing
        // bus from a keyring that did not come up.
        stop();
        if (address.empty()) {
            busFailure_ = "dbus-run-session started no bus";
        } else {
            keyringFailure_ = "gnome-keyring-daemon did not start on the bus";
        }
        return;
    }
    // Without an earlier value previousAddress stays empty, and the destructor removes the
    // variable instead of restoring it.
    if (const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS")) previousAddress = previous;
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

PrivateKeyring::~PrivateKeyring() {
    if (!running()) return;
    stop();
    if (previousAddress) {
        setenv("DBUS_SESSION_BUS_ADDRESS", previousAddress->c_str(), 1);
    } else {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
}

void PrivateKeyring::stop() {
    // End of input lets the script's cat finish; the script then kills the daemon and waits for
    // it, and dbus-run-session exits. Waiting for the child before this close would block.
    close(input);
    input = -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    pid = -1;
}

} // namespace TestSupport
