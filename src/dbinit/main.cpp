// geolira-initdb: creates a cadastre database from the schema scripts.
#include "dbinit/dbinit.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace {

// The text goes to stderr in the local 8-bit encoding, followed by a newline.
void printErr(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // --help or -h anywhere among the arguments prints the usage to stdout and exits with 0
    // without parsing the rest.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(dbinit::usage().toLocal8Bit().constData(), stdout);
        return 0;
    }

    dbinit::Options options;
    // The exit codes are 2 for a bad command line (with the usage), 1 for a failure while
    // creating, and 0 for success.
    try {
        options = dbinit::parseArguments(args);
    } catch (const std::exception& e) {
        printErr(QStringLiteral("geolira-initdb: ") + QString::fromUtf8(e.what()));
        printErr(dbinit::usage());
        return 2;
    }

    try {
        // Each progress line is flushed at once, so messages appear while a long synthetic fill is
        // still running.
        dbinit::createDatabase(options, [](const QString& text) {
            std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
            std::fflush(stdout);
        });
    } catch (const geolira::Error& e) {
        printErr(QStringLiteral("geolira-initdb: ") + e.message());
        return 1;
    } catch (const std::exception& e) {
        printErr(QStringLiteral("geolira-initdb: ") + QString::fromUtf8(e.what()));
        return 1;
    }
    return 0;
}
