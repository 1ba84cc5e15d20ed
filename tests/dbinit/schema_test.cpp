// The cadastre schema on a real embedded database: keys, server-kept
// columns, replication stamps, deletions, cascades and text procedures.
#include "sqltest.h"

#include <QDateTime>

namespace {

// Runs on the default test database, whose own number is 2, as the DB_ID checks below expect.
class Schema : public SqlTest {};

// Each table has a generator named GEN_<table>_ID. With first = 1 the keys run 1, 2 (ID 0), 101
// (explicit), 102 (generated), 51 (explicit), and the generator ends at 102.
TEST_F(Schema, KeysComeFromTheGeneratorWhichAlwaysHoldsTheHighestKey)
{
    for (const char* table : {"ZU_CN", "OBREM", "UDDOC_ORG"}) {
        SCOPED_TRACE(table);
        const QString t = QString::fromLatin1(table);
        const QString gen = QStringLiteral("select gen_id(GEN_%1_ID, 0) from RDB$DATABASE").arg(t);
        const QString insert = QStringLiteral("insert into %1 (TEXTNAME) values ('a') returning ID").arg(t);
        const QString insertWithId = QStringLiteral("insert into %1 (ID, TEXTNAME) values (:ID, 'b') returning ID").arg(t);

        const int first = num(insert);
        EXPECT_GT(first, 0);
        // Right after a generated insert, the generator holds the key just handed out.
        EXPECT_EQ(num(gen), first);
        // An explicit 0 is treated like no key, so the row gets the next generated value.
        EXPECT_EQ(num(insertWithId, {{"ID", 0}}), first + 1) << "0 means no key";

        EXPECT_EQ(num(insertWithId, {{"ID", first + 100}}), first + 100);
        EXPECT_EQ(num(gen), first + 100) << "an explicit higher key raises the generator";
        EXPECT_EQ(num(insert), first + 101);

        // A key lower than the generator is stored as given and does not pull the generator back
        // down.
        EXPECT_EQ(num(insertWithId, {{"ID", first + 50}}), first + 50);
        EXPECT_EQ(num(gen), first + 101) << "a lower explicit key leaves the generator";
    }
}

TEST_F(Schema, FullCadastralNumberFollowsQuarterDistrictAndRegion)
{
    // The region row 1 starts with number 02, so the quarter's full number is 02-001-005.
    const int r = raion("001");
    const int k = kv(r, "005");
    struct Case {
        const char* cadnum;
        const char* full;
    };
    // A three-digit plot number gets one trailing space, so both full numbers are 15 characters
    // long.
    const Case cases[] = {{"123", "02-001-005-123 "}, {"1234", "02-001-005-1234"}};
    QList<int> plots;
    for (const Case& c : cases) {
        const int z = plot(k, c.cadnum);
        plots << z;
        EXPECT_EQ(str("select FULL_CADNUM from CAD_ZU where ID = :ID", {{"ID", z}}), QString::fromUtf8(c.full));
        EXPECT_EQ(str("select FULL_CAD_NUM from VCAD_ZU_NOM where ID = :ID", {{"ID", z}}), QString::fromUtf8(c.full));
        // CAD_RAION_NUM is trimmed before comparing because the stored copy may be padded.
        EXPECT_EQ(str("select CAD_RAION_NUM from CAD_ZU where ID = :ID", {{"ID", z}}).trimmed(), QStringLiteral("001"));
        // A new plot's built-up area starts at 0.
        EXPECT_EQ(num("select SQ_POSTR from CAD_ZU where ID = :ID", {{"ID", z}}), 0);
    }
    EXPECT_EQ(str("select FULL_CAD_NUM from VCAD_KV_NOM where ID = :ID", {{"ID", k}}), QStringLiteral("02-001-005"));

    // Renaming the quarter, then the district, then the region each rewrites the full number of
    // plots already stored. The district's number is also copied into CAD_RAION_NUM.
    sql("update CAD_KV set CADNUM = '777' where ID = :ID", {{"ID", k}});
    EXPECT_EQ(str("select FULL_CADNUM from CAD_ZU where ID = :ID", {{"ID", plots[0]}}), QStringLiteral("02-001-777-123 "));
    sql("update CAD_RAION set CADNUM = '010' where ID = :ID", {{"ID", r}});
    EXPECT_EQ(str("select FULL_CADNUM from CAD_ZU where ID = :ID", {{"ID", plots[1]}}), QStringLiteral("02-010-777-1234"));
    EXPECT_EQ(str("select CAD_RAION_NUM from CAD_ZU where ID = :ID", {{"ID", plots[1]}}).trimmed(), QStringLiteral("010"));
    sql("update CAD_OBL set CADNUM = '05' where ID = 1");
    EXPECT_EQ(str("select FULL_CADNUM from CAD_ZU where ID = :ID", {{"ID", plots[0]}}), QStringLiteral("05-010-777-123 "));
    EXPECT_EQ(str("select FULL_CAD_NUM from VCAD_KV_NOM where ID = :ID", {{"ID", k}}), QStringLiteral("05-010-777"));

    // Plot 123 already exists in this quarter, so adding it again breaks the unique constraint.
    const fb::Error dup = serverError([&] { plot(k, "123"); });
    EXPECT_TRUE(dup.hasCode(fb::codes::UniqueViolation)) << dup.message().toStdString();
}

TEST_F(Schema, AddressFullNameIsComposedFromTheChainAndFollowsItsParents)
{
    // The test uses its own address types. SHORT_POS 0 puts the short name before the name with no
    // space ("г.Алматы"); 1 puts it after with a space ("Бостандыкский р-н").
    sql("insert into ADR_TYPE (KLKOD, TEXTNAME) values ('ZZ', 'Проба')");
    sql("insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('ZZ01', 'ZZ', 'город', 'г.', 0)");
    sql("insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('ZZ02', 'ZZ', 'район', 'р-н', 1)");
    sql("insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('ZZ03', 'ZZ', 'улица', 'ул.', 0)");
    const auto fullName = [&](int id) { return str("select FULL_NAME from ADR_OBJECT where ID = :ID", {{"ID", id}}); };

    // Objects hang under row 1, the root, which adds nothing to the full name; the links of the
    // chain are joined with ", ".
    const int city = address("Алматы", 1, "ZZ01");
    const int district = address("Бостандыкский", city, "ZZ02");
    const int street = address("Абая", district, "ZZ03");
    EXPECT_EQ(fullName(city), QStringLiteral("г.Алматы"));
    EXPECT_EQ(fullName(district), QStringLiteral("г.Алматы, Бостандыкский р-н"));
    EXPECT_EQ(fullName(street), QStringLiteral("г.Алматы, Бостандыкский р-н, ул.Абая"));
    // TEXTNAME_U holds an upper-cased copy of the name.
    EXPECT_EQ(str("select TEXTNAME_U from ADR_OBJECT where ID = :ID", {{"ID", city}}), QStringLiteral("АЛМАТЫ"));

    // Renaming an ancestor rewrites the full name of every object below it, down to the street.
    sql("update ADR_OBJECT set TEXTNAME = 'Алма-Ата' where ID = :ID", {{"ID", city}});
    EXPECT_EQ(fullName(street), QStringLiteral("г.Алма-Ата, Бостандыкский р-н, ул.Абая"));

    // Switching the city to a type with SHORT_POS 1 moves its short name after the name in the
    // descendants' full names.
    sql("update ADR_OBJECT set ADR_OBJTYPE_KLKOD = 'ZZ02' where ID = :ID", {{"ID", city}});
    EXPECT_EQ(fullName(street), QStringLiteral("Алма-Ата р-н, Бостандыкский р-н, ул.Абая"));

    // Parent 0 makes a top-level object that is not under row 1.
    const int other = address("Астана", 0, "ZZ01");
    EXPECT_EQ(fullName(other), QStringLiteral("г.Астана"));
    sql("update ADR_OBJECT set PARENT_ID = :P where ID = :ID", {{"P", other}, {"ID", district}});
    EXPECT_EQ(fullName(street), QStringLiteral("г.Астана, Бостандыкский р-н, ул.Абая"));

    // Editing a type's short name also rewrites the full names of the objects that use it.
    sql("update ADR_OBJTYPE set SHORTNAME = 'гор.' where KLKOD = 'ZZ01'");
    EXPECT_EQ(fullName(street), QStringLiteral("гор.Астана, Бостандыкский р-н, ул.Абая"));

    // top level: parent null is stored as 0; the root keeps an empty name
    const int top = num("insert into ADR_OBJECT (PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD) values (null, 'Верх', 'ZZ01') returning ID");
    // A null parent is stored as 0.
    EXPECT_EQ(num("select PARENT_ID from ADR_OBJECT where ID = :ID", {{"ID", top}}), 0);
    EXPECT_EQ(fullName(top), QStringLiteral("гор.Верх"));
    EXPECT_EQ(fullName(1), QString());

    // Putting Астана under the street, which already sits under Астана, would close a loop, so the
    // server raises an exception.
    const fb::Error cycle = serverError([&] {
        sql("update ADR_OBJECT set PARENT_ID = :P where ID = :ID", {{"P", street}, {"ID", other}});
    });
    EXPECT_TRUE(cycle.hasCode(fb::codes::ExceptionRaised)) << cycle.message().toStdString();

    // a long chain is cut at 252 characters
    int parent = 1;
    for (int i = 0; i < 8; ++i)
        parent = address(QString(40, QChar(0x0416)), parent, "ZZ03");
    EXPECT_EQ(fullName(parent).size(), 252);
}

TEST_F(Schema, InsertStampsOriginAndTimesUpdateKeepsOriginAndCreation)
{
    // The row gets the server's own number 2 and an update time, though neither is given.
    const int cn = num("insert into ZU_CN (TEXTNAME) values ('x') returning ID");
    EXPECT_EQ(num("select DB_ID from ZU_CN where ID = :ID", {{"ID", cn}}), 2);
    EXPECT_FALSE(sql("select UPD from ZU_CN where ID = :ID", {{"ID", cn}}).isNull());

    // a loaded row keeps the values it brings
    const int a = num("insert into ADR_OBJECT (PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD, DB_ID, CRT, UPD) "
                      "values (1, 'Старый', '0601', 9, timestamp '2001-01-01 10:00', timestamp '2001-01-02 10:00') returning ID");
    EXPECT_EQ(num("select DB_ID from ADR_OBJECT where ID = :ID", {{"ID", a}}), 9);
    EXPECT_EQ(sql("select UPD from ADR_OBJECT where ID = :ID", {{"ID", a}}).toDateTime(),
              QDateTime(QDate(2001, 1, 2), QTime(10, 0)));

    // Without those values, a new address gets DB_ID 2 and a creation time from the server.
    const int b = address("Новый");
    EXPECT_EQ(num("select DB_ID from ADR_OBJECT where ID = :ID", {{"ID", b}}), 2);
    EXPECT_FALSE(sql("select CRT from ADR_OBJECT where ID = :ID", {{"ID", b}}).isNull());

    // The update tries to change the origin and the creation time. Both keep their first values,
    // while UPD is renewed to a time later than 2020-01-01.
    sql("update ADR_OBJECT set TEXTNAME = 'Изменен', DB_ID = 5, CRT = timestamp '2020-01-01 00:00' where ID = :ID", {{"ID", a}});
    EXPECT_EQ(num("select DB_ID from ADR_OBJECT where ID = :ID", {{"ID", a}}), 9);
    EXPECT_EQ(sql("select CRT from ADR_OBJECT where ID = :ID", {{"ID", a}}).toDateTime(),
              QDateTime(QDate(2001, 1, 1), QTime(10, 0)));
    EXPECT_GT(sql("select UPD from ADR_OBJECT where ID = :ID", {{"ID", a}}).toDateTime(),
              QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
}

TEST_F(Schema, DeletionIsRecordedWithOwnNumber)
{
    const int cn = num("insert into ZU_CN (TEXTNAME) values ('x') returning ID");
    sql("delete from ZU_CN where ID = :ID", {{"ID", cn}});
    // The deletion log records the table, the key, this database's number 2 and a time.
    EXPECT_EQ(num("select count(*) from DEL_ROWS where TABLE_NAME = 'ZU_CN' and ROW_VALUE = :ID and DB_ID = 2 "
                  "and UPD is not null", {{"ID", cn}}), 1);
}

TEST_F(Schema, NewPlotGetsOneWholePlotPart)
{
    // The third argument is the plot's area. The single part that is made is the whole-plot type 1
    // and carries that same area and the stamp 2.
    const int z = plot(kv(raion()), "123", 2500);
    EXPECT_EQ(num("select count(*) from ZU_PART where CAD_ZU_ID = :Z", {{"Z", z}}), 1);
    EXPECT_EQ(num("select count(*) from ZU_PART where CAD_ZU_ID = :Z and ZU_PART_TYPE_ID = 1 and SQUARE = 2500 "
                  "and DB_ID = 2", {{"Z", z}}), 1);
}

// All cases run in order against the same plot, subject and holding, so accepted ones stay in
// place; for example SQ_POSTR is 2500 after the fourth case.
TEST_F(Schema, ImpossibleValuesAreRefusedWhateverWritesThem)
{
    const int r = raion();
    const int z = plot(kv(r), "123", 2500);
    const int subj = subject();
    const int po = holding(z, subj, r);
    // Any land subtype code will do, since only the area is under test.
    const QString ug = str("select first 1 KLKOD from UG_PODVID");
    struct Case {
        const char* what;
        QString sql;
        bool stored;
    };
    const Case cases[] = {
        {"negative plot area", QStringLiteral("update CAD_ZU set SQUARE = -500 where ID = %1").arg(z), false},
        {"negative built-up area", QStringLiteral("update CAD_ZU set SQ_POSTR = -7 where ID = %1").arg(z), false},
        {"built-up area above the plot's", QStringLiteral("update CAD_ZU set SQ_POSTR = 2501 where ID = %1").arg(z), false},
        {"built-up area equal to the plot's", QStringLiteral("update CAD_ZU set SQ_POSTR = 2500 where ID = %1").arg(z), true},
        {"negative value", QStringLiteral("update CAD_ZU set OCENKA = -1 where ID = %1").arg(z), false},
        {"negative part", QStringLiteral("insert into ZU_PART (CAD_ZU_ID, ZU_PART_TYPE_ID, SQUARE) values (%1, 2, -1)").arg(z), false},
        {"negative land type", QStringLiteral("insert into ZU_UG (CAD_ZU_ID, UG_PODVID_KLKOD, SQUARE) values (%1, '%2', -100)").arg(z).arg(ug), false},
        {"zero land type", QStringLiteral("insert into ZU_UG (CAD_ZU_ID, UG_PODVID_KLKOD, SQUARE) values (%1, '%2', 0)").arg(z).arg(ug), true},
        {"birth date in 2099", QStringLiteral("update SUBJECT set DATARR = date '2099-01-01' where ID = %1").arg(subj), false},
        {"birth date today", QStringLiteral("update SUBJECT set DATARR = current_date where ID = %1").arg(subj), true},
        {"term on private ownership", QStringLiteral("update PO set PR_PODVID_KLKOD = '01002001001001', SROK = 5 where ID = %1").arg(po), false},
        {"rent on private ownership", QStringLiteral("update PO set PR_PODVID_KLKOD = '01002001001001', AR_STAV = 900 where ID = %1").arg(po), false},
        {"term and rent on a lease", QStringLiteral("update PO set PR_PODVID_KLKOD = '02002001001001', SROK = 5, AR_STAV = 900 where ID = %1").arg(po), true},
        {"negative term", QStringLiteral("update PO set SROK = -1 where ID = %1").arg(po), false},
        {"negative rent", QStringLiteral("update PO set AR_STAV = -1 where ID = %1").arg(po), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case counts as stored unless the server refuses it; any other exception ends the test.
        bool stored = true;
        try {
            sql(c.sql);
        } catch (const fb::ServerError&) {
            stored = false;
        }
        EXPECT_EQ(stored, c.stored);
    }
}

// The plot's deletion takes its part, land type, encumbrance link, former number and holding. All
// six tables then show up in DEL_ROWS.
TEST_F(Schema, DeletingAPlotTakesItsOwnRowsAndRecordsTheirDeletion)
{
    const int r = raion();
    const int z = plot(kv(r));
    const int s = subject();
    const int po = holding(z, s, r);
    // A plot gains a row in each child table here, so each one can be checked for deletion.
    sql("insert into ZU_UG (CAD_ZU_ID, UG_PODVID_KLKOD, SQUARE) values (:Z, (select first 1 KLKOD from UG_PODVID), 10)", {{"Z", z}});
    const int ob = num("insert into OBREM (TEXTNAME) values ('Сервитут') returning ID");
    sql("insert into ZU_OBREM (CAD_ZU_ID, OBREM_ID) values (:Z, :O)", {{"Z", z}, {"O", ob}});
    sql("insert into CAD_ZU_PREDCN (CAD_ZU_ID, PRED_CN) values (:Z, '02-001-001-001 ')", {{"Z", z}});

    sql("delete from CAD_ZU where ID = :Z", {{"Z", z}});
    for (const char* t : {"ZU_PART", "ZU_UG", "ZU_OBREM", "CAD_ZU_PREDCN"})
        EXPECT_EQ(num(QStringLiteral("select count(*) from %1 where CAD_ZU_ID = :Z").arg(QString::fromLatin1(t)), {{"Z", z}}), 0) << t;
    EXPECT_EQ(num("select count(*) from PO where ID = :ID", {{"ID", po}}), 0);
    EXPECT_EQ(num("select count(*) from SUBJECT where ID = :ID", {{"ID", s}}), 1) << "the holder stays";
    EXPECT_EQ(num("select count(*) from OBREM where ID = :ID", {{"ID", ob}}), 1) << "the book stays";
    EXPECT_EQ(num("select count(distinct TABLE_NAME) from DEL_ROWS where TABLE_NAME in "
                  "('CAD_ZU', 'ZU_PART', 'ZU_UG', 'ZU_OBREM', 'CAD_ZU_PREDCN', 'PO')"), 6);
}

// Every case runs against the same rows; each delete is refused, so later cases still find their
// rows referenced.
TEST_F(Schema, RowsThatOthersReferToRefuseDeletion)
{
    const int r = raion();
    const int k = kv(r);
    const int z = plot(k);
    const int s = subject();
    const int po = holding(z, s, r);
    const int ob = num("insert into OBREM (TEXTNAME) values ('Сервитут') returning ID");
    sql("insert into ZU_OBREM (CAD_ZU_ID, OBREM_ID) values (:Z, :O)", {{"Z", z}, {"O", ob}});
    const int ust = num("select DOC_UST_ID from PO where ID = :ID", {{"ID", po}});
    const int ud = num("select DOC_UD_ID from PO where ID = :ID", {{"ID", po}});
    const int cn = num("select ZU_CN_ID from CAD_ZU where ID = :ID", {{"ID", z}});
    // The type of the holding's establishing document, which DOC_UST refers to.
    const int ustType = num("select DOC_UST_TYPE_ID from DOC_UST where ID = :ID", {{"ID", ust}});

    const struct {
        const char* table;
        int id;
    } refused[] = {{"CAD_RAION", r}, {"CAD_KV", k}, {"SUBJECT", s}, {"DOC_UST", ust}, {"DOC_UD", ud},
                   {"ZU_CN", cn}, {"OBREM", ob}, {"DOC_UST_TYPE", ustType}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.table);
        const QString t = QString::fromLatin1(c.table);
        const fb::Error e = serverError([&] { sql(QStringLiteral("delete from %1 where ID = :ID").arg(t), {{"ID", c.id}}); });
        // A foreign-key refusal leaves the row in place and writes nothing for that table to
        // DEL_ROWS.
        EXPECT_TRUE(e.hasCode(fb::codes::ForeignKey)) << e.message().toStdString();
        EXPECT_EQ(num(QStringLiteral("select count(*) from %1 where ID = :ID").arg(t), {{"ID", c.id}}), 1);
        EXPECT_EQ(num("select count(*) from DEL_ROWS where TABLE_NAME = :T", {{"T", t}}), 0) << "nothing recorded";
    }
}

// Identity documents go with their subject, but the issuing body they name stays.
TEST_F(Schema, DeletingASubjectTakesItsIdentityDocuments)
{
    const int s = subject();
    const int org = num("insert into UDDOC_ORG (TEXTNAME) values ('МЮ РК') returning ID");
    sql("insert into UDDOC (SUBJECT_ID, UDDOC_TYPE_ID, UDDOC_ORG_ID, NOMER, DATAV) "
        "values (:S, (select first 1 ID from UDDOC_TYPE), :O, '1', current_date)", {{"S", s}, {"O", org}});
    sql("delete from SUBJECT where ID = :S", {{"S", s}});
    EXPECT_EQ(num("select count(*) from UDDOC where SUBJECT_ID = :S", {{"S", s}}), 0);
    EXPECT_EQ(num("select count(*) from UDDOC_ORG where ID = :O", {{"O", org}}), 1);
}

// The root row 1, an object with children and an object a subject refers to each refuse deletion.
// The server's message must contain the matching words, while an object nothing uses can be
// deleted.
TEST_F(Schema, AddressObjectsThatAreRootParentOrInUseAreKept)
{
    const int parent = address("Родитель");
    address("Ребенок", parent);
    const int used = address("Занят");
    const int s = subject();
    sql("update SUBJECT set ADR_OBJECT_ID = :A where ID = :S", {{"A", used}, {"S", s}});

    const struct {
        int id;
        const char* words;
    } cases[] = {{1, "Корневой"}, {parent, "входят другие"}, {used, "ссылаются"}};
    for (const auto& c : cases) {
        const fb::Error e = serverError([&] { sql("delete from ADR_OBJECT where ID = :ID", {{"ID", c.id}}); });
        EXPECT_TRUE(e.hasCode(fb::codes::ExceptionRaised)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.words))) << e.message().toStdString();
        EXPECT_EQ(num("select count(*) from ADR_OBJECT where ID = :ID", {{"ID", c.id}}), 1);
    }
    const int free = address("Свободен");
    sql("delete from ADR_OBJECT where ID = :ID", {{"ID", free}});
    EXPECT_EQ(num("select count(*) from ADR_OBJECT where ID = :ID", {{"ID", free}}), 0);
}

