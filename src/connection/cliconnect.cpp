#include "connection/cliconnect.h"

using namespace Qt::StringLiterals;

namespace {

QString defaultUser()
{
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
    cp.password = qEnvironmentVariable("ISC_PASSWORD");
    cp.role = parser.value(role);
    return cp;
}
