// Stand-in for GNOME 45's resource:///org/gnome/shell/ui/main.js.
export function activateWindow() {}
