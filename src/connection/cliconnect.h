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

// A failed connection in the user's words: a database file held by another
// process, a missing or unreadable file, a refused login; anything else the
// server's text.
QString connectErrorText(const fb::Error& e, const QString& database);
// The text for a file another process holds open (the server, another
// program on the embedded engine).
QString databaseInUseText(const QString& database);
