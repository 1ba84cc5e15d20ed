/*
 * Tests data::Dataset against a live test database through DatasetFixture: inserting, editing,
 * cancelling and deleting rows, required fields, server errors, locate, master-detail links,
 * hooks, and lookup and calculated fields. Each test declares the datasets it needs, opens them
 * and changes rows with insert or edit, setFieldValue and post. The rows the dataset holds are
 * compared with rows the server holds, counted through countRows in a separate transaction after
 * commitRetaining. recNo is a zero-based row index and is -1 when the dataset is empty.
 */
#include "fixture.h"

#include <QSignalSpy>

using data::Dataset;

TEST_F(DatasetFixture, PostInsertsRefreshesWithServerKeyAndDefaults)
{
    declareRaion();
    raion.open();
    EXPECT_TRUE(raion.isEmpty());
    addRaion(QStringLiteral("001"), QStringLiteral("Первый"));
    addRaion(QStringLiteral("002"), QStringLiteral("Второй"));
    ASSERT_EQ(raion.rowCount(), 2);
    // After two posts the cursor rests on the row just added, index 1.
    EXPECT_EQ(raion.recNo(), 1);
    // The key in the list is the key the server stored, and the server default came back.
    const int id = raion.fieldInt(QStringLiteral("ID"));
    EXPECT_GT(id, 0);
    // Neither ID nor CAD_OBL_ID was set by the client, so after post the dataset holds values read
    // back from the server.
    EXPECT_EQ(raion.fieldInt(QStringLiteral("CAD_OBL_ID")), 1);
    EXPECT_EQ(raion.fieldText(QStringLiteral("TEXTNAME")), QStringLiteral("Второй"));
    // countRows runs in its own transaction, so the row is only counted once committed here.
    tr->commitRetaining();
    EXPECT_EQ(countRows(QStringLiteral("CAD_RAION"), QStringLiteral(" where id = %1 and textname = 'Второй'").arg(id)), 1);
    raion.reopen();
    EXPECT_EQ(raion.rowCount(), 2);
    // Reopening rereads the rows ordered by id, so the second row added is again at index 1.
    EXPECT_TRUE(raion.locate(QStringLiteral("ID"), id));
    EXPECT_EQ(raion.recNo(), 1);
}

TEST_F(DatasetFixture, EditUpdatesRowAndOldValues)
{
    declareRaion();
    raion.open();
    addRaion(QStringLiteral("001"), QStringLiteral("Первый"));
    raion.edit();
    raion.setFieldValue(QStringLiteral("TEXTNAME"), QStringLiteral("Переименован"));
    // Until post, oldValue still gives the value the row had before edit.
    EXPECT_EQ(raion.oldValue(QStringLiteral("TEXTNAME")).toString(), QStringLiteral("Первый"));
    raion.post();
    tr->commitRetaining();
    EXPECT_EQ(raion.fieldText(QStringLiteral("TEXTNAME")), QStringLiteral("Переименован"));
    EXPECT_EQ(countRows(QStringLiteral("CAD_RAION"), QStringLiteral(" where textname = 'Переименован'")), 1);
}

TEST_F(DatasetFixture, CancelDiscardsInsertAndEdit)
{
    declareRaion();
    raion.open();
    addRaion(QStringLiteral("001"), QStringLiteral("Первый"));
    raion.insert();
    raion.setFieldValue(QStringLiteral("TEXTNAME"), QStringLiteral("Брошенный"));
    // Cancelling an insert drops the unposted row and returns to Browse; cancelling an edit below
    // restores the old field value.
    raion.cancel();
    EXPECT_EQ(raion.state(), Dataset::State::Browse);
    EXPECT_EQ(raion.rowCount(), 1);
    raion.edit();
    raion.setFieldValue(QStringLiteral("TEXTNAME"), QStringLiteral("Не сохранён"));
    raion.cancel();
    EXPECT_EQ(raion.fieldText(QStringLiteral("TEXTNAME")), QStringLiteral("Первый"));
}

