// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A label as the user reads it: without the "&" that marks its access key ("&&" is a plain "&").
inline QString shownText(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return shown;
}
