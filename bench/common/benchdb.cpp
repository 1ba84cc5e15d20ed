#include "common/benchdb.h"

#include "common/bench.h"
#include "dbinit/dbinit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace bench {

namespace {

// The empty databases made so far, one per kind, in a folder that lives as
// long as the process. They are made in memory where the system has a
// memory file system: a new database is created with synchronous writes, and
// on a disk its hundreds of schema commits take half a minute, in memory
// half a second. The copies the benchmarks work on lie where they ask.
QString emptyTemplate(bool main, int number)
{
    static std::unique_ptr<QTemporaryDir> dir;
    static QMap<int, QString> made;
    const int kind = main ? 1 : number;
    if (const auto it = made.constFind(kind); it != made.constEnd() && QFileInfo::exists(*it))
        return *it;
    if (!dir) {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        dir = shm.isDir() && shm.isWritable()
            ? std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/geolira-bench-XXXXXX"))
            : std::make_unique<QTemporaryDir>();
    }
    if (!dir->isValid())
        throw std::runtime_error("cannot create a temporary folder for the benchmark databases");
    dbinit::Options o;
    o.path = dir->filePath(QStringLiteral("empty-%1.fdb").arg(kind));
    o.main = main;
    o.number = main ? 1 : number;
    dbinit::createDatabase(o);
    made.insert(kind, o.path);
    return o.path;
}

} // namespace

fb::ConnectParams createDatabase(const QString& path, const DatabaseSpec& spec, const QString& role)
{
    if (spec.plots == 0 && spec.grants.isEmpty()) {
        if (QFileInfo::exists(path))
            throw std::runtime_error(qPrintable(QStringLiteral("%1 exists already").arg(path)));
        if (!QFile::copy(emptyTemplate(spec.main, spec.number), path))
            throw std::runtime_error(qPrintable(QStringLiteral("cannot copy a database to %1").arg(path)));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        return embedded(path, role);
    }
    QElapsedTimer t;
    t.start();
    dbinit::Options o;
    o.path = path;
    o.main = spec.main;
    o.number = spec.main ? 1 : spec.number;
    o.syntheticPlots = spec.plots;
    o.grants = spec.grants;
    dbinit::createDatabase(o);
    if (spec.plots > 0)
        std::printf("generated %d plots in %.1f s\n", spec.plots, ms(t) / 1000);
    return embedded(path, role);
}

fb::ConnectParams embedded(const QString& path, const QString& role)
{
    fb::ConnectParams p;
    p.database = path;
    p.user = QStringLiteral("SYSDBA");
    p.role = role;
    return p;
}

bool takeSmall(QStringList& args)
{
    return args.removeAll(QStringLiteral("--small")) > 0;
}

} // namespace bench
