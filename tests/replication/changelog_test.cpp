// The change log across an exchange: each database logs its own changes
// and the rows a load writes as changes of the sending database; the log
// itself never travels.
#include "replfixture.h"

namespace {

// (database, user, operation, changes) of a plot's log entries, oldest first.
QStringList entries(Office& o, const QString& cadnum)
{
    fb::Transaction tr(o.att);
    fb::Statement st(o.att, tr, QStringLiteral(
        "select l.DB_ID, l.USER_NAME, l.OPERATION, l.CHANGES from CHANGE_LOG l "
        "where l.TABLE_NAME = 'CAD_ZU' and l.CAD_ZU_ID = (select ID from CAD_ZU where CADNUM = ?) order by l.ID"));
    st.set(0, cadnum);
    st.open();
    QStringList out;
    while (st.fetch())
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(st.toInt(0))
                   .arg(st.toString(1).trimmed(), st.toString(2).trimmed(),
                        st.toString(3).contains(QStringLiteral("SQUARE")) ? QStringLiteral("SQUARE") : QStringLiteral("-"));
    tr.commit();
    return out;
}

TEST(ChangeLogExchange, LoadedRowsAreChangesOfTheSenderAndTheLogStaysHome)
{
    QTemporaryDir work;
    Office main(TestDatabase::Main, 1, work.path());
    Office d2(TestDatabase::District, 2, work.path());
    Office d3(TestDatabase::District, 3, work.path());
    const QString files = work.path() + "/files";
    QDir().mkpath(files);

    const int r = d2.exec("insert into CAD_RAION (CADNUM, TEXTNAME) values ('021', 'Район') returning ID").toInt();
    const int kv = d2.exec("insert into CAD_KV (CAD_RAION_ID, CADNUM) values (?, '001') returning ID", {r}).toInt();
    const int cn = d2.exec("insert into ZU_CN (TEXTNAME) values ('ИЖС') returning ID").toInt();
    const int plot = d2.exec("insert into CAD_ZU (CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, KZ_SUB_KLKOD, ZU_CN_ID) "
                             "values (?, '0028', 1, 1000, '01021', ?) returning ID",
                             {kv, cn})
                         .toInt();
    d2.exec("update CAD_ZU set SQUARE = 1100 where ID = ?", {plot});

    const QString local = d2.uploadToday(files, QStringLiteral("L2"));
    {
        QTemporaryDir unpacked;
        const QStringList names = repl::unpackZip(local, unpacked.path());
        EXPECT_FALSE(names.isEmpty());
        for (const QString& n : names)
            EXPECT_FALSE(n.contains(QStringLiteral("CHANGE_LOG"), Qt::CaseInsensitive)) << n.toStdString();
    }
    main.dm->Load(local);
    const QString global = main.uploadToday(files, QStringLiteral("G1"));
    d3.dm->Load(global);

    EXPECT_EQ(entries(d2, "0028"), (QStringList{"2 SYSDBA I SQUARE", "2 SYSDBA U SQUARE"}));
    // one entry for the row the load wrote, as the sender's change
    EXPECT_EQ(entries(main, "0028"), (QStringList{"2 SYSDBA I SQUARE"}));
    EXPECT_EQ(entries(d3, "0028"), (QStringList{"1 SYSDBA I SQUARE"}));
    // a change made in the main database after the load is its own
    main.exec("update CAD_ZU set OCENKA = 10 where CADNUM = '0028'");
    EXPECT_EQ(entries(main, "0028").value(1), "1 SYSDBA U -");
}

} // namespace
