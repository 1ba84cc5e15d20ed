/*
 * Implements the replication test fixture. Each Office attaches to its test database, reads the
 * role stored there, and builds a replication engine that reports to the office's TestLog. exec
 * runs each statement in its own committed transaction. content and rowContent turn replicated
 * rows into id-free text so that databases can be compared, with a memo that content clears before
 * each walk. rewriteTransport and writeRawZip produce altered or hand-made transport files.
 * StarOfThree builds a main database and two districts and moves files through the main database
 * to the districts.
 */
#include "replfixture.h"

#include <QDate>
#include <QFile>
#include <QThread>

#include <archive.h>
#include <archive_entry.h>

Office::Office(TestDatabase::Kind kind, int n, const QString& workRoot) : db_(kind, n)
{
    // The attachment must be open before readDbRole, because number and main come from the
    // database itself, not from the constructor's n.
    att.connect(db_.params(QStringLiteral("DB_MANAGER")));
    const repl::DbRole role = repl::readDbRole(att);
    number = role.number;
    main = role.main;
    dm = std::make_unique<TReplDM>(att, role.number, role.main, &log);
    // The folder name carries the office number so that three offices sharing one work root never
    // share a load folder; office 2 gets "tmp$load$2".
    dm->setLoadWorkFolder(QDir(workRoot).filePath(QStringLiteral("tmp$load$%1").arg(number)));
}

Office::~Office()
{
    // dm was built on att, so it is destroyed first, while the attachment is still open.
    dm.reset();
    att.close();
}

QVariant Office::exec(const QString& sql, const std::vector<QVariant>& values, bool unstamped)
{
    fb::Transaction tr(att);
    QVariant result;
    // The mark is set inside tr, the transaction that then runs the statement, because a
    // USER_TRANSACTION context value lives only as long as its transaction.
    if (unstamped) {
        fb::Statement mark(att, tr, QStringLiteral("select rdb$set_context('USER_TRANSACTION', '%1', '1') from rdb$database")
                                        .arg(repl::kLoadContext));
        mark.open();
        mark.fetch();
        mark.close();
    }
    {
        fb::Statement st(att, tr, sql);
        for (size_t i = 0; i < values.size(); ++i)
            st.set(int(i), values[i]);
        // A select fetches its first row through a cursor. Any other statement is executed, and
        // only a RETURNING clause gives it columns; a plain insert therefore yields a null
        // QVariant.
        if (sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive)) {
            st.open();
            if (st.fetch())
                result = st.value(0);
            st.close();
        } else {
            st.execute();
            if (st.columnCount() > 0)
                result = st.value(0);
        }
    }
    tr.commit();
    return result;
}

qint64 Office::count(const QString& table, const QString& where)
{
    // where is pasted in raw, so it must bring its own keyword, as in count("CAD_ZU", "where
    // CADNUM = '0712'"); an empty where counts the whole table.
    return exec(QStringLiteral("select count(*) from %1 %2").arg(table, where)).toLongLong();
}

QString Office::rowContent(const QString& table, int id)
{
    // A zero reference prints as "-" and ADR_OBJECT 1 as "ROOT", so neither adds its own columns
    // to a comparison.
    if (id == 0)
        return QStringLiteral("-");
    if (table == QLatin1String("ADR_OBJECT") && id == 1)
        return QStringLiteral("ROOT");
    const QString key = table + QLatin1Char('#') + QString::number(id);
    // The memo is keyed "TABLE#id", so a row referenced by many rows is read once per content()
    // walk.
    if (auto it = memo_.find(key); it != memo_.end())
        return it->second;
    const repl::ReplRule* rule = nullptr;
    // When several rules name the table, the last one is used.
    for (const auto& r : dm->rules())
        if (r.table == table)
            rule = &r;
    fb::Transaction tr(att);
    fb::Statement st(att, tr, QStringLiteral("select * from %1 where ID = ?").arg(table));
    st.set(0, id);
    st.open();
    // A dangling reference shows as "MISSING TABLE#id", which makes the compared text differ.
    if (!st.fetch())
        return QStringLiteral("MISSING %1").arg(key);
    QStringList parts;
    std::vector<std::pair<QString, int>> refs;
    for (int c = 0; c < st.columnCount(); ++c) {
        const QString col = st.columns()[c].name;
        if (col == QLatin1String("ID"))
            continue;
        // Columns listed in the rule's translateFields are references. The value becomes "@" and
        // the referenced row's content is appended, so a CAD_ZU row with CAD_KV_ID=57 in one
        // database and 91 in another yields the same "CAD_KV_ID=@|... ->CAD_KV{...}".
        const int k = rule ? int(rule->translateFields.indexOf(col)) : -1;
        if (k >= 0) {
            // The target table is the one at the same position k in translateTables.
            refs.emplace_back(rule->translateTables[k], st.toInt(c));
            parts << col + QStringLiteral("=@");
            continue;
        }
        parts << col + QLatin1Char('=') + (st.isNull(c) ? QStringLiteral("null") : st.value(c).toString());
    }
    st.close();
    tr.commit();
    QString s = parts.join(QLatin1Char('|'));
    // References are resolved after this statement is closed and committed, so each nested
    // rowContent opens its own transaction.
    for (const auto& [t, v] : refs)
        s += QStringLiteral(" ->%1{%2}").arg(t, rowContent(t, v));
    memo_[key] = s;
    return s;
}