TEST_F(Schema, TextProceduresAndViews)
{
    const int r = raion();
    const int z = plot(kv(r));
    const int s = subject();
    const int po = holding(z, s, r);
    // Runs the procedure both as an executed procedure and as a selectable one, requires the first
    // outputs to match, and returns the executed result.
    const auto both = [&](const QString& proc, const QVariant& arg) {
        fb::Statement ex(att, *tr, QStringLiteral("execute procedure %1 :A").arg(proc));
        ex.set(QStringLiteral("A"), arg);
        ex.execute();
        const QString executed = ex.toString(0);
        const QString selected = str(QStringLiteral("select * from %1(:A)").arg(proc), {{"A", arg}});
        EXPECT_EQ(executed, selected) << proc.toStdString();
        return executed;
    };

    // A plot with no encumbrances gives empty text.
    EXPECT_EQ(both("TEXT_OF_OBREM", z), QString());
    for (const char* name : {"Сервитут", "Охранная зона"}) {
        const int ob = num("insert into OBREM (TEXTNAME) values (:T) returning ID", {{"T", QString::fromUtf8(name)}});
        sql("insert into ZU_OBREM (CAD_ZU_ID, OBREM_ID) values (:Z, :O)", {{"Z", z}, {"O", ob}});
    }
    // The names are joined with "; " in the order they were inserted.
    EXPECT_EQ(both("TEXT_OF_OBREM", z), QStringLiteral("Сервитут; Охранная зона"));

    EXPECT_EQ(both("TEXT_OF_PREDCN", z), QString());
    sql("insert into CAD_ZU_PREDCN (CAD_ZU_ID, PRED_CN) values (:Z, '02-001-001-001 ')", {{"Z", z}});
    sql("insert into CAD_ZU_PREDCN (CAD_ZU_ID, PRED_CN) values (:Z, '02-001-001-0002')", {{"Z", z}});
    // The text drops the trailing space that a three-digit former number carries.
    EXPECT_EQ(both("TEXT_OF_PREDCN", z), QStringLiteral("02-001-001-001; 02-001-001-0002"));

    const int type = num("insert into UDDOC_TYPE (SHORTNAME, TEXTNAME) values ('УЛ', 'Удостоверение личности') returning ID");
    const int org = num("insert into UDDOC_ORG (TEXTNAME) values ('МЮ РК') returning ID");
    sql("insert into UDDOC (SUBJECT_ID, UDDOC_TYPE_ID, UDDOC_ORG_ID, NOMER, DATAV) "
        "values (:S, :T, :O, '012345678', date '2005-02-01')", {{"S", s}, {"T", type}, {"O", org}});
    // Each document reads as "<type name> № <number> от dd.MM.yyyy, <issuer>", and several are
    // joined with "; ".
    EXPECT_EQ(both("TEXT_OF_UDDOC", s), QStringLiteral("Удостоверение личности № 012345678 от 01.02.2005, МЮ РК"));
    sql("insert into UDDOC (SUBJECT_ID, UDDOC_TYPE_ID, UDDOC_ORG_ID, NOMER, DATAV) "
        "values (:S, :T, :O, '1', date '2010-02-01')", {{"S", s}, {"T", type}, {"O", org}});
    EXPECT_EQ(both("TEXT_OF_UDDOC", s), QStringLiteral("Удостоверение личности № 012345678 от 01.02.2005, МЮ РК; "
                                                       "Удостоверение личности № 1 от 01.02.2010, МЮ РК"));

    // The text for the plot's category code contains both the subcategory's name and its main
    // category's name; an unknown code gives empty text.
    const QString kz = str("select KZ_SUB_KLKOD from CAD_ZU where ID = :Z", {{"Z", z}});
    const QString kzText = both("GET_KZ_TEXT", kz);
    EXPECT_TRUE(kzText.contains(str("select TEXTNAME from KZ_SUB where KLKOD = :K", {{"K", kz}}))) << kzText.toStdString();
    EXPECT_TRUE(kzText.contains(str("select m.TEXTNAME from KZ_SUB s join KZ_MAIN m on m.KLKOD = s.KZ_MAIN_KLKOD "
                                    "where s.KLKOD = :K", {{"K", kz}}))) << kzText.toStdString();
    EXPECT_EQ(both("GET_KZ_TEXT", QStringLiteral("99999")), QString());

    // For a person the full name is the surname, given name and patronymic joined with spaces.
    EXPECT_EQ(str("select FULL_NAME from SUB_NAME where SUB_ID = :S", {{"S", s}}), QStringLiteral("Иванов Иван Иванович"));
    const int orgForm = num("select first 1 ID from SUB_OPF where FIZ = 0 order by ID");
    const int firm = subject("Береке", orgForm);
    // For a company with an empty given name and no patronymic, the full name becomes the short
    // legal-form name, a space, then the name.
    sql("update SUBJECT set IM = '', OTCH = null where ID = :S", {{"S", firm}});
    EXPECT_EQ(str("select FULL_NAME from SUB_NAME where SUB_ID = :S", {{"S", firm}}),
              str("select SHORTNAME from SUB_OPF where ID = :O", {{"O", orgForm}}).trimmed() + QStringLiteral(" Береке"));

    const int ust = num("select DOC_UST_ID from PO where ID = :ID", {{"ID", po}});
    const int ud = num("select DOC_UD_ID from PO where ID = :ID", {{"ID", po}});
    // The documents here are the ones the holding helper made for this holding, with these
    // numbers, dates and issuers.
    EXPECT_EQ(str("select DOC from V_DOC_UST where ID = :ID", {{"ID", ust}}), QStringLiteral("Акт № 15 от 01.02.2005, Акимат"));
    EXPECT_EQ(str("select DOC from V_DOC_UD where ID = :ID", {{"ID", ud}}), QStringLiteral("Гос.акт № 77 от 04.03.2006, ЗемКом"));
}

