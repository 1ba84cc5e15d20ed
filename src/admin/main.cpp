// geolira-admin: the office administrator's tool: upgrade a database of an
// earlier release, check a database.
#include "admin/upgrade.h"

#include "connection/cliconnect.h"
#include "dbinit/schemaversion.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

// Exit code for problems found by check, or for rules left pending by upgrade, matching code 3 in
// the usage text.
constexpr int kExitProblems = 3;

QString usage()
{
    return QStringLiteral(
        "Использование:\n"
        "  geolira-admin upgrade PATH [--backup-dir DIR]   обновить БД прежней версии (с резервной копией)\n"
        "  geolira-admin check PATH [--fix] [--no-validate] проверить БД\n"
        "  geolira-admin version                            версии программы и схемы\n"
        "PATH: файл БД или сервер:путь. Пользователь и пароль берутся из ISC_USER и ISC_PASSWORD\n"
        "(по умолчанию SYSDBA).\n"
        "Коды завершения: 0 - все в порядке; 1 - ошибка; 2 - неверная командная строка;\n"
        "3 - найдены недостатки (check) или остались отложенные правила (upgrade);\n"
        "4 - БД прежней версии, нужно обновление (check); 5 - БД новее программы.\n");
}

void print(QTextStream& out, const QString& text)
{
    out << text << Qt::endl;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    // With no arguments, the usage goes to stderr with exit 2. A --help or -h anywhere on the line
    // prints it to stdout with exit 0.
    if (args.isEmpty() || args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        (args.isEmpty() ? err : out) << usage();
        return args.isEmpty() ? 2 : 0;
    }
    const QString command = args.first();
    // version needs no database and ignores any further arguments.
    if (command == QLatin1String("version")) {
        print(out, QStringLiteral("geolira-admin %1, версия схемы БД %2").arg(dbinit::programVersion()).arg(dbinit::kSchemaVersion));
        return 0;
    }
    QString path;
    QString backupDir;
    bool fix = false;
    bool validate = true;
    // Each option is accepted only after its own command, and --backup-dir also needs a following
    // value; otherwise it falls through to the error branch. The first argument without a leading
    // dash becomes the path, and a second such argument is an error.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--backup-dir") && command == QLatin1String("upgrade") && i + 1 < args.size()) {
            backupDir = args.at(++i);
        } else if (a == QLatin1String("--fix") && command == QLatin1String("check")) {
            fix = true;
        } else if (a == QLatin1String("--no-validate") && command == QLatin1String("check")) {
            validate = false;
        } else if (!a.startsWith(QLatin1Char('-')) && path.isEmpty()) {
            path = a;
        } else {
            err << "geolira-admin: неверный аргумент: " << a << Qt::endl << usage();
            return 2;
        }
    }
    // An unknown command reaches this point unless one of its arguments already failed above. For
    // example, "frob x" takes x as the path and ends here with exit 2.
    if ((command != QLatin1String("upgrade") && command != QLatin1String("check")) || path.isEmpty()) {
        err << usage();
        return 2;
    }
    // An unset or empty ISC_USER means SYSDBA. The password may stay empty, in which case none is
    // put into the tools' environment.
    const QString user = qEnvironmentVariableIsEmpty("ISC_USER") ? QStringLiteral("SYSDBA")
                                                                  : qEnvironmentVariable("ISC_USER");
    const QString password = qEnvironmentVariable("ISC_PASSWORD");

    try {
        if (command == QLatin1String("upgrade")) {
            admin::UpgradeOptions o;
            o.database = path;
            o.user = user;
            o.password = password;
            o.backupDir = backupDir;
            // Progress lines are printed as upgrade reports them, before the summary below.
            const admin::UpgradeResult r = admin::upgrade(o, [&](const QString& line) { print(out, line); });
            if (r.fromVersion == r.toVersion)
                print(out, QStringLiteral("Версия схемы %1: шагов обновления нет").arg(r.toVersion));
            else
                print(out, QStringLiteral("Обновлено: версия схемы %1 -> %2").arg(r.fromVersion).arg(r.toVersion));
            if (!r.backupPath.isEmpty())
                print(out, QStringLiteral("Резервная копия прежней версии: %1").arg(r.backupPath));
            for (const admin::BrokenRow& row : r.brokenRows)
                print(out, QStringLiteral("Нарушает правило: ") + row.text());
            if (!r.pendingRules.isEmpty()) {
                print(out, QStringLiteral("Отложены правила (исправьте строки и повторите upgrade): %1")
                               .arg(r.pendingRules.join(QStringLiteral(", "))));
                if (!r.rowsFile.isEmpty())
                    print(out, QStringLiteral("Список строк: %1").arg(r.rowsFile));
            }
            for (const QString& v : r.validation)
                print(out, QStringLiteral("gfix: ") + v);
            // gfix complaints outrank pending rules: complaints give exit 1, while pending rules
            // alone give 3.
            if (!r.validation.isEmpty())
                return 1;
            return r.pendingRules.isEmpty() ? 0 : kExitProblems;
        }
        fb::ConnectParams p;
        p.database = path;
        p.user = user;
        p.password = password;
        const admin::CheckReport r = admin::check(p, validate, fix);
        for (const QString& line : r.lines())
            print(out, line);
        // A state rebuilt from the report feeds the dbinit message functions, which take a
        // SchemaState rather than a report.
        dbinit::SchemaState state;
        state.version = r.version;
        state.minProgram = r.minProgram;
        // A newer database is tested before pending steps; check leaves pendingSteps at zero in
        // that case anyway.
        if (r.newer) {
            err << "geolira-admin: " << dbinit::newerDatabaseText(state, path) << Qt::endl;
            return dbinit::kExitNewerDatabase;
        }
        if (r.pendingSteps > 0) {
            err << "geolira-admin: " << dbinit::olderDatabaseText(state, path) << Qt::endl;
            return dbinit::kExitOlderDatabase;
        }
        return r.allWell() ? 0 : kExitProblems;
    } catch (const dbinit::SchemaVersionError& e) {
        err << "geolira-admin: " << e.message() << Qt::endl;
        return e.exitCode();
    } catch (const fb::Error& e) {
        err << "geolira-admin: " << connectErrorText(e, path) << Qt::endl;
        return 1;
    } catch (const geolira::Error& e) {
        err << "geolira-admin: " << e.message() << Qt::endl;
        return 1;
    } catch (const std::exception& e) {
        err << "geolira-admin: " << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
}
