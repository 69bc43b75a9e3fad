// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/system/CommandLine.h"

#include <algorithm>
#include <array>

namespace lullwick {

namespace {

// Qt's own options that take a value; QApplication removes them from the arguments.
bool isQtOptionWithValue(const QString& argument) {
    // parse() steps over the argument after one of these as well, so in "-style fusion" the word
    // "fusion" is not reported as unexpected.
    static const std::array<QString, 9> names{
        QStringLiteral("-platform"),     QStringLiteral("-platformtheme"),
        QStringLiteral("-plugin"),       QStringLiteral("-style"),
        QStringLiteral("-stylesheet"),   QStringLiteral("-session"),
        QStringLiteral("-display"),      QStringLiteral("-qwindowgeometry"),
        QStringLiteral("-qwindowtitle"),
    };
    return std::find(names.begin(), names.end(), argument) != names.end();
}

// These are complete in one argument, with any value after the equals sign, so parse() skips
// nothing beyond them.
bool isQtOption(const QString& argument) {
    return argument == QStringLiteral("-reverse") ||
           argument.startsWith(QStringLiteral("-style=")) ||
           argument.startsWith(QStringLiteral("-stylesheet="));
}

} // namespace

// Starts from a fresh CommandLine, so a tab or pause length that parse() had already read does not
// survive into the failed result. The argument is kept for errorText() to quote.
CommandLine CommandLine::failure(Problem problem, QString argument) {
    CommandLine line;
    line.kind = Kind::usageError;
    line.problem_ = problem;
    line.argument_ = std::move(argument);
    return line;
}

// The one table of pause words: parsing reads it backwards, and BusClient sends these words over
// the bus. A value outside the enumeration gives an empty string.
QString CommandLine::pauseWord(Pause::Length length) {
    switch (length) {
    case Pause::Length::fifteenMinutes:
        return QStringLiteral("15m");
    case Pause::Length::oneHour:
        return QStringLiteral("1h");
    case Pause::Length::threeHours:
        return QStringLiteral("3h");
    case Pause::Length::untilTomorrow:
        return QStringLiteral("tomorrow");
    }
    return {};
}

std::optional<Pause::Length> CommandLine::pauseLengthFromWord(const QString& word) {
    // Compares with pauseWord() for each length instead of keeping a second table, so the two
    // directions cannot disagree. The match is exact: "1h" is found, "1H" is not.
    for (const Pause::Length length : Pause::Length::allCases) {
        if (pauseWord(length) == word) {
            return length;
        }
    }
    return std::nullopt;
}

// The kinds are split as in BusClient::send(), which has a method for those that give true here. A
// new kind has to be placed in both.
bool CommandLine::isRequest() const {
    switch (kind) {
    case Kind::showSettings:
    case Kind::enable:
    case Kind::disable:
    case Kind::pause:
    case Kind::resume:
    case Kind::status:
        return true;
    case Kind::launch:
    case Kind::help:
    case Kind::version:
    case Kind::usageError:
        break;
    }
    return false;
}

// Goes through the arguments twice: first for help and version, then for at most one request,
// returning at the first error. "--pause 1h" gives the kind pause with one hour.
CommandLine CommandLine::parse(const QStringList& arguments) {
    CommandLine result;
    // Help and version win over everything else, as in most programs.
    for (const QString& argument : arguments) {
        if (argument == QStringLiteral("--")) {
            break;
        }
        if (argument == QStringLiteral("-h") || argument == QStringLiteral("--help")) {
            result.kind = Kind::help;
            return result;
        }
        if (argument == QStringLiteral("-v") || argument == QStringLiteral("--version")) {
            result.kind = Kind::version;
            return result;
        }
    }

    const auto setKind = [&result](Kind kind) {
        // The kind launch doubles as "no request yet". Any second request is therefore refused,
        // even a repeated one such as "--enable --enable".
        if (result.kind != Kind::launch) {
            return false;
        }
        result.kind = kind;
        return true;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const qsizetype equals = argument.indexOf(u'=');
        // Splits at the first equals sign, for double-dash options only: "--pause=1h" gives the
        // name "--pause" and the attached value "1h".
        const QString name = argument.startsWith(QStringLiteral("--")) && equals > 0
                                 ? argument.left(equals)
                                 : argument;
        // Equal sizes mean nothing was cut off. "--pause=" still has an attached value, an empty
        // one, and so differs from a plain "--pause".
        const std::optional<QString> attached =
            name.size() == argument.size() ? std::nullopt
                                           : std::optional<QString>(argument.mid(equals + 1));
        Kind kind = Kind::launch;
        if (isQtOptionWithValue(argument)) {
            if (i + 1 >= arguments.size()) {
                return failure(Problem::missingValue, argument);
            }
            // Skips the value unread, so it is not taken for an option even when it looks like
            // one.
            ++i;
            continue;
        }
        if (isQtOption(argument)) {
            continue;
        }
        if (name == QStringLiteral("--settings")) {
            kind = Kind::showSettings;
            // The tab is accepted only after an equals sign. In "--settings log" the word "log"
            // goes through the loop by itself and is reported as unexpected.
            if (attached) {
                result.tab = SettingsTabs::fromRawValue(*attached);
                if (!result.tab) {
                    return failure(Problem::badTab, *attached);
                }
            }
        } else if (name == QStringLiteral("--pause")) {
            kind = Kind::pause;
            QString word;
            if (attached) {
                word = *attached;
            } else if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(u'-')) {
                word = arguments[++i];
            } else {
                return failure(Problem::missingValue, argument);
            }
            result.pauseLength = pauseLengthFromWord(word);
            if (!result.pauseLength) {
                return failure(Problem::badLength, word);
            }
        } else if (attached) {
            // None of the other options takes a value.
            return failure(Problem::unknownOption, argument);
        } else if (name == QStringLiteral("--enable")) {
            kind = Kind::enable;
        } else if (name == QStringLiteral("--disable")) {
            kind = Kind::disable;
        } else if (name == QStringLiteral("--resume")) {
            kind = Kind::resume;
        } else if (name == QStringLiteral("--status")) {
            kind = Kind::status;
        } else if (argument.startsWith(u'-')) {
            return failure(Problem::unknownOption, argument);
        } else {
            return failure(Problem::unexpected, argument);
        }
        // Reached only by options that act on the program, since Qt's options continue the loop
        // earlier and would fail this check after a request.
        if (!setKind(kind)) {
            return failure(Problem::twoRequests, argument);
        }
    }
    return result;
}

