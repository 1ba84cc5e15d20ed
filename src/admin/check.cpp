// geolira-admin check, and the two server tools it and the upgrade run.
#include "admin/upgrade.h"

#include "dbinit/schemaversion.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace admin {

namespace {

// The server's tools take user and password from the environment: a command
// line is visible to every user of the machine.
QProcess* start(QProcess& p, const QString& tool, const QStringList& args, const QString& user,
                const QString& password)
{
    // Looks the tool up on the search path first. Only gbak gets a second look in the server's own
    // bin folder, and a tool found in neither place stops the run with an error that names it.
    QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty() && tool == QLatin1String("gbak"))
        program = QStandardPaths::findExecutable(QStringLiteral("gbak"), {QStringLiteral("/usr/lib/firebird/3.0/bin")});
    if (program.isEmpty())
        throw geolira::Error(QStringLiteral("Не найдена программа %1 (пакет firebird3.0-utils)").arg(tool));
    // The child gets a copy of this process's environment. User and password are set only when
    // given, so otherwise whatever ISC_USER and ISC_PASSWORD the environment already holds reaches
    // the tool unchanged.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!user.isEmpty())
        env.insert(QStringLiteral("ISC_USER"), user);
    if (!password.isEmpty())
        env.insert(QStringLiteral("ISC_PASSWORD"), password);
    p.setProcessEnvironment(env);
    // Merged channels let the caller's single readAll collect the tool's error text as well, and
    // that text then goes into the failure message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    return &p;
}

} // namespace

// Writes a gbak backup of the database to target and returns that path, or throws with no partial
// file left behind.
QString backup(const QString& database, const QString& user, const QString& password, const QString& target)
{
    // An existing file is not overwritten: a clash throws before gbak starts, so an earlier backup
    // with the same name survives.
    if (QFileInfo::exists(target))
        throw geolira::Error(QStringLiteral("Файл резервной копии %1 уже существует; ничего не изменено").arg(target));
    QProcess p;
    start(p, QStringLiteral("gbak"), {QStringLiteral("-b"), QStringLiteral("-g"), database, target}, user, password);
    // A wait of -1 has no time limit, so the call returns only when gbak ends or cannot be waited
    // on.
    const bool finished = p.waitForFinished(-1);
    const QString output = QString::fromLocal8Bit(p.readAll()).trimmed();
    // Any of these counts as failure: gbak did not finish, crashed, exited non-zero, or left the
    // target empty; a missing file also reads as size 0. The partial file is removed, and the
    // message carries gbak's output, or only the exit code when gbak printed nothing.
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !QFileInfo(target).size()) {
        QFile::remove(target);
        throw geolira::Error(QStringLiteral("Резервная копия не сделана (gbak: %1); база данных не изменена")
                                 .arg(output.isEmpty() ? QStringLiteral("код %1").arg(p.exitCode()) : output));
    }
    return target;
}

// Runs a full gfix validation and returns its complaints. An empty list means gfix printed nothing
// and exited with 0.
QStringList validate(const QString& database, const QString& user, const QString& password)
{
    QProcess p;
    start(p, QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), database}, user, password);
    const bool finished = p.waitForFinished(-1);
    const QString output = QString::fromLocal8Bit(p.readAll()).trimmed();
    QStringList complaints;
    // Every non-empty output line counts as a complaint, even when gfix exits with 0.
    if (!output.isEmpty())
        complaints = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A failed or abnormal run adds a line of its own with the exit code, so the list is not empty
    // in that case.
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        complaints << QStringLiteral("gfix завершился с кодом %1").arg(p.exitCode());
    return complaints;
}

// The report is clean only when every problem list is empty. Broken rows are covered through
// pendingRules, because check gathers them only for pending rules. A skipped validation leaves
// validation empty and so counts as clean.
bool CheckReport::allWell() const
{
    return !newer && pendingSteps == 0 && pendingRules.isEmpty() && inactiveTriggers.isEmpty()
        && inactiveIndexes.isEmpty() && laggingGenerators.empty() && openConflicts.isEmpty() && validation.isEmpty();
}

