// Transport files that must be refused before anything changes, and a load
// that fails half-way.
#include "replfixture.h"

#include <QFile>
#include <QThread>

namespace {

// Fixture with a main office (number 1) and a district (number 2) in one work folder; the district
// gets reference rows and two quarters and uploads them, the main office gets a row of its own,
// and the main office's content and key-translation count are kept for comparison.
class BadFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<Office>(TestDatabase::Main, 1, work.path());
        d2 = std::make_unique<Office>(TestDatabase::District, 2, work.path());
        files = work.path() + "/files";
        QDir().mkpath(files);
        d2->exec("insert into OBREM (TEXTNAME) values ('Сервитут')");
        d2->exec("insert into ZU_CN (TEXTNAME) values ('ИЖС')");
        const int raion = d2->exec("insert into CAD_RAION (CADNUM, TEXTNAME) values ('002', 'Район') returning ID").toInt();
        d2->exec("insert into CAD_KV (CAD_RAION_ID, CADNUM) values (?, '001')", {raion});
        d2->exec("insert into CAD_KV (CAD_RAION_ID, CADNUM) values (?, '002')", {raion});
        ltf = d2->uploadToday(files);
        // The main database holds something already, so "unchanged" means something.
        main->exec("insert into OBREM (TEXTNAME) values ('Своё')");
        before = main->content();
        translBefore = main->count("REPL_KEYS_TRANSL");
    }

    // A load that is refused must throw a ReplError or an fb::Error that contains the fragment;
    // any other exception escapes and fails the test. Afterwards content, key translations and
    // triggers must be as they were.
    void expectRefused(const QString& path, const QString& fragment)
    {
        try {
            main->dm->Load(path);
            ADD_FAILURE() << "load accepted the file";
        } catch (const repl::ReplError& e) {
            EXPECT_TRUE(e.message().contains(fragment)) << e.message().toStdString();
        } catch (const fb::Error& e) {
            EXPECT_TRUE(e.message().contains(fragment)) << e.message().toStdString();
        }
        EXPECT_EQ(main->content(), before);
        EXPECT_EQ(main->count("REPL_KEYS_TRANSL"), translBefore);
        EXPECT_TRUE(main->triggersActive());
    }

    QTemporaryDir work;
    QString files, ltf;
    std::unique_ptr<Office> main, d2;
    std::map<QString, QStringList> before;
    qint64 translBefore = 0;
};

// Reads the extract of one table from the unpacked folder, lets f change it and writes it back;
// the spoil steps use it inside rewriteTransport.
void editExtract(const QString& folder, const QString& table, const std::function<void(repl::Extract&)>& f)
{
    const QString p = QDir(folder).filePath(table + ".XML");
    repl::Extract ex = repl::readExtractFile(p);
    f(ex);
    repl::writeExtractFile(p, ex);
}

