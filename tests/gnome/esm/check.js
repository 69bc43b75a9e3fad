// Loads the ES-module form and checks what GNOME 45+ needs of it.
import Gio from 'gi://Gio';
import LullwickExtension from './extension.js';
import {Extension} from './stubs/extension.js';

const [, bytes] = Gio.File.new_for_path('metadata.json').load_contents(null);
const metadata = JSON.parse(new TextDecoder().decode(bytes));
if (metadata.uuid !== 'lullwick@lullwick.app')
    throw new Error(`uuid is ${metadata.uuid}`);
if (!metadata['shell-version'].every(v => Number(v) >= 45))
    throw new Error(`shell-version ${metadata['shell-version']} is not 45 or later`);

const extension = new LullwickExtension({...metadata, path: '/nonexistent'});
if (!(extension instanceof Extension))
    throw new Error('the default export is not an Extension');
for (const method of ['enable', 'disable']) {
    if (typeof extension[method] !== 'function')
        throw new Error(`no ${method}()`);
}
// Switching off what was never switched on must not fail.
extension.disable();
print('the GNOME 45+ form loads');