// Renders the report as text lines in a fixed order: version, pending steps and rules with their
// rows, triggers, indexes, lagging generators, exchange state, then gfix.
QStringList CheckReport::lines() const
{
    QStringList out;
    out << QStringLiteral("Версия схемы: %1 (программа работает с версией %2)").arg(version).arg(dbinit::kSchemaVersion);
    if (newer)
        out << QStringLiteral("База данных новее программы: нужна программа версии %1 или новее").arg(minProgram);
    if (pendingSteps > 0)
        out << QStringLiteral("Не выполнено шагов обновления: %1 (geolira-admin upgrade)").arg(pendingSteps);
    // rules some row breaks, and rules the next upgrade adds at once
    QStringList blocked;
    // Each rule enters blocked once, in the order its first broken row appears.
    for (const BrokenRow& r : brokenRows)
        if (!blocked.contains(r.rule))
            blocked << r.rule;
    // For example, pending CHK_A and CHK_B with broken rows only under CHK_A give blocked CHK_A
    // and addable CHK_B. CHK_B is the one the next upgrade's addRules would add.
    QStringList addable;
    for (const QString& rule : pendingRules)
        if (!blocked.contains(rule))
            addable << rule;
    if (pendingRules.isEmpty())
        out << QStringLiteral("Отложенных правил нет");
    if (!blocked.isEmpty())
        out << QStringLiteral("Отложенные правила (есть нарушающие их строки): %1").arg(blocked.join(QStringLiteral(", ")));
    if (!addable.isEmpty())
        out << QStringLiteral("Правила, которые добавит geolira-admin upgrade: %1").arg(addable.join(QStringLiteral(", ")));
    for (const BrokenRow& r : brokenRows)
        out << QStringLiteral("  ") + r.text();
    out << (inactiveTriggers.isEmpty() ? QStringLiteral("Отключенных триггеров нет")
                                       : QStringLiteral("Отключенные триггеры: %1").arg(inactiveTriggers.join(QStringLiteral(", "))));
    out << (inactiveIndexes.isEmpty() ? QStringLiteral("Отключенных индексов нет")
                                      : QStringLiteral("Отключенные индексы: %1").arg(inactiveIndexes.join(QStringLiteral(", "))));
    for (const LaggingGenerator& g : laggingGenerators)
        out << QStringLiteral("Генератор %1 (%2) ниже наибольшего ключа таблицы %3: следующая запись встретит "
                              "существующий ключ")
                   .arg(g.generator)
                   .arg(g.value)
                   .arg(g.highestKey);
    // The no-conflicts line appears only when the exchange tables were read, and check reads them
    // only when no steps are pending.
    if (exchangeRead && openConflicts.isEmpty())
        out << QStringLiteral("Открытых конфликтов обмена нет");
    for (const QString& c : openConflicts)
        out << QStringLiteral("Открытые конфликты: ") + c;
    for (const QString& f : lastFiles)
        out << QStringLiteral("Последний загруженный файл: ") + f;
    // Without validation a line says so. With validation, either a no-errors line follows or one
    // line per complaint.
    if (!validated)
        out << QStringLiteral("Проверка gfix -v -full не выполнялась");
    else if (validation.isEmpty())
        out << QStringLiteral("Проверка gfix -v -full: ошибок нет");
    for (const QString& v : validation)
        out << QStringLiteral("gfix: ") + v;
    return out;
}