TEST_F(DatasetFixture, RequiredFieldRefusesPostNamingLabel)
{
    declareRaion();
    raion.open();
    const int before = countRows(QStringLiteral("CAD_RAION"));
    raion.insert();
    raion.setFieldValue(QStringLiteral("CADNUM"), QStringLiteral("003"));
    // Blanks alone count as empty, so the required check trims the text first.
    raion.setFieldValue(QStringLiteral("TEXTNAME"), QStringLiteral("   "));
    try {
        raion.post();
        FAIL() << "post accepted an empty required field";
    } catch (const data::Error& e) {
        // The message names the field by its label from declareRaion, not by its column name.
        EXPECT_TRUE(e.message().contains(QStringLiteral("Наименование"))) << e.message().toStdString();
    }
    // A refused post leaves the row being entered in Insert state and out of the row list, and
    // nothing reaches the server.
    EXPECT_EQ(raion.state(), Dataset::State::Insert);
    EXPECT_EQ(raion.rowCount(), 0);
    tr->commitRetaining();
    EXPECT_EQ(countRows(QStringLiteral("CAD_RAION")), before);
}

TEST_F(DatasetFixture, ServerErrorKeepsRowInEditState)
{
    declareKv();
    // The kv select filters on :ID, so a parameter is set before open.
    kv.setParam(QStringLiteral("ID"), 999);
    kv.open();
    kv.insert();
    kv.setFieldValue(QStringLiteral("CAD_RAION_ID"), 999); // no such district: foreign key
    kv.setFieldValue(QStringLiteral("CADNUM"), QStringLiteral("001"));
    // The foreign key failure surfaces as fb::Error from the server, not data::Error, and the row
    // stays in Insert so it can be corrected or cancelled.
    EXPECT_THROW(kv.post(), fb::Error);
    EXPECT_EQ(kv.state(), Dataset::State::Insert);
    EXPECT_EQ(kv.rowCount(), 0);
    kv.cancel();
    tr->rollbackRetaining();
    EXPECT_EQ(countRows(QStringLiteral("CAD_KV")), 0);
}

TEST_F(DatasetFixture, DeleteRemovesRowAndKeepsCursorNearby)
{
    declareRaion();
    raion.open();
    for (int i = 1; i <= 3; ++i)
        addRaion(QStringLiteral("00%1").arg(i), QStringLiteral("Район %1").arg(i));
    tr->commitRetaining();
    // Rows 001, 002 and 003 sit at indexes 0 to 2; removing 002 leaves 001 and 003, and the cursor
    // keeps index 1, which now holds 003.
    raion.moveTo(1);
    const int id = raion.fieldInt(QStringLiteral("ID"));
    raion.remove();
    tr->commitRetaining();
    EXPECT_EQ(raion.rowCount(), 2);
    EXPECT_EQ(raion.recNo(), 1);
    EXPECT_EQ(raion.fieldText(QStringLiteral("CADNUM")), QStringLiteral("003"));
    EXPECT_EQ(countRows(QStringLiteral("CAD_RAION"), QStringLiteral(" where id = %1").arg(id)), 0);
    raion.last();
    // Removing the last row moves the cursor back to the row before it; removing the only
    // remaining row leaves -1.
    raion.remove();
    EXPECT_EQ(raion.recNo(), 0);
    raion.remove();
    EXPECT_TRUE(raion.isEmpty());
    EXPECT_EQ(raion.recNo(), -1);
}

