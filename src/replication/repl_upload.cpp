// Upload: the rows of a period read in one snapshot, written as extracts,
// packed with the manifest, read back and checked, then moved into place.
#include "replication/repl_upload.h"
#include "replication/repldm_p.h"

#include "connection/utils.h"
#include "dbinit/schemaversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <optional>

using repl::ReplError;
using namespace repl::detail;

namespace repl {

// What one upload carries between its phases.
struct Uploader::Job {
    QString folder, fileName;
    QDate start, end;
    QDateTime from, upper; // UPD from start 00:00 up to the day after end 00:00
    QDateTime made;        // the snapshot's instant
    QString work, finalPath, partPath;
    std::vector<repl::ManifestEntry> entries;
    // key extract: a district sends the translations its rows refer to; the
    // main database sends, for every district's row it sends, the district's
    // own id of it (that district then knows its row back exactly).
    // Written as they are found (a million rows' worth is never held in
    // memory): the file, then its writer.
    std::unique_ptr<QFile> keyFile;
    std::unique_ptr<repl::ExtractWriter> keyWriter;
    QSet<QString> keySeen;

    void addKeyRow(const std::vector<QVariant>& row)
    {
        openKeys();
        keyWriter->addRow(row);
    }
    void openKeys()
    {
        if (!keyWriter) {
            keyFile = std::make_unique<QFile>(QDir(work).filePath(repl::kKeysName + repl::kExtractSuffix));
            if (!keyFile->open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw ReplError(QStringLiteral("Невозможно записать файл %1: %2").arg(keyFile->fileName(), keyFile->errorString()));
            keyWriter = std::make_unique<repl::ExtractWriter>(
                *keyFile, repl::kKeysName,
                std::vector<repl::ExtractColumn>{{QStringLiteral("TABLE_NAME"), fb::Type::Varchar, 50, 0},
                                                 {QStringLiteral("DB_ID"), fb::Type::SmallInt, 0, 0},
                                                 {QStringLiteral("ID_VALUE_FOREIGN"), fb::Type::Integer, 0, 0},
                                                 {QStringLiteral("ID_VALUE_MY"), fb::Type::Integer, 0, 0}});
        }
    }
};

namespace {

// A failed write names the place: a full disk or a folder that cannot be
// written is said as such, not as a damaged file.
QString diskProblem(const QString& folder)
{
    QStorageInfo info(folder);
    if (info.isValid() && info.bytesAvailable() >= 0 && info.bytesAvailable() < 1024 * 1024)
        return QStringLiteral("Недостаточно места на диске для транспортного файла: каталог %1 (диск %2, свободно %3 КБ)")
            .arg(QDir::toNativeSeparators(folder), info.rootPath())
            .arg(info.bytesAvailable() / 1024);
    const QFileInfo fi(folder);
    if (fi.isDir() && !fi.isWritable())
        return QStringLiteral("Нет права записи в каталог %1").arg(QDir::toNativeSeparators(folder));
    return QString();
}

const QString kSeqParam = QStringLiteral("REPL_SEQ");

std::vector<repl::ExtractColumn> extractColumns(const fb::Statement& st)
{
    std::vector<repl::ExtractColumn> cols;
    for (const auto& c : st.columns())
        cols.push_back({c.alias.isEmpty() ? c.name : c.alias, c.type, c.length, c.scale});
    return cols;
}

} // namespace

// The manifest of an upload names the star and numbers the upload after the
// sender's previous one; the number is kept with the upload's transaction.
void Uploader::fillUploadIdentity(repl::Manifest& m, const QDateTime& from)
{
    const repl::Star s = cx_.readStar();
    m.region = s.region;
    m.star = s.star;
    // "number;from;to" of the previous upload
    const QStringList prev = cx_.param(kSeqParam).split(QLatin1Char(';'));
    const int prevSeq = prev.value(0).toInt();
    if (prevSeq > 0) {
        m.prevSeq = prevSeq;
        m.prevFrom = QDate::fromString(prev.value(1), Qt::ISODate);
        m.prevTo = QDate::fromString(prev.value(2), Qt::ISODate);
    }
    m.seq = prevSeq + 1;
    cx_.putParam(kSeqParam, QStringLiteral("%1;%2;%3").arg(m.seq).arg(m.from.toString(Qt::ISODate), m.to.toString(Qt::ISODate)));

    // Full: the period begins no later than the first change this upload
    // could carry, so the file holds everything the sender ever sent.
    QDateTime first;
    auto earliest = [&](const QString& sql, bool own) {
        fb::Statement st(cx_.att, cx_.trans(), sql);
        if (own)
            st.set(0, cx_.own);
        st.open();
        if (st.fetch() && !st.isNull(0)) {
            const QDateTime t = st.toDateTime(0);
            if (!first.isValid() || t < first)
                first = t;
        }
        st.close();
    };
    // Stamps on or before 01.01.2007 (the address root's among them) are
    // never overwritten anywhere and do not count as changes.
    const QString changed = QStringLiteral(" where UPD > timestamp '2007-01-01 00:00:00'")
                            + (cx_.main ? QString() : QStringLiteral(" and DB_ID = ?"));
    for (const auto& r : cx_.rules())
        earliest(QStringLiteral("select min(UPD) from %1%2").arg(quoted(r.table), changed), !cx_.main);
    earliest(QStringLiteral("select min(UPD) from DEL_ROWS%1").arg(changed), !cx_.main);
    if (cx_.main) {
        earliest(QStringLiteral("select min(LOADED) from REPL_LOADED"), false);
        earliest(QStringLiteral("select min(LOADED) from REPL_LOADED_RUNS"), false);
        earliest(QStringLiteral("select min(LOADED) from DEL_ROWS"), false);
    }
    m.full = !first.isValid() || from <= first;
}

QString Uploader::uploadPath(const QString& folder, const QString& fileName) const
{
    return QDir(folder).filePath(fileName + uploadExtension());
}

QString Uploader::uploadExtension() const
{
    return cx_.main ? QStringLiteral(".GTF") : QStringLiteral(".LTF");
}

void Uploader::checkUploadArguments(const QString& folder, const QString& fileName, const QDate& start,
                                   const QDate& end, bool replace) const
{
    // An empty folder would put the file wherever the program happens to run,
    // and a name with a folder part would put it somewhere else entirely.
    if (folder.trimmed().isEmpty())
        throw ReplError(QStringLiteral("Не выбран каталог для сохранения транспортного файла"));
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'))
        || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        throw ReplError(QStringLiteral("Недопустимое имя транспортного файла: «%1»").arg(fileName));
    // A period ending in the future would move REPL_DATE past the days
    // still to come, and the next upload would skip them.
    const QDate today = QDate::currentDate();
    if (!end.isValid() || end > today)
        throw ReplError(QStringLiteral("Дата окончания периода %1 позже сегодняшней (%2): такая выгрузка пропустила бы "
                                       "изменения следующих дней")
                            .arg(repl::dateText(end), repl::dateText(today)));
    if (!start.isValid())
        throw ReplError(QStringLiteral("Не указана дата начала периода"));
    (void)replace; // a name already taken is checked by the upload (checkNameFree), which names its sender
}

void Uploader::writeTableExtract(Job& u, const repl::ReplRule& r)
{
    const QString& T = r.table;
    const QString path = QDir(u.work).filePath(T + repl::kExtractSuffix);
    QString sql;
    if (cx_.main) {
        // A loaded row keeps the stamp it came with, which may lie in a period
        // uploaded before the load: it is also sent when it was loaded in the
        // period (updated: REPL_LOADED; inserted: a run of REPL_LOADED_RUNS).
        // A row both inserted and updated by loads of the period comes twice,
        // next to itself in this order, and is written once. A run is read
        // by the table's key alone (UPD + 0: no walk of the UPD index per run).
        sql = QStringLiteral("SELECT * FROM (SELECT * FROM %1 WHERE UPD BETWEEN :F AND :U "
                             "UNION ALL SELECT X.* FROM REPL_LOADED L JOIN %1 X ON X.ID = L.ID "
                             "WHERE L.TABLE_NAME = :T AND L.LOADED BETWEEN :F AND :U "
                             "AND (X.UPD IS NULL OR X.UPD NOT BETWEEN :F AND :U) "
                             "UNION ALL SELECT X.* FROM REPL_LOADED_RUNS L JOIN %1 X ON X.ID BETWEEN L.FIRST_ID AND L.LAST_ID "
                             "WHERE L.TABLE_NAME = :T AND L.LOADED BETWEEN :F AND :U "
                             "AND (X.UPD + 0 IS NULL OR X.UPD + 0 NOT BETWEEN :F AND :U)) ORDER BY UPD ASC NULLS FIRST, DB_ID, ID")
                  .arg(quoted(T));
    } else {
        sql = QStringLiteral("SELECT * FROM %1 WHERE UPD BETWEEN :F AND :U and DB_ID = :N ORDER BY UPD ASC NULLS FIRST, DB_ID, ID")
                  .arg(quoted(T));
    }

    cx_.addStatus(QStringLiteral("Открытие таблицы ") + T, repl::kNotDone);
    fb::Statement st(cx_.att, cx_.trans(), sql);
    st.setTimestamp(QStringLiteral("F"), u.from);
    st.setTimestamp(QStringLiteral("U"), u.upper);
    if (cx_.main)
        st.setText(QStringLiteral("T"), T);
    else
        st.setInt(QStringLiteral("N"), cx_.own);
    st.open();
    cx_.setStatus(repl::kDone);

    const std::vector<repl::ExtractColumn> cols = extractColumns(st);
    int colId = -1, colDb = -1;
    for (size_t k = 0; k < cols.size(); ++k) {
        if (cols[k].name == QLatin1String("ID"))
            colId = int(k);
        else if (cols[k].name == QLatin1String("DB_ID"))
            colDb = int(k);
    }

    // Key collection (district): the translations that the uploaded rows refer to.
    std::vector<std::pair<int, QString>> refs; // column, table
    if (!cx_.main) {
        if (const auto* rr = cx_.rule(T, true))
            for (int i = 0; i < rr->translateFields.size() && i < rr->translateTables.size(); ++i) {
                int ci = -1;
                for (size_t k = 0; k < cols.size(); ++k)
                    if (cols[k].name.compare(rr->translateFields[i], Qt::CaseInsensitive) == 0)
                        ci = int(k);
                if (ci >= 0)
                    refs.emplace_back(ci, rr->translateTables[i]);
            }
    }
    QHash<int, int> districtRows; // main: id -> origin, for rows of a district

    cx_.addStatus(QStringLiteral("Выгрузка таблицы ") + T, repl::kNotDone);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ReplError(QStringLiteral("Невозможно записать файл %1: %2").arg(path, f.errorString()));
    repl::ExtractWriter w(f, T, cols);
    std::vector<QVariant> row(cols.size());
    std::optional<int> lastId;
    while (st.fetch()) {
        for (size_t i = 0; i < cols.size(); ++i)
            row[i] = st.value(int(i));
        if (cx_.main && colId >= 0) {
            const int id = asInt(row[colId]);
            if (lastId == id)
                continue;
            lastId = id;
        }
        w.addRow(row);
        if (cx_.main) {
            if (colId >= 0 && colDb >= 0 && asInt(row[colDb]) != cx_.own)
                districtRows.insert(asInt(row[colId]), asInt(row[colDb]));
            continue;
        }
        for (const auto& [ci, table] : refs) {
            const int v = asInt(row[ci]);
            if (v == 0)
                continue;
            const QString queried = table + kSep + QString::number(v);
            if (u.keySeen.contains(queried))
                continue;
            u.keySeen.insert(queried);
            auto& ks = cx_.cached(QStringLiteral("collect"),
                              QStringLiteral("SELECT TABLE_NAME, DB_ID, ID_VALUE_FOREIGN, ID_VALUE_MY "
                                             "FROM REPL_KEYS_TRANSL WHERE TABLE_NAME = :T AND ID_VALUE_MY = :V"));
            ks->setText(QStringLiteral("T"), table);
            ks->setInt(QStringLiteral("V"), v);
            ks->open();
            while (ks->fetch())
                u.addKeyRow({ks->value(0), ks->value(1), ks->value(2), ks->value(3)});
        }
    }
    w.finish();
    f.close();
    if (f.error() != QFile::NoError)
        throw ReplError(QStringLiteral("Невозможно записать файл %1: %2").arg(path, f.errorString()));
    cx_.total += w.rowCount();
    u.entries.push_back(repl::describeFile(path, T + repl::kExtractSuffix, w.rowCount()));

    if (cx_.main && !districtRows.isEmpty()) {
        // One read of the table's translations; only those naming a sent row
        // by the id of the district it came from travel.
        fb::Statement ks(cx_.att, cx_.trans(),
                         QStringLiteral("SELECT TABLE_NAME, DB_ID, ID_VALUE_FOREIGN, ID_VALUE_MY FROM REPL_KEYS_TRANSL "
                                        "WHERE TABLE_NAME = :T AND DB_ID <> :N"));
        ks.setText(QStringLiteral("T"), T);
        ks.setInt(QStringLiteral("N"), cx_.own);
        ks.open();
        while (ks.fetch()) {
            auto it = districtRows.constFind(ks.toInt(3));
            if (it != districtRows.constEnd() && *it == ks.toInt(1))
                u.addKeyRow({ks.value(0), ks.value(1), ks.value(2), ks.value(3)});
        }
    }
    cx_.setStatus(repl::kDone);
}

void Uploader::writeKeyExtract(Job& u)
{
    u.openKeys();
    u.keyWriter->finish();
    const qint64 rows = u.keyWriter->rowCount();
    u.keyWriter.reset();
    u.keyFile->close();
    const QString p = u.keyFile->fileName();
    const bool failed = u.keyFile->error() != QFile::NoError;
    const QString error = u.keyFile->errorString();
    u.keyFile.reset();
    if (failed)
        throw ReplError(QStringLiteral("Невозможно записать файл %1: %2").arg(p, error));
    u.entries.push_back(repl::describeFile(p, repl::kKeysName + repl::kExtractSuffix, rows));
}

void Uploader::writeDeletionExtract(Job& u)
{
    // The main database also sends the deletions its loads recorded in the period.
    QString sql = QStringLiteral("SELECT TABLE_NAME, ROW_VALUE, UPD, DB_ID FROM DEL_ROWS WHERE ");
    if (cx_.main)
        sql += QStringLiteral("(UPD BETWEEN :F AND :U OR LOADED BETWEEN :F AND :U)");
    else
        sql += QStringLiteral("UPD BETWEEN :F AND :U and DB_ID = :N");
    sql += QStringLiteral(" ORDER BY DB_ID, UPD ASC");
    fb::Statement st(cx_.att, cx_.trans(), sql);
    st.setTimestamp(QStringLiteral("F"), u.from);
    st.setTimestamp(QStringLiteral("U"), u.upper);
    if (!cx_.main)
        st.setInt(QStringLiteral("N"), cx_.own);
    st.open();
    const std::vector<repl::ExtractColumn> cols = extractColumns(st);
    const QString p = QDir(u.work).filePath(repl::kDelRowsName + repl::kExtractSuffix);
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
    u.entries.push_back(repl::describeFile(p, repl::kDelRowsName + repl::kExtractSuffix, w.rowCount()));
}

void Uploader::packAndVerify(Job& u)
{
    cx_.addStatus(QStringLiteral("Сжатие транспортного файла"), repl::kNotDone);
    repl::Manifest m;
    m.kind = uploadExtension().mid(1);
    m.dbNumber = cx_.own;
    m.main = cx_.main;
    m.from = u.start;
    m.to = u.end;
    m.made = u.made;
    m.entries = u.entries;
    m.byTime = true;
    m.schema = dbinit::kSchemaVersion;
    fillUploadIdentity(m, u.from);
    const QString manifestPath = QDir(u.work).filePath(repl::kManifestName);
    {
        QFile mf(manifestPath);
        if (!mf.open(QIODevice::WriteOnly | QIODevice::Truncate) || mf.write(repl::manifestXml(m)) < 0 || !mf.flush())
            throw ReplError(QStringLiteral("Невозможно записать файл %1: %2").arg(manifestPath, mf.errorString()));
    }
    QStringList files{manifestPath};
    for (const auto& e : u.entries)
        files << QDir(u.work).filePath(e.name);
    QFile::remove(u.partPath);
    repl::writeZip(u.partPath, files);

    // The archive is read back and checked before anything is recorded.
    const QString check = QDir(u.work).filePath(QStringLiteral("check$"));
    QDir().mkpath(check);
    const QStringList names = repl::unpackZip(u.partPath, check);
    QFile mf(QDir(check).filePath(repl::kManifestName));
    if (!mf.open(QIODevice::ReadOnly))
        throw ReplError(QStringLiteral("Ошибка упаковки транспортного файла: нет оглавления"));
    repl::verifyAgainstManifest(repl::parseManifest(mf.readAll()), check, names);
    cx_.setStatus(repl::kDone);
}

void Uploader::saveReplicationParams(const QString& folder, const QDate& end)
{
    // The end date itself, not the upper bound.
    fb::Statement par(cx_.att, cx_.trans(), QStringLiteral("update params set par_value = :V where par_name = :N"));
    par.setText(QStringLiteral("V"), repl::dateText(end));
    par.setText(QStringLiteral("N"), QStringLiteral("REPL_DATE"));
    par.execute();
    // The folder is only what the next upload proposes: one whose name does
    // not fit is not remembered rather than failing the upload.
    const QString stored = storedName(folder);
    if (stored.size() <= 252) {
        par.setText(QStringLiteral("V"), stored);
        par.setText(QStringLiteral("N"), QStringLiteral("REPL_PATH"));
        par.execute();
    }
}

// The sender of a transport file already in the save folder, read from its
// manifest; 0 when it is no transport file. scratch: a folder to unpack into.
int Uploader::senderOfFile(const QString& path, const QString& scratch, bool* main)
{
    try {
        QDir().mkpath(scratch);
        const QStringList names = repl::unpackZip(path, scratch);
        QFile mf(QDir(scratch).filePath(repl::kManifestName));
        int db = 0;
        if (names.contains(repl::kManifestName) && mf.open(QIODevice::ReadOnly)) {
            const repl::Manifest m = repl::parseManifest(mf.readAll());
            db = m.dbNumber;
            if (main)
                *main = m.main;
        }
        DeleteSilently(scratch);
        return db;
    } catch (const ReplError&) {
        DeleteSilently(scratch);
        return 0;
    }
}

// A file of that name already there: refused when it is another sender's
// (whatever replace says), or when replace is not set.
void Uploader::checkNameFree(const Job& u, bool replace)
{
    if (!QFileInfo::exists(u.finalPath))
        return;
    bool main = false;
    const int db = senderOfFile(u.finalPath, QDir(u.work).filePath(QStringLiteral("other$")), &main);
    if (db > 0 && (db != cx_.own || main != cx_.main))
        throw ReplError(QStringLiteral("Файл %1 уже существует: это транспортный файл базы №%2. Выберите другое имя, "
                                       "например с номером этой базы (%3)")
                            .arg(QDir::toNativeSeparators(u.finalPath))
                            .arg(db)
                            .arg(u.fileName + QStringLiteral("_") + QString::number(cx_.own)));
    if (!replace)
        throw ReplError(QStringLiteral("Файл %1 уже существует").arg(QDir::toNativeSeparators(u.finalPath)));
}

QString Uploader::Upload(const QString& folder, const QString& fileName, const QDate& start, const QDate& end,
                        bool replace)
{
    cx_.total = cx_.inserted = cx_.updated = cx_.deleted = 0;
    repl::pinTimeZone();
    checkUploadArguments(folder, fileName, start, end, replace);

    Job u;
    u.folder = folder;
    u.fileName = fileName;
    u.start = start;
    u.end = end;
    u.from = QDateTime(start, QTime(0, 0));
    u.upper = QDateTime(end.addDays(1), QTime(0, 0));
    u.finalPath = uploadPath(folder, fileName);
    // Work files of its own (two uploads of one name into one folder, by two
    // districts, never share them), in the save folder so that the finished
    // file is moved, not copied, into place.
    {
        QDir().mkpath(folder);
        removeStaleWorkFolders(folder, QStringLiteral("tmp$*$??????"));
        QTemporaryDir work(QDir(folder).filePath(QStringLiteral("tmp$") + fileName + QStringLiteral("$XXXXXX")));
        if (!work.isValid()) {
            const QString why = diskProblem(folder);
            throw ReplError(why.isEmpty() ? QStringLiteral("Невозможно создать временный каталог") : why);
        }
        work.setAutoRemove(false);
        u.work = work.path();
        markWorkFolder(u.work);
    }
    u.partPath = QDir(u.work).filePath(fileName + uploadExtension() + QStringLiteral(".part"));

    // Every row and every translation of the file belong to one instant: the
    // whole upload reads one snapshot, in which PARAMS are written as well.
    cx_.restartTransaction(fb::TransactionOptions::snapshot(false));
    auto backToReadCommitted = [this] { cx_.restartTransaction(fb::TransactionOptions::readCommitted()); };

    bool renamed = false;
    try {
        if (cx_.observer)
            cx_.observer->ClearStatus();
        cx_.addStatus(QStringLiteral("Открытие служебных таблиц"), repl::kNotDone);
        cx_.readRules();
        {
            fb::Statement now(cx_.att, cx_.trans(), QStringLiteral("select current_timestamp from rdb$database"));
            now.open();
            if (now.fetch())
                u.made = now.toDateTime(0);
            now.close();
        }
        cx_.setStatus(repl::kDone);

        checkNameFree(u, replace);
        for (const auto& r : cx_.rules())
            writeTableExtract(u, r);
        writeKeyExtract(u);
        writeDeletionExtract(u);
        packAndVerify(u);
        saveReplicationParams(folder, end);

        // Another upload may have taken the name meanwhile: without replace
        // the file is linked into place, which fails when the name is taken.
        checkNameFree(u, replace);
        const std::string partName = QFile::encodeName(u.partPath).toStdString();
        const std::string finalName = QFile::encodeName(u.finalPath).toStdString();
        std::error_code ec;
        if (!replace) {
            std::filesystem::create_hard_link(partName, finalName, ec);
            if (ec == std::errc::file_exists) {
                checkNameFree(u, false);
                throw ReplError(QStringLiteral("Файл %1 уже существует").arg(QDir::toNativeSeparators(u.finalPath)));
            }
            if (!ec)
                renamed = true;
        }
        if (!renamed) {
            ec.clear();
            std::filesystem::rename(partName, finalName, ec);
        }
        if (ec)
            throw ReplError(QStringLiteral("Невозможно записать транспортный файл %1: %2")
                                .arg(u.finalPath, QString::fromLocal8Bit(ec.message().c_str())));
        renamed = true;
        cx_.commitTransaction();
    } catch (const ReplError& e) {
        const QString why = diskProblem(folder);
        backToReadCommitted();
        QFile::remove(u.partPath);
        if (renamed)
            QFile::remove(u.finalPath);
        DeleteSilently(u.work);
        if (!why.isEmpty())
            throw ReplError(why);
        throw;
    } catch (...) {
        backToReadCommitted();
        QFile::remove(u.partPath);
        if (renamed)
            QFile::remove(u.finalPath);
        DeleteSilently(u.work);
        throw;
    }
    backToReadCommitted();
    DeleteSilently(u.work);
    if (cx_.observer)
        cx_.observer->SetSummary(QStringLiteral("Выгружено записей: ") + QString::number(cx_.total));
    return u.finalPath;
}

} // namespace repl