std::map<QString, QStringList> Office::content(const std::function<bool(const QString&, int)>& keep)
{
    // Clearing the memo keeps a second call from returning rows as an earlier call saw them.
    memo_.clear();
    std::map<QString, QStringList> out;
    for (const auto& r : dm->rules()) {
        std::vector<std::pair<int, int>> ids;
        {
            fb::Transaction tr(att);
            fb::Statement st(att, tr, QStringLiteral("select ID, DB_ID from %1").arg(r.table));
            st.open();
            while (st.fetch())
                ids.emplace_back(st.toInt(0), st.toInt(1));
            st.close();
            tr.commit();
        }
        QStringList rows;
        for (const auto& [id, db] : ids) {
            if (r.table == QLatin1String("ADR_OBJECT") && id == 1)
                continue;
            // keep receives the row's DB_ID; an empty function keeps every row, and fromDb(2)
            // keeps only rows whose DB_ID is 2.
            if (keep && !keep(r.table, db))
                continue;
            rows << rowContent(r.table, id);
        }
        // Sorting makes the list independent of id order, which differs between databases.
        rows.sort();
        out[r.table] = rows;
    }
    return out;
}

bool Office::triggersActive()
{
    // True only when no trigger carries a non-zero inactive flag; a null flag counts as active.
    return exec(QStringLiteral("select count(*) from RDB$TRIGGERS where coalesce(RDB$TRIGGER_INACTIVE, 0) <> 0"))
               .toInt()
        == 0;
}

QStringList Office::orphans()
{
    QStringList out;
    for (const auto& r : dm->rules())
        for (int i = 0; i < r.translateFields.size() && i < r.translateTables.size(); ++i) {
            // Counts rows whose non-null, non-zero reference matches no ID in the referenced
            // table.
            const qint64 n = exec(QStringLiteral("select count(*) from %1 X where X.%2 is not null and X.%2 <> 0 "
                                                 "and not exists (select 1 from %3 R where R.ID = X.%2)")
                                      .arg(r.table, r.translateFields[i], r.translateTables[i]))
                                 .toLongLong();
            if (n > 0)
                out << QStringLiteral("%1.%2 -> %3: %4").arg(r.table, r.translateFields[i], r.translateTables[i]).arg(n);
        }
    return out;
}

QString Office::uploadToday(const QString& folder, const QString& name, bool replace)
{
    const QDate today = QDate::currentDate();
    // Passes yesterday and today as the date bounds of the upload.
    return dm->Upload(folder, name, today.addDays(-1), today, replace);
}

std::unique_ptr<fb::Attachment> Office::attachAgain()
{
    auto other = std::make_unique<fb::Attachment>();
    other->connect(db_.params(QStringLiteral("DB_MANAGER")));
    return other;
}

void rewriteTransport(const QString& path, const std::function<void(const QString&)>& edit,
                      const std::function<void(repl::Manifest&)>& editManifest)
{
    // The temporary folder and its files are removed when dir goes out of scope, after writeZip
    // has read them.
    QTemporaryDir dir;
    const QStringList names = repl::unpackZip(path, dir.path());
    QFile mf(QDir(dir.path()).filePath(repl::kManifestName));
    if (!mf.open(QIODevice::ReadOnly))
        throw std::runtime_error("no manifest");
    repl::Manifest m = repl::parseManifest(mf.readAll());
    mf.close();
    // The old manifest is deleted before edit runs, so the listing below holds only extracts plus
    // whatever edit left.
    QFile::remove(mf.fileName());
    edit(dir.path());
    m.entries.clear();
    const QStringList now = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    QStringList files;
    for (const QString& n : now) {
        const QString p = QDir(dir.path()).filePath(n);
        qint64 rows = 0;
        // A file that does not read as an extract, for example one that edit damaged, is described
        // with 0 rows instead of aborting the rewrite.
        try {
            rows = qint64(repl::readExtractFile(p).rows.size());
        } catch (const repl::ReplError&) {
        }
        m.entries.push_back(repl::describeFile(p, n, rows));
        files << p;
    }
    if (editManifest)
        editManifest(m);
    QFile out(QDir(dir.path()).filePath(repl::kManifestName));
    out.open(QIODevice::WriteOnly);
    out.write(repl::manifestXml(m));
    out.close();
    // The manifest goes in as the first entry of the archive.
    files.prepend(out.fileName());
    // The original is removed first so writeZip creates the archive anew at the same path.
    QFile::remove(path);
    repl::writeZip(path, files);
}