TEST_F(Schema, CaseBlindCyrillicSearch)
{
    const int a = address("Алматы");
    address("Астана");
    // The pattern is upper-cased on the client, while the server upper-cases the name under the
    // Cyrillic collation; TEXTNAME_U, stored already upper-cased, matches the same row.
    const QString pattern = QStringLiteral("%") + QStringLiteral("алма").toUpper() + QStringLiteral("%");
    EXPECT_EQ(num("select count(*) from ADR_OBJECT where upper(TEXTNAME collate pxw_cyrl) like :P", {{"P", pattern}}), 1);
    EXPECT_EQ(num("select ID from ADR_OBJECT where upper(TEXTNAME collate pxw_cyrl) like :P", {{"P", pattern}}), a);
    EXPECT_EQ(num("select ID from ADR_OBJECT where TEXTNAME_U like :P", {{"P", pattern}}), a);
}

TEST_F(Schema, ReplicationRulesNameEveryReplicatedTableWithItsTriggers)
{
    // The 20 replication rules, one per replicated table.
    EXPECT_EQ(num("select count(*) from REPL_TABLES"), 20);
    // every rule's table has both load-switched triggers, and every column
    // to translate exists in its table
    fb::Statement st(att, *tr, QStringLiteral("select TABLE_NAME, FIELDS_TO_TRANSLATE, TABLES_TO_TRANSLATE from REPL_TABLES order by TABLE_ORDER"));
    st.open();
    while (st.fetch()) {
        const QString t = st.toString(0).trimmed();
        SCOPED_TRACE(t.toStdString());
        // before insert, before update, before delete; active, on this table
        for (const auto& [suffix, type] : {std::pair{"_BI", 1}, std::pair{"_BU_CHK_DB", 3}, std::pair{"_BD", 5}})
            EXPECT_EQ(runSql(att, *tr, "select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = :N "
                                       "and RDB$RELATION_NAME = :T and RDB$TRIGGER_TYPE = :TYPE "
                                       "and coalesce(RDB$TRIGGER_INACTIVE, 0) = 0",
                             {{"N", t + QString::fromLatin1(suffix)}, {"T", t}, {"TYPE", type}}).toInt(), 1) << suffix;
        // a creation stamp is set on insert and kept on update wherever the table has one
        const bool crt = runSql(att, *tr, "select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :T "
                                          "and RDB$FIELD_NAME = 'CRT'", {{"T", t}}).toInt() > 0;
        for (const char* suffix : {"_BI", "_BU_CHK_DB"})
            EXPECT_EQ(runSql(att, *tr, "select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = :N "
                                       "and RDB$TRIGGER_SOURCE containing 'new.CRT'",
                             {{"N", t + QString::fromLatin1(suffix)}}).toInt(), crt ? 1 : 0) << suffix;
        // Both columns hold comma-separated lists that pair up by position, so they must be the
        // same length.
        const QStringList fields = st.toString(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        const QStringList tables = st.toString(2).split(QLatin1Char(','), Qt::SkipEmptyParts);
        EXPECT_EQ(fields.size(), tables.size());
        for (const QString& f : fields)
            EXPECT_EQ(runSql(att, *tr, "select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :T and RDB$FIELD_NAME = :F",
                             {{"T", t}, {"F", f.trimmed()}}).toInt(), 1) << f.toStdString();
    }
    st.close();
    // no table outside the rules is stamped, and the reference tables are keyed
    EXPECT_EQ(num("select count(*) from RDB$TRIGGERS where trim(RDB$TRIGGER_NAME) like '%\\_BU\\_CHK\\_DB' escape '\\'"), 20);
    EXPECT_EQ(num("select count(*) from RDB$TRIGGERS where trim(RDB$TRIGGER_NAME) like '%\\_BD' escape '\\' "
                  "and RDB$TRIGGER_SOURCE containing 'DEL_ROWS'"), 20);
    // (the region row 1 is inserted with its key by the scripts: its
    // generator must have been raised then)
    const std::pair<const char*, const char*> keyed[] = {
        {"CAD_OBL", "insert into CAD_OBL (CADNUM) values ('77') returning ID"},
        {"ZU_PART_TYPE", "insert into ZU_PART_TYPE (TEXTNAME) values ('k') returning ID"},
        {"SUB_OPF", "insert into SUB_OPF (SHORTNAME, TEXTNAME, FIZ, GOS) values ('k', 'k', 0, 0) returning ID"},
        {"UDDOC_TYPE", "insert into UDDOC_TYPE (SHORTNAME, TEXTNAME) values ('k', 'k') returning ID"},
    };
    // On each of these tables a generated key must come right after the highest stored one.
    for (const auto& [table, insert] : keyed) {
        SCOPED_TRACE(table);
        const int before = num(QStringLiteral("select max(ID) from %1").arg(QString::fromLatin1(table)));
        EXPECT_EQ(num(QString::fromLatin1(insert)), before + 1);
    }
}

// A district database with own number 7.
class DistrictSeven : public SqlTest {
protected:
    DistrictSeven() : SqlTest(TestDatabase::District, 7) {}
};

TEST_F(DistrictSeven, ParamsAndOwnNumber)
{
    // A district is not the main database, has no replication path, and has a replication date in
    // dd.MM.yyyy form; its rows are stamped 7.
    EXPECT_EQ(num("select RESLT from MY_DB_NUM"), 7);
    EXPECT_EQ(str("select PAR_VALUE from PARAMS where PAR_NAME = 'IS_MAIN'"), QStringLiteral("0"));
    EXPECT_EQ(str("select PAR_VALUE from PARAMS where PAR_NAME = 'REPL_PATH'"), QString());
    EXPECT_TRUE(QDate::fromString(str("select PAR_VALUE from PARAMS where PAR_NAME = 'REPL_DATE'"),
                                  QStringLiteral("dd.MM.yyyy")).isValid());
    const int cn = num("insert into ZU_CN (TEXTNAME) values ('x') returning ID");
    EXPECT_EQ(num("select DB_ID from ZU_CN where ID = :ID", {{"ID", cn}}), 7);
}

class MainDatabase : public SqlTest {
protected:
    // The main database, whose own number is 1.
    MainDatabase() : SqlTest(TestDatabase::Main) {}
};

TEST_F(MainDatabase, ParamsAndOwnNumber)
{
    EXPECT_EQ(num("select RESLT from MY_DB_NUM"), 1);
    EXPECT_EQ(str("select PAR_VALUE from PARAMS where PAR_NAME = 'IS_MAIN'"), QStringLiteral("1"));
    const int cn = num("insert into ZU_CN (TEXTNAME) values ('x') returning ID");
    EXPECT_EQ(num("select DB_ID from ZU_CN where ID = :ID", {{"ID", cn}}), 1);
    // The main database holds the root address row 1.
    EXPECT_EQ(num("select count(*) from ADR_OBJECT where ID = 1"), 1);
}

} // namespace
