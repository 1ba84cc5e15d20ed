// Rows named as a clerk knows them, for the messages of a load: a plot by
// its full cadastral number and address, a subject by name and РНН, a
// reference entry by its text; never by table names and ids alone.
#include "replication/repldm_p.h"

#include "data/dbterms.h"

#include <algorithm>
#include <map>

using namespace repl::detail;
using repl::Loader;

namespace repl::detail {

// Uses the singular noun from the term table, or the raw table name when the table has no entry.
QString tableOne(const QString& table)
{
    const data::terms::Table* t = data::terms::table(table);
    return t ? QString::fromUtf8(t->one) : table;
}

// Uses the column's label from the term table, or the raw column name when it has none.
QString columnLabel(const QString& table, const QString& column)
{
    const data::terms::Column* c = data::terms::column(table, column);
    return c ? QString::fromUtf8(c->label) : column;
}

} // namespace repl::detail

namespace {

// A value as shown in a message: a long text cut short.
QString text(const QVariant& v, int most = 60)
{
    // Null becomes empty and inner whitespace is collapsed before the cut. A 70-character text
    // with most = 60 keeps 59 characters plus the ellipsis, so the result is exactly 60.
    QString s = v.isNull() ? QString() : v.toString().simplified();
    if (s.size() > most)
        s = s.left(most - 1) + QChar(0x2026);
    return s;
}

} // namespace

// value: a column of the row by name (null when absent); ref: the local id a
// reference column of the row names (0: none here).
QString Loader::describeRow(const QString& table, const std::function<QVariant(const QString&)>& value,
                            const std::function<int(const QString&, const QString&)>& ref)
{
    // A plot prefers its full cadastral number and falls back to CADNUM when that is empty. The
    // address is added only when addressText finds one.
    if (table == QLatin1String("CAD_ZU")) {
        QString number = text(value(QStringLiteral("FULL_CADNUM")));
        if (number.isEmpty())
            number = text(value(QStringLiteral("CADNUM")));
        QString s = QStringLiteral("участок %1").arg(number);
        const QString address = addressText(ref(QStringLiteral("ADR_OBJECT_ID"), QStringLiteral("ADR_OBJECT")));
        if (!address.isEmpty())
            s += QStringLiteral(" (адрес: %1)").arg(address);
        return s;
    }
    // Surname, name and patronymic are joined with spaces, skipping empty parts. The РНН slot
    // stays empty when the row has none.
    if (table == QLatin1String("SUBJECT")) {
        QStringList name;
        for (const char* c : {"FAM_NAIM", "IM", "OTCH"})
            if (const QString v = text(value(QString::fromLatin1(c))); !v.isEmpty())
                name << v;
        return QStringLiteral("субъект %1 (РНН %2)").arg(name.join(QLatin1Char(' ')), text(value(QStringLiteral("RNN"))));
    }
    // Any other table gets its noun, then the non-empty values of its unique-key columns, in group
    // order.
    QString s = tableOne(table).toLower();
    const repl::ReplRule* rule = cx_.rule(table);
    QStringList values;
    if (rule)
        for (const auto& group : rule->uniqueGroups)
            for (const QString& c : group)
                if (const QString v = text(value(c)); !v.isEmpty())
                    values << v;
    if (!values.isEmpty())
        s += QStringLiteral(" «%1»").arg(values.join(QStringLiteral(", ")));
    // Names the plot the row belongs to. The table check keeps a plot from naming itself.
    // describeLocal on CAD_ZU returns through the plot branch above, so the nesting stops after
    // one level.
    if (rule && rule->translateFields.contains(QStringLiteral("CAD_ZU_ID")) && table != QLatin1String("CAD_ZU"))
        if (const int plot = ref(QStringLiteral("CAD_ZU_ID"), QStringLiteral("CAD_ZU")); plot > 0)
            s += QStringLiteral(", ") + describeLocal(QStringLiteral("CAD_ZU"), plot);
    return s;
}

// Ids 0 and 1 yield no address. Otherwise the full name is preferred over TEXTNAME, through a
// statement cached under this key, and cut at 120 characters.
QString Loader::addressText(int localId)
{
    if (localId <= 1)
        return QString();
    auto& st = cx_.cached(QStringLiteral("addressText"),
                          QStringLiteral("select coalesce(FULL_NAME, TEXTNAME) from ADR_OBJECT where ID = ?"));
    st->set(0, localId);
    st->open();
    const QString s = st->fetch() ? text(st->value(0), 120) : QString();
    st->close();
    return s;
}

