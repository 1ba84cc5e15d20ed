/*
 * Builds the fixed data set that the report procedure tests read: two districts with one quarter
 * each, one address, four plot purposes, document types and issuers, six subjects, five plots with
 * their land-type rows and seven holdings. insertReportDataSet stores the attachment in g_att,
 * which insert and wholePart use, so it has to run before either of them. Every statement runs in
 * the caller's transaction, and committing it is left to the caller. Holdings are tied to each
 * plot's whole-plot part, which is looked up only after the plot row is inserted.
 */
#include "reportdata.h"

#include <QDate>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace {

// Set by insertReportDataSet; insert and wholePart dereference it without a check, so it is null
// until that first call.
fb::Attachment* g_att = nullptr;

using Binds = std::initializer_list<std::pair<const char*, QVariant>>;

// Binds each named value and executes; with a returning clause the result is the first output
// column as an int, otherwise 0, which callers inserting ZU_UG, ZU_OBREM and PO rows ignore.
int insert(fb::Transaction& tr, const char* sql, Binds binds)
{
    fb::Statement st(*g_att, tr, QString::fromUtf8(sql));
    for (const auto& [name, value] : binds)
        st.set(QString::fromLatin1(name), value);
    st.execute();
    return st.columnCount() > 0 ? st.toInt(0) : 0;
}
// ID of the plot's part of type 1, or 0 when there is no such row; nothing here inserts ZU_PART
// rows, so the part must already exist once the plot row is in.
int wholePart(fb::Transaction& tr, int plot)
{
    fb::Statement st(*g_att, tr, QStringLiteral("select ID from ZU_PART where CAD_ZU_ID = :ID and ZU_PART_TYPE_ID = 1"));
    st.setInt(QStringLiteral("ID"), plot);
    st.open();
    const int id = st.fetch() ? st.toInt(0) : 0;
    st.close();
    return id;
}

} // namespace