TEST_F(BadFiles, RefusedBeforeAnyChange)
{
    struct Case {
        const char* name;
        std::function<void(const QString& path)> spoil;
        QString message;
    };
    const Case cases[] = {
        {"table not in REPL_TABLES",
         [](const QString& p) {
             rewriteTransport(p, [](const QString& dir) {
                 repl::Extract ex;
                 ex.table = "PARAMS";
                 ex.columns = {{"PAR_NAME", fb::Type::Varchar, 50, 0}, {"PAR_VALUE", fb::Type::Varchar, 252, 0}};
                 ex.rows = {{QString("IS_MAIN"), QString("0")}};
                 repl::writeExtractFile(QDir(dir).filePath("PARAMS.XML"), ex);
             });
         },
         "Таблица PARAMS отсутствует в REPL_TABLES"},
        {"deletion of a table not in REPL_TABLES",
         [](const QString& p) {
             rewriteTransport(p, [](const QString& dir) {
                 editExtract(dir, "DEL_ROWS", [](repl::Extract& ex) {
                     std::vector<QVariant> row(ex.columns.size());
                     // TABLE_NAME holds more than a table name; the load has to refuse it by its
                     // check against REPL_TABLES.
                     row[ex.columnIndex("TABLE_NAME")] = QString("PARAMS; drop table CAD_ZU");
                     row[ex.columnIndex("ROW_VALUE")] = 1;
                     row[ex.columnIndex("DB_ID")] = 2;
                     row[ex.columnIndex("UPD")] = QDateTime::currentDateTime();
                     ex.rows.push_back(row);
                 });
             });
         },
         "отсутствует в REPL_TABLES"},
        {"column not in the table",
         [](const QString& p) {
             rewriteTransport(p, [](const QString& dir) {
                 editExtract(dir, "OBREM", [](repl::Extract& ex) {
                     // A column name with SQL text in it; each row gets a value as well, so every
                     // row keeps one value per column.
                     ex.columns.push_back({"TEXTNAME) values ('x') --", fb::Type::Varchar, 10, 0});
                     for (auto& r : ex.rows)
                         r.push_back(QString("x"));
                 });
             });
         },
         "отсутствует в базе данных"},
        {"missing extract",
         [](const QString& p) { rewriteTransport(p, [](const QString& dir) { QFile::remove(dir + "/CAD_KV.XML"); }); },
         "нет файла CAD_KV.XML"},
        {"missing key extract",
         [](const QString& p) {
             rewriteTransport(p, [](const QString& dir) { QFile::remove(dir + "/REPL_KEYS_TRANSL.XML"); });
         },
         "нет файла REPL_KEYS_TRANSL.XML"},
        {"entry with a folder",
         [](const QString& p) { writeRawZip(p, {{"sub/OBREM.XML", "<extract/>"}}); },
         "недопустимый элемент"},
        {"entry climbing out",
         [](const QString& p) { writeRawZip(p, {{"../OBREM.XML", "<extract/>"}}); },
         "недопустимый элемент"},
        {"truncated archive",
         [](const QString& p) {
             QFile f(p);
             f.open(QIODevice::ReadWrite);
             // Cuts the file to half its size.
             f.resize(f.size() / 2);
         },
         "транспортн"},
        {"cut by its last 10 bytes",
         [](const QString& p) {
             QFile f(p);
             f.open(QIODevice::ReadWrite);
             f.resize(f.size() - 10);
         },
         "повреждён (обрезан или изменён)"},
        {"a byte flipped inside the first local header (its time)",
         [](const QString& p) {
             QFile f(p);
             f.open(QIODevice::ReadWrite);
             // Offset 10 of a zip local file header is its modification time; flipping one bit
             // there changes the header but not the data.
             f.seek(10);
             char b = 0;
             f.getChar(&b);
             f.seek(10);
             f.putChar(char(b ^ 0x10));
         },
         "повреждён (обрезан или изменён)"},
        {"altered extract",
         [](const QString& p) {
             // Same files, one value changed, the manifest of the original kept.
             QTemporaryDir dir;
             // Unpacks, changes one value and zips again with the manifest first; the manifest
             // still holds the old checksums, so OBREM no longer matches.
             const QStringList names = repl::unpackZip(p, dir.path());
             editExtract(dir.path(), "OBREM", [](repl::Extract& ex) { ex.rows[0][ex.columnIndex("TEXTNAME")] = QString("Подмена"); });
             QStringList paths;
             for (const QString& n : names)
                 paths << dir.path() + "/" + n;
             paths.removeAll(dir.path() + "/MANIFEST.XML");
             paths.prepend(dir.path() + "/MANIFEST.XML");
             QFile::remove(p);
             repl::writeZip(p, paths);
         },
         "контрольная сумма файла OBREM.XML"},
        {"no manifest",
         [](const QString& p) {
             QTemporaryDir dir;
             // The archive is rebuilt from every entry except the manifest.
             const QStringList names = repl::unpackZip(p, dir.path());
             QStringList paths;
             for (const QString& n : names)
                 if (n != "MANIFEST.XML")
                     paths << dir.path() + "/" + n;
             QFile::remove(p);
             repl::writeZip(p, paths);
         },
         "не является транспортным файлом"},
        {"global file into the main database",
         [](const QString& p) { rewriteTransport(p, [](const QString&) {}, [](repl::Manifest& m) { m.kind = "GTF"; m.main = true; m.dbNumber = 1; }); },
         "только локальные транспортные файлы"},
        {"sender number changed in the manifest",
         [](const QString& p) { rewriteTransport(p, [](const QString&) {}, [](repl::Manifest& m) { m.dbNumber = 5; }); },
         "выгружен базой №5"},
        {"a row of another database in a local file",
         [](const QString& p) {
             rewriteTransport(p, [](const QString& dir) {
                 editExtract(dir, "OBREM", [](repl::Extract& ex) { ex.rows[0][ex.columnIndex("DB_ID")] = 3; });
             });
         },
         "содержит запись базы №3"},
        {"a deletion of another database in a local file",
         [](const QString& p) {
             rewriteTransport(p, [](const QString& dir) {
                 editExtract(dir, "DEL_ROWS", [](repl::Extract& ex) {
                     std::vector<QVariant> row(ex.columns.size());
                     row[ex.columnIndex("TABLE_NAME")] = QString("OBREM");
                     row[ex.columnIndex("ROW_VALUE")] = 1;
                     row[ex.columnIndex("DB_ID")] = 3;
                     row[ex.columnIndex("UPD")] = QDateTime::currentDateTime();
                     ex.rows.push_back(row);
                 });
             });
         },
         "удаление базы №3"},
        {"a translation that is not the district's",
         [](const QString& p) {
             rewriteTransport(p, [](const QString& dir) {
                 editExtract(dir, "REPL_KEYS_TRANSL", [](repl::Extract& ex) {
                     ex.rows.push_back({QString("OBREM"), 3, 1, 1});
                 });
             });
         },
         "соответствие ключей базы №3"},
        {"unknown version",
         [](const QString& p) {
             // First rebuilds the file through rewriteTransport with no edits, then changes the
             // manifest's format attribute to 7 and zips the entries again in the order they were
             // unpacked.
             rewriteTransport(p, [](const QString&) {});
             QTemporaryDir dir;
             const QStringList names = repl::unpackZip(p, dir.path());
             QFile mf(dir.path() + "/MANIFEST.XML");
             mf.open(QIODevice::ReadOnly);
             QByteArray x = mf.readAll().replace("format=\"" + QByteArray::number(repl::kFormatVersion) + "\"", "format=\"7\"");
             mf.close();
             mf.open(QIODevice::WriteOnly | QIODevice::Truncate);
             mf.write(x);
             mf.close();
             QStringList paths;
             for (const QString& n : names)
                 paths << dir.path() + "/" + n;
             QFile::remove(p);
             repl::writeZip(p, paths);
         },
         "неизвестной версии формата 7"},
    };
    // Numbers the copies, so each case spoils a file of its own.
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString copy = QString("%1/bad%2.LTF").arg(files).arg(i++);
        QFile::copy(ltf, copy);
        c.spoil(copy);
        expectRefused(copy, c.message);
    }
    // The unspoilt file still loads.
    main->dm->Load(ltf);
    // After all the refusals the unspoilt file still loads, and both quarters arrive.
    EXPECT_EQ(main->count("CAD_KV"), 2);
}

