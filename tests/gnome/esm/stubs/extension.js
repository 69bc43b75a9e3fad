// Stand-in for GNOME 45's resource:///org/gnome/shell/extensions/extension.js: the base class
// with the members the extension uses.
export class Extension {
    constructor(metadata) {
        this.metadata = metadata;
        this.uuid = metadata.uuid;
        this.path = metadata.path;
    }
}
