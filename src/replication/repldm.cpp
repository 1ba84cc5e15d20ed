#include "replication/repldm.h"

#include "connection/utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <map>

using repl::ReplError;

namespace repl {

QStringList splitList(const QString& text, const QString& separators)
{
    QStringList out;
    QString cur;
    auto flush = [&] {
        const QString item = cur.trimmed();
        if (!item.isEmpty())
            out << item;
        cur.clear();
    };
    for (const QChar c : text) {
        if (separators.contains(c))
            flush();
        else
            cur += c;
    }
    flush();
    return out;
}

QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

QDate dateFromText(const QString& s)
{
    return QDate::fromString(s.trimmed(), QStringLiteral("dd.MM.yyyy"));
}

DbRole readDbRole(fb::Attachment& att)
{
    fb::Transaction tr(att, fb::TransactionOptions::readCommitted());
    DbRole role;
    {
        fb::Statement st(att, tr, QStringLiteral("select RESLT from MY_DB_NUM"));
        st.open();
        if (st.fetch())
            role.number = st.toInt(0);
        st.close();
    }
    {
        fb::Statement st(att, tr, QStringLiteral("select PAR_VALUE from PARAMS where PAR_NAME = 'IS_MAIN'"));
        st.open();
        if (st.fetch())
            role.main = st.toString(0).trimmed() == QLatin1String("1");
        st.close();
    }
    tr.commit();
    return role;
}

} // namespace repl

namespace {

const QString kSep = QStringLiteral("\x1f");

QString translKey(const QString& table, int number, int foreign)
{
    return table + kSep + QString::number(number) + kSep + QString::number(foreign);
}

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

int asInt(const QVariant& v)
{
    return (v.isValid() && !v.isNull()) ? v.toInt() : 0;
}

// "01.01.2007 00:00": a local row stamped on or before it is never overwritten.
const QDateTime kProtectedUntil(QDate(2007, 1, 1), QTime(0, 0));
const QDateTime kFarFuture(QDate(3000, 12, 12), QTime(0, 0));

} // namespace

// One table of a load: its rule, its extract read once and indexed, and its
// statements prepared once.
struct TReplDM::TableCtx {
    const repl::ReplRule* rule = nullptr;
    repl::Extract ex;
    QHash<qint64, int> index; // (DB_ID, ID) -> first row with them
    int colId = -1, colDbId = -1, colUpd = -1;
    std::vector<int> translateTable; // per extract column: position in rule->translateTables, or -1
    // unique search: per group the extract columns, then the key columns
    std::vector<std::vector<int>> groupCols;
    std::vector<int> keyCols;
    std::vector<std::unique_ptr<fb::Statement>> uniqueSt;
    std::unique_ptr<fb::Statement> insertSt, updateSt, deleteSt, loadedSt;

    static qint64 key(int db, int id) { return (qint64(db) << 32) ^ quint32(id); }
};

struct TReplDM::LoadRow {
    bool hasOrder = false; // table rows; deletion rows have none
    int order = 0;
    bool hasUpd = false;
    qint64 upd = 0;
    QDateTime updValue;
    int db = 0;
    int id = 0;
    bool del = false;
    TableCtx* table = nullptr;
    int row = -1;
};

TReplDM::TReplDM(fb::Attachment& att, int dbNumber, bool isMain, ReplObserver* observer)
    : att_(att), own_(dbNumber), main_(isMain), observer_(observer)
{
    replTrans_ = std::make_unique<fb::Transaction>(att_, fb::TransactionOptions::readCommitted());
    altTrgTrans_ = std::make_unique<fb::Transaction>(att_, fb::TransactionOptions{});
}

TReplDM::~TReplDM()
{
    stmts_.clear();
    tables_.clear();
    replTrans_->rollbackQuietly();
    altTrgTrans_->rollbackQuietly();
}

QString TReplDM::loadWorkFolder() const
{
    if (!loadFolder_.isEmpty())
        return loadFolder_;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tmp$load$");
}

fb::Transaction& TReplDM::trans()
{
    replTrans_->start();
    return *replTrans_;
}

void TReplDM::commit()
{
    if (replTrans_->isActive())
        replTrans_->commit();
}

void TReplDM::rollback()
{
    if (replTrans_->isActive())
        replTrans_->rollback();
}

void TReplDM::addStatus(const QString& t, const QString& s)
{
    if (observer_)
        observer_->AddStatus(t, s);
}

void TReplDM::setStatus(const QString& s)
{
    if (observer_)
        observer_->SetStatus(s);
}

std::unique_ptr<fb::Statement>& TReplDM::cached(const QString& key, const QString& sql)
{
    auto& p = stmts_[key];
    if (!p)
        p = std::make_unique<fb::Statement>(att_, trans(), sql);
    return p;
}

void TReplDM::readRules()
{
    rules_.clear();
    fb::Statement st(att_, trans(), QStringLiteral("select * from REPL_TABLES order by table_order asc"));
    st.open();
    while (st.fetch()) {
        repl::ReplRule r;
        r.table = st.toString(QStringLiteral("TABLE_NAME")).trimmed();
        r.order = st.toInt(QStringLiteral("TABLE_ORDER"));
        for (const QString& g : repl::splitList(st.toString(QStringLiteral("UNQ_FIELDS")), QStringLiteral(";")))
            r.uniqueGroups.push_back(repl::splitList(g, QStringLiteral(",;")));
        r.uniqueKeys = repl::splitList(st.toString(QStringLiteral("UNQ_KEYS")), QStringLiteral(",;"));
        r.keyTables = repl::splitList(st.toString(QStringLiteral("KEY_TABLES")), QStringLiteral(",;"));
        r.translateFields = repl::splitList(st.toString(QStringLiteral("FIELDS_TO_TRANSLATE")), QStringLiteral(","));
        r.translateTables = repl::splitList(st.toString(QStringLiteral("TABLES_TO_TRANSLATE")), QStringLiteral(","));
        rules_.push_back(std::move(r));
    }
    rulesRead_ = true;
}

const std::vector<repl::ReplRule>& TReplDM::rules()
{
    if (!rulesRead_)
        readRules();
    return rules_;
}

