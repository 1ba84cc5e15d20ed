// A small set of rights holdings on a fresh database: one plot with one
// part, two subjects, title and certifying documents, a holding that stands
// and one annulled by a second title document.
#pragma once

#include "framework/catalogue.h"
#include "framework/dbedits.h"
#include "framework/guifixture.h"
#include "land/registers.h"

#include <QMdiSubWindow>

// Fixture that seeds rights holdings on a fresh district database and finds the frame's child
// windows.
class HoldingsFixture : public GuiFixture {
protected:
    explicit HoldingsFixture(TestDatabase::Kind kind = TestDatabase::District) : GuiFixture(kind) {}
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The base setup comes first, so the database and frame exist before the land registers
        // are added.
        registerLandRegisters();
    }

    // All ids stay zero until seedHoldings fills them. subjectFree, ustFree and udFree are seeded
    // but left out of every holding, so tests can add one of their own.
    struct Ids {
        int address = 0, raion = 0, plot = 0, part = 0;
        int subjectA = 0, subjectB = 0, subjectFree = 0;
        int ust = 0, ustAnn = 0, ustFree = 0, ud = 0, udFree = 0;
        int holding = 0, annulled = 0;
    };

    Ids seedHoldings()
    {
        Ids i;
        // The address, district and purpose go first, since the quarter and plot refer to them.
        // Their ids are the newest of each table.
        exec({QStringLiteral("insert into ADR_OBJECT (TEXTNAME, FULL_NAME, ADR_OBJTYPE_KLKOD) values ('Актобе', 'г. Актобе', '0101')"),
              QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('001', 'Алгинский')"),
              QStringLiteral("insert into ZU_CN (TEXTNAME) values ('Для ведения личного подсобного хозяйства')")});
        i.address = scalar(QStringLiteral("select max(id) from adr_object"));
        i.raion = scalar(QStringLiteral("select max(id) from cad_raion"));
        const int cn = scalar(QStringLiteral("select max(id) from zu_cn"));
        exec({QStringLiteral("insert into CAD_KV (CAD_RAION_ID, CADNUM) values (%1, '011')").arg(i.raion)});
        const int kv = scalar(QStringLiteral("select max(id) from cad_kv"));
        // The plot is group 001 with area 1500, in quarter 011 of the seeded district.
        exec({QStringLiteral("insert into CAD_ZU (CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, KZ_SUB_KLKOD, ZU_CN_ID) "
                             "values (%1, '001', %2, 1500, '02003', %3)").arg(kv).arg(i.address).arg(cn)});
        i.plot = scalar(QStringLiteral("select max(id) from cad_zu"));
        // The whole part the server gave the plot, named.
        exec({QStringLiteral("update ZU_PART set COMMENT = 'Весь участок' where CAD_ZU_ID = %1 and ZU_PART_TYPE_ID = 1").arg(i.plot),
              QStringLiteral("insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
                             "values ('Иванов', 'Иван', 'Иванович', '01.02.1960', '123456789012', 1, %1)").arg(i.address),
              QStringLiteral("insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
                             "values ('Петрова', 'Анна', '', '15.03.1975', '210987654321', 1, %1)").arg(i.address),
              QStringLiteral("insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
                             "values ('Сидоров', 'Пётр', '', '20.05.1980', '555555555555', 1, %1)").arg(i.address),
              QStringLiteral("insert into DOC_UST_TYPE (SHORTNAME, TEXTNAME) values ('Пост.', 'Постановление акима')"),
              QStringLiteral("insert into DOC_UD_TYPE (SHORTNAME, TEXTNAME) values ('Акт', 'Акт на право частной собственности')"),
              QStringLiteral("insert into DOC_UST_ORG (TEXTNAME, CAD_RAION_ID) values ('Акимат района', %1)").arg(i.raion),
              QStringLiteral("insert into DOC_UD_ORG (TEXTNAME, CAD_RAION_ID) values ('Земельный комитет', %1)").arg(i.raion)});
        // Takes the newest part as the plot's part, which holds on a fresh database with a single
        // plot.
        i.part = scalar(QStringLiteral("select max(id) from zu_part"));
        i.subjectA = scalar(QStringLiteral("select id from subject where fam_naim = 'Иванов'"));
        i.subjectB = scalar(QStringLiteral("select id from subject where fam_naim = 'Петрова'"));
        i.subjectFree = scalar(QStringLiteral("select id from subject where fam_naim = 'Сидоров'"));
        const int ustType = scalar(QStringLiteral("select max(id) from doc_ust_type"));
        const int udType = scalar(QStringLiteral("select max(id) from doc_ud_type"));
        const int ustOrg = scalar(QStringLiteral("select max(id) from doc_ust_org"));
        const int udOrg = scalar(QStringLiteral("select max(id) from doc_ud_org"));
        // The table name also serves as the prefix of its type and organisation columns; for
        // example, DOC_UST gives DOC_UST_TYPE_ID and DOC_UST_ORG_ID. The first arg fills %1 to %3,
        // and the next two fill %4 and %5. The newest id of that table is returned.
        auto doc = [&](const QString& table, const QString& nomer, const QString& date, int type, int org) {
            exec({QStringLiteral("insert into %1 (DATAV, NOMER, %1_TYPE_ID, %1_ORG_ID) values ('%2', '%3', %4, %5)")
                      .arg(table, date, nomer).arg(type).arg(org)});
            return scalar(QStringLiteral("select max(id) from %1").arg(table));
        };
        i.ust = doc(QStringLiteral("DOC_UST"), QStringLiteral("П-101"), QStringLiteral("10.01.2005"), ustType, ustOrg);
        i.ustAnn = doc(QStringLiteral("DOC_UST"), QStringLiteral("А-7"), QStringLiteral("11.02.2006"), ustType, ustOrg);
        i.ustFree = doc(QStringLiteral("DOC_UST"), QStringLiteral("П-999"), QStringLiteral("12.03.2007"), ustType, ustOrg);
        i.ud = doc(QStringLiteral("DOC_UD"), QStringLiteral("0000123"), QStringLiteral("15.01.2005"), udType, udOrg);
        i.udFree = doc(QStringLiteral("DOC_UD"), QStringLiteral("0000999"), QStringLiteral("16.01.2005"), udType, udOrg);
        // Two holdings share the same part and documents. The second one, with a term of 3 and a
        // rate of 1200, carries DOC_ANN_ID, and that makes it the annulled holding.
        exec({QStringLiteral("insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, COND, SROK, AR_STAV, DOC_UST_ID, DOC_UD_ID) "
                             "values (%1, %2, '01002001001001', 0, null, null, %3, %4)")
                  .arg(i.part).arg(i.subjectA).arg(i.ust).arg(i.ud),
              QStringLiteral("insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, COND, SROK, AR_STAV, DOC_UST_ID, DOC_UD_ID, DOC_ANN_ID) "
                             "values (%1, %2, '02002001001001', 0, 3, 1200, %3, %4, %5)")
                  .arg(i.part).arg(i.subjectB).arg(i.ust).arg(i.ud).arg(i.ustAnn)});
        // Each is found by its subject, since each subject holds exactly one row here.
        i.holding = scalar(QStringLiteral("select id from po where subject_id = %1").arg(i.subjectA));
        i.annulled = scalar(QStringLiteral("select id from po where subject_id = %1").arg(i.subjectB));
        return i;
    }

    // The newest child window of the frame as T (nullptr when none or another kind).
    template <class T>
    T* lastChild()
    {
        const auto subs = host.area.subWindowList();
        return subs.isEmpty() ? nullptr : qobject_cast<T*>(subs.last()->widget());
    }
    // Windows closed a moment ago take their frames along once their
    // deferred deletion has run.
    int childCount()
    {
        // Runs the pending deferred deletions first, so frames of windows closed just before are
        // no longer counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return int(host.area.subWindowList().size());
    }
};
