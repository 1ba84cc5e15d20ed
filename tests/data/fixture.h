// A fresh district database with an attachment and a read-committed
// transaction, and the districts/quarters datasets declared as the registers
// declare them.
#pragma once

#include "data/dataset.h"
#include "fb/fb.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <memory>

// Each test gets its own TestDatabase, an attachment to it and one transaction shared by both
// datasets; raion and kv stay undeclared until a test calls declareRaion or declareKv.
class DatasetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        att.connect(db.params());
        // The transaction is made on the attachment, so it can only follow connect.
        tr = std::make_unique<fb::Transaction>(att, fb::TransactionOptions::readCommitted());
    }
    // Undoes SetUp in reverse: the datasets are released while the transaction still exists, then
    // anything not committed with commitRetaining is rolled back, and the attachment is closed
    // last.
    void TearDown() override
    {
        raion.release();
        kv.release();
        tr->rollbackQuietly();
        tr.reset();
        att.close();
    }

    void declareRaion()
    {
        raion.setDatabase(&att, tr.get());
        // The five statements are select, insert, update, delete and a one-row reread by :ID;
        // :OLD_ID binds the key the row had before the change.
        raion.setSql({QStringLiteral("select ID, CAD_OBL_ID, CADNUM, TEXTNAME from CAD_RAION order by id"),
                      QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values (:CADNUM, :TEXTNAME)"),
                      QStringLiteral("update CAD_RAION set CADNUM = :CADNUM, TEXTNAME = :TEXTNAME where ID = :OLD_ID"),
                      QStringLiteral("delete from CAD_RAION where ID = :OLD_ID"),
                      QStringLiteral("select ID, CAD_OBL_ID, CADNUM, TEXTNAME from CAD_RAION where ID = :ID")});
        raion.setKey(QStringLiteral("ID"), QStringLiteral("GEN_CAD_RAION_ID"), data::KeyDraw::OnPost);
        // The third argument marks the field required; the label is the name used in error
        // messages. CAD_OBL_ID has no definition here yet is still read by name in the tests.
        raion.addField(data::FieldDef::data(QStringLiteral("ID"), QStringLiteral("Код"), true));
        raion.addField(data::FieldDef::data(QStringLiteral("CADNUM"), QStringLiteral("Кадастровый номер"), true));
        raion.addField(data::FieldDef::data(QStringLiteral("TEXTNAME"), QStringLiteral("Наименование"), true));
    }
    void declareKv()
    {
        kv.setDatabase(&att, tr.get());
        // The select filters on :ID, which a test sets either with setParam or through setMaster.
        kv.setSql({QStringLiteral("select ID, CAD_RAION_ID, CADNUM from CAD_KV where CAD_RAION_ID = :ID order by id"),
                   QStringLiteral("insert into CAD_KV (CAD_RAION_ID, CADNUM) values (:CAD_RAION_ID, :CADNUM)"),
                   QStringLiteral("update CAD_KV set CAD_RAION_ID = :CAD_RAION_ID, CADNUM = :CADNUM where ID = :OLD_ID"),
                   QStringLiteral("delete from CAD_KV where ID = :OLD_ID"),
                   QStringLiteral("Select ID, CAD_RAION_ID, CADNUM from CAD_KV where ID = :ID")});
        kv.setKey(QStringLiteral("ID"), QStringLiteral("GEN_CAD_KV_ID"), data::KeyDraw::OnPost);
        kv.addField(data::FieldDef::data(QStringLiteral("CAD_RAION_ID"), QStringLiteral("Район"), true));
        kv.addField(data::FieldDef::data(QStringLiteral("CADNUM"), QStringLiteral("Кадастровый номер"), true));
    }

    // Rows of a table as the server holds them, counted in a separate transaction.
    int countRows(const QString& table, const QString& where = {})
    {
        fb::Transaction t(att);
        fb::Statement st(att, t, QStringLiteral("select count(*) from ") + table + where);
        st.open();
        st.fetch();
        // Reads the single count column as an integer; the transaction commits before the count is
        // returned.
        const int n = st.toInt(0);
        st.close();
        t.commit();
        return n;
    }

    void addRaion(const QString& num, const QString& name)
    {
        // After post the cursor stays on the new row, which the tests read straight away.
        raion.insert();
        raion.setFieldValue(QStringLiteral("CADNUM"), num);
        raion.setFieldValue(QStringLiteral("TEXTNAME"), name);
        raion.post();
    }

    // Members are destroyed in reverse order, so the datasets go before the transaction, the
    // transaction before the attachment and the attachment before the database.
    TestDatabase db;
    fb::Attachment att;
    std::unique_ptr<fb::Transaction> tr;
    data::Dataset raion;
    data::Dataset kv;
};