const repl::ReplRule* TReplDM::rule(const QString& table, bool anyCase) const
{
    for (const auto& r : rules_)
        if (r.table.compare(table, anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0)
            return &r;
    return nullptr;
}

QStringList TReplDM::tableColumns(const QString& table)
{
    auto& st = cached(QStringLiteral("meta"),
                      QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
                                     "where RDB$RELATION_NAME = :T order by RDB$FIELD_POSITION"));
    st->setText(QStringLiteral("T"), table);
    st->open();
    QStringList cols;
    while (st->fetch())
        cols << st->toString(0);
    return cols;
}

// ---------------------------------------------------------------- upload

TReplDM::ReplParams TReplDM::ReadReplicationParams()
{
    ReplParams p;
    fb::Statement st(att_, trans(), QStringLiteral("select par_value from params where par_name = :N"));
    st.setText(QStringLiteral("N"), QStringLiteral("REPL_DATE"));
    st.open();
    if (st.fetch())
        p.start = repl::dateFromText(st.toString(0));
    st.close();
    st.setText(QStringLiteral("N"), QStringLiteral("REPL_PATH"));
    st.open();
    if (st.fetch())
        p.folder = st.toString(0).trimmed();
    st.close();
    commit();
    return p;
}

QString TReplDM::uploadExtension() const
{
    return main_ ? QStringLiteral(".GTF") : QStringLiteral(".LTF");
}

QString TReplDM::loadExtension() const
{
    return main_ ? QStringLiteral(".LTF") : QStringLiteral(".GTF");
}

QString TReplDM::proposedFileName(const QDate& end)
{
    return QStringLiteral("UPL_") + end.toString(QStringLiteral("yyyyMMdd"));
}

void TReplDM::writeTableExtract(const repl::ReplRule& r, const QString& path, const QDateTime& from,
                                const QDateTime& upper, std::vector<repl::ManifestEntry>& entries,
                                std::vector<std::vector<QVariant>>& keyRows, QSet<QString>& keySeen)
{
    const QString& T = r.table;
    QString sql;
    if (main_) {
        // A loaded row keeps the stamp it came with, which may lie in a period
        // uploaded before the load: it is also sent when it was loaded in the
        // period, once.
        sql = QStringLiteral("SELECT * FROM (SELECT * FROM %1 WHERE UPD BETWEEN :F AND :U "
                             "UNION ALL SELECT X.* FROM REPL_LOADED L JOIN %1 X ON X.ID = L.ID "
                             "WHERE L.TABLE_NAME = :T AND L.LOADED BETWEEN :F AND :U "
                             "AND (X.UPD IS NULL OR X.UPD NOT BETWEEN :F AND :U)) ORDER BY DB_ID, ID ASC")
                  .arg(quoted(T));
    } else {
        sql = QStringLiteral("SELECT * FROM %1 WHERE UPD BETWEEN :F AND :U and DB_ID = :N ORDER BY DB_ID, ID ASC")
                  .arg(quoted(T));
    }

    addStatus(QStringLiteral("Открытие таблицы ") + T, repl::kNotDone);
    fb::Statement st(att_, trans(), sql);
    st.setTimestamp(QStringLiteral("F"), from);
    st.setTimestamp(QStringLiteral("U"), upper);
    if (main_)
        st.setText(QStringLiteral("T"), T);
    else
        st.setInt(QStringLiteral("N"), own_);
    st.open();
    setStatus(repl::kDone);

    std::vector<repl::ExtractColumn> cols;
    for (const auto& c : st.columns())
        cols.push_back({c.alias.isEmpty() ? c.name : c.alias, c.type, c.length, c.scale});

    // Key collection (district): the translations that the uploaded rows refer to.
    std::vector<std::pair<int, QString>> refs; // column, table
    if (!main_) {
        if (const auto* rr = rule(T, true))
            for (int i = 0; i < rr->translateFields.size() && i < rr->translateTables.size(); ++i) {
                int ci = -1;
                for (size_t k = 0; k < cols.size(); ++k)
                    if (cols[k].name.compare(rr->translateFields[i], Qt::CaseInsensitive) == 0)
                        ci = int(k);
                if (ci >= 0)
                    refs.emplace_back(ci, rr->translateTables[i]);
            }
    }

    addStatus(QStringLiteral("Выгрузка таблицы ") + T, repl::kNotDone);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ReplError(QStringLiteral("Невозможно записать файл %1: %2").arg(path, f.errorString()));
    repl::ExtractWriter w(f, T, cols);
    std::vector<QVariant> row(cols.size());
    while (st.fetch()) {
        for (size_t i = 0; i < cols.size(); ++i)
            row[i] = st.value(int(i));
        w.addRow(row);
        for (const auto& [ci, table] : refs) {
            const int v = asInt(row[ci]);
            if (v == 0)
                continue;
            const QString queried = table + kSep + QString::number(v);
            if (keySeen.contains(queried))
                continue;
            keySeen.insert(queried);
            auto& ks = cached(QStringLiteral("collect"),
                              QStringLiteral("SELECT TABLE_NAME, DB_ID, ID_VALUE_FOREIGN, ID_VALUE_MY "
                                             "FROM REPL_KEYS_TRANSL WHERE TABLE_NAME = :T AND ID_VALUE_MY = :V"));
            ks->setText(QStringLiteral("T"), table);
            ks->setInt(QStringLiteral("V"), v);
            ks->open();
            while (ks->fetch())
                keyRows.push_back({ks->value(0), ks->value(1), ks->value(2), ks->value(3)});
        }
    }
    w.finish();
    f.close();
    if (f.error() != QFile::NoError)
        throw ReplError(QStringLiteral("Невозможно записать файл %1: %2").arg(path, f.errorString()));
    total_ += w.rowCount();
    entries.push_back(repl::describeFile(path, T + repl::kExtractSuffix, w.rowCount()));
    setStatus(repl::kDone);
}

