// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/system/CommandLineTool.h"

#include "ui/system/BusClient.h"

#include <QCoreApplication>
#include <cstdio>
#include <optional>

namespace lullwick {

namespace {

// Prints the answers that need no running Lullwick (help, version, a usage error) and returns at
// once; the other kinds go to `BusClient` as a request. The answer's text goes to stdout and
// stderr, and its exit code ends the event loop and becomes the return value.
void write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

int runCommandLineTool(const CommandLine& commandLine, QDBusConnection bus,
                       const QString& version) {
    switch (commandLine.kind) {
    case CommandLine::Kind::help:
        write(stdout, CommandLine::helpText());
        return 0;
    case CommandLine::Kind::version:
        write(stdout, CommandLine::versionText(version));
        return 0;
    case CommandLine::Kind::usageError:
        write(stderr, commandLine.errorText());
        return 2;
    default:
        break;
    }
    BusClient client(std::move(bus));
    // `QCoreApplication::exit` has no effect before `exec` has started, so a code set during
    // `send` is kept here and returned without entering a loop that nothing would end.
    std::optional<int> exitCode;
    client.send(commandLine, [&exitCode](const BusClient::Answer& answer) {
        write(stdout, answer.output);
        write(stderr, answer.error);
        exitCode = answer.exitCode;
        QCoreApplication::exit(answer.exitCode);
    });
    // An answer known at once (no bus) comes before the loop would run.
    return exitCode ? *exitCode : QCoreApplication::exec();
}

} // namespace lullwick
