// A GTK 3 app for the GNOME tests, run with gjs: one window under a given application ID,
// behaving as told.
//   gjs gtk-client.js [--app-id ID] [--memory MIB] [--save-changes] [--prgname NAME] [--tip]
// --save-changes: a close request on the window opens a modal "Save changes?" dialog and the
// window stays, as an editor with unsaved work does.
// --prgname: the program name, which GTK 3 gives every window as its Wayland app ID.
// --tip: a non-modal "Tip of the Day" dialog opens beside the window, as LibreOffice's does.
// It writes one line per event to stdout: "ready PID", "close-requested", "dialog-shown",
// "dialog-close-requested", "tip-shown", "tip-close-requested", "retitled N"; and reads commands from stdin, one a line:
// "retitle N" renames the window N times in a row (a burst of title changes). It ends when its
// window closes or stdin closes.
imports.gi.versions.Gtk = '3.0';
const {Gio, GLib, Gtk} = imports.gi;

let appId = 'org.lullwick.GtkClient';
let memoryMiB = 0;
let saveChanges = false;
let tip = false;
for (let i = 0; i < ARGV.length; i++) {
    if (ARGV[i] === '--app-id')
        appId = ARGV[++i];
    else if (ARGV[i] === '--memory')
        memoryMiB = Number(ARGV[++i]);
    else if (ARGV[i] === '--save-changes')
        saveChanges = true;
    else if (ARGV[i] === '--prgname')
        GLib.set_prgname(ARGV[++i]);
    else if (ARGV[i] === '--tip')
        tip = true;
}

function say(line) {
    print(line);
}

// Memory that goes away with the process: touched, so it is really held.
let held = null;
let mainWindow = null;
if (memoryMiB > 0) {
    held = new Uint8Array(memoryMiB * 1024 * 1024);
    for (let i = 0; i < held.length; i += 4096)
        held[i] = 1;
}

const application = new Gtk.Application({
    application_id: appId,
    flags: Gio.ApplicationFlags.NON_UNIQUE,
});
application.connect('activate', () => {
    const window = new Gtk.ApplicationWindow({application, title: `${appId} window`});
    mainWindow = window;
    window.set_default_size(320, 200);
    let dialog = null;
    window.connect('delete-event', () => {
        say('close-requested');
        if (!saveChanges)
            return false;
        if (!dialog) {
            dialog = new Gtk.MessageDialog({
                transient_for: window,
                modal: true,
                message_type: Gtk.MessageType.QUESTION,
                buttons: Gtk.ButtonsType.YES_NO,
                text: 'Save changes?',
            });
            dialog.connect('delete-event', () => {
                say('dialog-close-requested');
                return true;
            });
            dialog.connect('map', () => say('dialog-shown'));
            dialog.show();
        }
        return true;
    });
    window.connect('map', () => say(`ready ${new Gio.Credentials().get_unix_pid()}`));
    window.show_all();
    if (tip) {
        // A plain window, no application window: it carries no GTK application ID.
        const tipWindow = new Gtk.Window({title: 'Tip of the Day', transient_for: window});
        tipWindow.set_default_size(200, 100);
        tipWindow.connect('delete-event', () => {
            say('tip-close-requested');
            return true;
        });
        tipWindow.connect('map', () => say('tip-shown'));
        tipWindow.show_all();
    }
});

// Ends with the test that started it.
const stdin = new Gio.DataInputStream({base_stream: new Gio.UnixInputStream({fd: 0})});
function readLine() {
    stdin.read_line_async(GLib.PRIORITY_DEFAULT, null, (stream, result) => {
        let line = null;
        try {
            [line] = stream.read_line_finish_utf8(result);
        } catch (e) {
            line = null;
        }
        if (line === null) {
            application.quit();
            return;
        }
        const [command, argument] = line.split(' ');
        if (command === 'retitle' && mainWindow) {
            const count = Number(argument);
            for (let i = 1; i <= count; i++)
                mainWindow.set_title(`${appId} title ${i}`);
            say(`retitled ${count}`);
        }
        readLine();
    });
}
readLine();
application.run([]);
