// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/Resources.h"

#include <QtGlobal>

// Outside any namespace, as the resource compiler names its initialiser.
static void initLullwickResources() {
    Q_INIT_RESOURCE(lullwick);
    Q_INIT_RESOURCE(lullwick_menubar);
}

namespace lullwick {

void loadResources() {
    static const bool loaded = [] {
        initLullwickResources();
        return true;
    }();
    (void)loaded;
}

} // namespace lullwick