QString TReplDM::Upload(const QString& folder, const QString& fileName, const QDate& start, const QDate& end)
{
    total_ = new_ = updated_ = deleted_ = 0;
    // An empty folder would put the file wherever the program happens to run,
    // and a name with a folder part would put it somewhere else entirely.
    if (folder.trimmed().isEmpty())
        throw ReplError(QStringLiteral("Не выбран каталог для сохранения транспортного файла"));
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'))
        || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        throw ReplError(QStringLiteral("Недопустимое имя транспортного файла: «%1»").arg(fileName));
    const QDateTime from(start, QTime(0, 0));
    const QDateTime upper(end.addDays(1), QTime(0, 0));
    const QString ext = uploadExtension();
    const QString work = QDir(folder).filePath(QStringLiteral("tmp$") + fileName + QStringLiteral("$"));
    const QString finalPath = QDir(folder).filePath(fileName + ext);
    const QString partPath = QDir(folder).filePath(QStringLiteral(".") + fileName + ext + QStringLiteral(".part"));

    DeleteSilently(work);
    if (!QDir().mkpath(work))
        throw ReplError(QStringLiteral("Невозможно создать временный каталог"));

    bool renamed = false;
    try {
        if (observer_)
            observer_->ClearStatus();
        stmts_.clear();
        addStatus(QStringLiteral("Открытие служебных таблиц"), repl::kNotDone);
        readRules();
        setStatus(repl::kDone);

        std::vector<repl::ManifestEntry> entries;
        std::vector<std::vector<QVariant>> keyRows;
        QSet<QString> keySeen;
        for (const auto& r : rules_)
            writeTableExtract(r, QDir(work).filePath(r.table + repl::kExtractSuffix), from, upper, entries, keyRows,
                              keySeen);

        if (!main_) {
            repl::Extract keys;
            keys.table = repl::kKeysName;
            keys.columns = {{QStringLiteral("TABLE_NAME"), fb::Type::Varchar, 50, 0},
                            {QStringLiteral("DB_ID"), fb::Type::SmallInt, 0, 0},
                            {QStringLiteral("ID_VALUE_FOREIGN"), fb::Type::Integer, 0, 0},
                            {QStringLiteral("ID_VALUE_MY"), fb::Type::Integer, 0, 0}};
            keys.rows = std::move(keyRows);
            const QString p = QDir(work).filePath(repl::kKeysName + repl::kExtractSuffix);
            repl::writeExtractFile(p, keys);
            entries.push_back(repl::describeFile(p, repl::kKeysName + repl::kExtractSuffix, qint64(keys.rows.size())));
        }

        {
            // The columns of the extract; the main database also sends the
            // deletions its loads recorded in the period.
            QString sql = QStringLiteral("SELECT TABLE_NAME, ROW_VALUE, UPD, DB_ID FROM DEL_ROWS WHERE ");
            if (main_)
                sql += QStringLiteral("(UPD BETWEEN :F AND :U OR LOADED BETWEEN :F AND :U)");
            else
                sql += QStringLiteral("UPD BETWEEN :F AND :U and DB_ID = :N");
            sql += QStringLiteral(" ORDER BY DB_ID, UPD ASC");
            fb::Statement st(att_, trans(), sql);
            st.setTimestamp(QStringLiteral("F"), from);
            st.setTimestamp(QStringLiteral("U"), upper);
            if (!main_)
                st.setInt(QStringLiteral("N"), own_);
            st.open();
            std::vector<repl::ExtractColumn> cols;
            for (const auto& c : st.columns())
                cols.push_back({c.alias.isEmpty() ? c.name : c.alias, c.type, c.length, c.scale});
            const QString p = QDir(work).filePath(repl::kDelRowsName + repl::kExtractSuffix);
            QFile f(p);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw ReplError(QStringLiteral("Невозможно записать файл %1: %2").arg(p, f.errorString()));
            repl::ExtractWriter w(f, repl::kDelRowsName, cols);
            std::vector<QVariant> row(cols.size());
            while (st.fetch()) {
                for (size_t i = 0; i < cols.size(); ++i)
                    row[i] = st.value(int(i));
                w.addRow(row);
            }
            w.finish();
            f.close();
            if (f.error() != QFile::NoError)
                throw ReplError(QStringLiteral("Невозможно записать файл %1: %2").arg(p, f.errorString()));
            entries.push_back(repl::describeFile(p, repl::kDelRowsName + repl::kExtractSuffix, w.rowCount()));
        }

        addStatus(QStringLiteral("Сжатие транспортного файла"), repl::kNotDone);
        repl::Manifest m;
        m.kind = ext.mid(1);
        m.dbNumber = own_;
        m.main = main_;
        m.from = start;
        m.to = end;
        m.entries = entries;
        const QString manifestPath = QDir(work).filePath(repl::kManifestName);
        {
            QFile mf(manifestPath);
            if (!mf.open(QIODevice::WriteOnly | QIODevice::Truncate) || mf.write(repl::manifestXml(m)) < 0
                || !mf.flush())
                throw ReplError(QStringLiteral("Невозможно записать файл %1: %2").arg(manifestPath, mf.errorString()));
        }
        QStringList files{manifestPath};
        for (const auto& e : entries)
            files << QDir(work).filePath(e.name);
        QFile::remove(partPath);
        repl::writeZip(partPath, files);

        // The archive is read back and checked before anything is recorded.
        const QString check = QDir(work).filePath(QStringLiteral("check$"));
        QDir().mkpath(check);
        const QStringList names = repl::unpackZip(partPath, check);
        QFile mf(QDir(check).filePath(repl::kManifestName));
        if (!mf.open(QIODevice::ReadOnly))
            throw ReplError(QStringLiteral("Ошибка упаковки транспортного файла: нет оглавления"));
        repl::verifyAgainstManifest(repl::parseManifest(mf.readAll()), check, names);
        setStatus(repl::kDone);

        // SaveReplicationParams: the end date itself, not the upper bound.
        fb::Statement par(att_, trans(), QStringLiteral("update params set par_value = :V where par_name = :N"));
        par.setText(QStringLiteral("V"), repl::dateText(end));
        par.setText(QStringLiteral("N"), QStringLiteral("REPL_DATE"));
        par.execute();
        par.setText(QStringLiteral("V"), folder);
        par.setText(QStringLiteral("N"), QStringLiteral("REPL_PATH"));
        par.execute();

        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(partPath).toStdString(), QFile::encodeName(finalPath).toStdString(), ec);
        if (ec)
            throw ReplError(QStringLiteral("Невозможно записать транспортный файл %1: %2")
                                .arg(finalPath, QString::fromLocal8Bit(ec.message().c_str())));
        renamed = true;
        commit();
    } catch (...) {
        replTrans_->rollbackQuietly();
        QFile::remove(partPath);
        if (renamed)
            QFile::remove(finalPath);
        DeleteSilently(work);
        throw;
    }
    DeleteSilently(work);
    if (observer_)
        observer_->SetSummary(QStringLiteral("Выгружено записей: ") + QString::number(total_));
    return finalPath;
}

