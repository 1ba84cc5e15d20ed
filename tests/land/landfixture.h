/*
 * Test fixture for land register GUI tests on a fresh district database. SetUp runs the base
 * fixture's setup, then registers the land and address registers. seedPlotBooks fills the
 * reference tables (three districts, one quarter, a town with one street, one purpose, one
 * encumbrance) and keeps their ids in members. addPlot builds plots from those ids, so
 * seedPlotBooks must run first. text and openRegister are helpers: one reads a single value from
 * the database, the other opens a register and returns its new child window.
 */
#pragma once

#include "framework/catalogue.h"
#include "framework/dbedits.h"
#include "framework/dialog.h"
#include "framework/guifixture.h"
#include "land/cadkv.h"
#include "land/cadraion.h"
#include "land/registers.h"

#include "address/registers.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QTableView>
#include <QToolButton>

class LandFixture : public GuiFixture {
protected:
    explicit LandFixture(TestDatabase::Kind kind = TestDatabase::District) : GuiFixture(kind) {}
    void SetUp() override
    {
        // The base setup runs first so the database connection and the host frame exist before the
        // registers are added.
        GuiFixture::SetUp();
        registerLandRegisters();
        registerAddressRegisters();
    }
    QString text(const QString& sql)
    {
        fb::Transaction t(dm->DBConn());
        fb::Statement st(dm->DBConn(), t, sql);
        st.open();
        const QString v = st.fetch() ? st.toString(0) : QStringLiteral("<none>");
        st.close();
        t.commit();
        return v;
    }
    // A district with one quarter, a town with a street, a purpose, an
    // encumbrance; ids in the members below.
    void seedPlotBooks()
    {
        // Districts go in first because the quarter below refers to district '001' by its id.
        seedRaions();
        // PARENT_ID 1 hangs the town under the address object with id 1, which this insert expects
        // to exist.
        exec({QStringLiteral("insert into CAD_KV (CAD_RAION_ID, CADNUM) values (%1, '021')").arg(raionId(QStringLiteral("001"))),
              QStringLiteral("insert into ADR_OBJECT (PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD) values (1, 'Актобе', '0202')"),
              QStringLiteral("insert into ZU_CN (TEXTNAME) values ('Для индивидуального жилищного строительства')"),
              QStringLiteral("insert into OBREM (TEXTNAME) values ('Сервитут проезда')")});
        // Ids are looked up by the text just inserted, which is unique on a fresh database.
        kvId = scalar(QStringLiteral("select id from cad_kv where cadnum = '021'"));
        townId = scalar(QStringLiteral("select id from adr_object where textname = 'Актобе'"));
        // The street can only be inserted once the town's id is known, since the town is its
        // parent.
        exec({QStringLiteral("insert into ADR_OBJECT (PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD) values (%1, 'Абая', '0601')").arg(townId)});
        streetId = scalar(QStringLiteral("select id from adr_object where textname = 'Абая'"));
        // These two selects have no filter, so they rely on ZU_CN and OBREM holding only the row
        // just added.
        cnId = scalar(QStringLiteral("select id from zu_cn"));
        obremId = scalar(QStringLiteral("select id from obrem"));
        // The quarter's full number comes from the view and is trimmed of surrounding spaces, so
        // tests can compare it to built strings.
        kvFull = text(QStringLiteral("select full_cad_num from vcad_kv_nom where id = %1").arg(kvId)).trimmed();
    }
    // A plot in the quarter; its id.
    int addPlot(const QString& cadnum, int square, const QString& ocenka = QStringLiteral("null"),
                const QString& kz = QStringLiteral("02003"))
    {
        // cadnum and kz are quoted, but ocenka is spliced in bare. The default "null" therefore
        // becomes SQL NULL, and a number stays numeric. Requires kvId, streetId and cnId from
        // seedPlotBooks.
        exec({QStringLiteral("insert into CAD_ZU (CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, SQ_POSTR, KZ_SUB_KLKOD, ZU_CN_ID, OCENKA) "
                             "values (%1, '%2', %3, %4, 0, '%5', %6, %7)")
                  .arg(kvId).arg(cadnum).arg(streetId).arg(square).arg(kz).arg(cnId).arg(ocenka)});
        // Takes the largest id as the new row's, which holds while ids grow with each insert.
        return scalar(QStringLiteral("select max(id) from cad_zu"));
    }
    // Zero until seedPlotBooks fills them.
    int kvId = 0, townId = 0, streetId = 0, cnId = 0, obremId = 0;
    QString kvFull;
    void seedRaions()
    {
        exec({QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('001', 'Алгинский')"),
              QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('002', 'Байганинский')"),
              QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('003', 'Иргизский')")});
    }
    int raionId(const QString& cadnum)
    {
        return scalar(QStringLiteral("select id from cad_raion where cadnum = '%1'").arg(cadnum));
    }
    template <class T>
    T* openRegister(RegisterId number)
    {
        // Counts the frame's sub-windows before and after opening and expects exactly one more.
        // The newest one, last in the list, is cast to T. The result is nullptr when there is no
        // window or it holds another kind of widget. EXPECT_EQ does not stop the test.
        const int before = int(host.area.subWindowList().size());
        registers::OpenRegister(number);
        const auto subs = host.area.subWindowList();
        EXPECT_EQ(int(subs.size()), before + 1);
        return subs.isEmpty() ? nullptr : qobject_cast<T*>(subs.last()->widget());
    }
};