void writeRawZip(const QString& path, const std::vector<std::pair<QByteArray, QByteArray>>& entries)
{
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_open_filename(a, QFile::encodeName(path).constData());
    for (const auto& [name, data] : entries) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name.constData());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        // Each entry is written under exactly the given name and bytes, with nothing checked or
        // added.
        archive_entry_set_size(e, data.size());
        archive_write_header(a, e);
        archive_write_data(a, data.constData(), size_t(data.size()));
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

void StarOfThree::SetUp()
{
    // All three offices share work.path(); their load folders differ only by number.
    main = std::make_unique<Office>(TestDatabase::Main, 1, work.path());
    d2 = std::make_unique<Office>(TestDatabase::District, 2, work.path());
    d3 = std::make_unique<Office>(TestDatabase::District, 3, work.path());
    files = work.path() + "/files";
    QDir().mkpath(files);
}

void StarOfThree::TearDown()
{
    for (Office* o : {main.get(), d2.get(), d3.get()}) {
        EXPECT_TRUE(o->triggersActive()) << o->number;
        // A test that sets checkOrphans_ to false skips only the orphan check; the trigger check
        // always runs.
        if (checkOrphans_) {
            EXPECT_EQ(o->orphans(), QStringList()) << o->number;
        }
    }
}

void StarOfThree::tick()
{
    // Sleeping 1100 ms, not 1000, leaves a margin past a whole second.
    QThread::msleep(1100);
}

int StarOfThree::plotIn(Office& o, const QString& cadnum)
{
    // When raion 021 is missing, the select yields null, toInt gives 0, and that zero is the
    // signal to create both the raion and its quarter.
    const int raion = o.exec("select ID from CAD_RAION where CADNUM = '021'").toInt();
    int kv = o.exec("select ID from CAD_KV where CAD_RAION_ID = ? and CADNUM = '001'", {raion}).toInt();
    if (raion == 0) {
        const int r = o.exec("insert into CAD_RAION (CADNUM, TEXTNAME) values ('021', 'Район') returning ID").toInt();
        kv = o.exec("insert into CAD_KV (CAD_RAION_ID, CADNUM) values (?, '001') returning ID", {r}).toInt();
    }
    int cn = o.exec("select ID from ZU_CN where TEXTNAME = 'ИЖС'").toInt();
    if (cn == 0)
        cn = o.exec("insert into ZU_CN (TEXTNAME) values ('ИЖС') returning ID").toInt();
    // Address 1 is the root ADR_OBJECT that rowContent prints as "ROOT".
    return o.exec("insert into CAD_ZU (CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, KZ_SUB_KLKOD, ZU_CN_ID) "
                  "values (?, ?, 1, 1000, '01021', ?) returning ID",
                  {kv, cadnum, cn})
        .toInt();
}

int StarOfThree::subjectIn(Office& o, const QString& rnn, const QString& fam)
{
    return o.exec("insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
                  "values (?, 'Иван', 'Иванович', ?, ?, 10, 1) returning ID",
                  {fam, QDate(1960, 1, 1), rnn})
        .toInt();
}

