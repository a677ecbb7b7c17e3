/*
 * Keeps one secret per service name in the desktop keyring through libsecret's blocking calls.
 * Each of lookup, store and clear opens the Secret Service anew and finds its item by the same
 * pair, the schema and a one-entry attribute table made from the service name. GLib reports
 * failures through a GError, which fail() turns into a KeyringError of the fitting kind. The small
 * deleter types let unique_ptr release GLib objects when such an exception leaves a function.
 */
#include "SelvoKit/Keyring.h"

#include <libsecret/secret.h>

#include <memory>

namespace SelvoKit::Keyring {
namespace {

// Built on the first call and kept for the life of the process, so the pointer handed to libsecret
// stays valid. The value initialisation matters: the attributes after "service" stay null, which
// ends the list.
const SecretSchema* schema() {
    static const SecretSchema itemSchema = [] {
        SecretSchema made{};
        made.name = "com.orvessa.selvo.Secret";
        // Without flags the schema name takes part in the matching too, so items stored under
        // another name would no longer be found.
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &itemSchema;
}

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using Error = std::unique_ptr<GError, ErrorFree>;

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Service = std::unique_ptr<SecretService, ObjectUnref>;

struct TableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, TableUnref>;

// Tells an unreachable keyring from one that answered with a refusal. Input and output errors
// count as unreachable except a cancellation; of the bus errors only those count that mean the
// service is absent, failed to start or did not answer. An access denied error, for instance,
// gives false.
bool meansNoKeyring(const GError& error) {
    if (error.domain == G_IO_ERROR) return error.code != G_IO_ERROR_CANCELLED;
    if (error.domain != G_DBUS_ERROR) return false;
    switch (error.code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_REPLY:
    case G_DBUS_ERROR_SPAWN_FAILED:
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_DISCONNECTED:
    case G_DBUS_ERROR_NO_SERVER:
        return true;
    default:
        return false;
    }
}

// Takes ownership of the error, which is freed as the exception leaves. A null error is allowed
// and becomes a refusal with a fixed text.
[[noreturn]] void fail(GError* raw) {
    const Error error(raw);
    if (!error) throw KeyringError(KeyringError::Kind::refused, "The keyring gave no reason.");
    // Takes the D-Bus error name off the front of the message, which is shown to the user. Domain
    // and code stay as they are for the test below.
    if (g_dbus_error_is_remote_error(error.get())) g_dbus_error_strip_remote_error(error.get());
    const std::string message = error->message ? error->message : "";
    if (meansNoKeyring(*error)) throw KeyringError(KeyringError::Kind::unavailable, "No keyring is available: " + message);
    throw KeyringError(KeyringError::Kind::refused, message);
}

// The Secret Service on the session bus, opened for one call. The bus connection is told not to end the
// process when the bus goes away.
Service open() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        const Error owned(error);
        // Without a session bus no keyring can be reached whatever the cause, so this does not go
        // through meansNoKeyring().
        throw KeyringError(KeyringError::Kind::unavailable,
                           std::string("No keyring is available: ") + (owned && owned->message ? owned->message : ""));
    }
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    g_object_unref(bus);
    Service service(secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, nullptr, &error));
    if (!service) fail(error);
    return service;
}

Attributes attributes(const std::string& service) {
    // The table frees its keys and values with g_free, so both strings must be copies made by
    // GLib.
    Attributes table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    g_hash_table_insert(table.get(), g_strdup("service"), g_strdup(service.c_str()));
    return table;
}

} // namespace

std::optional<std::string> lookup(const std::string& service) {
    const Service keyring = open();
    GError* error = nullptr;
    // The temporary attribute table lives until the end of this full expression, thus for the
    // whole blocking call.
    SecretValue* value = secret_service_lookup_sync(keyring.get(), schema(), attributes(service).get(), nullptr, &error);
    if (error) fail(error);
    // No value and no error means that no item matched.
    if (!value) return std::nullopt;
    const gchar* text = secret_value_get_text(value); // null unless valid UTF-8
    // The text belongs to the value, so it is copied before the value is released.
    std::optional<std::string> secret = text ? std::optional<std::string>(text) : std::nullopt;
    secret_value_unref(value);
    return secret;
}

void store(const std::string& service, const std::string& label, const std::string& secret) {
    const Service keyring = open();
    SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
    GError* error = nullptr;
    const gboolean stored = secret_service_store_sync(keyring.get(), schema(), attributes(service).get(),
                                                      SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr, &error);
    // Released before the result is looked at, because fail() throws.
    secret_value_unref(value);
    if (!stored) fail(error);
}

void clear(const std::string& service) {
    const Service keyring = open();
    GError* error = nullptr;
    secret_service_clear_sync(keyring.get(), schema(), attributes(service).get(), nullptr, &error);
    // The returned flag is not used: it is also false when no item matched, which is no failure
    // here. Only an error counts.
    if (error) fail(error);
}

} // namespace SelvoKit::Keyring
