/*
 * Finds the folders the programs read at run time. searchPath builds the two candidate places from
 * the program folder, and folder picks the first that exists. found and missingText work from the
 * same list, so all of them agree on where a folder is looked for.
 */
#include "assets/assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace assets {

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without a QCoreApplication, the executable's path comes from the /proc/self/exe link; when
    // that resolves to nothing, the current folder is used instead.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return exe.isEmpty() ? QDir::currentPath() : QFileInfo(exe).absolutePath();
}

QStringList searchPath(const QString& name, const QString& programDir)
{
    const QDir dir(programDir);
    // For programDir /usr/bin and name help this gives /usr/bin/help first, then
    // /usr/share/geolira/help once cleanPath collapses the "..".
    return {QDir::cleanPath(dir.filePath(name)),
            QDir::cleanPath(dir.filePath(QStringLiteral("../share/geolira/") + name))};
}

QString folder(const QString& name, const QString& programDir)
{
    const QStringList places = searchPath(name, programDir);
    for (const QString& p : places)
        if (QFileInfo(p).isDir())
            return p;
    // When neither place is a folder, the place beside the executable is still returned, so
    // callers always get a path, never an empty string.
    return places.constFirst();
}

bool found(const QString& name, const QString& programDir)
{
    return QFileInfo(folder(name, programDir)).isDir();
}

QString missingText(const QString& name, const QString& programDir)
{
    QStringList places = searchPath(name, programDir);
    for (QString& p : places)
        p = QDir::toNativeSeparators(p);
    return QStringLiteral("Не найден каталог \"%1\"; искали в: %2").arg(name, places.join(QStringLiteral(", ")));
}

} // namespace assets