TEST_F(DatasetFixture, LocateByOneOrSeveralColumns)
{
    declareRaion();
    raion.open();
    addRaion(QStringLiteral("001"), QStringLiteral("Альфа"));
    addRaion(QStringLiteral("002"), QStringLiteral("Бета"));
    addRaion(QStringLiteral("003"), QStringLiteral("Бета"));
    raion.first();
    struct Case { QStringList fields; QVariantList values; bool found; int row; };
    // A match on one column gives the first matching row (Бета at 1, not 2); several columns must
    // all match (row 2); a miss leaves the cursor where it was; a null value matches none of the
    // rows, whose IDs are all set.
    const Case cases[] = {
        {{"TEXTNAME"}, {QStringLiteral("Бета")}, true, 1},
        {{"TEXTNAME", "CADNUM"}, {QStringLiteral("Бета"), QStringLiteral("003")}, true, 2},
        {{"CADNUM"}, {QStringLiteral("004")}, false, 2}, // the cursor stays
        {{"ID"}, {QVariant()}, false, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(raion.locate(c.fields, c.values), c.found) << c.fields.join(',').toStdString();
        EXPECT_EQ(raion.recNo(), c.row) << c.fields.join(',').toStdString();
    }
    raion.first();
    const int id = raion.fieldInt(QStringLiteral("ID"));
    raion.last();
    // The search finds row 0 even from the last row, so it does not start at the cursor.
    EXPECT_TRUE(raion.locate(QStringLiteral("ID"), id));
    EXPECT_EQ(raion.recNo(), 0);
}

TEST_F(DatasetFixture, DetailFollowsMasterRow)
{
    declareRaion();
    declareKv();
    raion.open();
    addRaion(QStringLiteral("001"), QStringLiteral("Первый"));
    addRaion(QStringLiteral("002"), QStringLiteral("Второй"));
    // Links kv's :ID parameter to the current raion row's ID, so moving raion reloads kv;
    // onNewRecord fills the foreign key from that row on each insert.
    kv.setMaster(&raion, QStringLiteral("ID"), QStringLiteral("ID"));
    kv.onNewRecord = [this](Dataset& ds) {
        ds.setFieldValue(QStringLiteral("CAD_RAION_ID"), raion.fieldValue(QStringLiteral("ID")));
    };
    raion.first();
    kv.open();
    for (const char* n : {"101", "102"}) {
        kv.insert();
        kv.setFieldValue(QStringLiteral("CADNUM"), QString::fromLatin1(n));
        kv.post();
    }
    raion.last();
    // The second district has no rows yet, so kv is empty after the move.
    EXPECT_EQ(kv.rowCount(), 0);
    kv.insert();
    kv.setFieldValue(QStringLiteral("CADNUM"), QStringLiteral("201"));
    kv.post();
    raion.first();
    ASSERT_EQ(kv.rowCount(), 2);
    EXPECT_EQ(kv.fieldText(QStringLiteral("CADNUM")), QStringLiteral("101"));
    raion.last();
    ASSERT_EQ(kv.rowCount(), 1);
    EXPECT_EQ(kv.fieldText(QStringLiteral("CADNUM")), QStringLiteral("201"));
    // Closing the master also closes the detail.
    raion.close();
    EXPECT_FALSE(kv.isActive());
}

TEST_F(DatasetFixture, HooksRunAndRequireEditState)
{
    declareRaion();
    int scrolls = 0;
    raion.afterScroll = [&](Dataset&) { ++scrolls; };
    raion.beforePost = [](Dataset& ds) {
        ds.setFieldValue(QStringLiteral("TEXTNAME"), ds.fieldText(QStringLiteral("TEXTNAME")).trimmed());
    };
    raion.open();
    // afterScroll already ran once when open placed the cursor.
    EXPECT_EQ(scrolls, 1);
    // Field values can only be set in Insert or Edit state.
    EXPECT_THROW(raion.setFieldValue(QStringLiteral("TEXTNAME"), QStringLiteral("x")), data::Error);
    addRaion(QStringLiteral("001"), QStringLiteral("  С пробелами  "));
    // beforePost trims the name before the row is written, so the trimmed text is what is stored
    // and shown.
    EXPECT_EQ(raion.fieldText(QStringLiteral("TEXTNAME")), QStringLiteral("С пробелами"));
    EXPECT_GE(scrolls, 2);
    raion.insert();
    // Moving while a row is being inserted throws instead of posting or dropping it.
    EXPECT_THROW(raion.next(), data::Error); // no silent move away from a half-entered row
}

TEST_F(DatasetFixture, LookupAndCalculatedFields)
{
    declareRaion();
    raion.open();
    addRaion(QStringLiteral("001"), QStringLiteral("Первый"));
    const int rid = raion.fieldInt(QStringLiteral("ID"));
    declareKv();
    // RAION takes the row's CAD_RAION_ID, finds the raion row whose ID equals it and shows that
    // row's TEXTNAME.
    kv.addField(data::FieldDef::lookup(QStringLiteral("RAION"), QStringLiteral("Район"), &raion,
                                       QStringLiteral("CAD_RAION_ID"), QStringLiteral("ID"), QStringLiteral("TEXTNAME")));
    // FULL is computed per row from the CADNUM display text, for example 007 gives 02-007; neither
    // field is in the SQL.
    kv.addField(data::FieldDef::calculated(QStringLiteral("FULL"), QStringLiteral("Номер"), fb::Type::Varchar,
                                           [](const Dataset& ds, int row) {
                                               return QVariant(QStringLiteral("02-") + ds.displayText(row, ds.fieldIndex(QStringLiteral("CADNUM"))));
                                           }));
    kv.setParam(QStringLiteral("ID"), rid);
    kv.open();
    kv.insert();
    kv.setFieldValue(QStringLiteral("CAD_RAION_ID"), rid);
    kv.setFieldValue(QStringLiteral("CADNUM"), QStringLiteral("007"));
    kv.post();
    EXPECT_EQ(kv.fieldText(QStringLiteral("RAION")), QStringLiteral("Первый"));
    EXPECT_EQ(kv.fieldText(QStringLiteral("FULL")), QStringLiteral("02-007"));
}
