// The command line of geolira-initdb.
#include "dbinit/dbinit.h"

#include <QRegularExpression>

#include <cstdlib>
#include <stdexcept>

namespace dbinit {

namespace {

// Every command-line error becomes a std::runtime_error. main catches it, prints its text followed
// by the usage, and exits with code 2.
[[noreturn]] void bad(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// Only 1 to 9 decimal digits pass, so the value always fits an int (at most 999,999,999). A sign,
// a space or empty text is refused before toInt. Ranges such as 2..32767 are checked later, by
// validateOptions.
int toNumber(const QString& text, const QString& option)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    if (!digits.match(text).hasMatch())
        bad(QStringLiteral("%1: ожидается число, получено \"%2\"").arg(option, text));
    return text.toInt();
}

} // namespace

QString usage()
{
    return QStringLiteral(
        "Использование: geolira-initdb PATH --main | --district N [--region CODE] [--demo]\n"
        "                      [--synthetic PLOTS] [--grant USER:ROLE ...]\n"
        "  PATH            файл новой БД (или host:path на сервере)\n"
        "  --main          областная (главная) БД, номер 1\n"
        "  --district N    районная БД с номером N (2..32767)\n"
        "  --region CODE   код области, две цифры (по умолчанию 02)\n"
        "  --demo          демонстрационные данные\n"
        "  --synthetic N   N синтетических участков (для замеров)\n"
        "  --grant U:R     выдать роль R (DB_MANAGER, DB_EDITOR, DB_REPLICATOR, DB_VIEWER) пользователю U\n"
        "Пользователь и пароль берутся из ISC_USER и ISC_PASSWORD (по умолчанию SYSDBA).\n");
}

Options parseArguments(const QStringList& args)
{
    Options o;
    // ISC_USER replaces the default SYSDBA only when it is set and non-empty. ISC_PASSWORD is
    // taken whenever it is set, even when empty.
    if (const char* u = std::getenv("ISC_USER"); u && *u)
        o.user = QString::fromLocal8Bit(u);
    if (const char* p = std::getenv("ISC_PASSWORD"))
        o.password = QString::fromLocal8Bit(p);

    bool kindGiven = false;
    // Takes the next argument as the option's value by advancing the loop index, so "--region 05"
    // leaves i on "05". An option given last fails here instead of reading past the list. A value
    // that starts with '-' is still taken as the value.
    const auto value = [&](qsizetype& i) -> QString {
        if (i + 1 >= args.size())
            bad(QStringLiteral("%1: не указано значение").arg(args.at(i)));
        return args.at(++i);
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // kindGiven makes any second kind option fail, even a repeat of the same one: "--main
        // --main" is refused just like "--main --district 3".
        if (a == QLatin1String("--main")) {
            if (kindGiven)
                bad(QStringLiteral("Укажите только одно из --main и --district"));
            kindGiven = true;
            o.main = true;
            o.number = 1;
        } else if (a == QLatin1String("--district")) {
            if (kindGiven)
                bad(QStringLiteral("Укажите только одно из --main и --district"));
            kindGiven = true;
            o.main = false;
            o.number = toNumber(value(i), a);
        } else if (a == QLatin1String("--region")) {
            o.regionCode = value(i);
        } else if (a == QLatin1String("--demo")) {
            o.demo = true;
        } else if (a == QLatin1String("--synthetic")) {
            o.syntheticPlots = toNumber(value(i), a);
        } else if (a == QLatin1String("--grant")) {
            const QString g = value(i);
            // A colon at position 0 (empty user) or at the end (empty role) is refused. Only the
            // first colon splits, so "U:A:B" gives the role "A:B", which validateOptions then
            // refuses as unknown. The role is upper-cased here; the user name is kept as typed.
            const qsizetype colon = g.indexOf(QLatin1Char(':'));
            if (colon <= 0 || colon == g.size() - 1)
                bad(QStringLiteral("--grant: ожидается ПОЛЬЗОВАТЕЛЬ:РОЛЬ, получено \"%1\"").arg(g));
            o.grants.append({g.left(colon), g.mid(colon + 1).toUpper()});
        } else if (a.startsWith(QLatin1Char('-'))) {
            bad(QStringLiteral("Неизвестный параметр: %1").arg(a));
        } else {
            if (!o.path.isEmpty())
                bad(QStringLiteral("Лишний аргумент: %1").arg(a));
            o.path = a;
        }
    }
    if (o.path.isEmpty())
        bad(QStringLiteral("Не указан путь к файлу БД"));
    if (!kindGiven)
        bad(QStringLiteral("Укажите --main или --district N"));
    // The range and format checks are shared with createDatabase, which runs validateOptions again
    // on its own copy.
    validateOptions(o);
    return o;
}

} // namespace dbinit