// Depends on the problem and argument stored by failure(), so it is meant for a usageError line.
// Each problem supplies one sentence; the program name before it and the hint after it are shared.
QString CommandLine::errorText() const {
    QString text;
    switch (problem_) {
    case Problem::unknownOption:
        text = tr("unknown option “%1”").arg(argument_);
        break;
    case Problem::missingValue:
        text = tr("option “%1” needs a value").arg(argument_);
        break;
    case Problem::badTab:
        text = tr("“%1” is not a tab; choose apps, running, log, general or about").arg(argument_);
        break;
    case Problem::badLength:
        text = tr("“%1” is not a pause length; choose 15m, 1h, 3h or tomorrow").arg(argument_);
        break;
    case Problem::unexpected:
        text = tr("unexpected argument “%1”").arg(argument_);
        break;
    case Problem::twoRequests:
        text = tr("“%1”: give only one of the options that act on Lullwick").arg(argument_);
        break;
    }
    return QStringLiteral("lullwick: ") + text + u'\n' +
           tr("Try “lullwick --help” for the options.") + u'\n';
}

QString CommandLine::helpText() {
    // One translatable string, so a translator can align the columns as a whole. The tab names and
    // pause words are written out here and again in errorText(), so a change to the accepted words
    // must be repeated in both.
    return tr("Usage: lullwick [OPTION]\n"
              "Hides or quits the apps you have not used for a while.\n"
              "\n"
              "Without an option, Lullwick starts in the tray, or the Lullwick that already\n"
              "runs opens its settings window.\n"
              "\n"
              "Options that act on the Lullwick that runs, as its menu does:\n"
              "  --settings[=TAB]   open the settings window, on TAB when given:\n"
              "                     apps, running, log, general or about\n"
              "  --enable           switch tidying on\n"
              "  --disable          switch tidying off\n"
              "  --pause=LENGTH     pause tidying: 15m, 1h, 3h or tomorrow\n"
              "  --resume           resume tidying now\n"
              "  --status           print the status line of the menu\n"
              "\n"
              "  -h, --help         print this help and exit\n"
              "  -v, --version      print the version and exit\n"
              "\n"
              "Exit status: 0 when done, 1 when the Lullwick that runs could not do it\n"
              "or none runs, 2 for options that cannot be read.\n");
}

QString CommandLine::versionText(const QString& version) {
    // Ends with a line break like the other texts, ready to be printed as it is.
    return QStringLiteral("Lullwick ") + version + u'\n';
}

} // namespace lullwick
