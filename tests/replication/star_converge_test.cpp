// A star converges: an edit of the values that identify a row, a shared
// reference entry renamed, reach every database, whichever office made the
// change and whichever district created the row.
#include "replfixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using Converge = StarOfThree;

auto fromDb(int n)
{
    return [n](const QString&, int db) { return db == n; };
}

// District 2's rows, entered there and exchanged; then the values that
// identify each row are edited together with another column of the same
// row, in the district that created them and then in the main database.
// Both edits reach every database of the star.
TEST_F(Converge, EditOfIdentifyingValuesReachesEveryDatabase)
{
    enterDistrictData(*d2, "002");
    exchange(*d2);
    ASSERT_EQ(d3->content(fromDb(2)), d2->content(fromDb(2)));

    struct Case {
        const char* table;
        const char* edit; // run where the row's table is; :N numbers the round
    };
    const Case cases[] = {
        {"CAD_RAION", "update CAD_RAION set CADNUM = '7:N2', TEXTNAME = 'Район :N' where DB_ID = 2"},
        {"CAD_KV", "update CAD_KV set CADNUM = '7:N1' where DB_ID = 2"},
        {"ZU_CN", "update ZU_CN set TEXTNAME = 'Для садоводства :N' where DB_ID = 2"},
        {"OBREM", "update OBREM set TEXTNAME = 'Сервитут проезда :N' where DB_ID = 2"},
        {"ADR_OBJECT", "update ADR_OBJECT set TEXTNAME = 'Абая :N', TEXTNAME_U = 'Абай :N' "
                       "where DB_ID = 2 and ADR_OBJTYPE_KLKOD = '0601'"},
        {"UDDOC_ORG", "update UDDOC_ORG set TEXTNAME = 'РОВД :N' where DB_ID = 2"},
        {"DOC_UST_TYPE", "update DOC_UST_TYPE set TEXTNAME = 'Решение :N', SHORTNAME = 'Реш.:N' where DB_ID = 2"},
        {"DOC_UST_ORG", "update DOC_UST_ORG set TEXTNAME = 'Маслихат :N' where DB_ID = 2"},
        {"DOC_UD_TYPE", "update DOC_UD_TYPE set TEXTNAME = 'Госакт :N', SHORTNAME = 'ГА:N' where DB_ID = 2"},
        {"DOC_UD_ORG", "update DOC_UD_ORG set TEXTNAME = 'Центр :N' where DB_ID = 2"},
        {"SUBJECT", "update SUBJECT set RNN = '00000000077:N', IM = 'Иоанн :N' where DB_ID = 2"},
        {"UDDOC", "update UDDOC set NOMER = 'N-77:N', IS_ANN = 2 - :N where DB_ID = 2"},
        {"DOC_UST", "update DOC_UST set NOMER = 'U-77:N', DATAV = '2006-0:N-01' where DB_ID = 2"},
        {"DOC_UD", "update DOC_UD set NOMER = 'D-77:N', DATAV = '2006-0:N-02' where DB_ID = 2"},
        {"CAD_ZU", "update CAD_ZU set CADNUM = '071:N', SQUARE = 130:N where DB_ID = 2"},
    };
    // Round 1 in district 2 (the rows' own district), round 2 in the main
    // database.
    for (int round : {1, 2}) {
        SCOPED_TRACE(round == 1 ? "edited in district 2" : "edited in the main database");
        tick();
        Office& where = round == 1 ? *d2 : *main;
        for (const auto& c : cases)
            where.exec(QString(c.edit).replace(":N", QString::number(round)));
        if (round == 1) {
            exchange(*d2);
        } else {
            const QString g = upload(*main);
            d2->dm->Load(g);
            d3->dm->Load(g);
        }
        const auto expected = where.content(fromDb(2));
        for (Office* o : {main.get(), d2.get(), d3.get()}) {
            EXPECT_TRUE(o->dm->conflicts().empty()) << o->number;
            const auto got = o->content(fromDb(2));
            for (const auto& c : cases)
                EXPECT_EQ(got.at(c.table), expected.at(c.table)) << c.table << " in database " << o->number;
        }
    }
    // The plot went 0001 -> 0711 -> 0712 everywhere.
    EXPECT_EQ(d3->count("CAD_ZU", "where CADNUM = '0712' and SQUARE = 1302"), 1);
    EXPECT_EQ(d3->count("CAD_ZU"), 1);
}