// What a district office enters through its windows: addresses, a quarter,
// a plot with parts, land types, encumbrances and previous numbers, a
// subject with an identity document, documents and a holding.
Entered enterDistrictData(Office& o, const QString& tag)
{
    Entered e;
    e.town = o.exec("insert into ADR_OBJECT (PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD) values (1, ?, '0102') returning ID",
                    {QStringLiteral("Город ") + tag}).toInt();
    e.street = o.exec("insert into ADR_OBJECT (PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD) values (?, 'Ленина', '0601') returning ID",
                      {e.town}).toInt();
    // The raion's CADNUM is the last three characters of tag; "002" gives "002".
    e.raion = o.exec("insert into CAD_RAION (CADNUM, TEXTNAME) values (?, ?) returning ID",
                     {tag.right(3), QStringLiteral("Район ") + tag}).toInt();
    e.kv = o.exec("insert into CAD_KV (CAD_RAION_ID, CADNUM) values (?, '001') returning ID", {e.raion}).toInt();
    const int cn = o.exec("insert into ZU_CN (TEXTNAME) values (?) returning ID", {QStringLiteral("Для ИЖС ") + tag}).toInt();
    const int obrem = o.exec("insert into OBREM (TEXTNAME) values (?) returning ID", {QStringLiteral("Сервитут ") + tag}).toInt();
    e.plot = o.exec("insert into CAD_ZU (CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, KZ_SUB_KLKOD, ZU_CN_ID) "
                    "values (?, '0001', ?, 1200, '01021', ?) returning ID",
                    {e.kv, e.street, cn}).toInt();
    // The part is read right after the plot insert and before the explicit ZU_PART insert below;
    // it is 0 when no part exists yet.
    e.part = o.exec("select ID from ZU_PART where CAD_ZU_ID = ?", {e.plot}).toInt();
    o.exec("insert into ZU_PART (CAD_ZU_ID, ZU_PART_TYPE_ID, SQUARE, COMMENT) values (?, 2, 300, 'огород')", {e.plot});
    o.exec("insert into ZU_UG (CAD_ZU_ID, UG_PODVID_KLKOD, SQUARE) values (?, '01005001', 1200)", {e.plot});
    o.exec("insert into ZU_OBREM (CAD_ZU_ID, OBREM_ID) values (?, ?)", {e.plot, obrem});
    e.predcn = o.exec("insert into CAD_ZU_PREDCN (CAD_ZU_ID, PRED_CN) values (?, '02-001-001-0009') returning ID", {e.plot}).toInt();
    e.subject = o.exec("insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
                       "values (?, 'Иван', 'Петрович', ?, ?, 10, ?) returning ID",
                       {QStringLiteral("Иванов ") + tag, QDate(1970, 5, 1), tag.rightJustified(12, '0'), e.street}).toInt();
    const int udorg = o.exec("insert into UDDOC_ORG (TEXTNAME) values (?) returning ID", {QStringLiteral("РОВД ") + tag}).toInt();
    o.exec("insert into UDDOC (SUBJECT_ID, UDDOC_TYPE_ID, UDDOC_ORG_ID, NOMER, DATAV) values (?, 8, ?, ?, ?)",
           {e.subject, udorg, QStringLiteral("N-") + tag, QDate(2001, 2, 3)});
    const int ustType = o.exec("insert into DOC_UST_TYPE (SHORTNAME, TEXTNAME) values ('Пост.', ?) returning ID",
                               {QStringLiteral("Постановление ") + tag}).toInt();
    const int ustOrg = o.exec("insert into DOC_UST_ORG (TEXTNAME, CAD_RAION_ID) values (?, ?) returning ID",
                              {QStringLiteral("Акимат ") + tag, e.raion}).toInt();
    const int ust = o.exec("insert into DOC_UST (DATAV, NOMER, DOC_UST_TYPE_ID, DOC_UST_ORG_ID) values (?, ?, ?, ?) returning ID",
                           {QDate(2005, 1, 1), QStringLiteral("U-") + tag, ustType, ustOrg}).toInt();
    const int udType = o.exec("insert into DOC_UD_TYPE (TEXTNAME, SHORTNAME) values (?, 'Акт') returning ID",
                              {QStringLiteral("Акт ") + tag}).toInt();
    const int udOrg = o.exec("insert into DOC_UD_ORG (TEXTNAME, CAD_RAION_ID) values (?, ?) returning ID",
                             {QStringLiteral("Комитет ") + tag, e.raion}).toInt();
    const int ud = o.exec("insert into DOC_UD (DATAV, NOMER, DOC_UD_TYPE_ID, DOC_UD_ORG_ID) values (?, ?, ?, ?) returning ID",
                          {QDate(2005, 2, 2), QStringLiteral("D-") + tag, udType, udOrg}).toInt();
    o.exec("insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, DOC_UST_ID, DOC_UD_ID) values (?, ?, '01001001001001', ?, ?)",
           {e.part, e.subject, ust, ud});
    return e;
}

QString StarOfThree::upload(Office& o)
{
    // ++n_ makes every name in a test distinct, for example "F2_3" for office 2's third file.
    return o.uploadToday(files, QStringLiteral("F%1_%2").arg(o.number).arg(++n_));
}

QString StarOfThree::refusal(Office& o, const QString& file)
{
    try {
        // Only ReplError becomes a message; any other exception propagates to the test.
        o.dm->Load(file);
    } catch (const repl::ReplError& e) {
        return e.message();
    }
    return QString();
}

void StarOfThree::exchange(Office& from)
{
    // The district's file must reach the main database first so that the global file G carries its
    // rows; both districts then load that same file, the sender included.
    main->dm->Load(from.uploadToday(files, QStringLiteral("L%1_%2").arg(from.number).arg(++n_)));
    const QString g = main->uploadToday(files, QStringLiteral("G%1").arg(++n_));
    d2->dm->Load(g);
    d3->dm->Load(g);
}
