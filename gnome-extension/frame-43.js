// Lullwick's window list for GNOME Shell 43 and 44 (imports.gi).
'use strict';

const {Gio, GLib, Meta, Shell} = imports.gi;
const Main = imports.ui.main;

@WINDOW_SERVICE@

class LullwickExtension {
    constructor(path) {
        this._path = path;
        this._service = null;
    }

    enable() {
        this._service = new WindowService(this._path);
        this._service.start();
    }

    disable() {
        this._service?.stop();
        this._service = null;
    }
}

// eslint-disable-next-line no-unused-vars
function init(extension) {
    return new LullwickExtension(extension.path);
}