// ---------------------------------------------------------------- key translation

int TReplDM::TranslateKey(const QString& table, int foreignId, int number)
{
    if (number == own_)
        return foreignId;
    if (!main_)
        number = 1;
    if (table == QLatin1String("ADR_OBJECT") && foreignId == 1)
        return 1;
    int local = 0;
    FindLocalId(table, number, foreignId, &local);
    return local;
}

bool TReplDM::FindLocalId(const QString& table, int number, int foreignId, int* localId)
{
    const QString k = translKey(table, number, foreignId);
    auto it = transl_.constFind(k);
    int my = 0;
    if (it != transl_.constEnd()) {
        my = *it;
    } else if (!preloaded_.contains(number)) {
        auto& st = cached(QStringLiteral("findLocal"),
                          QStringLiteral("select ID_VALUE_MY as MYID from REPL_KEYS_TRANSL "
                                         "where TABLE_NAME = :T and DB_ID = :N and ID_VALUE_FOREIGN = :F"));
        st->setText(QStringLiteral("T"), table);
        st->setInt(QStringLiteral("N"), number);
        st->setInt(QStringLiteral("F"), foreignId);
        st->open();
        if (st->fetch())
            my = st->toInt(0);
        st->close();
        transl_.insert(k, my);
    }
    if (localId)
        *localId = my;
    return my > 0;
}

void TReplDM::preloadTranslations(int number)
{
    fb::Statement st(att_, trans(),
                     QStringLiteral("select TABLE_NAME, ID_VALUE_FOREIGN, ID_VALUE_MY from REPL_KEYS_TRANSL "
                                    "where DB_ID = :N"));
    st.setInt(QStringLiteral("N"), number);
    st.open();
    while (st.fetch())
        transl_.insert(translKey(st.toString(0), number, st.toInt(1)), st.toInt(2));
    preloaded_.insert(number);
}

void TReplDM::RecordKeyTranslation(const QString& table, int number, int localId, int foreignId)
{
    int current = 0;
    FindLocalId(table, number, foreignId, &current);
    if (current == localId)
        return;
    if (current > 0) {
        // One translation per table, number and foreign id: the newest finding wins.
        auto& st = cached(QStringLiteral("moveTransl"),
                          QStringLiteral("update REPL_KEYS_TRANSL set ID_VALUE_MY = :L "
                                         "where TABLE_NAME = :T and DB_ID = :N and ID_VALUE_FOREIGN = :F"));
        st->setInt(QStringLiteral("L"), localId);
        st->setText(QStringLiteral("T"), table);
        st->setInt(QStringLiteral("N"), number);
        st->setInt(QStringLiteral("F"), foreignId);
        st->execute();
    } else {
        auto& st = cached(QStringLiteral("addTransl"),
                          QStringLiteral("insert into REPL_KEYS_TRANSL (TABLE_NAME, DB_ID, ID_VALUE_MY, ID_VALUE_FOREIGN) "
                                         "values (:T, :N, :L, :F)"));
        st->setText(QStringLiteral("T"), table);
        st->setInt(QStringLiteral("N"), number);
        st->setInt(QStringLiteral("L"), localId);
        st->setInt(QStringLiteral("F"), foreignId);
        st->execute();
    }
    transl_.insert(translKey(table, number, foreignId), localId);
}

void TReplDM::RetargetKeyTranslation(const QString& table, int number, int oldLocal, int newLocal, int foreignId)
{
    (void)foreignId; // every name of the old row under this number now names the new one
    auto& st = cached(QStringLiteral("retarget"),
                      QStringLiteral("update REPL_KEYS_TRANSL set ID_VALUE_MY = :NEW "
                                     "where TABLE_NAME = :T and DB_ID = :N and ID_VALUE_MY = :OLD"));
    st->setInt(QStringLiteral("NEW"), newLocal);
    st->setText(QStringLiteral("T"), table);
    st->setInt(QStringLiteral("N"), number);
    st->setInt(QStringLiteral("OLD"), oldLocal);
    st->execute();
    const QString prefix = table + kSep + QString::number(number) + kSep;
    for (auto it = transl_.begin(); it != transl_.end(); ++it)
        if (*it == oldLocal && it.key().startsWith(prefix))
            *it = newLocal;
}

bool TReplDM::IsStillTranslated(const QString& table, int localId)
{
    auto& st = cached(QStringLiteral("still"),
                      QStringLiteral("SELECT COUNT(*) CNT FROM REPL_KEYS_TRANSL WHERE TABLE_NAME = :T and ID_VALUE_MY = :L"));
    st->setText(QStringLiteral("T"), table);
    st->setInt(QStringLiteral("L"), localId);
    st->open();
    const bool yes = st->fetch() && st->toInt(0) != 0;
    st->close();
    return yes;
}

fb::Statement& TReplDM::readLocalRow(const QString& table, int localId)
{
    rules();
    if (!rule(table))
        throw ReplError(QStringLiteral("Таблица %1 отсутствует в REPL_TABLES").arg(table));
    auto& st = cached(QStringLiteral("read ") + table,
                      QStringLiteral("SELECT UPD, DB_ID FROM %1 WHERE ID = :ID").arg(quoted(table)));
    st->setInt(QStringLiteral("ID"), localId);
    st->open();
    return *st;
}

QDateTime TReplDM::LocalUpdateTime(const QString& table, int localId)
{
    fb::Statement& st = readLocalRow(table, localId);
    QDateTime upd;
    if (st.fetch() && !st.isNull(0))
        upd = st.toDateTime(0);
    st.close();
    if (!upd.isValid() || upd <= kProtectedUntil)
        return kFarFuture;
    return upd;
}

int TReplDM::LocalRowOrigin(const QString& table, int localId)
{
    fb::Statement& st = readLocalRow(table, localId);
    const int db = st.fetch() ? st.toInt(1) : 0;
    st.close();
    return db;
}

