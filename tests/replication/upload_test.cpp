// Upload: periods, what each role carries, and failures that must leave
// PARAMS and the save folder as they were.
#include "replfixture.h"

#include <QFile>

namespace {

// Each test gets a main database numbered 1 and a district numbered 2, set up under one temporary
// folder, plus a files folder for transport files.
class Upload : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<Office>(TestDatabase::Main, 1, work.path());
        d2 = std::make_unique<Office>(TestDatabase::District, 2, work.path());
        files = work.path() + "/files";
        QDir().mkpath(files);
    }

    // Unpacks a transport file and reads one of its extracts.
    repl::Extract extract(const QString& path, const QString& name)
    {
        // The unpacked extracts live in a temporary folder removed when this returns; the wanted
        // one is read before that.
        QTemporaryDir dir;
        const QStringList names = repl::unpackZip(path, dir.path());
        // A missing extract comes back with the table name "<absent>" and no columns or rows. The
        // key extract check tests presence by comparing that name.
        if (!names.contains(name + ".XML"))
            return repl::Extract{QStringLiteral("<absent>"), {}, {}};
        return repl::readExtractFile(dir.path() + "/" + name + ".XML");
    }
    // Reads one PARAMS value by name, as text.
    QString param(Office& o, const char* name)
    {
        return o.exec("select PAR_VALUE from PARAMS where PAR_NAME = ?", {QString(name)}).toString();
    }

    // work is declared before the offices, so members are destroyed in reverse: the offices go
    // first and the folder holding them last.
    QTemporaryDir work;
    QString files;
    std::unique_ptr<Office> main, d2;
};

TEST_F(Upload, PeriodBoundsAndParams)
{
    const QDate end(2007, 8, 1);
    // Stamps OBREM rows with UPD times around the period's edges: one second before its first day,
    // its first midnight, the midnight after its last day and one second later.
    auto stamp = [&](const char* name, const QDateTime& upd) {
        d2->exec("insert into OBREM (TEXTNAME, UPD) values (?, ?)", {QString(name), upd});
    };
    stamp("до периода", QDateTime(QDate(2007, 7, 9), QTime(23, 59, 59)));
    stamp("начало", QDateTime(QDate(2007, 7, 10), QTime(0, 0)));
    stamp("полночь после конца", QDateTime(QDate(2007, 8, 2), QTime(0, 0)));
    stamp("после периода", QDateTime(QDate(2007, 8, 2), QTime(0, 0, 1)));

    // From 10 July to 1 August, the upload takes the start's midnight and the midnight of 2
    // August. It leaves out 23:59:59 on 9 July and 00:00:01 on 2 August, so the period ends at the
    // midnight after its end date, that midnight included.
    const QString path = d2->dm->Upload(files, TReplDM::proposedFileName(end), QDate(2007, 7, 10), end);
    // A district's transport file takes the given name with .LTF.
    EXPECT_EQ(QFileInfo(path).fileName(), "UPL_20070801.LTF");
    const repl::Extract ex = extract(path, "OBREM");
    QStringList names;
    for (const auto& r : ex.rows)
        names << r[ex.columnIndex("TEXTNAME")].toString();
    EXPECT_EQ(names, QStringList({"начало", "полночь после конца"}));
    EXPECT_EQ(d2->log.summary, "Выгружено записей: 2");
    // A good upload saves the end date in the short form as REPL_DATE and the folder as REPL_PATH.
    // The next period's start is then read back as that end date.
    EXPECT_EQ(param(*d2, "REPL_DATE"), "01.08.2007");
    EXPECT_EQ(param(*d2, "REPL_PATH"), files);
    EXPECT_EQ(d2->dm->ReadReplicationParams().start, end);
    // The temporary folder named after the file is gone, and hidden files are listed too, so only
    // the transport file may be left.
    EXPECT_FALSE(QDir(files + "/tmp$UPL_20070801$").exists());
    EXPECT_EQ(QDir(files).entryList(QDir::Files | QDir::Hidden), QStringList({"UPL_20070801.LTF"}));

    // The next period starts on the end date: the midnight row travels again.
    const QString next = d2->dm->Upload(files, "NEXT", QDate(2007, 8, 2), QDate(2007, 8, 2));
    // The next period covers only 2 August, and both rows stamped that day travel: the midnight
    // one again and the one a second later.
    EXPECT_EQ(extract(next, "OBREM").rows.size(), 2u);

    // An end before the start: extracts without rows, REPL_DATE still moves.
    const QString empty = d2->dm->Upload(files, "EMPTY", QDate(2007, 8, 1), QDate(2007, 7, 1));
    for (const auto& r : d2->dm->rules())
        EXPECT_EQ(extract(empty, r.table).rows.size(), 0u) << r.table.toStdString();
    EXPECT_EQ(param(*d2, "REPL_DATE"), "01.07.2007");
    EXPECT_EQ(d2->log.summary, "Выгружено записей: 0");
}

