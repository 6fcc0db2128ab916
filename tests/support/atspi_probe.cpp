// A screen reader's view of a running program, for the tests: lists the
// accessible tree of the application with the given process id, or does an
// action on one of its objects, through AT-SPI (the accessibility bus of the
// session bus). The tests run it as a process of its own, so that the program's
// event loop answers it while the test waits.
//
//   atspi_probe PID tree
//       one line per object: depth, role, name, states, actions,
//       description, value; tab-separated
//   atspi_probe PID do ROLE NAME ACTION
//       does ACTION on the first showing object of that role and name
//   atspi_probe 0 address
//       prints the accessibility bus's address, as the session bus's
//       launcher gives it, once the registry is on that bus
#include <atspi/atspi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Text(gchar* s) {
    std::string out = s ? s : "";
    g_free(s);
    for (char& c : out)
        if (c == '\t' || c == '\n') c = ' ';
    return out;
}

std::string States(AtspiAccessible* object) {
    AtspiStateSet* set = atspi_accessible_get_state_set(object);
    std::string out;
    const std::pair<AtspiStateType, const char*> names[] = {
        {ATSPI_STATE_ENABLED, "enabled"},     {ATSPI_STATE_SENSITIVE, "sensitive"},
        {ATSPI_STATE_FOCUSABLE, "focusable"}, {ATSPI_STATE_FOCUSED, "focused"},
        {ATSPI_STATE_CHECKABLE, "checkable"}, {ATSPI_STATE_CHECKED, "checked"},
        {ATSPI_STATE_PRESSED, "pressed"},     {ATSPI_STATE_SHOWING, "showing"},
        {ATSPI_STATE_VISIBLE, "visible"},
    };
    for (const auto& [state, name] : names) {
        if (!atspi_state_set_contains(set, state)) continue;
        if (!out.empty()) out += ',';
        out += name;
    }
    g_object_unref(set);
    return out;
}

std::string Actions(AtspiAccessible* object) {
    AtspiAction* action = atspi_accessible_get_action_iface(object);
    if (!action) return {};
    std::string out;
    const gint count = atspi_action_get_n_actions(action, nullptr);
    for (gint i = 0; i < count; ++i) {
        if (!out.empty()) out += ',';
        out += Text(atspi_action_get_action_name(action, i, nullptr));
    }
    g_object_unref(action);
    return out;
}

std::string Value(AtspiAccessible* object) {
    AtspiValue* value = atspi_accessible_get_value_iface(object);
    if (!value) return {};
    char text[96];
    std::snprintf(text, sizeof text, "%g [%g..%g]", atspi_value_get_current_value(value, nullptr),
                  atspi_value_get_minimum_value(value, nullptr), atspi_value_get_maximum_value(value, nullptr));
    g_object_unref(value);
    return text;
}

void List(AtspiAccessible* object, int depth) {
    std::printf("%d\t%s\t%s\t%s\t%s\t%s\t%s\n", depth, Text(atspi_accessible_get_role_name(object, nullptr)).c_str(),
                Text(atspi_accessible_get_name(object, nullptr)).c_str(), States(object).c_str(),
                Actions(object).c_str(), Text(atspi_accessible_get_description(object, nullptr)).c_str(),
                Value(object).c_str());
    const gint count = atspi_accessible_get_child_count(object, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, nullptr);
        if (!child) continue;
        List(child, depth + 1);
        g_object_unref(child);
    }
}

AtspiAccessible* Find(AtspiAccessible* object, const std::string& role, const std::string& name) {
    if (Text(atspi_accessible_get_role_name(object, nullptr)) == role &&
        Text(atspi_accessible_get_name(object, nullptr)) == name && States(object).find("showing") != std::string::npos)
        return static_cast<AtspiAccessible*>(g_object_ref(object));
    const gint count = atspi_accessible_get_child_count(object, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, nullptr);
        if (!child) continue;
        AtspiAccessible* found = Find(child, role, name);
        g_object_unref(child);
        if (found) return found;
    }
    return nullptr;
}

AtspiAccessible* Application(guint pid) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    const gint count = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (app && atspi_accessible_get_process_id(app, nullptr) == pid) {
            g_object_unref(desktop);
            return app;
        }
        if (app) g_object_unref(app);
    }
    g_object_unref(desktop);
    return nullptr;
}

// Asks the launcher on the session bus where the accessibility bus is, and
// starts the registry there.
int PrintAddress() {
    DBusConnection* session = dbus_bus_get(DBUS_BUS_SESSION, nullptr);
    if (!session) return 1;
    DBusMessage* call = dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(session, call, 5000, nullptr);
    dbus_message_unref(call);
    const char* address = nullptr;
    if (!reply || !dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &address, DBUS_TYPE_INVALID) || !address ||
        !*address)
        return 1;
    DBusConnection* bus = dbus_connection_open_private(address, nullptr);
    const bool registry = bus && dbus_bus_register(bus, nullptr) &&
                          dbus_bus_start_service_by_name(bus, "org.a11y.atspi.Registry", 0, nullptr, nullptr);
    if (bus) {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }
    if (!registry) return 1;
    std::printf("%s\n", address);
    dbus_message_unref(reply);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: atspi_probe PID tree | PID do ROLE NAME ACTION\n");
        return 2;
    }
    if (std::string(argv[2]) == "address") return PrintAddress();
    if (atspi_init() > 1) {
        std::fprintf(stderr, "no accessibility bus\n");
        return 3;
    }
    atspi_set_timeout(10000, 10000);
    const std::string command = argv[2];
    AtspiAccessible* app = Application(static_cast<guint>(std::strtoul(argv[1], nullptr, 10)));
    if (!app) {
        std::fprintf(stderr, "the application is not registered\n");
        return 4;
    }
    if (command == "tree") {
        List(app, 0);
        return 0;
    }
    if (command == "do" && argc == 6) {
        AtspiAccessible* target = Find(app, argv[3], argv[4]);
        if (!target) {
            std::fprintf(stderr, "no showing %s named '%s'\n", argv[3], argv[4]);
            return 5;
        }
        AtspiAction* action = atspi_accessible_get_action_iface(target);
        const gint count = action ? atspi_action_get_n_actions(action, nullptr) : 0;
        for (gint i = 0; i < count; ++i) {
            if (Text(atspi_action_get_action_name(action, i, nullptr)) != argv[5]) continue;
            GError* error = nullptr;
            const gboolean done = atspi_action_do_action(action, i, &error);
            if (error) std::fprintf(stderr, "%s\n", error->message);
            return done ? 0 : 6;
        }
        std::fprintf(stderr, "no action %s\n", argv[5]);
        return 7;
    }
    std::fprintf(stderr, "unknown command\n");
    return 2;
}