bool TReplDM::IsDeletedLocally(const QString& table, int number, int localId)
{
    auto& st = cached(QStringLiteral("deleted"),
                      QStringLiteral("SELECT count(*) as CNT from DEL_ROWS WHERE TABLE_NAME = :T and ROW_VALUE = :L "
                                     "and DB_ID = :N"));
    st->setText(QStringLiteral("T"), table);
    st->setInt(QStringLiteral("L"), localId);
    st->setInt(QStringLiteral("N"), number);
    st->open();
    const bool yes = st->fetch() && st->toInt(0) > 0;
    st->close();
    return yes;
}

void TReplDM::SetReplicationTriggers(bool active)
{
    rules();
    const QString state = active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE");
    if (altTrgTrans_->isActive())
        altTrgTrans_->commit();
    altTrgTrans_->start();
    try {
        for (const auto& r : rules_) {
            att_.executeImmediate(*altTrgTrans_, QStringLiteral("ALTER TRIGGER %1 %2").arg(quoted(r.table + QStringLiteral("_BU_CHK_DB")), state));
            att_.executeImmediate(*altTrgTrans_, QStringLiteral("ALTER TRIGGER %1 %2").arg(quoted(r.table + QStringLiteral("_BD")), state));
        }
        att_.executeImmediate(*altTrgTrans_, QStringLiteral("ALTER TRIGGER CAD_ZU_AI ") + state);
        altTrgTrans_->commit();
    } catch (...) {
        altTrgTrans_->rollbackQuietly();
        throw;
    }
}

// ---------------------------------------------------------------- load

repl::Manifest TReplDM::unpackAndCheck(const QString& path, const QString& folder)
{
    if (QFileInfo::exists(folder) && !DeleteSilently(folder))
        throw ReplError(QStringLiteral("Невозможно удалить временный каталог"));
    if (!QDir().mkpath(folder))
        throw ReplError(QStringLiteral("Невозможно создать временный каталог"));
    addStatus(QStringLiteral("Распаковка транспортного файла"), repl::kNotDone);
    QStringList names;
    try {
        names = repl::unpackZip(path, folder);
    } catch (const ReplError& e) {
        throw ReplError(QStringLiteral("Ошибка распаковки транспортного файла. ") + e.message());
    }
    QFile mf(QDir(folder).filePath(repl::kManifestName));
    if (!names.contains(repl::kManifestName) || !mf.open(QIODevice::ReadOnly))
        throw ReplError(QStringLiteral("Файл %1 не является транспортным файлом: в нём нет оглавления %2")
                            .arg(QFileInfo(path).fileName(), repl::kManifestName));
    const repl::Manifest m = repl::parseManifest(mf.readAll());
    const QString expected = loadExtension().mid(1);
    if (m.kind != expected || m.main == main_)
        throw ReplError(main_ ? QStringLiteral("В областную базу загружаются только локальные транспортные файлы (*.LTF); "
                                               "файл %1 — глобальный транспортный файл")
                                    .arg(QFileInfo(path).fileName())
                              : QStringLiteral("В районную базу загружаются только глобальные транспортные файлы (*.GTF); "
                                               "файл %1 — локальный транспортный файл")
                                    .arg(QFileInfo(path).fileName()));
    if (m.dbNumber == own_)
        throw ReplError(QStringLiteral("Транспортный файл выгружен из этой же базы (номер %1)").arg(own_));
    repl::verifyAgainstManifest(m, folder, names);
    setStatus(repl::kDone);
    return m;
}

void TReplDM::readExtracts(const QString& folder, const repl::Manifest& manifest)
{
    tables_.clear();
    tableByName_.clear();
    QSet<QString> allowed{repl::kManifestName, repl::kDelRowsName + repl::kExtractSuffix};
    if (main_)
        allowed.insert(repl::kKeysName + repl::kExtractSuffix);
    for (const auto& r : rules_)
        allowed.insert(r.table + repl::kExtractSuffix);
    for (const auto& e : manifest.entries)
        if (!allowed.contains(e.name)) {
            QString t = e.name;
            if (t.endsWith(repl::kExtractSuffix))
                t.chop(repl::kExtractSuffix.size());
            throw ReplError(QStringLiteral("Таблица %1 отсутствует в REPL_TABLES: транспортный файл не загружен").arg(t));
        }

    auto requireEntry = [&](const QString& name) {
        if (!manifest.find(name))
            throw ReplError(QStringLiteral("В транспортном файле нет файла %1").arg(name));
    };

    for (const auto& r : rules_) {
        const QString name = r.table + repl::kExtractSuffix;
        requireEntry(name);
        auto t = std::make_unique<TableCtx>();
        t->rule = &r;
        t->ex = repl::readExtractFile(QDir(folder).filePath(name));
        if (t->ex.table != r.table)
            throw ReplError(QStringLiteral("Файл %1 содержит таблицу %2").arg(name, t->ex.table));
        const QStringList meta = tableColumns(r.table);
        if (meta.isEmpty())
            throw ReplError(QStringLiteral("Таблица %1 из REPL_TABLES отсутствует в базе данных").arg(r.table));
        for (const auto& c : t->ex.columns)
            if (!meta.contains(c.name))
                throw ReplError(QStringLiteral("Столбец %1 таблицы %2 отсутствует в базе данных: "
                                               "транспортный файл не загружен")
                                    .arg(c.name, r.table));
        t->colId = t->ex.columnIndex(QStringLiteral("ID"));
        t->colDbId = t->ex.columnIndex(QStringLiteral("DB_ID"));
        t->colUpd = t->ex.columnIndex(QStringLiteral("UPD"));
        if (t->colId < 0 || t->colDbId < 0 || t->colUpd < 0 || !repl::isIntegerType(t->ex.columns[t->colId].type)
            || !repl::isIntegerType(t->ex.columns[t->colDbId].type))
            throw ReplError(QStringLiteral("В файле %1 нет столбцов ID, DB_ID и UPD нужного типа").arg(name));
        t->translateTable.assign(t->ex.columns.size(), -1);
        for (int i = 0; i < r.translateFields.size() && i < r.translateTables.size(); ++i) {
            const int ci = t->ex.columnIndex(r.translateFields[i]);
            if (ci >= 0 && t->translateTable[ci] < 0)
                t->translateTable[ci] = i;
        }
        auto need = [&](const QString& col) {
            const int ci = t->ex.columnIndex(col);
            if (ci < 0)
                throw ReplError(QStringLiteral("В файле %1 нет столбца %2").arg(name, col));
            return ci;
        };
        for (const auto& g : r.uniqueGroups) {
            std::vector<int> cols;
            for (const QString& c : g)
                cols.push_back(need(c));
            t->groupCols.push_back(cols);
        }
        for (const QString& k : r.uniqueKeys)
            t->keyCols.push_back(need(k));
        for (int i = 0; i < int(t->ex.rows.size()); ++i) {
            const auto& row = t->ex.rows[i];
            if (row[t->colId].isNull() || row[t->colDbId].isNull())
                throw ReplError(QStringLiteral("Ошибка поиска идентификатора в загружаемой таблице!"));
            const qint64 k = TableCtx::key(row[t->colDbId].toInt(), row[t->colId].toInt());
            if (!t->index.contains(k))
                t->index.insert(k, i);
        }
        tableByName_.insert(r.table, t.get());
        tables_.push_back(std::move(t));
    }
    requireEntry(repl::kDelRowsName + repl::kExtractSuffix);
    if (main_)
        requireEntry(repl::kKeysName + repl::kExtractSuffix);
}