// Connects and reads the schema state. Unless the schema is newer, it counts pending steps,
// gathers broken rows, optionally repairs, reads the remaining problems and the exchange tables,
// closes the attachment and, if asked, runs gfix.
CheckReport check(const fb::ConnectParams& params, bool validateFile, bool fix)
{
    CheckReport r;
    fb::Attachment att;
    att.connect(params);
    const dbinit::SchemaState state = dbinit::readSchemaState(att);
    // version and minProgram are filled before the newer test, so even the early return carries
    // them for the caller's messages.
    r.version = state.version;
    r.minProgram = state.minProgram;
    if (dbinit::schemaFit(state) == dbinit::SchemaFit::Newer) {
        // nothing of a newer schema is read or repaired
        r.newer = true;
        return r;
    }
    // A step is pending when its version is above the stored one. For example, a stored 3 against
    // steps 2 to 6 gives 3 pending steps (4, 5, 6).
    for (const Step& s : steps())
        if (s.version > state.version)
            ++r.pendingSteps;
    r.pendingRules = pendingRules(att);
    // Only pending rules that name a table are probed, so every broken row here belongs to a rule
    // whose constraint is not yet added.
    for (const Rule& rule : rules())
        if (r.pendingRules.contains(rule.name) && rule.table.size() > 0) {
            // the rule's columns may not exist before its step
            try {
                const auto rows = brokenRows(att, rule);
                r.brokenRows.insert(r.brokenRows.end(), rows.begin(), rows.end());
            } catch (const fb::Error&) {
            }
        }
    // Repairs run only on a fully upgraded schema. Generators are moved up to their tables'
    // highest keys, and each inactive trigger is turned on in its own committed transaction.
    // Inactive indexes are only reported, not changed.
    if (fix && r.pendingSteps == 0) {
        fixGenerators(att);
        for (const QString& name : inactiveTriggers(att)) {
            fb::Transaction tr(att, fb::TransactionOptions{});
            att.executeImmediate(tr, QStringLiteral("alter trigger %1 active").arg(name));
            tr.commit();
        }
    }
    // These lists are read after any repair, so the report shows only what is still wrong.
    r.inactiveTriggers = inactiveTriggers(att);
    r.inactiveIndexes = inactiveIndexes(att);
    r.laggingGenerators = laggingGenerators(att);

    // The exchange tables are read only with no pending steps, because the SETTLED and SEQ columns
    // queried here are added by step 2.
    if (r.pendingSteps == 0) {
        r.exchangeRead = true;
        fb::Transaction tr(att, fb::TransactionOptions::snapshot(true));
        {
            fb::Statement st(att, tr, QStringLiteral(
                "select DB_ID, count(*) from REPL_CONFLICTS where SETTLED is null group by DB_ID order by DB_ID"));
            st.open();
            while (st.fetch())
                r.openConflicts << QStringLiteral("от БД %1: %2").arg(st.toInt(0)).arg(st.toInt(1));
        }
        {
            fb::Statement st(att, tr, QStringLiteral(
                "select DB_ID, coalesce(FILE_NAME, ''), FROM_DATE, TO_DATE, LOADED, SEQ from REPL_SENDERS order by DB_ID"));
            st.open();
            // The multi-argument arg fills %2 to %6 in the order given. Column 5, the upload
            // number, therefore lands in %5, and column 4, the load time, in %6. A null number
            // drops the ", №" part, and an empty file name is replaced by a fixed text.
            while (st.fetch())
                r.lastFiles << QStringLiteral("от БД %1: %2 (период %3 - %4%5), загружен %6")
                                   .arg(st.toInt(0))
                                   .arg(st.toString(1).isEmpty() ? QStringLiteral("без имени") : st.toString(1),
                                        st.toDate(2).toString(QStringLiteral("dd.MM.yyyy")),
                                        st.toDate(3).toString(QStringLiteral("dd.MM.yyyy")),
                                        st.isNull(5) ? QString() : QStringLiteral(", № %1").arg(st.toInt(5)),
                                        st.toDateTime(4).toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        }
        tr.commit();
    }
    // The attachment is closed before gfix runs; gfix is given the same database, user and
    // password.
    att.close();
    if (validateFile) {
        r.validation = validate(params.database, params.user, params.password);
        r.validated = true;
    }
    return r;
}

} // namespace admin
