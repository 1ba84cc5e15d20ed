/*
 * Reads the REP_FACT rows as text lines and checks them two ways. The first check compares the
 * facts the triggers kept with the facts REP_FACT_REBUILD produces. That runs in one transaction:
 * the rebuild is done there and then rolled back, so it leaves the kept facts in place. The second
 * check runs each REP_FORM_n and its REP_REF_FORM_n over a grid of periods and district texts in
 * one snapshot, and compares them row for row. The helpers in the anonymous namespace take an open
 * transaction, so several reads share one view. The public factRows opens and commits its own
 * snapshot.
 */
#include "factscheck.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QVariant>

#include <vector>

namespace {

// Reads every row of st. Each cell is trimmed so CHAR padding does not count, a null cell is
// written as "<null>" so it differs from an empty text, and the cells are joined with '|'.
QStringList rows(fb::Statement& st)
{
    QStringList out;
    st.open();
    while (st.fetch()) {
        QStringList cells;
        for (int i = 0; i < st.columnCount(); ++i)
            cells << (st.isNull(i) ? QStringLiteral("<null>") : st.toString(i).trimmed());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList factRows(fb::Attachment& att, fb::Transaction& tr)
{
    // Ordering by PO_ID and REG fixes the order of the lines, so the kept facts and the rebuilt
    // facts compare line for line whatever their storage order.
    fb::Statement st(att, tr, QStringLiteral(
        "select PO_ID, REG, DATAV, RID, CAT, PR, OPF, SID, PART_ID, PSQ, ZID, SROK, AR_STAV, CN, ZSQ, SQ_POSTR, OCENKA "
        "from REP_FACT order by PO_ID, REG"));
    return rows(st);
}

QVariant scalar(fb::Attachment& att, fb::Transaction& tr, const QString& sql)
{
    fb::Statement st(att, tr, sql);
    st.open();
    // With no row the result is an invalid QVariant, which callers read as count 0, an invalid
    // date or an empty text.
    const QVariant v = st.fetch() ? st.value(0) : QVariant();
    st.close();
    return v;
}

} // namespace

QStringList factRows(fb::Attachment& att)
{
    fb::Transaction tr(att, fb::TransactionOptions::snapshot());
    const QStringList out = factRows(att, tr);
    tr.commit();
    return out;
}

qint64 factsChecksum(fb::Attachment& att)
{
    // Each character adds its UTF-16 code times (line * 131 + position + 1). For example, '1' (49)
    // at position 0 of the first line adds 132 * 49 = 6468. Weighting by position makes a moved or
    // changed cell alter the sum.
    qint64 sum = 0;
    qint64 line = 0;
    for (const QString& r : factRows(att)) {
        ++line;
        for (qsizetype i = 0; i < r.size(); ++i)
            sum += (line * 131 + i + 1) * r.at(i).unicode();
    }
    return sum;
}

void expectFactsDerived(fb::Attachment& att, const QString& label)
{
    fb::Transaction tr(att, fb::TransactionOptions::snapshot(false));
    const QStringList kept = factRows(att, tr);
    // The counts are taken in the same transaction before the rebuild, so they describe the
    // holdings the kept facts came from.
    const qint64 holdings = scalar(att, tr, QStringLiteral("select count(*) from PO")).toLongLong();
    const qint64 ended = scalar(att, tr, QStringLiteral("select count(*) from PO where DOC_ANN_ID is not null")).toLongLong();
    att.executeImmediate(tr, QStringLiteral("execute procedure REP_FACT_REBUILD"));
    const QStringList rebuilt = factRows(att, tr);
    // The rollback discards the rebuilt rows, so the kept facts are left exactly as the triggers
    // wrote them.
    tr.rollback();
    EXPECT_EQ(kept, rebuilt) << label.toStdString();
    // one registration per holding and one ending per annulled holding
    EXPECT_EQ(rebuilt.size(), holdings + ended) << label.toStdString();
}

void expectFormsEqualReference(fb::Attachment& att, const QString& label)
{
    fb::Transaction tr(att, fb::TransactionOptions::snapshot());
    // The periods are built around the latest certifying document's date; with no DOC_UD row the
    // date is invalid and the ASSERT stops the check.
    const QDate last = scalar(att, tr, QStringLiteral("select max(DATAV) from DOC_UD")).toDate();
    // Takes the lowest CADNUM among districts that have at least one fact, so the district run has
    // data to compare.
    const QString district = scalar(att, tr, QStringLiteral(
        "select first 1 r.CADNUM from CAD_RAION r where exists (select 1 from REP_FACT f where f.RID = r.ID) "
        "order by r.CADNUM")).toString();
    ASSERT_TRUE(last.isValid()) << label.toStdString();
    // For example, a last date of 2024-06-01 gives the month 2024-06-01 to 2024-07-01 minus one
    // day, that is 2024-06-30.
    const QDate monthStart(last.year(), last.month(), 1);
    struct Period {
        QDate from, to;
    };
    const std::vector<Period> periods = {{QDate(), QDate()},
                                         {QDate(last.year(), 1, 1), QDate(last.year(), 12, 31)},
                                         {monthStart, monthStart.addMonths(1).addDays(-1)},
                                         {QDate(), QDate(last.year(), 6, 30)},
                                         {QDate(last.year() - 1, 3, 1), QDate()}};
    int nonEmpty = 0;
    for (int form : {26, 27, 28, 68, 69, 70, 71, 72})
        for (const Period& p : periods)
            for (const QString& raion : {QString(), district, QStringLiteral("999")}) {
                // out[0] holds the form's rows and out[1] the reference's rows.
                QStringList out[2];
                for (int ref = 0; ref < 2; ++ref) {
                    fb::Statement st(att, tr, QStringLiteral("select * from %1%2 (:vdate_start, :vdate_end, :vraion)")
                                                  .arg(ref ? QStringLiteral("REP_REF_FORM_") : QStringLiteral("REP_FORM_"))
                                                  .arg(form));
                    // An invalid date is bound as null, which leaves that end of the period open.
                    st.set(QStringLiteral("vdate_start"), p.from.isValid() ? QVariant(p.from) : QVariant());
                    st.set(QStringLiteral("vdate_end"), p.to.isValid() ? QVariant(p.to) : QVariant());
                    st.setText(QStringLiteral("vraion"), raion);
                    out[ref] = rows(st);
                }
                EXPECT_EQ(out[0], out[1]) << label.toStdString() << ": form " << form << ", "
                                          << p.from.toString(Qt::ISODate).toStdString() << ".."
                                          << p.to.toString(Qt::ISODate).toStdString() << ", districts \""
                                          << raion.toStdString() << '"';
                // 8 forms, 5 periods and 3 district texts make 120 runs; more than 8 of them must
                // return reference rows.
                nonEmpty += out[1].isEmpty() ? 0 : 1;
            }
    tr.commit();
    // the comparison saw rows, not just empty reports
    EXPECT_GT(nonEmpty, 8) << label.toStdString();
}