// Describes a row of the extract being loaded. On the main database the sender comes from the
// row's db-id column; elsewhere every foreign id is translated as if from database 1. A column the
// extract lacks reads as null, and a reference through it as 0.
QString Loader::describeFileRow(TableCtx& t, int rowIdx)
{
    const auto& row = t.ex.rows[rowIdx];
    const int rowDb = cx_.main ? asInt(row[t.colDbId]) : 1;
    auto value = [&](const QString& c) {
        const int i = t.ex.columnIndex(c);
        return i >= 0 ? row[i] : QVariant();
    };
    auto ref = [&](const QString& c, const QString& refTable) {
        const int i = t.ex.columnIndex(c);
        return i >= 0 ? keys_.TranslateKey(refTable, asInt(row[i]), rowDb) : 0;
    };
    return describeRow(t.rule->table, value, ref);
}

// Describes a row already in the local database, read in the context's current transaction. An id
// of 0 or less, or a table without a rule, yields just the noun. References are already local ids,
// so ref returns the stored value untranslated.
QString Loader::describeLocal(const QString& table, int localId)
{
    if (localId <= 0 || !cx_.rule(table))
        return tableOne(table).toLower();
    std::map<QString, QVariant> values;
    {
        fb::Statement st(cx_.att, cx_.trans(), QStringLiteral("select * from %1 where ID = ?").arg(quoted(table)));
        st.set(0, localId);
        st.open();
        if (st.fetch())
            for (int c = 0; c < st.columnCount(); ++c)
                values[st.columns()[c].name] = st.value(c);
        st.close();
    }
    auto value = [&](const QString& c) {
        auto it = values.find(c);
        return it == values.end() ? QVariant() : it->second;
    };
    auto ref = [&](const QString& c, const QString&) { return asInt(value(c)); };
    return describeRow(table, value, ref);
}

// Treats an update conflict, a lock conflict, a deadlock or a lock timeout alike, as a row held by
// someone else.
bool Loader::isLockConflict(const fb::Error& e)
{
    constexpr intptr_t kLockTimeout = 335544510; // isc_lock_timeout
    return e.hasCode(fb::codes::UpdateConflict) || e.hasCode(fb::codes::LockConflict) || e.hasCode(fb::codes::Deadlock)
           || e.hasCode(kLockTimeout);
}

// A row the load could not change because another user holds it in an
// unsaved edit: the row, and that user when the server tells who it is.
QString Loader::lockedRowText(const LoadRow& lr, const fb::Error& e)
{
    // A deletion has no row in the file, so the local row its translated id names is described.
    // Any other change describes the file row itself.
    const QString T = lr.table->rule->table;
    QString what;
    if (lr.del)
        what = describeLocal(T, keys_.TranslateKey(T, lr.id, cx_.main ? lr.db : 1));
    else
        what = describeFileRow(*lr.table, lr.row);
    QString who;
    if (const auto* se = dynamic_cast<const fb::ServerError*>(&e)) {
        // The server error's arguments carry the id of the transaction holding the row. Its user
        // and host are looked up in the monitoring tables in a transaction of their own, so the
        // load's transaction is left untouched. Any failure there just leaves the user unnamed.
        const qint64 tx = se->arguments(fb::codes::ConcurrentTransaction).value(0).toLongLong();
        if (tx > 0) {
            try {
                fb::Transaction tr(cx_.att, fb::TransactionOptions::readCommitted());
                fb::Statement st(cx_.att, tr,
                                 QStringLiteral("select trim(a.MON$USER), trim(a.MON$REMOTE_ADDRESS) from MON$TRANSACTIONS t "
                                                "join MON$ATTACHMENTS a on a.MON$ATTACHMENT_ID = t.MON$ATTACHMENT_ID "
                                                "where t.MON$TRANSACTION_ID = ?"));
                st.set(0, tx);
                st.open();
                if (st.fetch()) {
                    who = text(st.value(0));
                    if (const QString host = text(st.value(1)); !host.isEmpty())
                        who += QStringLiteral(" (компьютер %1)").arg(host);
                }
                st.close();
                tr.commit();
            } catch (const fb::Error&) {
                // who it is stays unsaid
            }
        }
    }
    if (who.isEmpty())
        who = QStringLiteral("другой пользователь");
    else
        who = QStringLiteral("пользователь ") + who;
    // Tells which row is held, by whom, and for how many seconds the load waited (at least 1, even
    // when lockWait is 0 or negative). It ends by saying nothing from the file was loaded.
    return QStringLiteral("Загрузка остановлена: %1 сейчас редактирует %2 (изменения ещё не сохранены), и за %3 с "
                          "запись не освободилась. Попросите сохранить или отменить изменения и загрузите файл снова. "
                          "Из этого файла ничего не загружено.")
        .arg(what, who)
        .arg(std::max(1, cx_.lockWait));
}