TEST_F(BadFiles, LocalFileIntoADistrictIsRefused)
{
    // A third district refuses the district's local file, because it accepts only global ones.
    auto d3 = std::make_unique<Office>(TestDatabase::District, 3, work.path());
    const auto d3Before = d3->content();
    try {
        d3->dm->Load(ltf);
        ADD_FAILURE() << "load accepted the file";
    } catch (const repl::ReplError& e) {
        EXPECT_TRUE(e.message().contains("только глобальные транспортные файлы")) << e.message().toStdString();
    }
    EXPECT_EQ(d3->content(), d3Before);
    EXPECT_TRUE(d3->triggersActive());
}

TEST_F(BadFiles, LoadFailingInTheMiddleChangesNothingAndLeavesNothingBehind)
{
    // The load stops at the quarters (the program ends, the connection
    // fails...): the rows of the earlier tables are already written then.
    main->log.onStep = [](const QString& step) {
        if (step == "Обработка CAD_KV")
            throw std::runtime_error("stopped");
    };
    EXPECT_THROW(main->dm->Load(ltf), std::runtime_error);
    // Clears the hook so the next load runs all the way through.
    main->log.onStep = nullptr;
    EXPECT_EQ(main->content(), before);
    EXPECT_EQ(main->count("REPL_KEYS_TRANSL"), translBefore);
    // The failed load leaves no sender recorded.
    EXPECT_EQ(main->count("REPL_SENDERS"), 0);
    EXPECT_TRUE(main->triggersActive());

    // A good load afterwards in the same module carries nothing of the failed one.
    main->dm->Load(ltf);
    // Five new rows: one OBREM, one ZU_CN, one CAD_RAION and two CAD_KV, with five key
    // translations to match.
    EXPECT_EQ(main->dm->newRows(), 5);
    EXPECT_EQ(main->count("CAD_KV"), 2);
    EXPECT_EQ(main->count("REPL_KEYS_TRANSL"), translBefore + 5);
}