void TReplDM::LoadKeyTranslations(const QString& folder, int number)
{
    const repl::Extract keys = repl::readExtractFile(QDir(folder).filePath(repl::kKeysName + repl::kExtractSuffix));
    const int cT = keys.columnIndex(QStringLiteral("TABLE_NAME"));
    const int cF = keys.columnIndex(QStringLiteral("ID_VALUE_FOREIGN"));
    const int cM = keys.columnIndex(QStringLiteral("ID_VALUE_MY"));
    if (cT < 0 || cF < 0 || cM < 0)
        throw ReplError(QStringLiteral("В файле %1 нет нужных столбцов").arg(repl::kKeysName + repl::kExtractSuffix));
    for (const auto& row : keys.rows) {
        const int foreign = asInt(row[cF]);
        if (foreign == 0)
            throw ReplError(QStringLiteral("Ошибка поиска в таблице соответствия"));
        RecordKeyTranslation(row[cT].toString(), number, foreign, asInt(row[cM]));
    }
}

bool TReplDM::FindByUniqueFields(TableCtx& t, int rowIdx, int c, int* localId)
{
    const auto& row = t.ex.rows[rowIdx];
    const auto& r = *t.rule;
    if (t.uniqueSt.empty()) {
        for (const auto& cols : t.groupCols) {
            QStringList conds;
            for (int ci : cols)
                conds << quoted(t.ex.columns[ci].name) + QStringLiteral(" = ?");
            for (int ci : t.keyCols)
                conds << quoted(t.ex.columns[ci].name) + QStringLiteral(" = ?");
            t.uniqueSt.push_back(std::make_unique<fb::Statement>(
                att_, trans(),
                QStringLiteral("SELECT FIRST 1 ID FROM %1 WHERE %2").arg(quoted(r.table), conds.join(QStringLiteral(" and ")))));
        }
    }
    std::vector<int> keys;
    for (size_t k = 0; k < t.keyCols.size(); ++k) {
        const QString keyTable = k < size_t(r.keyTables.size()) ? r.keyTables[int(k)] : QString();
        keys.push_back(TranslateKey(keyTable, asInt(row[t.keyCols[k]]), c));
    }
    for (size_t g = 0; g < t.groupCols.size(); ++g) {
        const auto& cols = t.groupCols[g];
        // A null matches no row: the group cannot find the row.
        if (std::any_of(cols.begin(), cols.end(), [&](int ci) { return row[ci].isNull(); }))
            continue;
        auto& st = *t.uniqueSt[g];
        int p = 0;
        for (int ci : cols)
            st.set(p++, row[ci]);
        for (int k : keys)
            st.set(p++, k);
        st.open();
        const int id = st.fetch() ? st.toInt(0) : 0;
        st.close();
        if (id > 0) {
            *localId = id;
            return true;
        }
    }
    return false;
}

// Binds every column but ID in stored order; translated columns get the
// local id, or null (remembered for the second pass) when there is none yet.
void TReplDM::bindRow(TableCtx& t, int rowIdx, fb::Statement& st, int localIdForFixes)
{
    const auto& row = t.ex.rows[rowIdx];
    const int rowDb = asInt(row[t.colDbId]);
    int p = 0;
    for (size_t i = 0; i < t.ex.columns.size(); ++i) {
        if (int(i) == t.colId)
            continue;
        const int k = t.translateTable[i];
        if (k >= 0) {
            const int foreign = asInt(row[i]);
            const QString& refTable = t.rule->translateTables[k];
            const int n = TranslateKey(refTable, foreign, rowDb);
            if (n != 0) {
                st.set(p++, n);
            } else {
                st.setNull(p++);
                if (foreign != 0)
                    pending_.push_back({&t, localIdForFixes, int(i), refTable, foreign, rowDb});
            }
        } else {
            st.set(p++, row[i]);
        }
    }
}

int TReplDM::InsertRow(TableCtx& t, int rowIdx)
{
    if (!t.insertSt) {
        QStringList cols, marks;
        for (size_t i = 0; i < t.ex.columns.size(); ++i)
            if (int(i) != t.colId) {
                cols << quoted(t.ex.columns[i].name);
                marks << QStringLiteral("?");
            }
        t.insertSt = std::make_unique<fb::Statement>(att_, trans(),
                                                     QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING ID")
                                                         .arg(quoted(t.rule->table), cols.join(QStringLiteral(", ")),
                                                              marks.join(QStringLiteral(", "))));
    }
    const size_t before = pending_.size();
    bindRow(t, rowIdx, *t.insertSt, 0);
    t.insertSt->execute();
    ++new_;
    const int id = t.insertSt->toInt(0);
    for (size_t i = before; i < pending_.size(); ++i)
        pending_[i].localId = id;
    RecordLoaded(t, id);
    return id;
}

