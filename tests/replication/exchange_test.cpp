// Exchanges that once lost, merged or blocked data, as scenarios on a star of
// a main database and districts 2 and 3: set up, exchange, then compare the
// districts' rows across the three databases, and check that no reference
// points at a missing row and no replication trigger is left inactive.
#include "replfixture.h"

#include <QFileInfo>
#include <QThread>

namespace {

class Exchange : public StarOfThree {
public:
    // The rows created in district n, equal in all three databases.
    void expectSameEverywhere(int n)
    {
        Office& origin = n == 2 ? *d2 : *d3;
        const auto rows = origin.content([n](const QString&, int db) { return db == n; });
        auto keep = [n](const QString&, int db) { return db == n; };
        EXPECT_EQ(main->content(keep), rows);
        EXPECT_EQ((n == 2 ? *d3 : *d2).content(keep), rows);
    }
    int holding(Office& o, int part, int subject)
    {
        int doc = o.exec("select ID from DOC_UST where NOMER = 'П-1'").toInt();
        if (doc == 0) {
            const int type = o.exec("insert into DOC_UST_TYPE (SHORTNAME, TEXTNAME) values ('Пост.', 'Постановление') returning ID").toInt();
            const int org = o.exec("insert into DOC_UST_ORG (TEXTNAME) values ('Акимат') returning ID").toInt();
            doc = o.exec("insert into DOC_UST (DATAV, NOMER, DOC_UST_TYPE_ID, DOC_UST_ORG_ID) values (?, 'П-1', ?, ?) returning ID",
                         {QDate(2005, 1, 1), type, org})
                      .toInt();
        }
        int ud = o.exec("select ID from DOC_UD where NOMER = 'А-1'").toInt();
        if (ud == 0) {
            const int type = o.exec("insert into DOC_UD_TYPE (TEXTNAME, SHORTNAME) values ('Акт', 'Акт') returning ID").toInt();
            const int raion = o.exec("select first 1 ID from CAD_RAION").toInt();
            const int org = o.exec("insert into DOC_UD_ORG (TEXTNAME, CAD_RAION_ID) values ('Комитет', ?) returning ID", {raion})
                                .toInt();
            ud = o.exec("insert into DOC_UD (DATAV, NOMER, DOC_UD_TYPE_ID, DOC_UD_ORG_ID) values (?, 'А-1', ?, ?) returning ID",
                        {QDate(2005, 2, 2), type, org})
                     .toInt();
        }
        return o.exec("insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, DOC_UST_ID, DOC_UD_ID) "
                      "values (?, ?, '01001001001001', ?, ?) returning ID",
                      {part, subject, doc, ud})
            .toInt();
    }
};

// Rows of one database that look alike stay apart: the key translation
// decides for them, never their fields.
TEST_F(Exchange, RowsThatLookAlikeStayApart)
{
    struct Scenario {
        const char* name;
        std::function<void(Exchange&)> enter;
        const char* table;
        qint64 rows; // rows of that table from district 2 everywhere
    };
    const Scenario scenarios[] = {
        {"two half-parts of one type and area",
         [](Exchange& x) {
             const int plot = x.plotIn(*x.d2);
             x.d2->exec("insert into ZU_PART (CAD_ZU_ID, ZU_PART_TYPE_ID, SQUARE, COMMENT) values (?, 2, 500, '1')", {plot});
             x.d2->exec("insert into ZU_PART (CAD_ZU_ID, ZU_PART_TYPE_ID, SQUARE, COMMENT) values (?, 2, 500, '2')", {plot});
         },
         "ZU_PART", 3},
        {"namesakes with different RNN",
         [](Exchange& x) {
             const int plot = x.plotIn(*x.d2);
             const int part = x.d2->exec("select ID from ZU_PART where CAD_ZU_ID = ?", {plot}).toInt();
             x.holding(*x.d2, part, x.subjectIn(*x.d2, "600000000001"));
             x.holding(*x.d2, part, x.subjectIn(*x.d2, "600000000002"));
         },
         "SUBJECT", 2},
        {"one land-type subkind twice on a plot",
         [](Exchange& x) {
             const int plot = x.plotIn(*x.d2);
             x.d2->exec("insert into ZU_UG (CAD_ZU_ID, UG_PODVID_KLKOD, SQUARE) values (?, '01005001', 400)", {plot});
             x.d2->exec("insert into ZU_UG (CAD_ZU_ID, UG_PODVID_KLKOD, SQUARE) values (?, '01005001', 600)", {plot});
         },
         "ZU_UG", 2},
        {"one encumbrance twice on a plot",
         [](Exchange& x) {
             const int plot = x.plotIn(*x.d2);
             const int obrem = x.d2->exec("insert into OBREM (TEXTNAME) values ('Сервитут') returning ID").toInt();
             x.d2->exec("insert into ZU_OBREM (CAD_ZU_ID, OBREM_ID) values (?, ?)", {plot, obrem});
             x.d2->exec("insert into ZU_OBREM (CAD_ZU_ID, OBREM_ID) values (?, ?)", {plot, obrem});
         },
         "ZU_OBREM", 2},
    };
    for (const auto& s : scenarios) {
        SCOPED_TRACE(s.name);
        SetUp();
        s.enter(*this);
        exchange(*d2);
        for (Office* o : {main.get(), d2.get(), d3.get()})
            EXPECT_EQ(o->count(s.table, "where DB_ID = 2"), s.rows) << o->number;
        expectSameEverywhere(2);
        TearDown();
    }
}

TEST_F(Exchange, DeletingOneHalfPartKeepsTheOtherEverywhere)
{
    const int plot = plotIn(*d2);
    const int half1 = d2->exec("insert into ZU_PART (CAD_ZU_ID, ZU_PART_TYPE_ID, SQUARE, COMMENT) values (?, 2, 500, '1') returning ID",
                               {plot}).toInt();
    const int half2 = d2->exec("insert into ZU_PART (CAD_ZU_ID, ZU_PART_TYPE_ID, SQUARE, COMMENT) values (?, 2, 500, '2') returning ID",
                               {plot}).toInt();
    holding(*d2, half2, subjectIn(*d2, "600000000003"));
    exchange(*d2);
    tick();
    d2->exec("delete from ZU_PART where ID = ?", {half1});
    exchange(*d2);
    for (Office* o : {main.get(), d2.get(), d3.get()}) {
        EXPECT_EQ(o->count("ZU_PART", "where COMMENT = '2'"), 1) << o->number;
        EXPECT_EQ(o->count("ZU_PART", "where COMMENT = '1'"), 0) << o->number;
        EXPECT_EQ(o->count("PO"), 1) << o->number;
    }
    expectSameEverywhere(2);
}

// Two different people of one name entered in two districts stay two; the
// same person (same RNN) becomes one.
TEST_F(Exchange, SubjectsOfTwoDistrictsAreOneOnlyByTheirRnn)
{
    subjectIn(*d2, "700000000001");
    subjectIn(*d3, "700000000002");
    subjectIn(*d2, "700000000009", "Петров");
    subjectIn(*d3, "700000000009", "Петров");
    main->dm->Load(d2->uploadToday(files, "A2"));
    main->dm->Load(d3->uploadToday(files, "A3"));
    EXPECT_EQ(main->count("SUBJECT", "where FAM_NAIM = 'Иванов'"), 2);
    EXPECT_EQ(main->count("SUBJECT", "where RNN = '700000000009'"), 1);
}

// Holdings and their subject deleted in one transaction: the deletions are
// applied children first, and every later file loads.
TEST_F(Exchange, DeletionsAreAppliedChildrenFirst)
{
    const int plot = plotIn(*d2);
    const int part = d2->exec("select ID from ZU_PART where CAD_ZU_ID = ?", {plot}).toInt();
    const int subject = subjectIn(*d2, "800000000001");
    holding(*d2, part, subject);
    exchange(*d2);
    tick();
    d2->exec("delete from PO where SUBJECT_ID = ?", {subject});
    d2->exec("delete from SUBJECT where ID = ?", {subject});
    // One transaction gives them one time: the table order alone decides.
    d2->exec("update DEL_ROWS set UPD = (select max(UPD) from DEL_ROWS)");
    ASSERT_EQ(d2->exec("select count(distinct UPD) from DEL_ROWS").toInt(), 1);
    exchange(*d2);
    for (Office* o : {main.get(), d2.get(), d3.get()}) {
        EXPECT_EQ(o->count("SUBJECT"), 0) << o->number;
        EXPECT_EQ(o->count("PO"), 0) << o->number;
    }
    EXPECT_TRUE(main->dm->conflicts().empty());
}

// A deletion that the receiving database cannot apply is a conflict: listed
// with its table, row, sender, time and reason; the rest loads, and a later
// file loads too.
TEST_F(Exchange, DeletionOfARowStillUsedIsAConflict)
{
    const int subject = subjectIn(*d2, "900000000001");
    exchange(*d2);
    // District 3 gives district 2's subject a right in its own plot.
    const int s3 = d3->exec("select ID from SUBJECT where RNN = '900000000001'").toInt();
    const int plot3 = plotIn(*d3, "0003");
    holding(*d3, d3->exec("select ID from ZU_PART where CAD_ZU_ID = ?", {plot3}).toInt(), s3);
    main->dm->Load(d3->uploadToday(files, "D3"));
    tick();

    d2->exec("delete from SUBJECT where ID = ?", {subject});
    d2->exec("insert into OBREM (TEXTNAME) values ('Новое')");
    main->dm->Load(d2->uploadToday(files, "D2_DEL"));
    ASSERT_EQ(main->dm->conflicts().size(), 1u);
    const repl::Conflict c = main->dm->conflicts().front();
    EXPECT_EQ(c.table, "SUBJECT");
    EXPECT_EQ(c.rowId, subject);
    EXPECT_EQ(c.sender, 2);
    EXPECT_TRUE(c.upd.isValid());
    EXPECT_TRUE(c.reason.contains("используется")) << c.reason.toStdString();
    EXPECT_TRUE(main->log.summary.contains("конфликтов-1")) << main->log.summary.toStdString();
    EXPECT_EQ(main->count("SUBJECT", "where RNN = '900000000001'"), 1);
    EXPECT_EQ(main->count("OBREM", "where TEXTNAME = 'Новое'"), 1);
    EXPECT_EQ(main->count("REPL_CONFLICTS"), 1);
    const auto stored = repl::readConflicts(main->att);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(repl::conflictText(stored.front()), repl::conflictText(c));

    // A later file still carrying the deletion loads; the conflict stays listed once.
    tick();
    d2->exec("insert into OBREM (TEXTNAME) values ('Ещё')");
    main->dm->Load(d2->uploadToday(files, "D2_NEXT"));
    EXPECT_EQ(main->count("OBREM", "where TEXTNAME = 'Ещё'"), 1);
    EXPECT_EQ(main->count("REPL_CONFLICTS"), 1);

    // Once district 3 gives the right up, the deletion applies everywhere.
    tick();
    d3->exec("delete from PO");
    main->dm->Load(d3->uploadToday(files, "D3_FREE"));
    main->dm->Load(d2->uploadToday(files, "D2_AGAIN"));
    EXPECT_TRUE(main->dm->conflicts().empty());
    EXPECT_EQ(main->count("SUBJECT", "where RNN = '900000000001'"), 0);
    const QString g = main->uploadToday(files, "G_AFTER");
    d3->dm->Load(g);
    d2->dm->Load(g);
    EXPECT_EQ(d3->count("SUBJECT", "where RNN = '900000000001'"), 0);
    expectSameEverywhere(2);
}

// One cadastral number created in two districts is a conflict: the first
// plot stays, with one whole-plot part, and nothing of the second is loaded.
TEST_F(Exchange, SameCadastralNumberFromTwoDistrictsIsAConflict)
{
    const int p2 = plotIn(*d2);
    holding(*d2, d2->exec("select ID from ZU_PART where CAD_ZU_ID = ?", {p2}).toInt(), subjectIn(*d2, "100000000002"));
    const int p3 = plotIn(*d3);
    holding(*d3, d3->exec("select ID from ZU_PART where CAD_ZU_ID = ?", {p3}).toInt(), subjectIn(*d3, "100000000003"));
    main->dm->Load(d2->uploadToday(files, "A2"));
    main->dm->Load(d3->uploadToday(files, "A3"));
    // The plot, and its whole-plot part and holding, each listed.
    ASSERT_EQ(main->dm->conflicts().size(), 3u);
    EXPECT_EQ(main->dm->conflicts().front().table, "CAD_ZU");
    EXPECT_EQ(main->dm->conflicts().front().rowId, p3);
    EXPECT_EQ(main->dm->conflicts()[1].table, "ZU_PART");
    EXPECT_EQ(main->dm->conflicts()[2].table, "PO");
    EXPECT_EQ(main->count("CAD_ZU"), 1);
    EXPECT_EQ(main->count("ZU_PART"), 1);
    EXPECT_EQ(main->count("PO"), 1);
    EXPECT_EQ(main->exec("select DB_ID from CAD_ZU").toInt(), 2);
    EXPECT_EQ(main->count("CAD_RAION"), 1); // the same district: one reference entry
}

// Files of one sender load in order; a row never outlives its deletion.
TEST_F(Exchange, FilesOfOneSenderLoadInOrder)
{
    const int plot = plotIn(*d2);
    const QString a = d2->uploadToday(files, "A");
    tick();
    d2->exec("delete from CAD_ZU where ID = ?", {plot});
    const QString b = d2->uploadToday(files, "B");
    tick();
    plotIn(*d2);
    const QString c = d2->uploadToday(files, "C");

    struct Case {
        const char* name;
        std::vector<QString> files;    // loaded in this order
        int refused;                   // index of the refused file, or -1
        qint64 plots;                  // plots in the main database at the end
    };
    const Case cases[] = {
        {"in order", {a, b, c}, -1, 1},
        {"C before B", {a, c, b}, 2, 1},
        {"B before A", {b, a}, 1, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        main = std::make_unique<Office>(TestDatabase::Main, 1, work.path());
        for (size_t i = 0; i < k.files.size(); ++i) {
            if (int(i) == k.refused) {
                try {
                    main->dm->Load(k.files[i]);
                    ADD_FAILURE() << "loaded an older file";
                } catch (const repl::ReplError& e) {
                    EXPECT_TRUE(e.message().contains("старше")) << e.message().toStdString();
                    EXPECT_TRUE(e.message().contains(QFileInfo(k.files[i]).fileName()));
                }
            } else {
                main->dm->Load(k.files[i]);
            }
        }
        EXPECT_EQ(main->count("CAD_ZU"), k.plots);
        EXPECT_EQ(main->orphans(), QStringList());
    }

    // A full resend covers what was refused: the plot of file C, once.
    main = std::make_unique<Office>(TestDatabase::Main, 1, work.path());
    main->dm->Load(a);
    main->dm->Load(c);
    main->dm->Load(d2->uploadToday(files, "FULL"));
    EXPECT_EQ(main->count("CAD_ZU"), 1);
    EXPECT_EQ(main->exec("select first 1 ID_VALUE_FOREIGN from REPL_KEYS_TRANSL where TABLE_NAME = 'CAD_ZU' "
                         "order by ID_VALUE_FOREIGN desc").toInt(),
              d2->exec("select ID from CAD_ZU").toInt());

    // Whatever the order of the files, a row no newer than its recorded
    // deletion is not brought back.
    main = std::make_unique<Office>(TestDatabase::Main, 1, work.path());
    main->dm->Load(b);
    main->exec("delete from REPL_SENDERS");
    main->dm->Load(a);
    EXPECT_EQ(main->count("CAD_ZU"), 0);
    EXPECT_EQ(main->count("ZU_PART"), 0);
}

// A load marks only its own transaction: nothing is switched off for other
// users, and triggers an older version left off are switched on again.
TEST_F(Exchange, LoadSwitchesNoTriggersAndRepairsInactiveOnes)
{
    main->exec("ALTER TRIGGER SUBJECT_BD INACTIVE");
    main->exec("ALTER TRIGGER CAD_ZU_AI INACTIVE");
    ASSERT_FALSE(main->triggersActive());
    subjectIn(*d2, "110000000001");
    main->dm->Load(d2->uploadToday(files));
    EXPECT_TRUE(main->triggersActive());
    bool said = false;
    for (const auto& l : main->log.lines)
        said = said || (l.text.contains("CAD_ZU_AI") && l.text.contains("SUBJECT_BD"));
    EXPECT_TRUE(said);

    // The load's own rows keep their stamps; a change outside a load is stamped.
    const QDateTime carried = main->exec("select UPD from SUBJECT").toDateTime();
    EXPECT_EQ(carried, d2->exec("select UPD from SUBJECT").toDateTime());
    tick();
    main->exec("update SUBJECT set IM = 'Пётр'");
    EXPECT_GT(main->exec("select UPD from SUBJECT").toDateTime(), carried);

    // The replicator needs no right to alter tables (the manager keeps it).
    EXPECT_GT(main->exec("select count(*) from RDB$USER_PRIVILEGES where RDB$USER = 'DB_MANAGER' "
                         "and RDB$RELATION_NAME = 'SQL$TABLES' and RDB$PRIVILEGE = 'L'").toInt(),
              0);
    EXPECT_EQ(main->exec("select count(*) from RDB$USER_PRIVILEGES where RDB$USER = 'DB_REPLICATOR' "
                         "and RDB$RELATION_NAME = 'SQL$TABLES' and RDB$PRIVILEGE = 'L'").toInt(),
              0);
}

TEST_F(Exchange, UploadNeverOverwritesAndNeverRunsAhead)
{
    const QDate today = QDate::currentDate();
    const QString first = d2->dm->Upload(files, "SAME", today, today);
    const QByteArray before = [&] {
        QFile f(first);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    d3->exec("insert into OBREM (TEXTNAME) values ('Третий')");
    try {
        d3->dm->Upload(files, "SAME", today, today);
        ADD_FAILURE() << "overwrote " << first.toStdString();
    } catch (const repl::ReplError& e) {
        EXPECT_TRUE(e.message().contains("уже существует")) << e.message().toStdString();
    }
    QFile f(first);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
    // Another sender's file is not replaced even when asked; one's own is.
    try {
        d3->dm->Upload(files, "SAME", today, today, true);
        ADD_FAILURE() << "replaced the file of another sender";
    } catch (const repl::ReplError& e) {
        EXPECT_TRUE(e.message().contains("базы №2")) << e.message().toStdString();
    }
    EXPECT_EQ(d2->dm->Upload(files, "SAME", today, today, true), first);

    try {
        d2->dm->Upload(files, "FUTURE", today, today.addDays(1));
        ADD_FAILURE() << "accepted an end after today";
    } catch (const repl::ReplError& e) {
        EXPECT_TRUE(e.message().contains(repl::dateText(today.addDays(1)))) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(files + "/FUTURE.LTF"));
}

} // namespace
