// The connection options of the command-line tools (geolira-report, its
// extract, geolira-repl): --database, --user (default ISC_USER, otherwise
// SYSDBA) and --role. The password comes from ISC_PASSWORD only: a command
// line is visible to every user of the machine.
#pragma once

#include "fb/fb.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

class CliConnection {
public:
    CliConnection();

    const QCommandLineOption database;
    const QCommandLineOption user;
    const QCommandLineOption role;

    // What the parsed command line and the environment name.
    fb::ConnectParams params(const QCommandLineParser& parser) const;
};
