// The rules that keep a star whole: a file belongs to one region and one
// main database; each sender's files follow one another without a gap; a
// load never changes who owns a row; a row that cannot be applied is a
// conflict of its own and never refuses the rest of its file.
#include "replfixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUuid>

namespace {

using StarRules = StarOfThree;

// A file of another region or another star's main database, or a global file
// that the main database did not send, changes nothing and names both sides.
TEST_F(StarRules, FileOfAnotherStarIsRefusedNamingBoth)
{
    const QString mainStar = main->exec("select PAR_VALUE from PARAMS where PAR_NAME = 'STAR_ID'").toString();
    ASSERT_FALSE(mainStar.isEmpty());
    EXPECT_EQ(d2->exec("select PAR_VALUE from PARAMS where PAR_NAME = 'STAR_ID'").toString().trimmed(), "");

    // District 2 of region 03 sends its file to region 02's main database.
    Office other(TestDatabase::District, 2, work.path());
    other.exec("update CAD_OBL set CADNUM = '03' where ID = 1");
    other.exec("insert into ZU_CN (TEXTNAME) values ('Чужое назначение')");
    const QString foreign = upload(other);
    QString why = refusal(*main, foreign);
    EXPECT_TRUE(why.contains("регион 03") && why.contains("регион 02")) << why.toStdString();
    EXPECT_EQ(main->count("ZU_CN", "where TEXTNAME = 'Чужое назначение'"), 0);
    EXPECT_EQ(main->count("REPL_SENDERS"), 0);

    // District 2 learns its star from its first global file and says it in
    // every file after.
    main->exec("insert into OBREM (TEXTNAME) values ('Сервитут')");
    d2->dm->Load(upload(*main));
    EXPECT_EQ(d2->exec("select PAR_VALUE from PARAMS where PAR_NAME = 'STAR_ID'").toString(), mainStar);
    d2->exec("insert into ZU_CN (TEXTNAME) values ('ИЖС')");
    const QString fromD2 = upload(*d2);

    // Another main database of the same region: its global file is not for
    // district 2, and district 2's file is not for it.
    Office otherMain(TestDatabase::Main, 1, work.path());
    const QString otherStar = QUuid::createUuid().toString(QUuid::WithoutBraces);
    otherMain.exec("update PARAMS set PAR_VALUE = ? where PAR_NAME = 'STAR_ID'", {otherStar});
    otherMain.exec("insert into OBREM (TEXTNAME) values ('Чужой сервитут')");
    why = refusal(*d2, upload(otherMain));
    EXPECT_TRUE(why.contains(otherStar) && why.contains(mainStar)) << why.toStdString();
    EXPECT_EQ(d2->count("OBREM", "where TEXTNAME = 'Чужой сервитут'"), 0);
    why = refusal(otherMain, fromD2);
    EXPECT_TRUE(why.contains(otherStar) && why.contains(mainStar)) << why.toStdString();
    EXPECT_EQ(otherMain.count("ZU_CN"), 0);
    main->dm->Load(fromD2);
    EXPECT_EQ(main->count("ZU_CN", "where TEXTNAME = 'ИЖС'"), 1);

    // A global file whose manifest names another sender than the main
    // database, in this version and in the older one alike.
    main->exec("insert into OBREM (TEXTNAME) values ('Сервитут 2')");
    const QString gtf = upload(*main);
    for (int format : {2, 1}) {
        SCOPED_TRACE(format);
        const QString copy = files + QStringLiteral("/DB7_%1.GTF").arg(format);
        QFile::copy(gtf, copy);
        rewriteTransport(copy, [](const QString&) {}, [format](repl::Manifest& m) {
            m.dbNumber = 7;
            m.format = format;
        });
        why = refusal(*d3, copy);
        EXPECT_TRUE(why.contains("№7") && why.contains("областной")) << why.toStdString();
        EXPECT_EQ(d3->count("OBREM"), 0);
    }
}

// Files of today's version and of the older one both load; the older one
// under the older rules (no star, no numbers).
TEST_F(StarRules, FileOfTheOlderVersionStillLoads)
{
    d2->exec("insert into ZU_CN (TEXTNAME) values ('ИЖС')");
    const QString file = upload(*d2);
    rewriteTransport(file, [](const QString&) {}, [](repl::Manifest& m) {
        m.format = 1;
        m.region.clear();
        m.star.clear();
    });
    main->dm->Load(file);
    EXPECT_EQ(main->count("ZU_CN", "where DB_ID = 2"), 1);
    EXPECT_EQ(main->exec("select SEQ from REPL_SENDERS where DB_ID = 2"), QVariant());
}

// Each sender's uploads are numbered; a file after a missing one is refused,
// naming the missing upload and its period and the two ways out; a full
// upload always fills the gap.
TEST_F(StarRules, GapInASendersFilesIsRefusedUntilFilledOrFullyResent)
{
    const QDate today = QDate::currentDate();
    auto dayOf = [&](int n) { return today.addDays(n - 4); }; // days 1..3 before today
    // One person entered on each day (stamped that day).
    auto enterOn = [&](int n) {
        const int id = subjectIn(*d2, QStringLiteral("00000000000%1").arg(n));
        d2->exec("update SUBJECT set UPD = ? where ID = ?", {QDateTime(dayOf(n), QTime(12, 0)), id}, true);
    };
    QString day[4];
    for (int n = 1; n <= 3; ++n) {
        enterOn(n);
        day[n] = d2->dm->Upload(files, QStringLiteral("DAY%1").arg(n), dayOf(n), dayOf(n));
    }
    main->dm->Load(day[1]);
    const QString why = refusal(*main, day[3]);
    EXPECT_TRUE(why.contains("выгрузка №2") && why.contains(repl::dateText(dayOf(2)))
                && why.contains("DAY1") && why.contains("полную выгрузку") && why.contains("пропущенный файл"))
        << why.toStdString();
    EXPECT_EQ(main->count("SUBJECT"), 1);

    // The missing file, then the one after it.
    main->dm->Load(day[2]);
    main->dm->Load(day[3]);
    EXPECT_EQ(main->count("SUBJECT"), 3);
    EXPECT_EQ(main->exec("select SEQ from REPL_SENDERS where DB_ID = 2").toInt(), 3);
    // The same file again is harmless; an older one is refused.
    main->dm->Load(day[3]);
    EXPECT_TRUE(refusal(*main, day[2]).contains("старше"));

    // A full upload loads after a gap.
    Office fresh(TestDatabase::Main, 1, work.path());
    fresh.dm->Load(day[1]);
    const QString full = d2->dm->Upload(files, "FULL", today.addDays(-30), today);
    fresh.dm->Load(full);
    EXPECT_EQ(fresh.count("SUBJECT"), 3);
}

// A file made more than a day after the receiver's now is refused; a
// sender's position can be reset by the manager.
TEST_F(StarRules, FileFromTheFutureIsRefusedAndASenderCanBeReset)
{
    d2->exec("insert into ZU_CN (TEXTNAME) values ('ИЖС')");
    const QString file = upload(*d2);
    struct Case {
        const char* name;
        std::function<void(repl::Manifest&)> edit;
    };
    const QDateTime later = QDateTime::currentDateTime().addDays(365);
    const Case cases[] = {
        {"made a year ahead", [&](repl::Manifest& m) { m.made = later; }},
        {"period a year ahead", [&](repl::Manifest& m) { m.to = later.date(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString copy = files + "/AHEAD.LTF";
        QFile::remove(copy);
        QFile::copy(file, copy);
        rewriteTransport(copy, [](const QString&) {}, c.edit);
        const QString why = refusal(*main, copy);
        EXPECT_TRUE(why.contains("часы")) << why.toStdString();
        EXPECT_EQ(main->count("ZU_CN"), 0);
        EXPECT_EQ(main->count("REPL_SENDERS"), 0);
    }

    // A position left a year ahead (by a file an older version accepted)
    // blocks the sender until the manager resets it.
    main->dm->Load(file);
    main->exec("update REPL_SENDERS set TO_DATE = ?, MADE = ?, SEQ = null", {later.date(), later});
    tick();
    // (not a full upload: the first purpose dates from three days ago)
    d2->exec("update ZU_CN set UPD = ?", {QDateTime::currentDateTime().addDays(-3)}, true);
    d2->exec("insert into ZU_CN (TEXTNAME) values ('Сад')");
    const QString next = d2->dm->Upload(files, "NEXT", QDate::currentDate(), QDate::currentDate());
    const QString why = refusal(*main, next);
    EXPECT_TRUE(why.contains("reset-sender 2")) << why.toStdString();
    EXPECT_EQ(main->count("ZU_CN"), 1);
    ASSERT_EQ(main->dm->senders().size(), 1u);
    EXPECT_EQ(main->dm->senders().front().db, 2);
    EXPECT_TRUE(main->dm->ResetSender(2));
    EXPECT_FALSE(main->dm->ResetSender(2));
    EXPECT_TRUE(main->dm->senders().empty());
    main->dm->Load(next);
    EXPECT_EQ(main->count("ZU_CN"), 2);
}

// The same person entered in districts 2 and 3 stays district 2's in main
// and in district 2, whatever district 3 does with its copy.
TEST_F(StarRules, LoadNeverChangesWhoOwnsARow)
{
    const int p2 = subjectIn(*d2, "123456789012", "Петров");
    main->dm->Load(upload(*d2));
    const int p3 = subjectIn(*d3, "123456789012", "Петров");
    main->dm->Load(upload(*d3));
    ASSERT_EQ(main->count("SUBJECT"), 1);
    const int mainRow = main->exec("select ID from SUBJECT").toInt();
    d2->dm->Load(upload(*main));
    d3->dm->Load(upload(*main));
    tick();

    // District 3 edits its copy: main takes the edit but keeps the owner.
    d3->exec("update SUBJECT set IM = 'Пётр' where ID = ?", {p3});
    main->dm->Load(upload(*d3));
    EXPECT_EQ(main->exec("select IM from SUBJECT where ID = ?", {mainRow}).toString(), "Пётр");
    EXPECT_EQ(main->exec("select DB_ID from SUBJECT where ID = ?", {mainRow}).toInt(), 2);
    d2->dm->Load(upload(*main));
    EXPECT_EQ(d2->exec("select DB_ID from SUBJECT where ID = ?", {p2}).toInt(), 2);
    tick();

    // District 2 still sends its corrections.
    d2->exec("update SUBJECT set OTCH = 'Петрович' where ID = ?", {p2});
    const QString corrected = upload(*d2);
    main->dm->Load(corrected);
    EXPECT_EQ(main->dm->totalRows(), 1);
    EXPECT_EQ(main->exec("select OTCH from SUBJECT where ID = ?", {mainRow}).toString(), "Петрович");
    tick();

    // District 3 deletes its copy: only its link to main's row goes.
    d3->exec("delete from SUBJECT where ID = ?", {p3});
    main->dm->Load(upload(*d3));
    EXPECT_EQ(main->count("SUBJECT"), 1);
    EXPECT_EQ(main->count("REPL_KEYS_TRANSL", "where TABLE_NAME = 'SUBJECT' and DB_ID = 3"), 0);
    EXPECT_EQ(main->dm->deletedRows(), 0);
    d2->dm->Load(upload(*main));
    EXPECT_EQ(d2->count("SUBJECT", QStringLiteral("where ID = %1").arg(p2)), 1);
}

// A district deleting its local copy of another district's row removes its
// own copy only; the owner's next edit brings the row back to it.
TEST_F(StarRules, DeletingALocalCopyKeepsTheOriginal)
{
    const int p3 = subjectIn(*d3, "555555555555", "Сидоров");
    main->dm->Load(upload(*d3));
    d2->dm->Load(upload(*main));
    const int copy = d2->exec("select ID from SUBJECT where RNN = '555555555555'").toInt();
    ASSERT_GT(copy, 0);
    tick();
    d2->exec("delete from SUBJECT where ID = ?", {copy});
    main->dm->Load(upload(*d2));
    EXPECT_EQ(main->count("SUBJECT"), 1);
    EXPECT_TRUE(main->dm->conflicts().empty());
    tick();

    d3->exec("update SUBJECT set IM = 'Семён' where ID = ?", {p3});
    main->dm->Load(upload(*d3));
    EXPECT_EQ(main->exec("select IM from SUBJECT").toString(), "Семён");
    d2->dm->Load(upload(*main));
    EXPECT_EQ(d2->exec("select IM from SUBJECT where RNN = '555555555555'").toString(), "Семён");
    EXPECT_EQ(d2->exec("select DB_ID from SUBJECT where RNN = '555555555555'").toInt(), 3);
}

// Rows hanging on a refused plot are conflicts of their own, in the file that
// refused the plot and in every later one; the rest of each file loads.
TEST_F(StarRules, RowsOfARefusedPlotAreConflictsAndNeverRefuseTheFile)
{
    plotIn(*d2);
    main->dm->Load(upload(*d2));
    const int plot3 = plotIn(*d3); // the same cadastral number
    main->dm->Load(upload(*d3));
    ASSERT_EQ(main->count("CAD_ZU"), 1);
    QStringList tables;
    for (const auto& c : main->dm->conflicts())
        tables << c.table;
    EXPECT_EQ(tables, QStringList({"CAD_ZU", "ZU_PART"}));
    EXPECT_TRUE(main->log.summary.contains("конфликтов-2")) << main->log.summary.toStdString();
    tick();

    d3->exec("insert into ZU_UG (CAD_ZU_ID, UG_PODVID_KLKOD, SQUARE) values (?, '01005001', 100)", {plot3});
    d3->exec("insert into CAD_ZU_PREDCN (CAD_ZU_ID, PRED_CN) values (?, '02-001-001-0009')", {plot3});
    subjectIn(*d3, "777777777777");
    main->dm->Load(upload(*d3));
    EXPECT_EQ(main->count("SUBJECT", "where RNN = '777777777777'"), 1);
    EXPECT_EQ(main->count("ZU_UG"), 0);
    tables.clear();
    for (const auto& c : main->dm->conflicts()) {
        tables << c.table;
        if (c.table != "CAD_ZU") {
            EXPECT_TRUE(c.reason.contains("CAD_ZU")) << c.reason.toStdString();
        }
    }
    tables.sort();
    EXPECT_EQ(tables, QStringList({"CAD_ZU", "CAD_ZU_PREDCN", "ZU_PART", "ZU_UG"}));
}

// A deletion the database refuses (the subject still holds a right in
// another district's plot) leaves the rows that would have gone with it: the
// subject keeps its identity document in main and in the other district.
TEST_F(StarRules, RefusedDeletionKeepsItsChildren)
{
    const int subject = subjectIn(*d2, "888888888888");
    const int org = d2->exec("insert into UDDOC_ORG (TEXTNAME) values ('РОВД') returning ID").toInt();
    d2->exec("insert into UDDOC (SUBJECT_ID, UDDOC_TYPE_ID, UDDOC_ORG_ID, NOMER, DATAV) values (?, 8, ?, 'N-1', ?)",
             {subject, org, QDate(2001, 2, 3)});
    main->dm->Load(upload(*d2));
    d3->dm->Load(upload(*main));
    // District 3 gives the person a right in its own plot.
    const int s3 = d3->exec("select ID from SUBJECT where RNN = '888888888888'").toInt();
    const int plot = plotIn(*d3, "0005");
    const int type = d3->exec("insert into DOC_UST_TYPE (SHORTNAME, TEXTNAME) values ('Пост.', 'Постановление') returning ID").toInt();
    const int ustOrg = d3->exec("insert into DOC_UST_ORG (TEXTNAME) values ('Акимат') returning ID").toInt();
    const int ust = d3->exec("insert into DOC_UST (DATAV, NOMER, DOC_UST_TYPE_ID, DOC_UST_ORG_ID) values (?, 'П-1', ?, ?) returning ID",
                             {QDate(2005, 1, 1), type, ustOrg}).toInt();
    const int udType = d3->exec("insert into DOC_UD_TYPE (TEXTNAME, SHORTNAME) values ('Акт', 'Акт') returning ID").toInt();
    const int raion = d3->exec("select first 1 ID from CAD_RAION").toInt();
    const int udOrg = d3->exec("insert into DOC_UD_ORG (TEXTNAME, CAD_RAION_ID) values ('Комитет', ?) returning ID", {raion}).toInt();
    const int ud = d3->exec("insert into DOC_UD (DATAV, NOMER, DOC_UD_TYPE_ID, DOC_UD_ORG_ID) values (?, 'А-1', ?, ?) returning ID",
                            {QDate(2005, 2, 2), udType, udOrg}).toInt();
    d3->exec("insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, DOC_UST_ID, DOC_UD_ID) "
             "values ((select ID from ZU_PART where CAD_ZU_ID = ?), ?, '01001001001001', ?, ?)",
             {plot, s3, ust, ud});
    main->dm->Load(upload(*d3));
    ASSERT_EQ(main->count("PO"), 1);
    tick();

    d2->exec("delete from SUBJECT where ID = ?", {subject});
    main->dm->Load(upload(*d2));
    ASSERT_EQ(main->dm->conflicts().size(), 1u);
    EXPECT_EQ(main->dm->conflicts().front().table, "SUBJECT");
    EXPECT_EQ(main->count("SUBJECT", "where RNN = '888888888888'"), 1);
    EXPECT_EQ(main->count("UDDOC", "where NOMER = 'N-1'"), 1);
    EXPECT_EQ(main->dm->deletedRows(), 0);
    d3->dm->Load(upload(*main));
    EXPECT_EQ(d3->count("UDDOC", "where NOMER = 'N-1'"), 1);

    // Once the right is given up, the next load does the deletion: the
    // person goes with the document, counted with the right.
    tick();
    d3->exec("delete from PO");
    main->dm->Load(upload(*d3));
    EXPECT_TRUE(main->dm->conflicts().empty());
    EXPECT_EQ(main->count("SUBJECT", "where RNN = '888888888888'"), 0);
    EXPECT_EQ(main->count("UDDOC"), 0);
    EXPECT_EQ(main->dm->deletedRows(), 3);
    main->dm->Load(d2->dm->Upload(files, "AGAIN", QDate::currentDate().addDays(-1), QDate::currentDate(), true));
    EXPECT_TRUE(main->dm->conflicts().empty());
    EXPECT_EQ(main->dm->deletedRows(), 0);
}

// Rows held back by a conflict stay listed as open until what held them is
// settled; then they load without a full resend, and the conflicts are
// marked settled (listed no more as open).
TEST_F(StarRules, HeldRowsLoadOnceTheirConflictIsSettled)
{
    plotIn(*d2);
    main->dm->Load(upload(*d2));
    const int plot3 = plotIn(*d3); // the same cadastral number
    d3->exec("insert into ZU_UG (CAD_ZU_ID, UG_PODVID_KLKOD, SQUARE) values (?, '01005001', 100)", {plot3});
    main->dm->Load(upload(*d3));
    ASSERT_EQ(main->dm->conflicts().size(), 3u);
    auto openTables = [&] {
        QStringList tables;
        for (const auto& c : repl::readConflicts(main->att, 1000, true)) {
            tables << c.table;
            EXPECT_FALSE(c.settled.isValid());
        }
        tables.sort();
        return tables;
    };
    EXPECT_EQ(openTables(), QStringList({"CAD_ZU", "ZU_PART", "ZU_UG"}));
    // The part and the land type are not sent again (changed days ago).
    const QDateTime before = QDateTime::currentDateTime().addDays(-3);
    d3->exec("update ZU_PART set UPD = ?", {before}, true);
    d3->exec("update ZU_UG set UPD = ?", {before}, true);
    // A later file of district 3 that settles nothing leaves them open; the
    // plot it carries again is listed again but stored once.
    tick();
    subjectIn(*d3, "999999999999");
    main->dm->Load(upload(*d3));
    ASSERT_EQ(main->dm->conflicts().size(), 1u);
    EXPECT_EQ(main->dm->conflicts().front().table, "CAD_ZU");
    EXPECT_EQ(openTables(), QStringList({"CAD_ZU", "ZU_PART", "ZU_UG"}));
    EXPECT_EQ(repl::readConflicts(main->att).size(), 3u);
    EXPECT_EQ(main->count("ZU_UG"), 0);

    // District 3 renumbers its plot: the plot, its part and its land type
    // reach main with that one changed row.
    tick();
    d3->exec("update CAD_ZU set CADNUM = '0002' where ID = ?", {plot3});
    main->dm->Load(upload(*d3));
    EXPECT_TRUE(main->dm->conflicts().empty());
    // The held rows applied now are among the rows processed.
    EXPECT_EQ(main->dm->newRows(), 3);
    EXPECT_GE(main->dm->totalRows(), main->dm->newRows() + main->dm->updatedRows() + main->dm->deletedRows())
        << main->log.summary.toStdString();
    EXPECT_EQ(main->count("CAD_ZU", "where CADNUM = '0002' and DB_ID = 3"), 1);
    EXPECT_EQ(main->count("ZU_UG", "where DB_ID = 3"), 1);
    EXPECT_EQ(main->count("ZU_PART", "where DB_ID = 3"), 1);
    EXPECT_EQ(main->exec("select CAD_ZU_ID from ZU_UG").toInt(),
              main->exec("select ID from CAD_ZU where CADNUM = '0002'").toInt());
    EXPECT_EQ(openTables(), QStringList());
    const auto all = repl::readConflicts(main->att);
    EXPECT_EQ(all.size(), 3u);
    for (const auto& c : all)
        EXPECT_TRUE(c.settled.isValid()) << c.table.toStdString();
    // The rows travel on to the other districts.
    d2->dm->Load(upload(*main));
    EXPECT_EQ(d2->count("ZU_UG"), 1);
    EXPECT_EQ(d2->count("CAD_ZU"), 2);
}

// A refused deletion stays open until the row is no longer used; the next
// load (of any sender) then does it, and it travels on.
TEST_F(StarRules, RefusedDeletionIsDoneOnceTheRowIsFree)
{
    const int obrem = d2->exec("insert into OBREM (TEXTNAME) values ('Сервитут') returning ID").toInt();
    main->dm->Load(upload(*d2));
    d3->dm->Load(upload(*main));
    const int plot = plotIn(*d3);
    const int copy = d3->exec("select ID from OBREM").toInt();
    d3->exec("insert into ZU_OBREM (CAD_ZU_ID, OBREM_ID) values (?, ?)", {plot, copy});
    main->dm->Load(upload(*d3));
    tick();
    d2->exec("delete from OBREM where ID = ?", {obrem});
    main->dm->Load(upload(*d2));
    ASSERT_EQ(main->dm->conflicts().size(), 1u);
    ASSERT_EQ(repl::readConflicts(main->att, 1000, true).size(), 1u);
    EXPECT_EQ(main->count("OBREM"), 1);
    tick();
    d3->exec("delete from ZU_OBREM");
    main->dm->Load(upload(*d3));
    EXPECT_TRUE(main->dm->conflicts().empty());
    EXPECT_EQ(main->count("OBREM"), 0);
    EXPECT_EQ(repl::readConflicts(main->att, 1000, true).size(), 0u);
    ASSERT_EQ(repl::readConflicts(main->att).size(), 1u);
    EXPECT_TRUE(repl::readConflicts(main->att).front().settled.isValid());
    d3->dm->Load(upload(*main));
    EXPECT_EQ(d3->count("OBREM"), 0);
}

// Two districts uploading into one folder under the same name: each works in
// files of its own (another upload's work folder and part file are left
// alone), and a name another sender's file holds is refused naming that
// sender, even with replace; a sender replaces its own file. A folder or
// file name with letters outside WIN1251 works and is kept as given.
TEST_F(StarRules, UploadsIntoOneFolderNeverCollide)
{
    d2->exec("insert into ZU_CN (TEXTNAME) values ('ИЖС')");
    d3->exec("insert into ZU_CN (TEXTNAME) values ('Сад')");
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    const QString name = "UPL_" + today;
    // What another upload of that name is writing right now.
    const QString otherWork = files + "/tmp$" + name + "$";
    QDir().mkpath(otherWork);
    QFile w(otherWork + "/CAD_ZU.XML");
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write("<half written/>");
    w.close();
    QFile part(files + "/." + name + ".LTF.part");
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write("PK half written");
    part.close();

    const QString mine = d2->dm->Upload(files, name, QDate::currentDate().addDays(-1), QDate::currentDate());
    EXPECT_TRUE(QFileInfo::exists(otherWork + "/CAD_ZU.XML"));
    EXPECT_EQ(QFileInfo(part.fileName()).size(), qint64(15));
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        QString why;
        try {
            d3->dm->Upload(files, name, QDate::currentDate().addDays(-1), QDate::currentDate(), replace);
        } catch (const repl::ReplError& e) {
            why = e.message();
        }
        EXPECT_TRUE(why.contains(name) && why.contains("базы №2")) << why.toStdString();
    }
    EXPECT_EQ(d3->exec("select PAR_VALUE from PARAMS where PAR_NAME = 'REPL_SEQ'").toString(), "");
    d2->dm->Upload(files, name, QDate::currentDate().addDays(-1), QDate::currentDate(), true);
    main->dm->Load(mine);
    EXPECT_EQ(main->count("ZU_CN"), 1);
    QStringList left = QDir(files).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, QStringList({"." + name + ".LTF.part", name + ".LTF", "tmp$" + name + "$"}));

    // Any name: Kazakh letters in the folder and in the file name.
    const QString kz = files + "/Қала";
    QDir().mkpath(kz);
    const QString file = d3->dm->Upload(kz, "Әуе_3", QDate::currentDate().addDays(-1), QDate::currentDate());
    EXPECT_EQ(QFileInfo(file).fileName(), "Әуе_3.LTF");
    EXPECT_EQ(d3->dm->ReadReplicationParams().folder, kz);
    main->dm->Load(file);
    EXPECT_EQ(main->count("ZU_CN"), 2);
    EXPECT_EQ(main->dm->senders().back().fileName, "Әуе_3.LTF");
}

// An edit made in the main database to a district's row reaches the
// district that owns it (when newer than the district's own last change),
// the owner staying the district.
TEST_F(StarRules, EditInMainReachesTheOwner)
{
    // Main's ids differ from district 2's.
    const int r0 = main->exec("insert into CAD_RAION (CADNUM, TEXTNAME) values ('099', 'Другой') returning ID").toInt();
    for (const char* kv : {"007", "008", "009"})
        main->exec("insert into CAD_KV (CAD_RAION_ID, CADNUM) values (?, ?)", {r0, QString(kv)});
    main->exec("insert into ZU_CN (TEXTNAME) values ('Другое')");
    const int p2 = subjectIn(*d2, "246802468024", "Орлов");
    const int plot = plotIn(*d2);
    auto refs = [&] {
        return d2->exec("select CAD_KV_ID || '/' || ZU_CN_ID || '/' || ADR_OBJECT_ID from CAD_ZU where ID = ?", {plot})
            .toString();
    };
    const QString refsBefore = refs();
    main->dm->Load(upload(*d2));
    d2->dm->Load(upload(*main));
    tick();
    main->exec("update SUBJECT set IM = 'Олег' where RNN = '246802468024'");
    main->exec("update CAD_ZU set SQUARE = 1200 where DB_ID = 2");
    const QString g = upload(*main);
    d2->dm->Load(g);
    d3->dm->Load(g);
    EXPECT_EQ(d2->exec("select IM from SUBJECT where ID = ?", {p2}).toString(), "Олег");
    EXPECT_EQ(d2->exec("select DB_ID from SUBJECT where ID = ?", {p2}).toInt(), 2);
    EXPECT_EQ(d2->dm->updatedRows(), 2);
    EXPECT_EQ(d2->exec("select SQUARE from CAD_ZU where ID = ?", {plot}).toInt(), 1200);
    EXPECT_EQ(refs(), refsBefore);
    EXPECT_EQ(d3->exec("select IM from SUBJECT where RNN = '246802468024'").toString(), "Олег");

    // The district's own later change wins over an older one of main's
    // coming back.
    tick();
    main->exec("update SUBJECT set OTCH = 'Олегович' where RNN = '246802468024'");
    const QString g2 = upload(*main);
    tick();
    d2->exec("update SUBJECT set OTCH = 'Петрович' where ID = ?", {p2});
    d2->dm->Load(g2);
    EXPECT_EQ(d2->exec("select OTCH from SUBJECT where ID = ?", {p2}).toString(), "Петрович");
    main->dm->Load(upload(*d2));
    EXPECT_EQ(main->exec("select OTCH from SUBJECT where RNN = '246802468024'").toString(), "Петрович");
    // Its own row coming back unchanged changes nothing.
    d2->dm->Load(upload(*main));
    EXPECT_EQ(d2->dm->updatedRows(), 0);
}

// A row merged in the main database into another district's equal row (a
// street renamed to the name of a street district 3 sent) travels: its
// deletion and the rows moved onto the surviving row reach every district.
TEST_F(StarRules, MergeInMainTravels)
{
    const int town = d2->exec("insert into ADR_OBJECT (PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD) values (1, 'Город', '0102') "
                              "returning ID").toInt();
    const int street2 = d2->exec("insert into ADR_OBJECT (PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD) values (?, 'Ленина', '0601') "
                                 "returning ID", {town}).toInt();
    const int plot2 = plotIn(*d2);
    d2->exec("update CAD_ZU set ADR_OBJECT_ID = ? where ID = ?", {street2, plot2});
    main->dm->Load(upload(*d2));
    d3->dm->Load(upload(*main));
    const int town3 = d3->exec("select ID from ADR_OBJECT where TEXTNAME = 'Город'").toInt();
    const int street3 = d3->exec("insert into ADR_OBJECT (PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD) values (?, 'Мира', '0601') "
                                 "returning ID", {town3}).toInt();
    main->dm->Load(upload(*d3));
    ASSERT_EQ(main->count("ADR_OBJECT", "where ADR_OBJTYPE_KLKOD = '0601'"), 2);
    tick();

    d2->exec("update ADR_OBJECT set TEXTNAME = 'Мира' where ID = ?", {street2});
    main->dm->Load(upload(*d2));
    ASSERT_EQ(main->count("ADR_OBJECT", "where ADR_OBJTYPE_KLKOD = '0601'"), 1);
    const int mira = main->exec("select ID from ADR_OBJECT where TEXTNAME = 'Мира'").toInt();
    EXPECT_EQ(main->exec("select ADR_OBJECT_ID from CAD_ZU").toInt(), mira);

    const QString g = upload(*main);
    d3->dm->Load(g);
    EXPECT_TRUE(d3->dm->conflicts().empty());
    EXPECT_EQ(d3->count("ADR_OBJECT", "where TEXTNAME = 'Ленина'"), 0);
    EXPECT_EQ(d3->exec("select ADR_OBJECT_ID from CAD_ZU where DB_ID = 2").toInt(), street3);
    d2->dm->Load(g);
    EXPECT_TRUE(d2->dm->conflicts().empty());
    EXPECT_EQ(d2->count("ADR_OBJECT", "where TEXTNAME = 'Мира'"), 1);
    EXPECT_EQ(d2->exec("select ADR_OBJECT_ID from CAD_ZU where ID = ?", {plot2}).toInt(),
              d2->exec("select ID from ADR_OBJECT where TEXTNAME = 'Мира'").toInt());
}

// The root address object is every database's own: a full global file does
// not give a district a second one.
TEST_F(StarRules, FullGlobalFileBringsNoSecondRoot)
{
    main->exec("insert into OBREM (TEXTNAME) values ('Сервитут')");
    d2->dm->Load(main->dm->Upload(files, "FULLG", QDate(2000, 1, 1), QDate::currentDate()));
    EXPECT_EQ(d2->count("ADR_OBJECT", "where TEXTNAME = 'ROOT'"), 1);
    EXPECT_EQ(d2->count("OBREM"), 1);
}

// Plot numbers swapped within a district (and a ring of three moved round)
// load as the district left them: a file's numbers are checked against what
// the whole table holds once the file is applied, not row by row. A full
// resend of the same state loads without a conflict too.
TEST_F(StarRules, SwappedPlotNumbersLoad)
{
    std::map<QString, int> plot; // number as entered -> id in district 2
    for (const char* n : {"0010", "0011", "0020", "0021", "0022"})
        plot[n] = plotIn(*d2, n);
    main->dm->Load(upload(*d2));
    d3->dm->Load(upload(*main));
    ASSERT_EQ(main->count("CAD_ZU"), 5);
    ASSERT_EQ(d3->count("CAD_ZU"), 5);
    // Each plot is told apart by its area.
    int square = 100;
    for (const auto& [n, id] : plot)
        d2->exec("update CAD_ZU set SQUARE = ? where ID = ?", {square++, id});
    main->dm->Load(upload(*d2));
    d3->dm->Load(upload(*main));
    tick();

    // 0010 <-> 0011; 0020 -> 0021 -> 0022 -> 0020 (through free numbers, as a
    // clerk must do it under the unique number).
    const std::map<QString, QString> moved{
        {"0010", "0011"}, {"0011", "0010"}, {"0020", "0021"}, {"0021", "0022"}, {"0022", "0020"}};
    for (const auto& [from, to] : moved)
        d2->exec("update CAD_ZU set CADNUM = ? where ID = ?", {"9" + to.right(3), plot[from]});
    for (const auto& [from, to] : moved)
        d2->exec("update CAD_ZU set CADNUM = ? where ID = ?", {to, plot[from]});
    auto numbersByArea = [](Office& o) {
        QStringList l;
        for (int sq = 100; sq < 105; ++sq)
            l << QString::number(sq) + "=" + o.exec("select CADNUM from CAD_ZU where SQUARE = ?", {sq}).toString();
        return l.join(' ');
    };
    const QString expected = numbersByArea(*d2);
    ASSERT_EQ(expected, "100=0011 101=0010 102=0021 103=0022 104=0020");

    main->dm->Load(upload(*d2));
    EXPECT_TRUE(main->dm->conflicts().empty()) << main->dm->conflicts().front().reason.toStdString();
    EXPECT_EQ(numbersByArea(*main), expected);
    EXPECT_EQ(main->dm->updatedRows(), 5);
    d3->dm->Load(upload(*main));
    EXPECT_TRUE(d3->dm->conflicts().empty()) << d3->dm->conflicts().front().reason.toStdString();
    EXPECT_EQ(numbersByArea(*d3), expected);
    EXPECT_EQ(d3->count("CAD_ZU"), 5);

    // A full resend of the same state changes nothing and holds nothing back.
    const QDate today = QDate::currentDate();
    main->dm->Load(d2->dm->Upload(files, "FULL", today.addDays(-30), today));
    EXPECT_TRUE(main->dm->conflicts().empty()) << main->dm->conflicts().front().reason.toStdString();
    EXPECT_EQ(numbersByArea(*main), expected);
    EXPECT_EQ(repl::readConflicts(main->att, 1000, true).size(), 0u);
    EXPECT_EQ(repl::readConflicts(d3->att, 1000, true).size(), 0u);
}

// Work folders left by a killed load or upload (names and РНН of a whole
// district) are removed by the next one; those of a running process stay.
TEST_F(StarRules, WorkFoldersOfAKilledProcessAreRemoved)
{
    qint64 dead = 0;
    {
        QProcess p;
        p.start("true", {});
        ASSERT_TRUE(p.waitForStarted());
        dead = p.processId();
        p.waitForFinished();
    }
    auto leave = [](const QString& folder, qint64 pid) {
        QDir().mkpath(folder);
        QFile f(folder + "/owner.pid");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(pid));
        f.close();
        QFile data(folder + "/SUBJECT.XML");
        EXPECT_TRUE(data.open(QIODevice::WriteOnly));
        data.write("<extract/>");
    };
    const QString loads = d2->dm->loadWorkFolder();
    leave(loads + "/geolira-load-Ab12Cd", dead);
    leave(loads + "/geolira-load-Ef34Gh", 1); // a process that runs
    leave(files + "/tmp$UPL$Zx98Yw", dead);
    leave(files + "/tmp$UPL$Qw12Er", 1);

    main->exec("insert into OBREM (TEXTNAME) values ('Сервитут')");
    d2->dm->Load(upload(*main));
    EXPECT_FALSE(QFileInfo::exists(loads + "/geolira-load-Ab12Cd"));
    EXPECT_TRUE(QFileInfo::exists(loads + "/geolira-load-Ef34Gh/SUBJECT.XML"));
    d2->exec("insert into ZU_CN (TEXTNAME) values ('ИЖС')");
    upload(*d2);
    EXPECT_FALSE(QFileInfo::exists(files + "/tmp$UPL$Zx98Yw"));
    EXPECT_TRUE(QFileInfo::exists(files + "/tmp$UPL$Qw12Er/SUBJECT.XML"));
}

} // namespace
