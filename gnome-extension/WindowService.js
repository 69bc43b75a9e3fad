// The body shared by both extension forms: the frame around it imports Gio, GLib, Meta, Shell
// and the shell's Main its GNOME version's way and calls `new WindowService(extensionPath)`.
//
// Wayland keeps apps from seeing or closing each other's windows. This service lists windows
// and minimises, activates and closes them, so it answers only Lullwick: a caller whose
// process, as the bus daemon reports it, runs one of the executables named in the `callers`
// file beside this one and is neither stopped nor traced.

const BUS_NAME = 'app.lullwick.Shell';
const OBJECT_PATH = '/app/lullwick/Shell';
// Two forms of one interface on one object: Windows1 for the Lullwick releases that know only
// it, Windows2 whose window records also carry the shell's own app for the window. A caller is
// sent the change signals of the form it calls.
const INTERFACES = ['app.lullwick.Shell.Windows1', 'app.lullwick.Shell.Windows2'];
const ERROR_ACCESS_DENIED = 'org.freedesktop.DBus.Error.AccessDenied';
const ERROR_UNKNOWN_WINDOW = 'app.lullwick.Shell.Error.UnknownWindow';
const ERROR_NOT_POSSIBLE = 'app.lullwick.Shell.Error.NotPossible';

// List answers the number of the last change signal with the windows; each Changed signal
// carries the next number, the windows that are new or changed, and the ids of those gone.
//
// Windows1: id, pid, app ID, GTK application ID, sandboxed app ID, title, type, parent,
// skip-taskbar, minimised, focused, closeable. The app ID is the shell's desktop ID for the
// window's app where it has one, else the ID the client gave itself.
// Windows2: the same, then the shell's desktop ID for the window's app alone (without
// ".desktop"; empty where the shell matched the window to no installed app).
const WINDOWS = ['(tissssstbbbb)', '(tissssstbbbbs)'];
const APP_ID = 2;
const SHELL_APP_ID = 12;
function interfaceXml(form) {
    return `<node>
  <interface name="${INTERFACES[form]}">
    <method name="List">
      <arg type="t" direction="out" name="serial"/>
      <arg type="a${WINDOWS[form]}" direction="out" name="windows"/>
    </method>
    <method name="Minimize"><arg type="t" direction="in" name="window"/></method>
    <method name="Activate"><arg type="t" direction="in" name="window"/></method>
    <method name="Close"><arg type="t" direction="in" name="window"/></method>
    <signal name="Changed">
      <arg type="t" name="serial"/>
      <arg type="a${WINDOWS[form]}" name="changed"/>
      <arg type="at" name="removed"/>
    </signal>
  </interface>
</node>`;
}

const WATCHED_PROPERTIES = [
    'title', 'minimized', 'wm-class', 'gtk-application-id', 'skip-taskbar', 'window-type',
    'transient-for',
];

function typeNames() {
    const names = new Map();
    for (const [name, value] of Object.entries(Meta.WindowType)) {
        if (typeof value === 'number')
            names.set(value, name.toLowerCase().replace(/_/g, '-'));
    }
    return names;
}

function readCallers(extensionPath) {
    try {
        const file = Gio.File.new_for_path(GLib.build_filenamev([extensionPath, 'callers']));
        const [, bytes] = file.load_contents(null);
        const text = new TextDecoder().decode(bytes);
        return text.split('\n').map(line => line.trim()).filter(line => line.startsWith('/'));
    } catch (e) {
        return [];
    }
}

// The device and inode of the file a path leads to (following links, also /proc's link to a
// process's executable); null when there is none.
function fileIdentity(path) {
    try {
        const info = Gio.File.new_for_path(path).query_info('unix::device,unix::inode',
            Gio.FileQueryInfoFlags.NONE, null);
        return `${info.get_attribute_uint32('unix::device')}:` +
            `${info.get_attribute_uint64('unix::inode')}`;
    } catch (e) {
        return null;
    }
}

