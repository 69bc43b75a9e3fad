// Lullwick's window list for GNOME Shell 45 and later (ES modules).
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import Shell from 'gi://Shell';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

@WINDOW_SERVICE@

export default class LullwickExtension extends Extension {
    enable() {
        this._service = new WindowService(this.path);
        this._service.start();
    }

    disable() {
        this._service?.stop();
        this._service = null;
    }
}
