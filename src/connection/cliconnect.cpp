/*
 * Builds the three connection options the command-line tools share and turns a parsed command line
 * into connect parameters, taking the password from ISC_PASSWORD only. The error-text functions
 * map an fb::Error's codes to messages that name the database path with native separators.
 */
#include "connection/cliconnect.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString defaultUser()
{
    // An empty ISC_USER counts as unset and falls back to SYSDBA.
    const QString env = qEnvironmentVariable("ISC_USER");
    return env.isEmpty() ? u"SYSDBA"_s : env;
}

} // namespace

CliConnection::CliConnection()
    : database(u"database"_s, u"База данных"_s, u"path"_s),
      user(u"user"_s, u"Пользователь (по умолчанию ISC_USER или SYSDBA)"_s, u"user"_s, defaultUser()),
      role(u"role"_s, u"Роль"_s, u"role"_s)
{
}

fb::ConnectParams CliConnection::params(const QCommandLineParser& parser) const
{
    fb::ConnectParams cp;
    cp.database = parser.value(database);
    cp.user = parser.value(user);
    // Read from the environment at each call, never from the parser; an unset variable yields an
    // empty password.
    cp.password = qEnvironmentVariable("ISC_PASSWORD");
    cp.role = parser.value(role);
    return cp;
}

QString databaseInUseText(const QString& database)
{
    return u"База данных %1 открыта другой программой (сервером базы данных или другим процессом). "
           "Подключитесь через сервер (имя_сервера:путь) или закройте программу, которая ее держит."_s
        .arg(QDir::toNativeSeparators(database));
}

QString connectErrorText(const fb::Error& e, const QString& database)
{
    const QString db = QDir::toNativeSeparators(database);
    // Codes are tested in this order, so an error carrying several codes gets the first match.
    if (e.hasCode(fb::codes::FileInUse))
        return databaseInUseText(database);
    if (e.hasCode(fb::codes::LoginRefused))
        return u"Неверное имя пользователя или пароль (база данных %1)."_s.arg(db);
    // FileNotFound is split on whether the path names an existing local file: a missing file gets
    // the "cannot find" text, while an existing but unopenable one gets the server's message
    // appended.
    if (e.hasCode(fb::codes::FileNotFound) && !QFileInfo::exists(database))
        return u"Не удается найти файл БД %1"_s.arg(db);
    if (e.hasCode(fb::codes::FileNotFound))
        return u"Не удается открыть файл БД %1: %2"_s.arg(db, e.message().simplified());
    // Anything not recognised falls through to the server's own message unchanged.
    return e.message();
}
