// Databases of earlier releases, restored from the gbak backups kept in
// tests/admin/fixtures, and the programs run as an office runs them.
#pragma once

#include "fb/fb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

struct Fixture {
    const char* release;  // the name of the backups: NAME-main.fbk, NAME-district.fbk
    bool main;
};

inline std::ostream& operator<<(std::ostream& os, const Fixture& f)
{
    return os << f.release << (f.main ? "-main" : "-district");
}

// Every earlier release kept as a fixture; the next schema change adds the
// release before it here.
inline const std::vector<Fixture>& fixtures()
{
    static const std::vector<Fixture> list = {{"v1", true}, {"v1", false}};
    return list;
}

inline QString fixtureBackup(const Fixture& f)
{
    return QDir(QStringLiteral(GEOLIRA_FIXTURES))
        .filePath(QStringLiteral("%1-%2.fbk").arg(QString::fromLatin1(f.release), f.main ? QStringLiteral("main")
                                                                                          : QStringLiteral("district")));
}

struct ProgramRun {
    int code = -1;
    QString out;
    QString err;
};

inline ProgramRun runProgram(const QString& program, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(300000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// Restores a backup into dir under name; fails the test when gbak does.
inline QString restore(const QString& backup, const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    const ProgramRun r = runProgram(QStringLiteral("gbak"), {QStringLiteral("-c"), backup, path});
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    return path;
}

inline fb::ConnectParams sysdba(const QString& path)
{
    fb::ConnectParams p;
    p.database = path;
    p.user = QStringLiteral("SYSDBA");
    return p;
}