TEST_F(Upload, DistrictCarriesOnlyItsOwnRowsAndDeletions)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The district's own row is inserted without DB_ID and comes out with DB_ID 2. The row marked
    // 5 and the deletion of database 5 stay behind.
    d2->exec("insert into OBREM (TEXTNAME) values ('своё')");
    d2->exec("insert into OBREM (TEXTNAME, DB_ID, UPD) values ('чужое', 5, ?)", {now});
    d2->exec("insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID) values ('OBREM', 10, ?, 2)", {now});
    d2->exec("insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID) values ('OBREM', 11, ?, 5)", {now});
    const QString ltf = d2->uploadToday(files);
    const repl::Extract obrem = extract(ltf, "OBREM");
    ASSERT_EQ(obrem.rows.size(), 1u);
    EXPECT_EQ(obrem.rows[0][obrem.columnIndex("DB_ID")].toInt(), 2);
    const repl::Extract dels = extract(ltf, "DEL_ROWS");
    ASSERT_EQ(dels.rows.size(), 1u);
    EXPECT_EQ(dels.rows[0][dels.columnIndex("ROW_VALUE")].toInt(), 10);
    EXPECT_EQ(extract(ltf, "REPL_KEYS_TRANSL").table, "REPL_KEYS_TRANSL");
    // The count is 1 here, with the one deletion row not counted.
    EXPECT_EQ(d2->log.summary, "Выгружено записей: 1");

    // The main database carries every origin, and in its key extract only the
    // districts' own ids of the districts' rows it sends (none known here).
    main->exec("insert into OBREM (TEXTNAME) values ('областное')");
    main->exec("insert into OBREM (TEXTNAME, DB_ID, UPD) values ('районное', 2, ?)", {now});
    main->exec("insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID) values ('OBREM', 12, ?, 3)", {now});
    const QString gtf = main->uploadToday(files);
    EXPECT_EQ(extract(gtf, "OBREM").rows.size(), 2u);
    EXPECT_EQ(extract(gtf, "DEL_ROWS").rows.size(), 1u);
    EXPECT_EQ(extract(gtf, "REPL_KEYS_TRANSL").rows.size(), 0u);
}

TEST_F(Upload, KeyExtractCarriesTranslationsOfUploadedReferences)
{
    // District 2 holds a quarter of a district that came from the main database.
    d2->exec("insert into CAD_RAION (CADNUM, TEXTNAME, DB_ID, UPD) values ('009', 'Областной', 1, '2007-01-05 10:00:00')");
    const int raion = d2->exec("select ID from CAD_RAION where CADNUM = '009'").toInt();
    d2->exec("insert into REPL_KEYS_TRANSL (TABLE_NAME, DB_ID, ID_VALUE_FOREIGN, ID_VALUE_MY) values ('CAD_RAION', 1, 77, ?)", {raion});
    // Two quarters refer to that district, yet the key extract carries a single translation: one
    // per referenced key, not one per referring row.
    d2->exec("insert into CAD_KV (CAD_RAION_ID, CADNUM) values (?, '001')", {raion});
    d2->exec("insert into CAD_KV (CAD_RAION_ID, CADNUM) values (?, '002')", {raion});
    const repl::Extract keys = extract(d2->uploadToday(files), "REPL_KEYS_TRANSL");
    ASSERT_EQ(keys.rows.size(), 1u);
    EXPECT_EQ(keys.rows[0][keys.columnIndex("ID_VALUE_FOREIGN")].toInt(), 77);
    EXPECT_EQ(keys.rows[0][keys.columnIndex("ID_VALUE_MY")].toInt(), raion);

    // The main database records it from its side before applying rows.
    main->exec("insert into CAD_RAION (ID, CADNUM, TEXTNAME) values (77, '009', 'Областной')");
    main->dm->Load(files + "/UPL.LTF");
    EXPECT_EQ(main->count("REPL_KEYS_TRANSL", QString("where DB_ID = 2 and TABLE_NAME = 'CAD_RAION' and ID_VALUE_MY = 77 and ID_VALUE_FOREIGN = %1").arg(raion)), 1);
    EXPECT_EQ(main->count("CAD_KV", "where CAD_RAION_ID = 77"), 2);
}

