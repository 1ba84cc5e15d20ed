// Exchanges between a main database and districts 2 and 3, end to end:
// district upload, main load, main upload, district loads.
#include "replfixture.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QSet>

namespace {

using Star = StarOfThree;

auto fromDb(int n)
{
    return [n](const QString&, int db) { return db == n; };
}

TEST_F(Star, RowsTravelOnceWithTranslatedReferencesAndComeBackUnchanged)
{
    enterDistrictData(*d2, "002");
    const auto entered = d2->content();
    qint64 enteredRows = 0;
    for (const auto& [t, rows] : entered)
        enteredRows += rows.size();
    ASSERT_GT(enteredRows, 20);

    const QString ltf = d2->uploadToday(files);
    EXPECT_TRUE(ltf.endsWith(".LTF"));
    EXPECT_EQ(d2->log.summary, QString("Выгружено записей: %1").arg(enteredRows));

    main->dm->Load(ltf);
    EXPECT_EQ(main->content(fromDb(2)), entered);
    EXPECT_EQ(main->count("REPL_KEYS_TRANSL", "where DB_ID = 2"), enteredRows);
    EXPECT_EQ(main->log.summary,
              QString("Обработано записей: %1, из них: новых-%1, обновленных-0, удаленных-0").arg(enteredRows));
    EXPECT_EQ(main->log.progress, enteredRows);
    EXPECT_EQ(main->log.lines.front().text, "Распаковка транспортного файла");
    EXPECT_EQ(main->log.lines.back().text, "Удаление временных файлов");
    EXPECT_EQ(main->log.lines.back().status, "Выполнено");

    // A second load of the same file finds every row and adds nothing.
    main->dm->Load(ltf);
    EXPECT_EQ(main->content(fromDb(2)), entered);
    EXPECT_EQ(main->dm->newRows(), 0);
    EXPECT_EQ(main->dm->updatedRows(), 0);

    const QString gtf = main->uploadToday(files);
    EXPECT_TRUE(gtf.endsWith(".GTF"));
    d3->dm->Load(gtf);
    EXPECT_EQ(d3->content(fromDb(2)), entered);
    EXPECT_EQ(d3->count("REPL_KEYS_TRANSL", "where DB_ID = 1"), enteredRows);

    d2->dm->Load(gtf);
    EXPECT_EQ(d2->content(), entered);
    EXPECT_EQ(d2->dm->newRows(), 0);
    EXPECT_EQ(d2->dm->updatedRows(), 0);
    EXPECT_EQ(d2->count("REPL_KEYS_TRANSL", "where DB_ID = 1"), enteredRows);
    // District 2's translations name its own rows.
    EXPECT_EQ(d2->count("REPL_KEYS_TRANSL k",
                        "where not exists (select 1 from SUBJECT s where s.ID = k.ID_VALUE_MY) and k.TABLE_NAME = 'SUBJECT'"),
              0);
}

TEST_F(Star, ParentEditedAfterItsChildKeepsTheLink)
{
    // The parent saved again later (its full name unchanged, so its subtree
    // keeps its stamps) sorts after its child in the same table.
    const int parent = d2->exec("insert into ADR_OBJECT (PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD) values (1, 'Село', '0302') returning ID").toInt();
    d2->exec("insert into ADR_OBJECT (PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD) values (?, 'Садовая', '0601')", {parent});
    tick();
    d2->exec("update ADR_OBJECT set TEXTNAME = 'Село' where ID = ?", {parent});
    ASSERT_GT(d2->exec("select UPD from ADR_OBJECT where ID = ?", {parent}).toDateTime(),
              d2->exec("select UPD from ADR_OBJECT where TEXTNAME = 'Садовая'").toDateTime());
    const auto entered = d2->content();
    main->dm->Load(d2->uploadToday(files));
    EXPECT_EQ(main->content(fromDb(2)), entered);
    const int mainParent = main->exec("select ID from ADR_OBJECT where TEXTNAME = 'Село'").toInt();
    ASSERT_GT(mainParent, 1);
    EXPECT_EQ(main->exec("select PARENT_ID from ADR_OBJECT where TEXTNAME = 'Садовая'").toInt(), mainParent);
}

TEST_F(Star, NewerChangeWinsOlderOrEqualOrProtectedDoesNot)
{
    const Entered e = enterDistrictData(*d2, "002");
    main->dm->Load(d2->uploadToday(files));
    const int mainSubject = main->exec("select ID from SUBJECT where DB_ID = 2").toInt();
    tick();

    // Newer in the district: wins.
    d2->exec("update SUBJECT set IM = 'Пётр' where ID = ?", {e.subject});
    const QString f1 = d2->uploadToday(files, "F1");
    main->dm->Load(f1);
    EXPECT_EQ(main->dm->updatedRows(), 1);
    EXPECT_EQ(main->exec("select IM from SUBJECT where ID = ?", {mainSubject}).toString(), "Пётр");

    struct Case {
        const char* name;
        std::function<void()> stampLocal;
    };
    const QDateTime carried = d2->exec("select UPD from SUBJECT where ID = ?", {e.subject}).toDateTime();
    auto stamp = [&](const QVariant& upd) {
        main->exec("update SUBJECT set IM = 'Местное', UPD = ? where ID = ?", {upd, mainSubject}, true);
    };
    const Case cases[] = {
        {"local newer", [&] { stamp(carried.addSecs(60)); }},
        {"equal", [&] { stamp(carried); }},
        {"on or before 01.01.2007", [&] { stamp(QDateTime(QDate(2006, 6, 1), QTime(12, 0))); }},
        {"exactly 01.01.2007", [&] { stamp(QDateTime(QDate(2007, 1, 1), QTime(0, 0))); }},
        {"null", [&] { stamp(QVariant()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.stampLocal();
        main->dm->Load(f1);
        EXPECT_EQ(main->dm->updatedRows(), 0);
        EXPECT_EQ(main->exec("select IM from SUBJECT where ID = ?", {mainSubject}).toString(), "Местное");
    }
    EXPECT_EQ(main->dm->LocalUpdateTime("SUBJECT", mainSubject), QDateTime(QDate(3000, 12, 12), QTime(0, 0)));
}

TEST_F(Star, SameSubjectFromTwoDistrictsEndsAsOneRow)
{
    const char* insertSubject = "insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
                                "values (?, 'Анна', 'Сергеевна', ?, ?, 10, 1) returning ID";
    const QDate born(1980, 1, 1);
    d2->exec(insertSubject, {QString("Петрова"), born, QString("111111111111")});
    // District 3 first enters her with a wrong number and a document...
    const int s3 = d3->exec(insertSubject, {QString("Петрова А."), born, QString("222222222222")}).toInt();
    const int org = d3->exec("insert into UDDOC_ORG (TEXTNAME) values ('РОВД 3') returning ID").toInt();
    d3->exec("insert into UDDOC (SUBJECT_ID, UDDOC_TYPE_ID, UDDOC_ORG_ID, NOMER, DATAV) values (?, 8, ?, '77', ?)",
             {s3, org, QDate(2001, 1, 1)});
    main->dm->Load(d2->uploadToday(files, "D2"));
    main->dm->Load(d3->uploadToday(files, "D3"));
    EXPECT_EQ(main->count("SUBJECT"), 2);
    tick();

    // ...then corrects her to the same person as district 2's.
    d3->exec("update SUBJECT set FAM_NAIM = 'Петрова', RNN = '111111111111' where ID = ?", {s3});
    main->dm->Load(d3->uploadToday(files, "D3B"));
    EXPECT_EQ(main->count("SUBJECT"), 1);
    const int kept = main->exec("select ID from SUBJECT").toInt();
    EXPECT_EQ(main->exec("select ID_VALUE_MY from REPL_KEYS_TRANSL where TABLE_NAME = 'SUBJECT' and DB_ID = 3 and ID_VALUE_FOREIGN = ?",
                         {s3}).toInt(),
              kept);
    EXPECT_EQ(main->exec("select SUBJECT_ID from UDDOC where NOMER = '77'").toInt(), kept);

    // Entered the same way in both districts from the start: one row as well.
    d2->exec(insertSubject, {QString("Сидоров"), born, QString("333333333333")});
    d3->exec(insertSubject, {QString("Сидоров"), born, QString("333333333333")});
    main->dm->Load(d2->uploadToday(files, "D2C"));
    main->dm->Load(d3->uploadToday(files, "D3C"));
    EXPECT_EQ(main->count("SUBJECT", "where RNN = '333333333333'"), 1);
}

TEST_F(Star, DeletionTravelsThroughTheMainDatabaseAndComesFirst)
{
    const Entered e = enterDistrictData(*d2, "002");
    main->dm->Load(d2->uploadToday(files, "A"));
    d3->dm->Load(main->uploadToday(files, "G1"));
    ASSERT_EQ(d3->count("CAD_ZU_PREDCN"), 1);
    ASSERT_EQ(d3->count("CAD_ZU"), 1);

    // District 2 deletes a previous number and replaces its plot by a new
    // one with the same number in the same quarter.
    d2->exec("delete from CAD_ZU_PREDCN where ID = ?", {e.predcn});
    d2->exec("delete from CAD_ZU where ID = ?", {e.plot});
    const int zuCn = d2->exec("select first 1 ID from ZU_CN").toInt();
    d2->exec("insert into CAD_ZU (CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, KZ_SUB_KLKOD, ZU_CN_ID) "
             "values (?, '0001', ?, 777, '01021', ?)",
             {e.kv, e.street, zuCn});
    const QString ltf = d2->uploadToday(files, "B");
    main->dm->Load(ltf);
    EXPECT_EQ(main->count("CAD_ZU_PREDCN"), 0);
    EXPECT_EQ(main->count("CAD_ZU"), 1);
    EXPECT_EQ(main->exec("select SQUARE from CAD_ZU").toInt(), 777);
    EXPECT_EQ(main->count("DEL_ROWS", "where TABLE_NAME = 'CAD_ZU_PREDCN' and DB_ID = 2"), 1);

    d3->dm->Load(main->uploadToday(files, "G2"));
    EXPECT_EQ(d3->count("CAD_ZU_PREDCN"), 0);
    EXPECT_EQ(d3->count("CAD_ZU"), 1);
    EXPECT_EQ(d3->exec("select SQUARE from CAD_ZU").toInt(), 777);
    EXPECT_GE(d3->dm->deletedRows(), 2);
    EXPECT_EQ(d3->content(fromDb(2)), d2->content());
}

// The rows of one extract of a transport file, each described by its texts.
QStringList extractTexts(const QString& file, const QString& table, const QStringList& columns)
{
    QTemporaryDir dir;
    repl::unpackZip(file, dir.path());
    const repl::Extract ex = repl::readExtractFile(dir.path() + "/" + table + ".XML");
    QStringList out;
    for (const auto& row : ex.rows) {
        QStringList parts;
        for (const QString& c : columns)
            parts << row[ex.columnIndex(c)].toString().trimmed();
        out << parts.join('|');
    }
    out.sort();
    return out;
}

TEST_F(Star, RowsLoadedAfterTheUploadOfTheirPeriodAreStillForwarded)
{
    const QDateTime july(QDate(2007, 7, 10), QTime(10, 0));
    const QDateTime august(QDate(2007, 8, 15), QTime(10, 0));
    const char* insertSubject = "insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID, UPD) "
                                "values ('Петрова', 'Анна', 'Сергеевна', ?, '111111111111', 10, 1, ?) returning ID";
    const int subject = d2->exec(insertSubject, {QDate(1980, 1, 1), july}).toInt();
    const int gone = d2->exec("insert into OBREM (TEXTNAME, UPD) values ('Сервитут Г', ?) returning ID", {july}).toInt();
    main->dm->Load(d2->dm->Upload(files, "D2_JULY", QDate(2007, 7, 1), QDate(2007, 7, 31)));
    d3->dm->Load(main->dm->Upload(files, "G_JULY", QDate(2007, 7, 1), QDate(2007, 7, 31)));
    ASSERT_EQ(d3->content(fromDb(2)), d2->content());

    // The main database uploads August before district 2's August reaches it.
    d3->dm->Load(main->dm->Upload(files, "G_AUGUST", QDate(2007, 8, 1), QDate(2007, 8, 31)));

    d2->exec("update SUBJECT set IM = 'Мария', UPD = ? where ID = ?", {august, subject}, true);
    d2->exec("insert into OBREM (TEXTNAME, UPD) values ('Сервитут В', ?)", {august});
    d2->exec("delete from OBREM where ID = ?", {gone});
    d2->exec("update DEL_ROWS set UPD = ? where TABLE_NAME = 'OBREM' and ROW_VALUE = ?", {august, gone});
    d2->exec("insert into OBREM (TEXTNAME) values ('Сервитут Д')"); // stamped today: loaded and stamped in the period
    main->dm->Load(d2->dm->Upload(files, "D2_AUGUST", QDate(2007, 8, 1), QDate::currentDate()));
    EXPECT_EQ(main->dm->updatedRows(), 1);
    EXPECT_EQ(main->dm->newRows(), 2);
    EXPECT_EQ(main->dm->deletedRows(), 1);
    // A row inserted by one load and updated by the next, both in the period.
    d2->exec("update OBREM set TEXTNAME = 'Сервитут Е', UPD = ? where TEXTNAME = 'Сервитут В'", {august.addDays(1)}, true);
    main->dm->Load(d2->dm->Upload(files, "D2_AUGUST_2", QDate(2007, 8, 1), QDate::currentDate()));
    EXPECT_EQ(main->dm->updatedRows(), 1);
    EXPECT_EQ(main->dm->newRows(), 0);

    // Its next upload carries what it loaded, each row once.
    const QString gtf = main->uploadToday(files, "G_TODAY");
    EXPECT_EQ(extractTexts(gtf, "SUBJECT", {"IM", "DB_ID"}), QStringList({"Мария|2"}));
    EXPECT_EQ(extractTexts(gtf, "OBREM", {"TEXTNAME", "DB_ID"}), QStringList({"Сервитут Д|2", "Сервитут Е|2"}));
    EXPECT_EQ(extractTexts(gtf, "DEL_ROWS", {"TABLE_NAME", "DB_ID", "UPD"}),
              QStringList({"OBREM|2|" + august.toString(Qt::ISODateWithMs)}));
    // The stamps travel as they came.
    EXPECT_EQ(extractTexts(gtf, "SUBJECT", {"UPD"}), QStringList({august.toString(Qt::ISODateWithMs)}));

    d3->dm->Load(gtf);
    EXPECT_EQ(d3->content(fromDb(2)), d2->content());
    EXPECT_EQ(d3->count("OBREM", "where TEXTNAME = 'Сервитут Г'"), 0);
    EXPECT_EQ(d3->exec("select IM from SUBJECT where RNN = '111111111111'").toString(), "Мария");

    // A later upload of the main database does not send them again.
    QThread::msleep(1100);
    const QDateTime after = QDateTime::currentDateTime();
    main->dm->Load(d2->dm->Upload(files, "D2_AGAIN", QDate(2007, 8, 1), QDate::currentDate()));
    EXPECT_EQ(main->dm->newRows() + main->dm->updatedRows() + main->dm->deletedRows(), 0);
    EXPECT_EQ(main->count("REPL_LOADED", "where LOADED >= '" + after.toString("yyyy-MM-dd HH:mm:ss") + "'"), 0);
    EXPECT_EQ(main->count("REPL_LOADED_RUNS", "where LOADED >= '" + after.toString("yyyy-MM-dd HH:mm:ss") + "'"), 0);
    EXPECT_EQ(main->count("DEL_ROWS", "where LOADED >= '" + after.toString("yyyy-MM-dd HH:mm:ss") + "'"), 0);
}

// A transport file unpacked: its manifest and every extract by name.
struct TransportFile {
    repl::Manifest manifest;
    std::map<QString, repl::Extract> extracts;

    explicit TransportFile(const QString& path)
    {
        QTemporaryDir dir;
        for (const QString& name : repl::unpackZip(path, dir.path())) {
            const QString p = dir.path() + "/" + name;
            if (name == repl::kManifestName) {
                QFile f(p);
                f.open(QIODevice::ReadOnly);
                manifest = repl::parseManifest(f.readAll());
            } else {
                extracts[QString(name).chopped(4)] = repl::readExtractFile(p);
            }
        }
    }
    const repl::Extract& operator[](const QString& table) const { return extracts.at(table); }
    // The values of one column of a table's rows, as texts, sorted.
    QStringList column(const QString& table, const QString& col) const
    {
        const repl::Extract& ex = (*this)[table];
        QStringList out;
        for (const auto& row : ex.rows)
            out << row[ex.columnIndex(col)].toString().trimmed();
        out.sort();
        return out;
    }
};

// Every reference of a district's file that names a row neither in the file
// nor known to the receiver: "TABLE.COLUMN=id". A reference is known when the
// referenced row is in the file, when the file's key extract names it (a row
// of the main database), or when the receiver translates it for the sender.
QStringList danglingReferences(const TransportFile& file, Office& receiver)
{
    const int sender = file.manifest.dbNumber;
    QSet<QString> present;
    for (const auto& [table, ex] : file.extracts) {
        if (table == repl::kKeysName || table == repl::kDelRowsName)
            continue;
        for (const auto& row : ex.rows)
            present.insert(table + "#" + row[ex.columnIndex("ID")].toString());
    }
    const repl::Extract& keys = file[repl::kKeysName];
    for (const auto& row : keys.rows)
        present.insert(row[keys.columnIndex("TABLE_NAME")].toString().trimmed() + "#"
                       + row[keys.columnIndex("ID_VALUE_MY")].toString());
    QStringList out;
    for (const auto& r : receiver.dm->rules()) {
        const repl::Extract& ex = file[r.table];
        for (int i = 0; i < r.translateFields.size(); ++i) {
            const int ci = ex.columnIndex(r.translateFields[i]);
            const QString& target = r.translateTables[i];
            for (const auto& row : ex.rows) {
                const int v = row[ci].toInt();
                if (v == 0 || (target == "ADR_OBJECT" && v == 1) || present.contains(target + "#" + QString::number(v)))
                    continue;
                if (receiver.count("REPL_KEYS_TRANSL", QString("where TABLE_NAME = '%1' and DB_ID = %2 and ID_VALUE_FOREIGN = %3")
                                                           .arg(target).arg(sender).arg(v))
                    > 0)
                    continue;
                out << QString("%1.%2=%3").arg(r.table, r.translateFields[i]).arg(v);
            }
        }
    }
    return out;
}

TEST_F(Star, UploadReadsOneInstantWhileAnotherUserEdits)
{
    const Entered e = enterDistrictData(*d2, "002");
    // A second plot with a part and a holding, to be deleted during the upload.
    const int ust = d2->exec("select first 1 ID from DOC_UST").toInt();
    const int ud = d2->exec("select first 1 ID from DOC_UD").toInt();
    const int zuCn = d2->exec("select first 1 ID from ZU_CN").toInt();
    const int doomed = d2->exec("insert into CAD_ZU (CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, KZ_SUB_KLKOD, ZU_CN_ID) "
                                "values (?, '0002', ?, 800, '01021', ?) returning ID",
                                {e.kv, e.street, zuCn}).toInt();
    const int doomedPart = d2->exec("select ID from ZU_PART where CAD_ZU_ID = ?", {doomed}).toInt();
    d2->exec("insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, DOC_UST_ID, DOC_UD_ID) values (?, ?, '01001001001001', ?, ?)",
             {doomedPart, e.subject, ust, ud});
    main->dm->Load(d2->uploadToday(files, "A"));
    ASSERT_TRUE(main->dm->conflicts().empty());
    tick();
    const auto before = d2->content();

    // While the upload is between its tables (subjects read, plots not yet),
    // another user of the district commits a new subject with a plot, its
    // whole-plot part and a holding, a new area of the first plot and the
    // deletion of the second plot with what hangs on it.
    bool edited = false;
    d2->log.onStep = [&](const QString& step) {
        if (edited || step != "Открытие таблицы CAD_ZU")
            return;
        edited = true;
        auto other = d2->attachAgain();
        fb::Transaction tr(*other);
        auto run = [&](const QString& sql, const std::vector<QVariant>& values) {
            fb::Statement st(*other, tr, sql);
            for (size_t i = 0; i < values.size(); ++i)
                st.set(int(i), values[i]);
            st.execute();
            return st.columnCount() > 0 ? st.value(0) : QVariant();
        };
        const int subject = run("insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
                                "values ('Новикова', 'Ольга', 'Ивановна', ?, '444444444444', 10, ?) returning ID",
                                {QDate(1985, 3, 4), e.street}).toInt();
        const int plot = run("insert into CAD_ZU (CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, KZ_SUB_KLKOD, ZU_CN_ID) "
                             "values (?, '0003', ?, 950, '01021', ?) returning ID",
                             {e.kv, e.street, zuCn}).toInt();
        fb::Statement part(*other, tr, "select ID from ZU_PART where CAD_ZU_ID = ?");
        part.set(0, plot);
        part.open();
        ASSERT_TRUE(part.fetch());
        const int partId = part.toInt(0);
        part.close();
        run("insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, DOC_UST_ID, DOC_UD_ID) values (?, ?, '01001001001001', ?, ?)",
            {partId, subject, ust, ud});
        run("update CAD_ZU set SQUARE = 1500 where ID = ?", {e.plot});
        run("delete from CAD_ZU where ID = ?", {doomed});
        tr.commit();
        other->close();
    };
    const QString during = d2->uploadToday(files, "B");
    d2->log.onStep = nullptr;
    ASSERT_TRUE(edited);

    // The file holds the district as it was when the upload began.
    const TransportFile b(during);
    EXPECT_EQ(b.column("CAD_ZU", "SQUARE"), QStringList({"1200", "800"}));
    EXPECT_EQ(b.column("SUBJECT", "RNN"), QStringList({"000000000002"}));
    EXPECT_EQ(b["PO"].rows.size(), 2u);
    EXPECT_EQ(b[repl::kDelRowsName].rows.size(), 0u);
    for (const auto& [table, ex] : b.extracts) {
        const int cu = ex.columnIndex("UPD");
        if (table == repl::kKeysName || cu < 0)
            continue;
        for (const auto& row : ex.rows)
            EXPECT_LE(row[cu].toDateTime(), b.manifest.made) << table.toStdString();
    }
    EXPECT_EQ(danglingReferences(b, *main), QStringList());

    main->dm->Load(during);
    EXPECT_TRUE(main->dm->conflicts().empty());
    EXPECT_EQ(main->content(fromDb(2)), before);
    EXPECT_EQ(main->orphans(), QStringList());

    // The next upload carries what the other user committed.
    const QString next = d2->uploadToday(files, "C");
    const TransportFile c(next);
    EXPECT_EQ(c.column("SUBJECT", "RNN"), QStringList({"000000000002", "444444444444"}));
    EXPECT_EQ(c.column("CAD_ZU", "SQUARE"), QStringList({"1500", "950"}));
    // The deleted plot, its part and its holding.
    EXPECT_EQ(c.column(repl::kDelRowsName, "TABLE_NAME"), QStringList({"CAD_ZU", "PO", "ZU_PART"}));
    EXPECT_EQ(danglingReferences(c, *main), QStringList());
    main->dm->Load(next);
    EXPECT_TRUE(main->dm->conflicts().empty());
    EXPECT_EQ(main->content(fromDb(2)), d2->content());
    EXPECT_EQ(main->count("CAD_ZU", "where CADNUM = '0002'"), 0);
    EXPECT_EQ(main->orphans(), QStringList());
}

// A plot with everything that hangs on it: its parts, land types,
// encumbrances, previous numbers and holdings ("TABLE#id", this database's ids).
QStringList plotFamily(Office& o, int plot)
{
    QStringList out;
    out << QString("CAD_ZU#%1").arg(plot);
    for (const char* t : {"ZU_PART", "ZU_UG", "ZU_OBREM", "CAD_ZU_PREDCN"}) {
        fb::Transaction tr(o.att);
        fb::Statement st(o.att, tr, QString("select ID from %1 where CAD_ZU_ID = ?").arg(t));
        st.set(0, plot);
        st.open();
        while (st.fetch())
            out << QString("%1#%2").arg(t).arg(st.toInt(0));
    }
    fb::Transaction tr(o.att);
    fb::Statement st(o.att, tr, "select P.ID from PO P join ZU_PART Z on Z.ID = P.ZU_PART_ID where Z.CAD_ZU_ID = ?");
    st.set(0, plot);
    st.open();
    while (st.fetch())
        out << QString("PO#%1").arg(st.toInt(0));
    out.sort();
    return out;
}

// A district's deletion of a plot reaches the main database and the other
// districts with everything that hung on it, whether the file carries the
// deletions of the plot's rows (children first) or only some or none of them:
// what the main database's load removes by cascade is recorded for its next
// upload like what it deletes itself, each row once, as the sender's deletion.
TEST(StarCascade, PlotDeletedInADistrictLeavesNothingBehindAnywhere)
{
    struct Scenario {
        const char* name;
        const char* dropFromFile; // deletions of district 2 kept out of its file
    };
    const Scenario scenarios[] = {
        {"children first in the same file", nullptr},
        {"the plot and its holdings only", "TABLE_NAME not in ('CAD_ZU', 'PO')"},
        {"the plot alone", "TABLE_NAME <> 'CAD_ZU'"},
    };
    for (const auto& sc : scenarios) {
        SCOPED_TRACE(sc.name);
        QTemporaryDir work;
        const QString files = work.path() + "/files";
        QDir().mkpath(files);
        Office main(TestDatabase::Main, 1, work.path());
        Office d2(TestDatabase::District, 2, work.path());
        Office d3(TestDatabase::District, 3, work.path());
        Office d5(TestDatabase::District, 5, work.path());
        Office* all[] = {&main, &d2, &d3, &d5};

        // District 2 enters two plots; district 5 adds a holding of its own
        // subject to the first one.
        const Entered e = enterDistrictData(d2, "002");
        const int zuCn = d2.exec("select first 1 ID from ZU_CN").toInt();
        d2.exec("insert into CAD_ZU (CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, KZ_SUB_KLKOD, ZU_CN_ID) "
                "values (?, '0002', ?, 640, '01021', ?)",
                {e.kv, e.street, zuCn});
        main.dm->Load(d2.uploadToday(files, "D2A"));
        d5.dm->Load(main.uploadToday(files, "G1"));
        const Entered e5 = enterDistrictData(d5, "005");
        const int part5 = d5.exec("select Z.ID from ZU_PART Z join CAD_ZU C on C.ID = Z.CAD_ZU_ID "
                                  "where C.DB_ID = 2 and C.CADNUM = '0001' and Z.COMMENT = 'огород'").toInt();
        ASSERT_GT(part5, 0);
        d5.exec("insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, DOC_UST_ID, DOC_UD_ID) "
                "select ?, ?, '01001001001001', max(U.ID), max(D.ID) from DOC_UST U, DOC_UD D where U.DB_ID = 5 and D.DB_ID = 5",
                {part5, e5.subject});
        main.dm->Load(d5.uploadToday(files, "D5A"));
        const QString g2 = main.uploadToday(files, "G2");
        for (Office* o : {&d2, &d3, &d5})
            o->dm->Load(g2);
        const int mainPlot = main.exec("select ID from CAD_ZU where DB_ID = 2 and CADNUM = '0001'").toInt();
        const QStringList family = plotFamily(main, mainPlot);
        ASSERT_EQ(family.filter("PO#").size(), 2);
        ASSERT_EQ(family.filter("ZU_PART#").size(), 2);
        for (Office* o : all)
            ASSERT_EQ(o->content(), main.content()) << o->number;
        QThread::msleep(1100);

        // District 2 deletes the plot; its file carries what the scenario keeps.
        d2.exec("delete from CAD_ZU where ID = ?", {e.plot});
        if (sc.dropFromFile)
            d2.exec(QString("delete from DEL_ROWS where %1").arg(sc.dropFromFile));
        main.dm->Load(d2.uploadToday(files, "D2B"));
        EXPECT_TRUE(main.dm->conflicts().empty());

        // Every row the load removed is recorded once, as district 2's deletion.
        QStringList recorded;
        {
            fb::Transaction tr(main.att);
            fb::Statement st(main.att, tr, "select TABLE_NAME, ROW_VALUE, DB_ID, LOADED from DEL_ROWS");
            st.open();
            while (st.fetch()) {
                recorded << QString("%1#%2").arg(st.toString(0).trimmed()).arg(st.toInt(1));
                EXPECT_EQ(st.toInt(2), 2) << recorded.back().toStdString();
                EXPECT_FALSE(st.isNull(3)) << recorded.back().toStdString();
            }
        }
        recorded.sort();
        EXPECT_EQ(recorded, family);

        const QString g3 = main.uploadToday(files, "G3");
        for (Office* o : {&d2, &d3, &d5})
            o->dm->Load(g3);
        for (Office* o : all) {
            SCOPED_TRACE(o->number);
            EXPECT_TRUE(o->dm->conflicts().empty());
            // District 2's second plot and district 5's own plot with its holding stay.
            EXPECT_EQ(o->count("CAD_ZU", "where DB_ID = 2"), 1);
            EXPECT_EQ(o->count("CAD_ZU", "where CADNUM = '0001' and DB_ID = 2"), 0);
            EXPECT_EQ(o->count("PO"), 1);
            EXPECT_EQ(o->count("ZU_PART Z", "where not exists (select 1 from CAD_ZU C where C.ID = Z.CAD_ZU_ID)"), 0);
            EXPECT_EQ(o->content(), main.content());
            EXPECT_EQ(o->orphans(), QStringList());
        }
        // The main database's file carries each removed row once.
        EXPECT_EQ(extractTexts(g3, "DEL_ROWS", {"TABLE_NAME"}).size(), family.size());
    }
}

// The summary counts the rows a load deleted, not the deletion records it read.
TEST_F(Star, DeletionOfARowThatIsNotHereDeletesAndCountsNothing)
{
    d2->exec("insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID) values ('OBREM', 999, current_timestamp, 2)");
    const int obrem = main->exec("insert into OBREM (TEXTNAME) values ('Своё') returning ID").toInt();
    main->dm->Load(d2->uploadToday(files));
    EXPECT_EQ(main->log.summary, "Обработано записей: 1, из них: новых-0, обновленных-0, удаленных-0");
    EXPECT_EQ(main->count("OBREM", QString("where ID = %1").arg(obrem)), 1);
}

} // namespace
