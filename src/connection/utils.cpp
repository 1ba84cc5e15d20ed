/*
 * Turns values into SQL literal text, runs an external program to completion and deletes files or
 * folders. SqlLiteral picks the format from the column type and sends every quoted case through
 * quoteSqlText.
 */
#include "connection/utils.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cfenv>
#include <cmath>

namespace {

// Nearest whole number, halves to the even neighbour.
qint64 roundHalfEven(double v)
{
    // The caller's rounding mode is saved and restored afterwards; under FE_TONEAREST, nearbyint
    // sends 2.5 to 2 and 3.5 to 4.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(saved);
    return static_cast<qint64>(r);
}

} // namespace

QString quoteSqlText(const QString& text)
{
    QString s = text;
    // Each single quote is doubled before wrapping, so it's becomes 'it''s'.
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString SqlLiteral(const QVariant& value, fb::Type type)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    switch (type) {
    case fb::Type::SmallInt:
    case fb::Type::Integer:
    case fb::Type::BigInt:
        return QString::number(value.toLongLong());
    case fb::Type::Float:
    case fb::Type::Double:
        // Floating values lose their fraction: 12.5 gives 12 and 13.5 gives 14.
        return QString::number(roundHalfEven(value.toDouble()));
    // An invalid date or time carries no value: it is written as null.
    case fb::Type::Date:
        if (!value.toDate().isValid())
            return QStringLiteral("null");
        return quoteSqlText(value.toDate().toString(QStringLiteral("dd.MM.yyyy")));
    case fb::Type::Time:
        if (!value.toTime().isValid())
            return QStringLiteral("null");
        return quoteSqlText(value.toTime().toString(QStringLiteral("hh:mm:ss")));
    case fb::Type::Timestamp:
        if (!value.toDateTime().isValid())
            return QStringLiteral("null");
        return quoteSqlText(value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz")));
    case fb::Type::Boolean:
        return quoteSqlText(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    default:
        // Only this branch trims; quoteSqlText itself keeps blanks.
        return quoteSqlText(value.toString().trimmed());
    }
}

bool RunAndWait(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    // Only a failure to start gives false; the exit code and whether the program crashed are not
    // checked.
    if (!process.waitForStarted(-1))
        return false;
    process.waitForFinished(-1);
    return true;
}

bool DeleteSilently(const QString& path)
{
    const QFileInfo info(path);
    // A symbolic link to a folder is not treated as a folder; it falls through to QFile::remove,
    // which removes the link itself.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    // A broken link does not exist as far as its target goes but is still a link, so it is removed
    // instead of being reported as missing.
    if (!info.exists() && !info.isSymLink())
        return false;
    return QFile::remove(path);
}