TEST_F(Upload, FailureLeavesParamsAndFolderAsTheyWere)
{
    // A row to upload, and the PARAMS values to compare against after each failure.
    d2->exec("insert into OBREM (TEXTNAME) values ('x')");
    const QString dateBefore = param(*d2, "REPL_DATE");
    const QString pathBefore = param(*d2, "REPL_PATH");

    // A rule naming a table that does not exist: its selection fails.
    d2->exec("insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS) values ('NO_SUCH_TABLE', 999, 'ID')");
    EXPECT_THROW(d2->uploadToday(files), fb::Error);
    EXPECT_EQ(param(*d2, "REPL_DATE"), dateBefore);
    EXPECT_EQ(param(*d2, "REPL_PATH"), pathBefore);
    EXPECT_TRUE(QDir(files).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // The bad rule is removed so the next cases fail for their own reasons.
    d2->exec("delete from REPL_TABLES where TABLE_NAME = 'NO_SUCH_TABLE'");

    // A save folder that cannot be made.
    QFile blocker(work.path() + "/plainfile");
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    try {
        d2->uploadToday(blocker.fileName());
        ADD_FAILURE() << "upload into a file succeeded";
    } catch (const repl::ReplError& e) {
        EXPECT_EQ(e.message(), "Невозможно создать временный каталог");
    }
    EXPECT_EQ(param(*d2, "REPL_DATE"), dateBefore);

    // No folder chosen, or a file name with a folder part: refused before anything is written.
    const struct {
        QString folder, name, message;
    } refused[] = {
        {"", "UPL", "Не выбран каталог для сохранения транспортного файла"},
        {"  ", "UPL", "Не выбран каталог для сохранения транспортного файла"},
        {files, "../UPL", "Недопустимое имя транспортного файла: «../UPL»"},
        {files, "sub/UPL", "Недопустимое имя транспортного файла: «sub/UPL»"},
        {files, "", "Недопустимое имя транспортного файла: «»"},
    };
    for (const auto& c : refused) {
        try {
            d2->uploadToday(c.folder, c.name);
            ADD_FAILURE() << "upload accepted folder '" << c.folder.toStdString() << "' name '" << c.name.toStdString() << "'";
        } catch (const repl::ReplError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // The refusals leave REPL_DATE and the files folder untouched. No UPL.LTF appears in the work
    // folder, where "../UPL" would have pointed.
    EXPECT_EQ(param(*d2, "REPL_DATE"), dateBefore);
    EXPECT_TRUE(QDir(files).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(QFile::exists(work.path() + "/UPL.LTF"));

    // A failed upload does not spoil an earlier transport file of the same name,
    // even when told to replace it.
    const QString good = d2->uploadToday(files);
    const QByteArray goodBytes = [&] { QFile f(good); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    d2->exec("insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS) values ('NO_SUCH_TABLE', 999, 'ID')");
    EXPECT_THROW(d2->uploadToday(files, "UPL", true), fb::Error);
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The earlier file keeps every byte, and the folder holds only it.
    EXPECT_EQ(f.readAll(), goodBytes);
    EXPECT_EQ(QDir(files).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({"UPL.LTF"}));
}

} // namespace