// A row the database cannot store (a quarter without its number, a text with
// a character WIN1251 lacks) is a conflict naming its table and row; the
// rest of the file loads.
TEST_F(BadFiles, RowTheDatabaseRefusesIsAConflictOfItsOwn)
{
    struct Case {
        const char* name;
        const char* table;
        std::function<void(repl::Extract&)> spoil;
        const char* inReason; // what the stored reason tells, as read back
    };
    const Case cases[] = {
        {"no number", "CAD_KV", [](repl::Extract& ex) { ex.rows.back()[ex.columnIndex("CADNUM")] = QVariant(); },
         "Из базы №2 не загружена запись: квартал"},
        {"character outside WIN1251", "OBREM",
         [](repl::Extract& ex) { ex.rows.back()[ex.columnIndex("TEXTNAME")] = QString::fromUtf8("Қорық"); },
         "Символ «Қ» (U+049A)"},
        {"text longer than its column", "OBREM",
         [](repl::Extract& ex) { ex.rows.back()[ex.columnIndex("TEXTNAME")] = QString(300, QChar(u'ж')); },
         "не помещается в поле «Наименование»"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new main office for each case, so conflicts and counts start again from that office.
        main = std::make_unique<Office>(TestDatabase::Main, 1, work.path());
        const QString spoilt = files + "/row.LTF";
        // QFile::copy does not overwrite, so the previous case's file is removed first.
        QFile::remove(spoilt);
        QFile::copy(ltf, spoilt);
        int rowId = 0;
        rewriteTransport(spoilt, [&](const QString& dir) {
            editExtract(dir, c.table, [&](repl::Extract& ex) {
                // The last row is spoilt, and its ID is kept because the conflict must name it.
                rowId = ex.rows.back()[ex.columnIndex("ID")].toInt();
                c.spoil(ex);
            });
        });
        main->dm->Load(spoilt);
        // Only the spoilt row is a conflict.
        ASSERT_EQ(main->dm->conflicts().size(), 1u);
        const repl::Conflict& k = main->dm->conflicts().front();
        EXPECT_EQ(k.table, c.table);
        EXPECT_EQ(k.rowId, rowId);
        EXPECT_TRUE(k.reason.contains(c.table) && k.reason.contains(QString::number(rowId))) << k.reason.toStdString();
        EXPECT_EQ(main->count("REPL_CONFLICTS"), 1);
        const auto stored = repl::readConflicts(main->att);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_TRUE(stored.front().reason.contains(QString::fromUtf8(c.inReason))) << stored.front().reason.toStdString();
        EXPECT_FALSE(stored.front().reason.contains("параметра")) << stored.front().reason.toStdString();
        // ZU_CN still loads; the district sent two quarters and one OBREM row, so with one row
        // refused, two of them remain.
        EXPECT_EQ(main->count("ZU_CN"), 1);
        EXPECT_EQ(main->count("CAD_KV") + main->count("OBREM"), 2);
    }
}

// A row that a CHECK of the database refuses (an area below zero, a birth
// date to come) is a listed conflict of its own, with the rows hanging on it;
// every other row of the file loads.
TEST_F(BadFiles, RowRefusedByACheckIsAConflictAndTheRestLoads)
{
    QThread::msleep(1100);
    // Both plots go into quarter 001 of the district.
    const int kv = d2->exec("select ID from CAD_KV where CADNUM = '001'").toInt();
    for (const char* n : {"0001", "0002"})
        d2->exec("insert into CAD_ZU (CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, KZ_SUB_KLKOD, ZU_CN_ID) "
                 "values (?, ?, 1, 1000, '01021', (select ID from ZU_CN))",
                 {kv, QString(n)});
    // One subject with a past birth date, which the second case moves into the future.
    d2->exec("insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
             "values ('Петров', 'Пётр', 'Петрович', ?, '123456789012', 10, 1)",
             {QDate(1970, 5, 5)});
    // A second upload; each case loads ltf first and then a spoilt copy of this one.
    const QString plots = d2->uploadToday(files, "PLOTS");

    struct Case {
        const char* name;
        const char* table;
        std::function<void(repl::Extract&, int)> spoil; // the row to spoil
        QStringList conflictTables;
        qint64 plots, subjects; // loaded
    };
    // A negative area refuses the last plot together with its ZU_PART row, so one plot loads along
    // with the subject; a future birth date refuses only the subject, so both plots load.
    const Case cases[] = {
        {"plot area below zero", "CAD_ZU",
         [](repl::Extract& ex, int r) { ex.rows[r][ex.columnIndex("SQUARE")] = -5; },
         {"CAD_ZU", "ZU_PART"}, 1, 1},
        {"birth date to come", "SUBJECT",
         [](repl::Extract& ex, int r) { ex.rows[r][ex.columnIndex("DATARR")] = QDate(2100, 1, 1); },
         {"SUBJECT"}, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main = std::make_unique<Office>(TestDatabase::Main, 1, work.path());
        main->dm->Load(ltf);
        const QString spoilt = files + "/check.LTF";
        QFile::remove(spoilt);
        QFile::copy(plots, spoilt);
        int rowId = 0;
        rewriteTransport(spoilt, [&](const QString& dir) {
            editExtract(dir, c.table, [&](repl::Extract& ex) {
                // The last row is the one spoilt.
                const int r = int(ex.rows.size()) - 1;
                rowId = ex.rows[r][ex.columnIndex("ID")].toInt();
                c.spoil(ex, r);
            });
        });
        main->dm->Load(spoilt);
        QStringList tables;
        for (const auto& k : main->dm->conflicts())
            tables << k.table;
        tables.sort();
        EXPECT_EQ(tables, c.conflictTables);
        ASSERT_FALSE(main->dm->conflicts().empty());
        const repl::Conflict& k = main->dm->conflicts().front();
        EXPECT_EQ(k.table, c.table);
        EXPECT_EQ(k.rowId, rowId);
        // The reason names the row's ID and a CHK_ constraint.
        EXPECT_TRUE(k.reason.contains(QString::number(rowId)) && k.reason.contains("CHK_")) << k.reason.toStdString();
        // The stored conflicts number as many as the listed tables.
        EXPECT_EQ(repl::readConflicts(main->att, 1000, true).size(), size_t(c.conflictTables.size()));
        EXPECT_EQ(main->count("CAD_ZU"), c.plots);
        EXPECT_EQ(main->count("SUBJECT", "where RNN = '123456789012'"), c.subjects);
        EXPECT_EQ(main->count("CAD_KV"), 2);
        // Triggers are active again after a load that had conflicts.
        EXPECT_TRUE(main->triggersActive());
    }
}

} // namespace