// The main database notes when a load applied a row: its upload forwards the
// row by that time as well as by its stamp.
void TReplDM::RecordLoaded(TableCtx& t, int localId)
{
    if (!main_ || localId <= 0)
        return;
    if (!t.loadedSt)
        t.loadedSt = std::make_unique<fb::Statement>(
            att_, trans(),
            QStringLiteral("UPDATE OR INSERT INTO REPL_LOADED (TABLE_NAME, ID, LOADED) VALUES (?, ?, ?) "
                           "MATCHING (TABLE_NAME, ID)"));
    t.loadedSt->set(0, t.rule->table);
    t.loadedSt->set(1, localId);
    t.loadedSt->set(2, loadedAt_);
    t.loadedSt->execute();
}

void TReplDM::UpdateRow(TableCtx& t, int rowIdx, int localId)
{
    if (!t.updateSt) {
        QStringList items;
        for (size_t i = 0; i < t.ex.columns.size(); ++i)
            if (int(i) != t.colId)
                items << quoted(t.ex.columns[i].name) + QStringLiteral(" = ?");
        t.updateSt = std::make_unique<fb::Statement>(
            att_, trans(),
            QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(quoted(t.rule->table), items.join(QStringLiteral(", "))));
    }
    bindRow(t, rowIdx, *t.updateSt, localId);
    t.updateSt->set(t.updateSt->paramCount() - 1, localId);
    t.updateSt->execute();
    ++updated_;
    RecordLoaded(t, localId);
}

void TReplDM::DeleteRow(const QString& table, int localId)
{
    TableCtx* t = tableByName_.value(table);
    if (!t)
        throw ReplError(QStringLiteral("Таблица %1 отсутствует в REPL_TABLES").arg(table));
    if (!t->deleteSt)
        t->deleteSt = std::make_unique<fb::Statement>(att_, trans(),
                                                      QStringLiteral("DELETE FROM %1 where id = :ID").arg(quoted(table)));
    t->deleteSt->setInt(QStringLiteral("ID"), localId);
    t->deleteSt->execute();
    ++deleted_;
}

// A row found to duplicate another local row: what refers to it is moved to
// the surviving row before it goes, so nothing is lost with it.
void TReplDM::mergeDuplicate(const QString& table, int from, int to)
{
    for (const auto& r : rules_) {
        TableCtx* t = tableByName_.value(r.table);
        for (int i = 0; i < r.translateFields.size() && i < r.translateTables.size(); ++i) {
            if (r.translateTables[i] != table || !t)
                continue;
            const int ci = t->ex.columnIndex(r.translateFields[i]);
            if (ci < 0)
                continue;
            const QString col = quoted(t->ex.columns[ci].name);
            auto& st = cached(QStringLiteral("merge ") + r.table + kSep + col,
                              QStringLiteral("UPDATE %1 SET %2 = :TO WHERE %2 = :FROM").arg(quoted(r.table), col));
            st->setInt(QStringLiteral("TO"), to);
            st->setInt(QStringLiteral("FROM"), from);
            st->execute();
        }
    }
    DeleteRow(table, from);
}

void TReplDM::RowFromAnotherDatabase(TableCtx& t, int rowIdx, int c, int id)
{
    const QString& T = t.rule->table;
    const auto& row = t.ex.rows[rowIdx];
    const QDateTime upd = row[t.colUpd].toDateTime();
    int M = 0;
    if (FindLocalId(T, c, id, &M)) {
        int U = 0;
        if (FindByUniqueFields(t, rowIdx, c, &U)) {
            if (U == M) {
                if (LocalUpdateTime(T, M) < upd)
                    UpdateRow(t, rowIdx, M);
            } else {
                RetargetKeyTranslation(T, c, M, U, id);
                if (!IsStillTranslated(T, M))
                    mergeDuplicate(T, M, U);
            }
        } else if (LocalUpdateTime(T, M) < upd && LocalRowOrigin(T, M) == c) {
            UpdateRow(t, rowIdx, M);
        }
        return;
    }
    int U = 0;
    if (FindByUniqueFields(t, rowIdx, c, &U)) {
        RecordKeyTranslation(T, c, U, id);
        return;
    }
    const int N = InsertRow(t, rowIdx);
    if (N > 0)
        RecordKeyTranslation(T, c, N, id);
}

void TReplDM::ApplyDeletion(const LoadRow& lr)
{
    const QString T = lr.table->rule->table;
    const int c = main_ ? lr.db : 1;
    if (c == own_)
        return;
    const int L = TranslateKey(T, lr.id, c);
    if (IsDeletedLocally(T, c, L))
        return;
    DeleteRow(T, L);
    if (lr.table->deleteSt->affectedRows() > 0) {
        // The deletion is recorded here (the trigger is off) so that it travels on.
        auto& st = cached(QStringLiteral("delrow"),
                          QStringLiteral("insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID, LOADED) "
                                         "values (:T, :L, :U, :N, :W)"));
        st->setText(QStringLiteral("T"), T);
        st->setInt(QStringLiteral("L"), L);
        st->setTimestamp(QStringLiteral("U"), lr.hasUpd ? lr.updValue : QDateTime::currentDateTime());
        st->setInt(QStringLiteral("N"), lr.db);
        st->setTimestamp(QStringLiteral("W"), loadedAt_);
        st->execute();
    }
}

void TReplDM::ApplyRow(const LoadRow& lr)
{
    if (lr.del) {
        ApplyDeletion(lr);
        return;
    }
    TableCtx& t = *lr.table;
    const QString& T = t.rule->table;
    const int c = main_ ? lr.db : 1;
    const auto& row = t.ex.rows[lr.row];
    const int rowDb = asInt(row[t.colDbId]);
    if (rowDb != own_) {
        addStatus(QStringLiteral("Обработка ") + T, repl::kRunning);
        RowFromAnotherDatabase(t, lr.row, c, lr.id);
    } else if (!main_) {
        int U = 0;
        if (FindByUniqueFields(t, lr.row, 1, &U))
            RecordKeyTranslation(T, 1, U, lr.id);
    }
}