// Five plots in two districts, "051" and "052":
//  A 051 01001 10000 m2  private ownership, person, certified 01.01.2024;
//                        an earlier holding ended 31.12.2023
//  B 051 02003  2500 m2  common shared ownership of two persons, 31.12.2024
//  C 052 01009 40000 m2  long-term paid temporary land use of a ТОО, 15.06.2024
//  D 052 02005  1000 m2  private ownership certified 31.12.2023, ended 01.03.2024
//  E 051 02006  3000 m2  permanent land use of a state institution, 01.01.2025
void insertReportDataSet(fb::Attachment& attachment, fb::Transaction& tr)
{
    // Must come first: every insert below goes through g_att.
    g_att = &attachment;
    const int r1 = insert(tr, "insert into CAD_RAION (CADNUM, TEXTNAME) values ('051', 'Первый район') returning ID", {});
    const int r2 = insert(tr, "insert into CAD_RAION (CADNUM, TEXTNAME) values ('052', 'Второй район') returning ID", {});
    const int k1 = insert(tr, "insert into CAD_KV (CAD_RAION_ID, CADNUM) values (:R, '001') returning ID", {{"R", r1}});
    const int k2 = insert(tr, "insert into CAD_KV (CAD_RAION_ID, CADNUM) values (:R, '001') returning ID", {{"R", r2}});
    // Every subject and plot below shares this one address.
    const int adr = insert(tr, "insert into ADR_OBJECT (PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD) values (1, 'Тестовая', '0101') returning ID", {});
    const char* cnSql = "insert into ZU_CN (TEXTNAME) values (:T) returning ID";
    const int cnFarm = insert(tr, cnSql, {{"T", QStringLiteral("для ведения крестьянского хозяйства")}});
    const int cnHouse = insert(tr, cnSql, {{"T", QStringLiteral("для индивидуального жилищного строительства")}});
    const int cnShop = insert(tr, cnSql, {{"T", QStringLiteral("для строительства магазина")}});
    const int cnState = insert(tr, cnSql, {{"T", QStringLiteral("для обслуживания административного здания")}});
    const int obrem = insert(tr, "insert into OBREM (TEXTNAME) values ('водоохранная зона') returning ID", {});
    const int ustType = insert(tr, "insert into DOC_UST_TYPE (SHORTNAME, TEXTNAME) values ('Пост.', 'Постановление') returning ID", {});
    const int udType = insert(tr, "insert into DOC_UD_TYPE (SHORTNAME, TEXTNAME) values ('Акт', 'Акт на землю') returning ID", {});
    const int ustOrg = insert(tr, "insert into DOC_UST_ORG (TEXTNAME, CAD_RAION_ID) values ('Акимат', :R) returning ID", {{"R", r1}});
    const int udOrg = insert(tr, "insert into DOC_UD_ORG (TEXTNAME, CAD_RAION_ID) values ('Отдел', :R) returning ID", {{"R", r1}});

    // Incremented after each use, so subjects get distinct RNNs 600000000100, 600000000101 and so
    // on.
    int rnn = 100;
    auto subject = [&](const char* name, int opf) {
        return insert(tr, "insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
                          "values (:N, '', '', :D, :RNN, :OPF, :A) returning ID",
                      {{"N", QString::fromUtf8(name)}, {"D", QDate(1970, 1, 1)},
                       {"RNN", QString::number(600000000000LL + rnn++)}, {"OPF", opf}, {"A", adr}});
    };
    // The SUB_OPF ids 49 and 21 are among those whose flags reference_test.cpp checks: 49
    // non-state, 21 state.
    const int p1 = subject("Первов", 1), p2 = subject("Вторая", 1), p3 = subject("Третьев", 1);
    const int p4 = subject("Четвертов", 1), too = subject("Агро", 49), gu = subject("Отдел земельных отношений", 21);

    // One counter shared by both document kinds, so no two documents get the same number.
    int nomer = 1;
    auto ust = [&](QDate d) {
        return insert(tr, "insert into DOC_UST (DATAV, NOMER, DOC_UST_TYPE_ID, DOC_UST_ORG_ID) values (:D, :N, :T, :O) returning ID",
                      {{"D", d}, {"N", QString::number(nomer++)}, {"T", ustType}, {"O", ustOrg}});
    };
    auto ud = [&](QDate d) {
        return insert(tr, "insert into DOC_UD (DATAV, NOMER, DOC_UD_TYPE_ID, DOC_UD_ORG_ID) values (:D, :N, :T, :O) returning ID",
                      {{"D", d}, {"N", QString::number(nomer++)}, {"T", udType}, {"O", udOrg}});
    };
    // OCENKA is passed as a QVariant so that plots C, D and E can leave it null.
    auto plot = [&](int kv, const char* num, int square, const char* kz, int cn, QVariant ocenka, int postr) {
        return insert(tr, "insert into CAD_ZU (CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, SQ_POSTR, KZ_SUB_KLKOD, ZU_CN_ID, OCENKA) "
                          "values (:K, :N, :A, :S, :P, :KZ, :CN, :O) returning ID",
                      {{"K", kv}, {"N", QString::fromLatin1(num)}, {"A", adr}, {"S", square}, {"P", postr},
                       {"KZ", QString::fromLatin1(kz)}, {"CN", cn}, {"O", ocenka}});
    };
    // No returning clause, so insert yields 0 here.
    auto ug = [&](int zu, const char* code, int square) {
        insert(tr, "insert into ZU_UG (CAD_ZU_ID, UG_PODVID_KLKOD, SQUARE) values (:Z, :C, :S)",
               {{"Z", zu}, {"C", QString::fromLatin1(code)}, {"S", square}});
    };
    // ann, srok and stav may be null QVariants; ann takes the ID of a DOC_UST row, and a set ann
    // marks an ended holding in the header's description.
    auto po = [&](int zu, int subj, const char* code, int ustId, int udId, QVariant ann, QVariant srok, QVariant stav) {
        insert(tr, "insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, COND, SROK, AR_STAV, DOC_UST_ID, DOC_UD_ID, DOC_ANN_ID) "
                   "values (:P, :S, :C, 0, :SROK, :STAV, :U, :D, :ANN)",
               {{"P", wholePart(tr, zu)}, {"S", subj}, {"C", QString::fromLatin1(code)}, {"SROK", srok},
                {"STAV", stav}, {"U", ustId}, {"D", udId}, {"ANN", ann}});
    };

    // Each plot's land-type rows below add up to its square: A 6000 + 4000 = 10000, B 500 + 2000 =
    // 2500, C, D and E one row each.
    const int a = plot(k1, "001", 10000, "01001", cnFarm, 100000, 0);
    const int b = plot(k1, "002", 2500, "02003", cnHouse, 500000, 100);
    const int c = plot(k2, "001", 40000, "01009", cnFarm, QVariant(), 0);
    const int d = plot(k2, "002", 1000, "02005", cnShop, QVariant(), 0);
    const int e = plot(k1, "003", 3000, "02006", cnState, QVariant(), 0);
    ug(a, "01001001", 6000);
    ug(a, "01005001", 4000);
    ug(b, "05001001", 500);
    ug(b, "01007002", 2000);
    ug(c, "01001002", 40000);
    ug(d, "05001001", 1000);
    ug(e, "05001001", 3000);
    // Only plot A is encumbered.
    insert(tr, "insert into ZU_OBREM (CAD_ZU_ID, OBREM_ID) values (:Z, :O)", {{"Z", a}, {"O", obrem}});

    const QVariant none;
    // C++ leaves the order of evaluating the ust() and ud() arguments unspecified, so within one
    // call their numbers may come in either order; only their distinctness holds.
    po(a, p1, "01002001001001", ust(QDate(2023, 12, 1)), ud(QDate(2024, 1, 1)), none, none, none);
    // An earlier holding on A, ended by the document dated 31.12.2023.
    po(a, p4, "01002001001001", ust(QDate(2019, 5, 1)), ud(QDate(2020, 5, 5)), ust(QDate(2023, 12, 31)), none, none);
    // Both holders of B share one pair of documents, giving one certification for the shared
    // ownership.
    const int ustB = ust(QDate(2024, 12, 20)), udB = ud(QDate(2024, 12, 31));
    po(b, p2, "01002002001001", ustB, udB, none, none, none);
    po(b, p3, "01002002001001", ustB, udB, none, none, none);
    // Plot C's temporary use: SROK 10 and AR_STAV 1000.
    po(c, too, "02002001002001", ust(QDate(2024, 6, 1)), ud(QDate(2024, 6, 15)), none, 10, 1000);
    po(d, p4, "01002001001001", ust(QDate(2023, 12, 1)), ud(QDate(2023, 12, 31)), ust(QDate(2024, 3, 1)), none, none);
    po(e, gu, "02001001001001", ust(QDate(2024, 12, 25)), ud(QDate(2025, 1, 1)), none, none, none);
}

