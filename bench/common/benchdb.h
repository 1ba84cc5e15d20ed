// The databases of the benchmark programs, made from the project's schema
// scripts as geolira-initdb makes them, and the small mode every benchmark
// program has (--small: a few hundred rows, what the test suite runs).
#pragma once

#include "fb/fb.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace bench {

struct DatabaseSpec {
    bool main = false;  // the regional database (number 1)
    int number = 2;     // district number
    int plots = 0;      // > 0: the generated set of geolira-initdb --synthetic
    QList<QPair<QString, QString>> grants; // user, role
};

// Creates a cadastre database at path (which must not exist) and returns
// the embedded connection of SYSDBA to it with the role. A database without
// plots and grants is a copy of the first one of its kind this process made
// (the same scripts, the same bytes); one with plots prints how long their
// generation took.
fb::ConnectParams createDatabase(const QString& path, const DatabaseSpec& spec = {},
                                 const QString& role = QStringLiteral("DB_MANAGER"));

// The embedded connection of SYSDBA to an existing file, with the role
// (empty: none).
fb::ConnectParams embedded(const QString& path, const QString& role = QStringLiteral("DB_MANAGER"));

// Removes "--small" from the arguments; true when it was there.
bool takeSmall(QStringList& args);

} // namespace bench