void TReplDM::resolveForwardReferences()
{
    // The last null written for a column wins; earlier ones are superseded.
    // The database may have stored such a null as 0 (no reference).
    std::map<std::tuple<TableCtx*, int, int>, const Pending*> last;
    for (const auto& p : pending_)
        last[{p.table, p.localId, p.column}] = &p;
    for (const auto& [k, p] : last) {
        if (p->localId <= 0)
            continue;
        const int n = TranslateKey(p->refTable, p->foreignId, p->number);
        if (n == 0)
            continue;
        const QString col = quoted(p->table->ex.columns[p->column].name);
        auto& st = cached(QStringLiteral("fix ") + p->table->rule->table + kSep + col,
                          QStringLiteral("UPDATE %1 SET %2 = :V WHERE ID = :ID AND (%2 IS NULL OR %2 = 0)")
                              .arg(quoted(p->table->rule->table), col));
        st->setInt(QStringLiteral("V"), n);
        st->setInt(QStringLiteral("ID"), p->localId);
        st->execute();
    }
    pending_.clear();
}

void TReplDM::Load(const QString& path)
{
    total_ = new_ = updated_ = deleted_ = 0;
    if (observer_) {
        observer_->SetSummary(QString());
        observer_->ClearStatus();
    }
    // Nothing of an earlier, failed operation may be committed with this one.
    rollback();
    stmts_.clear();
    tables_.clear();
    tableByName_.clear();
    transl_.clear();
    preloaded_.clear();
    pending_.clear();

    const QString folder = loadWorkFolder();
    std::vector<LoadRow> rows;
    repl::Manifest manifest;
    try {
        manifest = unpackAndCheck(path, folder);

        addStatus(QStringLiteral("Сортировка записей для репликации"), repl::kRunning);
        readRules();
        readExtracts(folder, manifest);
        for (auto& t : tables_) {
            for (int i = 0; i < int(t->ex.rows.size()); ++i) {
                const auto& row = t->ex.rows[i];
                LoadRow lr;
                lr.hasOrder = true;
                lr.order = t->rule->order;
                lr.db = row[t->colDbId].toInt();
                lr.id = row[t->colId].toInt();
                lr.hasUpd = !row[t->colUpd].isNull();
                if (lr.hasUpd) {
                    lr.updValue = row[t->colUpd].toDateTime();
                    lr.upd = lr.updValue.toMSecsSinceEpoch();
                }
                lr.table = t.get();
                lr.row = i;
                rows.push_back(lr);
            }
        }
        const repl::Extract dels = repl::readExtractFile(QDir(folder).filePath(repl::kDelRowsName + repl::kExtractSuffix));
        const int cT = dels.columnIndex(QStringLiteral("TABLE_NAME"));
        const int cR = dels.columnIndex(QStringLiteral("ROW_VALUE"));
        const int cD = dels.columnIndex(QStringLiteral("DB_ID"));
        const int cU = dels.columnIndex(QStringLiteral("UPD"));
        if (cT < 0 || cR < 0 || cD < 0 || cU < 0)
            throw ReplError(QStringLiteral("В файле DEL_ROWS.XML нет нужных столбцов"));
        for (const auto& row : dels.rows) {
            const QString T = row[cT].toString().trimmed();
            TableCtx* t = tableByName_.value(T);
            if (!t)
                throw ReplError(QStringLiteral("Таблица %1 отсутствует в REPL_TABLES: транспортный файл не загружен").arg(T));
            if (row[cR].isNull() || row[cD].isNull())
                throw ReplError(QStringLiteral("Ошибка поиска идентификатора в загружаемой таблице!"));
            LoadRow lr;
            lr.del = true;
            lr.db = row[cD].toInt();
            lr.id = row[cR].toInt();
            lr.hasUpd = !row[cU].isNull();
            if (lr.hasUpd) {
                lr.updValue = row[cU].toDateTime();
                lr.upd = lr.updValue.toMSecsSinceEpoch();
            }
            lr.table = t;
            rows.push_back(lr);
        }
        // "_TABLE_ORDER;_UPD;_DB_ID;_ID", nulls first, ties in the order added.
        std::stable_sort(rows.begin(), rows.end(), [](const LoadRow& a, const LoadRow& b) {
            if (a.hasOrder != b.hasOrder)
                return !a.hasOrder;
            if (a.hasOrder && a.order != b.order)
                return a.order < b.order;
            if (a.hasUpd != b.hasUpd)
                return !a.hasUpd;
            if (a.hasUpd && a.upd != b.upd)
                return a.upd < b.upd;
            if (a.db != b.db)
                return a.db < b.db;
            return a.id < b.id;
        });
        total_ = qint64(rows.size());
        setStatus(repl::kDone);
    } catch (...) {
        DeleteSilently(folder);
        throw;
    }

    if (observer_)
        observer_->SetProgressMax(int(rows.size()));

    stmts_.clear();
    SetReplicationTriggers(false);
    try {
        // Everything of one load goes into one transaction: a failed load changes nothing.
        loadedAt_ = QDateTime::currentDateTime();
        preloadTranslations(main_ ? manifest.dbNumber : 1);
        if (main_)
            LoadKeyTranslations(folder, manifest.dbNumber);
        for (const auto& lr : rows) {
            ApplyRow(lr);
            if (observer_) {
                observer_->StepProgress();
                observer_->SetStatus(repl::kDone);
            }
        }
        resolveForwardReferences();
        commit();
    } catch (const std::exception& e) {
        replTrans_->rollbackQuietly();
        stmts_.clear();
        for (auto& t : tables_) {
            t->uniqueSt.clear();
            t->insertSt.reset();
            t->updateSt.reset();
            t->deleteSt.reset();
            t->loadedSt.reset();
        }
        DeleteSilently(folder);
        try {
            SetReplicationTriggers(true);
        } catch (const fb::Error& te) {
            throw ReplError(QStringLiteral("%1\nТриггеры репликации не включены: %2")
                                .arg(QString::fromUtf8(e.what()), te.message()));
        }
        throw;
    }
    stmts_.clear();
    for (auto& t : tables_) {
        t->uniqueSt.clear();
        t->insertSt.reset();
        t->updateSt.reset();
        t->deleteSt.reset();
        t->loadedSt.reset();
    }
    SetReplicationTriggers(true);

    tables_.clear();
    tableByName_.clear();
    addStatus(QStringLiteral("Удаление временных файлов"), repl::kRunning);
    DeleteSilently(folder);
    setStatus(repl::kDone);
    if (observer_)
        observer_->SetSummary(QStringLiteral("Обработано записей: %1, из них: новых-%2, обновленных-%3, удаленных-%4")
                                  .arg(total_)
                                  .arg(new_)
                                  .arg(updated_)
                                  .arg(deleted_));
}