function readText(path) {
    try {
        const [, bytes] = Gio.File.new_for_path(path).load_contents(null);
        return new TextDecoder().decode(bytes);
    } catch (e) {
        return null;
    }
}

// The number of the process a pidfd stands for, from the kernel's note on the descriptor;
// -1 once that process has ended, null where there is no such note.
function pidOfPidfd(fd) {
    const text = readText(`/proc/self/fdinfo/${fd}`);
    const line = text ? text.split('\n').find(l => l.startsWith('Pid:')) : undefined;
    return line === undefined ? null : parseInt(line.slice(4).trim(), 10);
}

// Whether the process runs one of the allowed files, neither stopped nor traced.
function runsAllowed(pid, callers) {
    const status = readText(`/proc/${pid}/status`);
    if (status === null)
        return false;
    const field = name => {
        const line = status.split('\n').find(l => l.startsWith(`${name}:`));
        return line === undefined ? null : line.slice(name.length + 1).trim();
    };
    const state = field('State');
    if (state === null || state.startsWith('T') || state.startsWith('t') ||
        field('TracerPid') !== '0')
        return false;
    const running = fileIdentity(`/proc/${pid}/exe`);
    return running !== null && callers.some(path => fileIdentity(path) === running);
}

var WindowService = class WindowService {
    constructor(extensionPath) {
        this._callers = readCallers(extensionPath);
        this._types = typeNames();
        this._windowTypes = WINDOWS.map(type => new GLib.VariantType(type));
        this._tracker = Shell.WindowTracker.get_default();
        this._windows = new Map(); // id -> {window, handlers}
        // id -> {values, variants}: the window's record as the signals last told it, ready to
        // send. List answers from these; packing each record anew costs far more than the rest.
        this._records = new Map();
        this._listAnswers = [null, null];
        this._dirty = new Set();
        this._idle = 0;
        // Counts the change signals, so a caller can tell which of them a list already holds.
        this._serial = 0;
        this._focusedId = 0;
        this._recheckApps = false;
        // unique bus name -> {watch: name watch id, forms: the interface forms it called}
        this._subscribers = new Map();
        this._exportedForms = [];
        this._exported = false;
        this._displayHandlers = [];
        this._trackerHandlers = [];
    }

    start() {
        const display = global.display;
        // Every window the display manages, also those that have no actor yet (a Wayland
        // window exists before its first frame), in the order they appeared.
        const windows = display.list_all_windows();
        windows.sort((a, b) => a.get_stable_sequence() - b.get_stable_sequence());
        for (const window of windows)
            this._track(window);
        for (const [id, entry] of this._windows)
            this._records.set(id, this._packed(this._record(entry.window)));
        this._focusedId = display.focus_window ? display.focus_window.get_id() : 0;
        this._displayHandlers = [
            display.connect('window-created', (d, window) => {
                this._track(window);
                this._mark(window.get_id());
            }),
            display.connect('notify::focus-window', () => this._focusMoved()),
        ];
        this._trackerHandlers = [
            this._tracker.connect('tracked-windows-changed', () => this._appsMayHaveChanged()),
        ];
        this._connection = Gio.DBus.session;
        this._exportedForms = INTERFACES.map((name, form) => {
            const exported = Gio.DBusExportedObject.wrapJSObject(interfaceXml(form),
                this._methodsOf(form));
            exported.export(this._connection, OBJECT_PATH);
            return exported;
        });
        this._exported = true;
        this._nameId = Gio.bus_own_name_on_connection(this._connection, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
    }

    stop() {
        if (this._nameId) {
            Gio.bus_unown_name(this._nameId);
            this._nameId = 0;
        }
        if (this._exported) {
            for (const exported of this._exportedForms)
                exported.unexport();
            this._exportedForms = [];
            this._exported = false;
        }
        for (const subscriber of this._subscribers.values())
            Gio.bus_unwatch_name(subscriber.watch);
        this._subscribers.clear();
        if (this._idle) {
            GLib.source_remove(this._idle);
            this._idle = 0;
        }
        for (const handler of this._displayHandlers)
            global.display.disconnect(handler);
        for (const handler of this._trackerHandlers)
            this._tracker.disconnect(handler);
        this._displayHandlers = [];
        this._trackerHandlers = [];
        for (const entry of this._windows.values())
            this._untrack(entry);
        this._windows.clear();
        this._records.clear();
        this._listAnswers = [null, null];
        this._dirty.clear();
    }

    // The methods of one interface form; only List answers differently.
    _methodsOf(form) {
        return {
            ListAsync: (parameters, invocation) => this.ListAsync(parameters, invocation, form),
            MinimizeAsync: (parameters, invocation) =>
                this.MinimizeAsync(parameters, invocation, form),
            ActivateAsync: (parameters, invocation) =>
                this.ActivateAsync(parameters, invocation, form),
            CloseAsync: (parameters, invocation) => this.CloseAsync(parameters, invocation, form),
        };
    }

    // D-Bus methods. Each first checks the caller, then its argument.

    ListAsync(parameters, invocation, form = 0) {
        this._answer(invocation, form, () => {
            // What is waiting for the idle goes out first, so the answer and the signals agree.
            this._flushNow();
            if (!this._listAnswers[form]) {
                this._listAnswers[form] = GLib.Variant.new_tuple([
                    GLib.Variant.new_uint64(this._serial),
                    GLib.Variant.new_array(this._windowTypes[form],
                        [...this._records.values()].map(packed => this._variant(packed, form))),
                ]);
            }
            return this._listAnswers[form];
        });
    }

    MinimizeAsync([id], invocation, form = 0) {
        this._answer(invocation, form, () => {
            const window = this._window(id);
            if (!window.can_minimize())
                throw this._error(ERROR_NOT_POSSIBLE, `Window ${id} cannot be minimised`);
            window.minimize();
            return null;
        });
    }

    ActivateAsync([id], invocation, form = 0) {
        this._answer(invocation, form, () => {
            // The shell's own activation: it also leaves the overview and switches workspace.
            Main.activateWindow(this._window(id), global.get_current_time());
            return null;
        });
    }

    CloseAsync([id], invocation, form = 0) {
        this._answer(invocation, form, () => {
            const window = this._window(id);
            if (!window.can_close())
                throw this._error(ERROR_NOT_POSSIBLE, `Window ${id} cannot be closed`);
            // The shell's own delete: the app gets a close request, as from its close
            // button, and can ask about unsaved work.
            window.delete(global.get_current_time());
            return null;
        });
    }

    // Runs `work` for a caller that is Lullwick and answers with its result or its error.
    _answer(invocation, form, work) {
        const sender = invocation.get_sender();
        this._isLullwick(sender, allowed => {
            if (!allowed) {
                invocation.return_dbus_error(ERROR_ACCESS_DENIED,
                    'Only Lullwick may use this interface');
                return;
            }
            if (!this._exported) {
                // Switched off while the caller was being checked.
                invocation.return_dbus_error('org.freedesktop.DBus.Error.UnknownObject',
                    'Lullwick\'s window list is switched off');
                return;
            }
            this._subscribe(sender, form);
            let result;
            try {
                result = work();
            } catch (e) {
                if (e.dbusName) {
                    invocation.return_dbus_error(e.dbusName, e.message);
                    return;
                }
                invocation.return_dbus_error('org.freedesktop.DBus.Error.Failed', `${e}`);
                return;
            }
            invocation.return_value(result);
        });
    }

    _error(name, message) {
        const error = new Error(message);
        error.dbusName = name;
        return error;
    }

    _window(id) {
        const entry = this._windows.get(id);
        if (!entry)
            throw this._error(ERROR_UNKNOWN_WINDOW, `No window ${id}`);
        return entry.window;
    }

    // Asked again on every call: the process the bus daemon vouches for, and whether the
    // program that process runs now is the very file of an allowed executable (same device and
    // inode, so neither a copy nor a sandbox's own file at the same path passes, and a program
    // replaced since it started is refused). Where the bus hands over the process itself
    // (ProcessFD, dbus 1.15.2 and later), a process that ended and whose number another took
    // is refused too; and a process stopped or traced, which another program may be steering,
    // is refused everywhere.
    _isLullwick(sender, reply) {
        if (!sender || this._callers.length === 0) {
            reply(false);
            return;
        }
        this._connection.call_with_unix_fd_list('org.freedesktop.DBus', '/org/freedesktop/DBus',
            'org.freedesktop.DBus', 'GetConnectionCredentials',
            new GLib.Variant('(s)', [sender]), new GLib.VariantType('(a{sv})'),
            Gio.DBusCallFlags.NONE, -1, null, null, (connection, result) => {
                let allowed = false;
                let fds = [];
                try {
                    const [answer, fdList] = connection.call_with_unix_fd_list_finish(result);
                    fds = fdList ? fdList.steal_fds() : [];
                    const [credentials] = answer.deepUnpack();
                    const pid = credentials.ProcessID ? credentials.ProcessID.deepUnpack() : 0;
                    const handle = credentials.ProcessFD ? credentials.ProcessFD.deepUnpack() : -1;
                    const pidfd = handle >= 0 && handle < fds.length ? fds[handle] : -1;
                    allowed = pid > 0 && (pidfd < 0 || pidOfPidfd(pidfd) === pid) &&
                        runsAllowed(pid, this._callers) &&
                        // Checked again after the look: the process it was is still the one.
                        (pidfd < 0 || pidOfPidfd(pidfd) === pid);
                } catch (e) {
                    allowed = false;
                }
                for (const fd of fds) {
                    try {
                        GLib.close(fd);
                    } catch (e) {
                    }
                }
                reply(allowed);
            });
    }

    // Change signals go only to callers that were let in, never to the whole bus: they carry
    // window titles.
    _subscribe(sender, form) {
        const known = this._subscribers.get(sender);
        if (known) {
            known.forms.add(form);
            return;
        }
        const watch = Gio.bus_watch_name_on_connection(this._connection, sender,
            Gio.BusNameWatcherFlags.NONE, null, () => {
                const subscriber = this._subscribers.get(sender);
                if (subscriber !== undefined) {
                    this._subscribers.delete(sender);
                    Gio.bus_unwatch_name(subscriber.watch);
                }
            });
        this._subscribers.set(sender, {watch, forms: new Set([form])});
    }

    _track(window) {
        // Menus and tooltips of X11 clients are no top-level windows of an app.
        if (!window || window.is_override_redirect?.())
            return;
        const id = window.get_id();
        if (this._windows.has(id))
            return;
        const handlers = WATCHED_PROPERTIES.map(
            property => window.connect(`notify::${property}`, () => this._mark(id)));
        handlers.push(window.connect('unmanaged', () => {
            const entry = this._windows.get(id);
            if (entry) {
                this._untrack(entry);
                this._windows.delete(id);
            }
            this._mark(id);
        }));
        this._windows.set(id, {window, handlers});
    }

    _untrack(entry) {
        for (const handler of entry.handlers)
            entry.window.disconnect(handler);
        entry.handlers = [];
    }

    _focusMoved() {
        const focus = global.display.focus_window;
        const id = focus ? focus.get_id() : 0;
        if (this._focusedId)
            this._mark(this._focusedId);
        if (id)
            this._mark(id);
        this._focusedId = id;
    }

    // The tracker tells that some window's app changed, not which: at the flush only the app
    // IDs are compared, which costs far less than whole records.
    _appsMayHaveChanged() {
        this._recheckApps = true;
        this._schedule();
    }

    // Changes are gathered until the main loop is idle and then sent as one signal.
    _mark(id) {
        this._dirty.add(id);
        this._schedule();
    }

    _schedule() {
        if (!this._idle) {
            this._idle = GLib.idle_add(GLib.PRIORITY_DEFAULT_IDLE, () => {
                this._idle = 0;
                this._flush();
                return GLib.SOURCE_REMOVE;
            });
        }
    }

    _flushNow() {
        if (this._idle) {
            GLib.source_remove(this._idle);
            this._idle = 0;
        }
        this._flush();
    }

    _flush() {
        if (this._recheckApps) {
            this._recheckApps = false;
            for (const [id, entry] of this._windows) {
                const known = this._records.get(id);
                if (!known || known.values[SHELL_APP_ID] !== this._shellAppId(entry.window) ||
                    known.values[APP_ID] !== this._appId(entry.window))
                    this._dirty.add(id);
            }
        }
        const changed = [];
        const removed = [];
        for (const id of this._dirty) {
            const entry = this._windows.get(id);
            if (!entry) {
                if (this._records.delete(id))
                    removed.push(id);
                continue;
            }
            const record = this._record(entry.window);
            const previous = this._records.get(id);
            if (previous && previous.values.every((value, i) => value === record[i]))
                continue;
            const packed = this._packed(record);
            this._records.set(id, packed);
            changed.push(packed);
        }
        this._dirty.clear();
        if ((changed.length === 0 && removed.length === 0) || !this._exported)
            return;
        this._listAnswers = [null, null];
        this._serial++;
        const parameters = [null, null];
        for (const [subscriber, {forms}] of this._subscribers) {
            for (const form of forms) {
                if (!parameters[form]) {
                    parameters[form] = GLib.Variant.new_tuple([
                        GLib.Variant.new_uint64(this._serial),
                        GLib.Variant.new_array(this._windowTypes[form],
                            changed.map(packed => this._variant(packed, form))),
                        new GLib.Variant('at', removed),
                    ]);
                }
                this._connection.emit_signal(subscriber, OBJECT_PATH, INTERFACES[form],
                    'Changed', parameters[form]);
            }
        }
    }

    // The desktop ID of the app the shell itself puts the window under; empty where it found
    // no desktop file (it calls the app "window:N").
    _shellAppId(window) {
        const app = this._tracker.get_window_app(window);
        if (!app || app.is_window_backed())
            return '';
        const id = app.get_id() || '';
        return id.endsWith('.desktop') ? id.slice(0, -'.desktop'.length) : id;
    }

    _appId(window) {
        // Without the shell's answer: the app ID the client gave itself (Wayland app_id, or the
        // WM_CLASS of an X11 client).
        return this._shellAppId(window) || window.get_wm_class() || '';
    }

    // Packed per form at first need: most callers speak one form only.
    _packed(values) {
        return {values, variants: [null, null]};
    }

    _variant(packed, form) {
        if (!packed.variants[form]) {
            const values = form === 0 ? packed.values.slice(0, SHELL_APP_ID) : packed.values;
            packed.variants[form] = new GLib.Variant(WINDOWS[form], values);
        }
        return packed.variants[form];
    }

    _record(window) {
        const parent = window.get_transient_for();
        const shellAppId = this._shellAppId(window);
        return [
            window.get_id(),
            window.get_pid(),
            shellAppId || window.get_wm_class() || '',
            window.get_gtk_application_id() || '',
            window.get_sandboxed_app_id() || '',
            window.get_title() || '',
            this._types.get(window.get_window_type()) || 'normal',
            parent ? parent.get_id() : 0,
            window.is_skip_taskbar(),
            window.minimized,
            window.has_focus(),
            window.can_close(),
            shellAppId,
        ];
    }
};