// Plot numbers swapped by a district through a temporary number arrive in
// a district that did not create the plots.
TEST_F(Converge, NumbersSwappedThroughATemporaryOneArrive)
{
    const int a = plotIn(*d2, "0012");
    const int b = plotIn(*d2, "0013");
    d2->exec("update CAD_ZU set SQUARE = 512 where ID = ?", {a});
    d2->exec("update CAD_ZU set SQUARE = 513 where ID = ?", {b});
    exchange(*d2);
    tick();
    d2->exec("update CAD_ZU set CADNUM = '9999' where ID = ?", {a});
    d2->exec("update CAD_ZU set CADNUM = '0012' where ID = ?", {b});
    d2->exec("update CAD_ZU set CADNUM = '0013' where ID = ?", {a});
    exchange(*d2);
    for (Office* o : {main.get(), d3.get()}) {
        EXPECT_TRUE(o->dm->conflicts().empty()) << o->number;
        EXPECT_EQ(o->exec("select CADNUM from CAD_ZU where SQUARE = 512").toString(), "0013") << o->number;
        EXPECT_EQ(o->exec("select CADNUM from CAD_ZU where SQUARE = 513").toString(), "0012") << o->number;
    }
}

// "для садоводства" typed in districts 2 and 3 on their own plots is one
// entry in the main database. Renamed in the main database, or in either
// district, the new name reaches every plot of every database, whichever
// district's file the main database loaded first.
TEST_F(Converge, SharedEntryRenamedReachesEveryoneWhoEnteredIt)
{
    struct Case {
        const char* name;
        bool district3First;
        int renamedIn; // 1: the main database
    };
    const Case cases[] = {
        {"district 2 first, renamed in the main database", false, 1},
        {"district 3 first, renamed in the main database", true, 1},
        {"district 2 first, renamed in district 2", false, 2},
        {"district 3 first, renamed in district 2", true, 2},
        {"district 2 first, renamed in district 3", false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (Office* o : {d2.get(), d3.get()}) {
            const int plot = plotIn(*o, o == d2.get() ? "0002" : "0003");
            const int cn = o->exec("insert into ZU_CN (TEXTNAME) values ('для садоводства') returning ID").toInt();
            o->exec("update CAD_ZU set ZU_CN_ID = ? where ID = ?", {cn, plot});
        }
        Office& first = c.district3First ? *d3 : *d2;
        Office& second = c.district3First ? *d2 : *d3;
        main->dm->Load(upload(first));
        main->dm->Load(upload(second));
        ASSERT_EQ(main->count("ZU_CN", "where TEXTNAME = 'для садоводства'"), 1);
        const QString g = upload(*main);
        d2->dm->Load(g);
        d3->dm->Load(g);
        tick();

        Office& renaming = c.renamedIn == 1 ? *main : c.renamedIn == 2 ? *d2 : *d3;
        renaming.exec("update ZU_CN set TEXTNAME = 'для садоводства и огородничества' "
                      "where TEXTNAME = 'для садоводства'");
        if (c.renamedIn != 1)
            main->dm->Load(upload(renaming));
        const QString g2 = upload(*main);
        d2->dm->Load(g2);
        d3->dm->Load(g2);
        for (Office* o : {main.get(), d2.get(), d3.get()}) {
            EXPECT_TRUE(o->dm->conflicts().empty()) << o->number;
            EXPECT_EQ(o->count("CAD_ZU Z join ZU_CN C on C.ID = Z.ZU_CN_ID",
                               "where C.TEXTNAME = 'для садоводства и огородничества'"),
                      2)
                << "database " << o->number;
            EXPECT_EQ(o->count("ZU_CN", "where TEXTNAME = 'для садоводства'"), 0) << "database " << o->number;
        }
    }
}

// What a restore from a copy brings back in a database: its rows, the
// values of its generators and its upload position (PARAMS).
struct Snapshot {
    std::vector<std::pair<QString, qint64>> generators;
    std::vector<std::pair<QString, QString>> params;
};

Snapshot takeSnapshot(Office& o)
{
    Snapshot s;
    fb::Transaction tr(o.att);
    {
        fb::Statement st(o.att, tr, "select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
        st.open();
        while (st.fetch())
            s.generators.emplace_back(st.toString(0), 0);
        st.close();
    }
    for (auto& [g, v] : s.generators) {
        fb::Statement st(o.att, tr, QString("select gen_id(\"%1\", 0) from RDB$DATABASE").arg(g));
        st.open();
        st.fetch();
        v = st.value(0).toLongLong();
        st.close();
    }
    {
        fb::Statement st(o.att, tr, "select PAR_NAME, PAR_VALUE from PARAMS where PAR_NAME starting with 'REPL_'");
        st.open();
        while (st.fetch())
            s.params.emplace_back(st.toString(0), st.toString(1));
        st.close();
    }
    tr.commit();
    return s;
}

// Puts the database back as the snapshot left it: the rows made since go
// without a trace (no deletion is recorded), the generators and the upload
// position go back.
void restoreSnapshot(Office& o, const Snapshot& s, const QString& rowsSince)
{
    for (const char* t : {"PO", "ZU_UG", "ZU_PART", "ZU_OBREM", "CAD_ZU_PREDCN", "UDDOC", "CAD_ZU", "SUBJECT"})
        o.exec(QString("delete from %1 where %2").arg(t, rowsSince), {}, true);
    for (const auto& [g, v] : s.generators)
        o.exec(QString("set generator \"%1\" to %2").arg(g).arg(v));
    for (const auto& [g, v] : s.generators)
        if (g == "GEN_CHANGE_LOG_ID")
            o.exec(QString("delete from CHANGE_LOG where ID > %1").arg(v), {}, true);
    for (const auto& [n, v] : s.params)
        o.exec("update PARAMS set PAR_VALUE = ? where PAR_NAME = ?", {v, n});
}

// District 2 is restored from a copy one or two uploads old and a clerk
// enters plot 701, which gets the ids of plot 700 the main database already
// holds. Its next file is refused with the reason until the administrator
// resets the sender; then the rows under reused ids are conflicts, plot 700
// and its holder stay, and an edit of a row the copy knew loads.
TEST_F(Converge, RestoredDistrictIsRefusedAndNeverOverwrites)
{
    struct Case {
        const char* name;
        int uploadsSinceCopy;
    };
    const Case cases[] = {{"copy one upload old", 1}, {"copy two uploads old", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const int p600 = plotIn(*d2, "0600");
        main->dm->Load(upload(*d2));
        tick();
        const Snapshot copy = takeSnapshot(*d2);
        const QDateTime copied = d2->exec("select current_timestamp from RDB$DATABASE").toDateTime();

        const int p700 = plotIn(*d2, "0700");
        const int s700 = subjectIn(*d2, "700700700700", "Семисотов");
        main->dm->Load(upload(*d2));
        if (c.uploadsSinceCopy == 2) {
            tick();
            d2->exec("update CAD_ZU set SQUARE = 777 where ID = ?", {p700});
            main->dm->Load(upload(*d2));
        }
        ASSERT_EQ(main->count("CAD_ZU", "where CADNUM = '0700'"), 1);
        const auto mainBefore = main->content(fromDb(2));

        restoreSnapshot(*d2, copy, QString("UPD >= '%1'").arg(copied.toString("yyyy-MM-dd HH:mm:ss.zzz")));
        tick();
        const int p701 = plotIn(*d2, "0701");
        ASSERT_EQ(p701, p700) << "the restored generator gives the same id again";
        const int s701 = subjectIn(*d2, "701701701701", "Семьсотпервов");
        ASSERT_EQ(s701, s700);
        d2->exec("update CAD_ZU set SQUARE = 606 where ID = ?", {p600});
        const QString restored = upload(*d2);

        const QString why = refusal(*main, restored);
        EXPECT_TRUE(why.contains("восстановлена из старой копии") && why.contains("reset-sender 2")
                    && why.contains("номер выгрузки пошёл назад"))
            << why.toStdString();
        EXPECT_EQ(main->content(fromDb(2)), mainBefore);

        ASSERT_TRUE(main->dm->ResetSender(2));
        main->dm->Load(restored);
        EXPECT_EQ(main->exec("select SQUARE from CAD_ZU where CADNUM = '0600'").toInt(), 606);
        EXPECT_EQ(main->count("CAD_ZU", "where CADNUM = '0700'"), 1);
        EXPECT_EQ(main->count("CAD_ZU", "where CADNUM = '0701'"), 0);
        EXPECT_EQ(main->count("SUBJECT", "where FAM_NAIM = 'Семисотов'"), 1);
        EXPECT_EQ(main->count("SUBJECT", "where FAM_NAIM = 'Семьсотпервов'"), 0);
        QStringList reasons;
        for (const auto& k : main->dm->conflicts())
            reasons << k.table + ": " + k.reason;
        EXPECT_TRUE(reasons.join("\n").contains("CAD_ZU: Из базы №2 не загружена запись: участок 02-021-001-0701") && reasons.join("\n").contains("участок 02-021-001-0700")
                    && reasons.join("\n").contains("Семьсотпервов") && reasons.join("\n").contains("восстановлена из старой копии"))
            << reasons.join("\n").toStdString();

        // A later file of the district settles nothing of it: the reused ids
        // stay conflicts for the administrator, plot 700 stays.
        tick();
        d2->exec("update CAD_ZU set SQUARE = 702 where ID = ?", {p701});
        main->dm->Load(upload(*d2));
        EXPECT_EQ(main->count("CAD_ZU", "where CADNUM = '0700'"), 1);
        EXPECT_EQ(main->count("CAD_ZU", "where CADNUM = '0701'"), 0);
        EXPECT_GE(main->count("REPL_CONFLICTS", "where SETTLED is null and REUSED_ID = 1 and TABLE_NAME = 'CAD_ZU'"), 1);
        // The district that loads the next global file keeps plot 700.
        d3->dm->Load(upload(*main));
        EXPECT_EQ(d3->count("CAD_ZU", "where CADNUM = '0700'"), 1);
        EXPECT_EQ(d3->count("CAD_ZU", "where CADNUM = '0701'"), 0);
    }
}

// A clerk's open, unsaved edit of a plot the file updates: the load waits a
// little, then stops naming the plot and that clerk, and changes nothing.
TEST_F(Converge, RowInAnOpenEditStopsTheLoadNamingPlotAndUser)
{
    const int plot = plotIn(*d2, "0042");
    main->dm->Load(upload(*d2));
    tick();
    d2->exec("update CAD_ZU set SQUARE = 4242 where ID = ?", {plot});
    const QString file = upload(*d2);

    auto clerk = main->attachAgain();
    fb::Transaction edit(*clerk);
    {
        fb::Statement st(*clerk, edit, "update CAD_ZU set SQUARE = 1 where CADNUM = '0042'");
        st.execute();
    }
    main->dm->setLockWait(1);
    const QString user = main->exec("select trim(current_user) from RDB$DATABASE").toString();
    const QString why = refusal(*main, file);
    EXPECT_TRUE(why.contains("участок 02-021-001-0042") && why.contains("редактирует пользователь " + user)
                && why.contains("ничего не загружено") && !why.contains("deadlock"))
        << why.toStdString();
    edit.rollback();
    EXPECT_EQ(main->exec("select SQUARE from CAD_ZU where CADNUM = '0042'").toInt(), 1000);
    // Once the edit is over the same file loads.
    main->dm->Load(file);
    EXPECT_EQ(main->exec("select SQUARE from CAD_ZU where CADNUM = '0042'").toInt(), 4242);
}

// The same upload loaded again from a renamed copy: the senders list keeps
// the name it was first loaded under, and the log says which upload it was.
TEST_F(Converge, RenamedCopyOfALoadedFileIsToldAsSuch)
{
    plotIn(*d2, "0055");
    const QString file = upload(*d2);
    main->dm->Load(file);
    const QString copy = files + "/КОПИЯ.LTF";
    ASSERT_TRUE(QFile::copy(file, copy));
    main->dm->Load(copy);
    const auto senders = main->dm->senders();
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders.front().fileName, QFileInfo(file).fileName());
    QStringList log;
    for (const auto& l : main->log.lines)
        log << l.text;
    EXPECT_TRUE(log.join("\n").contains(QString("Файл КОПИЯ.LTF — та же выгрузка №1 базы №2, что уже загружена из файла %1")
                                             .arg(QFileInfo(file).fileName())))
        << log.join("\n").toStdString();
}

// Where a file stands among its sender's files is decided by its manifest,
// before its extracts are unpacked: an older file is refused as older even
// when an extract of it could not be unpacked.
TEST_F(Converge, OlderFileIsRefusedBeforeItsExtractsAreUnpacked)
{
    plotIn(*d2, "0061");
    const QString first = upload(*d2);
    tick();
    plotIn(*d2, "0062");
    main->dm->Load(first);
    main->dm->Load(upload(*d2));

    QTemporaryDir dir;
    const QStringList names = repl::unpackZip(first, dir.path());
    {
        QFile f(dir.filePath("CAD_ZU.XML"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(1 << 20, 'x')); // far more than the manifest states
    }
    QStringList paths{dir.filePath("MANIFEST.XML")};
    for (const QString& n : names)
        if (n != "MANIFEST.XML")
            paths << dir.filePath(n);
    const QString damaged = files + "/DAMAGED.LTF";
    repl::writeZip(damaged, paths);
    const QString why = refusal(*main, damaged);
    EXPECT_TRUE(why.contains("старше") && !why.contains("CAD_ZU.XML")) << why.toStdString();
}

} // namespace

