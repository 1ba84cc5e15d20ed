// A fresh embedded cadastre database per fixture, built from the project's
// own schema scripts (built once per test process as a template file and
// copied for every fixture), removed when the fixture ends.
#pragma once

#include "fb/fb.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class TestDatabase {
public:
    enum Kind { Main, District };
    // number: district number (ignored for Main, which is 1). demo: with demo data.
    explicit TestDatabase(Kind kind = District, int number = 2, bool demo = false);
    ~TestDatabase();

    QString path() const { return path_; }
    fb::ConnectParams params(const QString& role = QStringLiteral("DB_MANAGER"),
                             const QString& user = QStringLiteral("SYSDBA")) const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
};
