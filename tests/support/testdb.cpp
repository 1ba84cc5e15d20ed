// A fresh embedded cadastre database per fixture.
//
// The schema is built once into a template file and every fixture gets a
// copy. Since ctest runs every test case in a process of its own, templates
// are kept in a per-user folder of the system's temporary directory under a
// name derived from the schema scripts, the test program and the kind of
// database, so that the first process builds a template and the others copy
// it. Templates older than three days are removed.
#include "support/testdb.h"

#include "dbinit/dbinit.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <stdexcept>
#include <unistd.h>

namespace {

QString templateFolder()
{
    const QString dir = QDir::temp().filePath(QStringLiteral("geolira-testdb-%1").arg(getuid()));
    QDir().mkpath(dir);
    return dir;
}

QByteArray templateKey(TestDatabase::Kind kind, int number, bool demo)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    const QString scripts = dbinit::defaultScriptsDir();
    const QStringList names = QDir(scripts).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& n : names) {
        QFile f(QDir(scripts).filePath(n));
        if (f.open(QIODevice::ReadOnly)) {
            h.addData(n.toUtf8());
            h.addData(f.readAll());
        }
    }
    // the program carries the sample-data code and the creation code
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    const QFileInfo target(exe.symLinkTarget());
    h.addData(target.absoluteFilePath().toUtf8());
    h.addData(QByteArray::number(target.lastModified().toMSecsSinceEpoch()));
    h.addData(QByteArray::number(int(kind)) + ':' + QByteArray::number(number) + ':' + QByteArray::number(demo));
    return h.result().toHex().left(20);
}

void removeStaleTemplates(const QString& folder)
{
    const QDateTime limit = QDateTime::currentDateTime().addDays(-3);
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.fdb")}, QDir::Files);
    for (const QFileInfo& f : files)
        if (f.lastModified() < limit)
            QFile::remove(f.absoluteFilePath());
}

QString buildTemplate(TestDatabase::Kind kind, int number, bool demo)
{
    const QString folder = templateFolder();
    const QString final = QDir(folder).filePath(QStringLiteral("tpl-%1.fdb")
                                                    .arg(QString::fromLatin1(templateKey(kind, number, demo))));
    if (QFileInfo::exists(final))
        return final;
    removeStaleTemplates(folder);

    // built under a name of this process and renamed when complete, so that a
    // parallel test process never copies a half-built file
    const QString building = QStringLiteral("%1.%2.building").arg(final).arg(getpid());
    QFile::remove(building);
    dbinit::Options o;
    o.path = building;
    o.main = kind == TestDatabase::Main;
    o.number = o.main ? 1 : number;
    o.demo = demo;
    dbinit::createDatabase(o);
    if (!QFile::rename(building, final)) {
        QFile::remove(building);
        if (!QFileInfo::exists(final))
            throw std::runtime_error("cannot store the test database template");
    }
    return final;
}

QString templateFor(TestDatabase::Kind kind, int number, bool demo)
{
    static QMutex mutex;
    static QMap<QString, QString> built;
    const QString key = QStringLiteral("%1:%2:%3").arg(int(kind)).arg(number).arg(demo);
    QMutexLocker lock(&mutex);
    auto it = built.find(key);
    if (it == built.end() || !QFileInfo::exists(*it))
        it = built.insert(key, buildTemplate(kind, number, demo));
    return *it;
}

} // namespace

TestDatabase::TestDatabase(Kind kind, int number, bool demo)
    : dir_(std::make_unique<QTemporaryDir>())
{
    if (!dir_->isValid())
        throw std::runtime_error("cannot create a temporary folder for the test database");
    const QString source = templateFor(kind, kind == Main ? 1 : number, demo);
    path_ = dir_->filePath(QStringLiteral("test.fdb"));
    if (!QFile::copy(source, path_))
        throw std::runtime_error("cannot copy the test database template");
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

TestDatabase::~TestDatabase() = default;

fb::ConnectParams TestDatabase::params(const QString& role, const QString& user) const
{
    fb::ConnectParams p;
    p.database = path_;
    p.user = user;
    p.role = role;
    return p;
}
