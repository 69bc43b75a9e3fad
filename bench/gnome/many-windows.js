// A GTK 3 program with many windows for the GNOME Shell benchmarks: gjs many-windows.js N
imports.gi.versions.Gtk = '3.0';
const {Gtk} = imports.gi;

Gtk.init(null);
const count = Number(ARGV[0] || 200);
for (let i = 0; i < count; i++) {
    const window = new Gtk.Window({title: `Window ${i + 1}`});
    window.set_default_size(160, 90);
    window.show();
}
Gtk.main();
