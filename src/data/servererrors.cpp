/*
 * Turns a database server error into a message in the user's terms. serverErrorText tries the
 * status codes in a fixed order and hands the error to the matching helper. A helper returning
 * empty text, or no matching code, leaves the server's own message. The helpers look up table and
 * constraint names in the terms table and take field labels and typed values from the
 * ErrorContext's dataset when one is given. errorText and errorDetails wrap this for any
 * std::exception.
 */
#include "data/servererrors.h"

#include "data/dataset.h"
#include "data/dbterms.h"

#include <QHash>
#include <QRegularExpression>

namespace data {
namespace {

namespace codes = fb::codes;

QString u8(const char* text) { return QString::fromUtf8(text); }

// "("CAD_OBL_ID" = 1, "CADNUM" = '021')": the key of the refused row as the
// server quotes it, field by field.
QHash<QString, QString> keyValues(const fb::ServerError& e)
{
    QHash<QString, QString> values;
    const QString text = e.arguments(codes::ProblematicKeyValue).value(0);
    // Group 1 is the name, doubled quotes allowed; group 2 the value text; group 3 the inside of a
    // quoted value. For ("CAD_OBL_ID" = 1, "CADNUM" = '021') the hash gets CAD_OBL_ID → 1 and
    // CADNUM → 021.
    static const QRegularExpression pair(QStringLiteral(R"re("((?:[^"]|"")+)"\s*=\s*('((?:[^']|'')*)'|[^,)]*))re"));
    for (auto it = pair.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // A quoted value, an empty '' included, is unquoted with its doubled apostrophes undone;
        // an unquoted one is kept as written.
        QString value = m.capturedLength(3) > 0 || m.captured(2).startsWith(QLatin1Char('\''))
                            ? m.captured(3).replace(QStringLiteral("''"), QStringLiteral("'"))
                            : m.captured(2);
        // Names are upper-cased so the upper-case-only {FIELD} placeholders find them.
        values.insert(m.captured(1).toUpper(), value.trimmed());
    }
    return values;
}

QString contextValue(const ErrorContext& context, const QString& field)
{
    // No dataset, or a field it lacks, gives an empty value, so the placeholder just disappears.
    if (!context.dataset || context.dataset->fieldIndex(field) < 0)
        return {};
    return context.dataset->fieldValue(field).toString().trimmed();
}

// {FIELD} replaced by the refused row's value: the server's key value, or
// the value being written.
QString fill(const QString& text, const QHash<QString, QString>& key, const ErrorContext& context)
{
    static const QRegularExpression placeholder(QStringLiteral(R"(\{([A-Z0-9_$]+)\})"));
    QString out;
    qsizetype from = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        const QString field = m.captured(1);
        // The server's key value wins over the dataset's value for the same field.
        out += key.contains(field) ? key.value(field) : contextValue(context, field);
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    // simplified() closes the gap an empty value leaves and trims the ends.
    return out.simplified();
}

QString tableOne(const QString& table)
{
    const terms::Table* t = terms::table(table);
    // A table without a terms entry is named by its server name, as in "Запись таблицы ZU_PART".
    return t ? u8(t->one) : QStringLiteral("Запись таблицы %1").arg(table);
}

// A column named by the server as "TABLE"."COLUMN" (or COLUMN alone).
struct ColumnRef {
    QString table, column;
};

ColumnRef columnRef(const QString& text)
{
    QStringList parts;
    static const QRegularExpression quoted(QStringLiteral(R"re("((?:[^"]|"")*)")re"));
    for (auto it = quoted.globalMatch(text); it.hasNext();)
        parts << it.next().captured(1);
    // With no quoted parts, a name like T.C is split on dots; in a longer chain the last two parts
    // are table and column.
    if (parts.isEmpty())
        parts = text.split(QLatin1Char('.'));
    if (parts.size() == 1)
        return {QString(), parts.constFirst().trimmed()};
    return {parts.value(parts.size() - 2).trimmed(), parts.constLast().trimmed()};
}

QString columnLabel(const ColumnRef& c, const ErrorContext& context)
{
    if (context.dataset) {
        const int f = context.dataset->fieldIndex(c.column);
        if (f >= 0 && !context.dataset->field(f).label.isEmpty())
            return context.dataset->field(f).label;
    }
    if (const terms::Column* t = terms::column(c.table, c.column))
        return u8(t->label);
    // With no label from either source, the server's column name is shown.
    return c.column;
}

QString uniqueText(const fb::ServerError& e, const ErrorContext& context)
{
    const QStringList args = e.arguments(codes::UniqueViolation); // constraint, table
    const QHash<QString, QString> key = keyValues(e);
    if (const terms::Unique* u = terms::unique(args.value(0)))
        return fill(u8(u->text), key, context);
    // An unknown constraint on an unknown table leaves the server's own text.
    if (!terms::table(args.value(1)))
        return {};
    // A primary key: the row's code is taken.
    QStringList values;
    // Follows the key names in the server's order, so a composite key reads "1, 021" in that
    // order.
    static const QRegularExpression field(QStringLiteral(R"re("((?:[^"]|"")+)"\s*=)re"));
    const QString text = e.arguments(codes::ProblematicKeyValue).value(0);
    for (auto it = field.globalMatch(text); it.hasNext();)
        values << key.value(it.next().captured(1).toUpper());
    if (values.isEmpty())
        return QStringLiteral("%1 с таким кодом уже есть").arg(tableOne(args.value(1)));
    const QString taken =
        QStringLiteral("%1 с кодом %2 уже есть").arg(tableOne(args.value(1)), values.join(QStringLiteral(", ")));
    // A new row's key comes from the table's generator: when it is taken,
    // the generator has fallen below the keys already stored, and every
    // further new row would meet the same refusal until it is set right.
    const Dataset* ds = context.dataset;
    // Only an insert whose key includes the dataset's key field gets the generator note; a
    // clashing edit gets the plain sentence.
    if (ds && ds->state() == Dataset::State::Insert && key.contains(ds->keyField().toUpper()))
        return taken + QStringLiteral(": новой записи выдан код, который уже занят. Счетчик кодов этой таблицы "
                                      "отстал от сохраненных записей, и новые записи не сохранятся, пока "
                                      "администратор не исправит его командой «geolira-admin check». "
                                      "Введенные данные не записаны.");
    return taken;
}

QString foreignKeyText(const fb::ServerError& e)
{
    const QStringList args = e.arguments(codes::ForeignKey); // constraint, table holding the reference
    if (e.hasCode(codes::ForeignKeyReferencesPresent)) {
        const terms::Table* t = terms::table(args.value(1));
        return t ? QStringLiteral("Запись нельзя удалить: на нее ссылаются ") + u8(t->many) : QString();
    }
    if (e.hasCode(codes::ForeignKeyTargetMissing)) {
        const terms::ForeignKey* f = terms::foreignKey(args.value(0));
        if (!f)
            return {};
        return QStringLiteral("В поле «%1» выбрана запись, которой уже нет в базе данных: "
                              "возможно, ее удалил другой пользователь")
            .arg(u8(f->label));
    }
    return {};
}

QString permissionText(const fb::ServerError& e)
{
    const QString action = e.arguments(codes::NoPermission).value(0).trimmed().toUpper();
    // Write actions and read actions get their own texts; any other action, or none, gets the
    // general one.
    if (action == QLatin1String("INSERT") || action == QLatin1String("UPDATE") || action == QLatin1String("DELETE"))
        return QStringLiteral("Недостаточно прав для изменения данных");
    if (action == QLatin1String("SELECT") || action == QLatin1String("REFERENCES"))
        return QStringLiteral("Недостаточно прав для чтения данных");
    return QStringLiteral("Недостаточно прав для этого действия");
}

QString validationText(const fb::ServerError& e, const ErrorContext& context)
{
    QStringList args = e.arguments(codes::NotValidForColumn);
    if (args.isEmpty())
        args = e.arguments(codes::NotValid);
    const ColumnRef c = columnRef(args.value(0));
    if (c.column.isEmpty())
        return {};
    const QString label = columnLabel(c, context);
    const QString value = args.value(1);
    // A value given as "*** null ***", or no value at all, reads as an unfilled required field.
    if (value.isEmpty() || value == QLatin1String("*** null ***"))
        return QStringLiteral("Не заполнено обязательное поле «%1»").arg(label);
    return QStringLiteral("Недопустимое значение «%1» в поле «%2»").arg(value, label);
}

QString truncationText(const fb::ServerError& e)
{
    const QStringList limits = e.arguments(codes::TruncationLimits); // expected, actual
    if (limits.isEmpty())
        return QStringLiteral("Текст длиннее, чем допускает поле");
    return QStringLiteral("Текст длиннее, чем допускает поле: не более %1 знаков (введено %2)")
        .arg(limits.value(0), limits.value(1));
}

// A project exception raised by a trigger or procedure: its own text, which
// is written for the user already.
QString exceptionText(const fb::ServerError& e)
{
    const auto& entries = e.entries();
    QString name;
    // The named-exception entry carries the name and, when present, the text as its second
    // argument.
    for (size_t i = 0; i < entries.size(); ++i) {
        const fb::StatusEntry& s = entries[i];
        if (s.code == codes::ExceptionNamed) {
            name = s.args.value(0);
            if (s.args.size() > 1)
                return s.args.value(1);
            continue;
        }
        if (s.code == codes::ExceptionRaised)
            continue;
        // Old form: the name, then the text, as plain clauses.
        for (const QString& a : s.args) {
            if (a.isEmpty())
                continue;
            // In the older form the first non-empty argument without a space is taken as the name,
            // and the next non-empty one as the text.
            if (name.isEmpty() && !a.contains(QLatin1Char(' '))) {
                name = a;
                continue;
            }
            // A text starting "At " yields empty, so the server's message is used.
            if (a.startsWith(QLatin1String("At ")))
                return {};
            return a;
        }
    }
    return {};
}

QString conflictText()
{
    return QStringLiteral("Запись сейчас изменяет другой пользователь. Повторите действие позже.");
}

} // namespace

bool isConnectionLost(const std::exception& e)
{
    auto* server = dynamic_cast<const fb::ServerError*>(&e);
    if (!server)
        return false;
    // Any one of these codes anywhere in the status counts as a lost connection.
    for (intptr_t c : {codes::NetworkError, codes::NetReadError, codes::NetWriteError, codes::LostConnection,
                       codes::AttachmentShutdown, codes::DatabaseShutdown})
        if (server->hasCode(c))
            return true;
    return false;
}

QString serverErrorText(const fb::ServerError& e, const ErrorContext& context)
{
    QString text;
    // Checked first so its text wins over any other code the same status carries.
    if (isConnectionLost(e))
        text = QStringLiteral("Нет связи с сервером базы данных. Действие не выполнено, ничего из него не записано.");
    else if (e.hasCode(codes::UniqueViolation))
        text = uniqueText(e, context);
    else if (e.hasCode(codes::ForeignKey))
        text = foreignKeyText(e);
    else if (e.hasCode(codes::NoPermission))
        text = permissionText(e);
    else if (e.hasCode(codes::UpdateConflict) || e.hasCode(codes::LockConflict) || e.hasCode(codes::Deadlock))
        text = conflictText();
    else if (e.hasCode(codes::NotValid) || e.hasCode(codes::NotValidForColumn))
        text = validationText(e, context);
    else if (e.hasCode(codes::StringTruncation))
        text = truncationText(e);
    else if (e.hasCode(codes::CheckConstraint)) {
        const QStringList args = e.arguments(codes::CheckConstraint); // constraint, table
        // The check constraint appears by its server name after the table's one-form.
        text = QStringLiteral("%1: данные не прошли проверку %2").arg(tableOne(args.value(1)), args.value(0));
    } else if (e.hasCode(codes::ExceptionRaised))
        text = exceptionText(e);
    // Every path that yields empty text falls back to the server's message.
    return text.isEmpty() ? e.message() : text;
}

QString errorText(const std::exception& e, const ErrorContext& context)
{
    if (auto* server = dynamic_cast<const fb::ServerError*>(&e))
        return serverErrorText(*server, context);
    if (auto* own = dynamic_cast<const geolira::Error*>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

QString errorDetails(const std::exception& e, const ErrorContext& context)
{
    auto* server = dynamic_cast<const fb::ServerError*>(&e);
    if (!server)
        return {};
    // Details are given only when the mapped text differs from the server's, so an unmapped error
    // is not shown twice.
    return serverErrorText(*server, context) == server->message() ? QString() : server->message();
}

} // namespace data
