// The statement that generates the synthetic plots inside the server.
#include "dbinit/sample_p.h"

#include <iterator>

namespace dbinit::sample {

namespace {

// kz is a land code, weight its share of the plots out of the summed weights, and cn the index
// 0..9 of the CN parameter the plot receives.
struct WeightedCode { const char* kz; int weight; int cn; };
// The weights add up to 100, so the generated case splits r in 0..99 among the codes; 02003 takes
// 30 of every 100 plots.
const WeightedCode kSynthKz[] = {
    {"02003", 30, 0}, {"02001", 10, 1}, {"02002", 8, 2}, {"01003", 10, 1}, {"01004", 5, 2},
    {"01001", 8, 3}, {"01025", 2, 3}, {"01009", 5, 4}, {"01050", 1, 9}, {"01021", 1, 8},
    {"02005", 5, 5}, {"02007", 3, 6}, {"03001", 2, 6}, {"03005", 2, 7}, {"03006", 1, 8},
    {"03012", 1, 8}, {"04014", 1, 8}, {"05013", 1, 8}, {"06003", 1, 8}, {"07001", 2, 3},
    {"02062", 1, 8},
};

// decode maps mod(x, 14) onto these values for organisation holders; 21, 22, 38, 54 and 10
// reappear in the block as the holders given land use rather than lease.
const int kOrgOpf[] = {49, 50, 51, 52, 53, 55, 58, 59, 62, 21, 22, 38, 54, 10};

// Makes an SQL string literal by doubling embedded quotes: ab'c becomes 'ab''c'.
QString sqlText(const QString& s)
{
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

} // namespace

// The plots of synthetic numbers FIRST_I .. LAST_I with their holders,
// addresses, parts, land types, encumbrances, previous numbers, documents
// and holdings, generated inside the server: one execution for a whole
// batch, no round trip a row. Every row goes through the tables' own
// triggers (keys, stamps, full numbers and addresses, the whole part).
// Values come from a xorshift32 generator seeded from each
// plot's number, so a plot's rows depend only on its number and the seed.
// Parameters: FIRST_I, LAST_I, SEED, OWN_NO, REGION, DISTRICT_BASE, STREETS
// (the keys of the 48 streets of each district, district-major, ten digits
// each), PREV_SUBJECT (the previous plot's holder or 0),
// then the books: purposes 0..9, encumbrances 0..6, identity-document
// issuers, title, certifying and annulling document types.
// Returns the last plot's holder.
QString syntheticBlockSql()
{
    // total serves both as the last threshold of the case and as the modulus of r in the block, so
    // adding an entry needs no other change.
    int total = 0;
    // Cumulative thresholds: the first entry gives "when r < 30 then '02003'", the second "when r
    // < 40 then '02001'", so r = 35 picks 02001. No else is needed because r = mod(x, total) is
    // always below total.
    QString kz = QStringLiteral("case");
    for (const auto& c : kSynthKz) {
        total += c.weight;
        kz += QStringLiteral(" when r < %1 then '%2'").arg(total).arg(QLatin1String(c.kz));
    }
    kz += QStringLiteral(" end");
    // Maps the chosen code to its cn; the block wraps this in a second decode sending 0..8 to
    // CN0..CN8 and any other value to CN9. After the colon replacement ":kz" reads as the block's
    // variable kz.
    QString kzCn = QStringLiteral("decode(:kz");
    for (const auto& c : kSynthKz)
        kzCn += QStringLiteral(", '%1', %2").arg(QLatin1String(c.kz)).arg(c.cn);
    kzCn += QStringLiteral(")");
    // The pairs cover every remainder 0..13, so the decode needs no default value; the modulus is
    // taken from the array's size.
    QString opf = QStringLiteral("decode(mod(x, %1)").arg(int(std::size(kOrgOpf)));
    for (int k = 0; k < int(std::size(kOrgOpf)); ++k)
        opf += QStringLiteral(", %1, %2").arg(k).arg(kOrgOpf[k]);
    opf += QStringLiteral(")");
    // Three decodes over p = mod(x, 16) pick a holder's name parts; the loop bound 16, kPersons'
    // 16 entries and the SQL modulus must stay equal. The holder's RNN is mod(OWN_NO, 1000) * 10^9
    // + i padded to 12 digits: OWN_NO 7 and i 42 give 007000000042, distinct per plot and database
    // number.
    QString fam = QStringLiteral("decode(:p"), im = fam, otch = fam;
    for (int k = 0; k < 16; ++k) {
        fam += QStringLiteral(", %1, %2").arg(k).arg(sqlText(QString::fromUtf8(kPersons[k].fam)));
        im += QStringLiteral(", %1, %2").arg(k).arg(sqlText(QString::fromUtf8(kPersons[k].im)));
        otch += QStringLiteral(", %1, %2").arg(k).arg(sqlText(QString::fromUtf8(kPersons[k].otch)));
    }
    fam += QLatin1Char(')');
    im += QLatin1Char(')');
    otch += QLatin1Char(')');

    // For each i, x = mod(i * 2654435761 + SEED, 2^32); a zero becomes 1, since xorshift keeps 0
    // at 0, and three rounds of nx stir it. Every draw calls nx once more, so adding or removing a
    // draw shifts all later values of that plot. Plots go 250 to a quarter (q = i / 250) and
    // quarters cycle through ten districts (d = mod(q, 10)); district and organisation lookups
    // rerun only when d changes, the quarter only when q changes. Example i = 2600: q = 10, d = 0,
    // quarter '002', plot number mod(2600, 250) + 1 = 101, or 1101 for a tenth of plots.
    QString sql = QStringLiteral(R"(execute block (
  FIRST_I integer = ?, LAST_I integer = ?, SEED bigint = ?, OWN_NO integer = ?, REGION varchar(2) = ?,
  DISTRICT_BASE integer = ?, STREETS varchar(8000) = ?, PREV_SUBJECT integer = ?,
  CN0 integer = ?, CN1 integer = ?, CN2 integer = ?, CN3 integer = ?, CN4 integer = ?,
  CN5 integer = ?, CN6 integer = ?, CN7 integer = ?, CN8 integer = ?, CN9 integer = ?,
  OB0 integer = ?, OB1 integer = ?, OB2 integer = ?, OB3 integer = ?, OB4 integer = ?, OB5 integer = ?, OB6 integer = ?,
  ID_PERSON integer = ?, ID_ORG integer = ?,
  UST_DECREE integer = ?, UST_CONTRACT integer = ?, UST_SALE integer = ?, UST_ANNUL integer = ?,
  UD_OWNERSHIP integer = ?, UD_LAND_USE integer = ?, UD_LEASE integer = ?)
returns (LAST_SUBJECT integer)
as
declare i integer;
declare x bigint;
declare r integer;
declare q integer;
declare d integer;
declare last_d integer = -1;
declare last_q integer = -1;
declare raion integer;
declare kv integer;
declare ust_org integer;
declare ud_org integer;
declare k integer;
declare street integer;
declare org smallint;
declare opf integer;
declare home integer;
declare p integer;
declare born date;
declare subj integer;
declare kz char(5);
declare farm smallint;
declare square integer;
declare sq_postr integer;
declare plot_adr integer;
declare plot_no integer;
declare plot integer;
declare whole integer;
declare a integer;
declare dt date;
declare right_ char(14);
declare ust_type integer;
declare ud_type integer;
declare srok integer;
declare ar_stav integer;
declare long_term smallint;
declare ust integer;
declare ud integer;
declare ann integer;
declare prev integer;
declare function nx(v bigint) returns bigint as
begin
  v = bin_xor(v, bin_and(bin_shl(v, 13), 4294967295));
  v = bin_xor(v, bin_shr(v, 17));
  return bin_xor(v, bin_and(bin_shl(v, 5), 4294967295));
end
begin
  prev = PREV_SUBJECT;
  i = FIRST_I;
  while (i <= LAST_I) do
  begin
    x = mod(i * 2654435761 + SEED, 4294967296);
    if (x = 0) then x = 1;
    x = nx(nx(nx(x)));
    q = i / 250;
    d = mod(q, 10);
    if (d <> last_d) then
    begin
      raion = (select min(ID) from CAD_RAION where CADNUM = lpad(:DISTRICT_BASE + :d, 3, '0'));
      ust_org = (select min(ID) from DOC_UST_ORG where CAD_RAION_ID = :raion);
      ud_org = (select min(ID) from DOC_UD_ORG where CAD_RAION_ID = :raion);
      last_d = d;
    end
    if (q <> last_q) then
    begin
      kv = (select ID from CAD_KV where CAD_RAION_ID = :raion and CADNUM = lpad(:q / 10 + 1, 3, '0'));
      if (kv is null) then
        insert into CAD_KV (CAD_RAION_ID, CADNUM) values (:raion, lpad(:q / 10 + 1, 3, '0')) returning ID into :kv;
      last_q = q;
    end
    x = nx(x); k = d * 48 + mod(x, 48);
    street = cast(substring(STREETS from k * 10 + 1 for 10) as integer);

    -- the holder
    x = nx(x); org = iif(mod(x, 100) < 12, 1, 0);
    x = nx(x);
    opf = 1;
    if (org = 1) then
      opf = )") + opf + QStringLiteral(R"(;
    else if (mod(x, 100) < 8) then
    begin
      x = nx(x);
      opf = iif(mod(x, 100) < 50, 2, 3);
    end
    x = nx(x);
    insert into ADR_OBJECT (PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD)
    values (:street, mod(:x, 300) + 1, '0701') returning ID into :home;
    x = nx(x); p = mod(x, 16);
    x = nx(x);
    born = iif(org = 1, dateadd(-mod(x, 4000) day to date '2003-01-01'), dateadd(mod(x, 22000) day to date '1940-01-01'));
    insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID)
    values (iif(:org = 1, 'Организация ' || (:i + 1), )") + fam + QStringLiteral(R"(),
            iif(:org = 1, null, )") + im + QStringLiteral(R"(), iif(:org = 1, null, )") + otch + QStringLiteral(R"(),
            :born, lpad(mod(:OWN_NO, 1000) * cast(1000000000 as bigint) + :i, 12, '0'), :opf, :home)
    returning ID into :subj;
    if (org = 1) then
      insert into UDDOC (SUBJECT_ID, UDDOC_TYPE_ID, UDDOC_ORG_ID, NOMER, DATAV, IS_ANN)
      values (:subj, 7, :ID_ORG, (:i + 1) || '-1910-ТОО', :born, 0);
    else
      insert into UDDOC (SUBJECT_ID, UDDOC_TYPE_ID, UDDOC_ORG_ID, NOMER, DATAV, IS_ANN)
      values (:subj, 1, :ID_PERSON, lpad(10000000 + :i, 9, '0'), dateadd(16 year to :born), 0);

    -- the plot
    x = nx(x); r = mod(x, )") + QString::number(total) + QStringLiteral(R"();
    kz = )") + kz + QStringLiteral(R"(;
    farm = iif(kz starting with '01' or kz starting with '07', 1, 0);
    x = nx(x);
    square = iif(farm = 1, 5000 + mod(x, 1995001), 300 + mod(x, 4701));
    x = nx(x);
    sq_postr = iif(farm = 1, 0, square * mod(x, 41) / 100);
    x = nx(x);
    plot_adr = street;
    if (mod(x, 100) < 70) then
      insert into ADR_OBJECT (PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD)
      values (:street, mod(:i, 500) + 1, '0701') returning ID into :plot_adr;
    x = nx(x);
    plot_no = mod(i, 250) + 1 + iif(mod(x, 100) < 10, 1000, 0);
    x = nx(x); r = mod(x, 100);
    x = nx(x);
    insert into CAD_ZU (CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, SQ_POSTR, KZ_SUB_KLKOD, ZU_CN_ID, OCENKA)
    values (:kv, iif(:plot_no >= 1000, :plot_no, lpad(:plot_no, 3, '0')), :plot_adr, :square, :sq_postr, :kz,
            decode()") + kzCn + QStringLiteral(R"(, 0, :CN0, 1, :CN1, 2, :CN2, 3, :CN3, 4, :CN4, 5, :CN5, 6, :CN6, 7, :CN7, 8, :CN8, :CN9),
            iif(:r < 80, :square * (10 + mod(:x, 891)) / 10, null))
    returning ID into :plot;
    -- the part the server gave the plot, by the plot's key alone (the part
    -- type's index would read every whole part of the database)
    whole = (select first 1 ID from ZU_PART where CAD_ZU_ID = :plot and ZU_PART_TYPE_ID + 0 = 1);
    if (whole is null) then
      insert into ZU_PART (CAD_ZU_ID, ZU_PART_TYPE_ID, SQUARE) values (:plot, 1, :square) returning ID into :whole;
    if (farm = 1) then
    begin
      x = nx(x); a = square * (30 + mod(x, 51)) / 100;
      x = nx(x);
      insert into ZU_UG (CAD_ZU_ID, UG_PODVID_KLKOD, SQUARE)
      values (:plot, decode(mod(:x, 6), 0, '01001001', 1, '01001002', 2, '01004001', 3, '01005001', 4, '01006002', '01002001'), :a);
      x = nx(x);
      insert into ZU_UG (CAD_ZU_ID, UG_PODVID_KLKOD, SQUARE)
      values (:plot, decode(mod(:x, 6), 0, '01001001', 1, '01001002', 2, '01004001', 3, '01005001', 4, '01006002', '01002001'), :square - :a);
    end
    else
    begin
      if (sq_postr > 0) then
        insert into ZU_UG (CAD_ZU_ID, UG_PODVID_KLKOD, SQUARE) values (:plot, '05001001', :sq_postr);
      x = nx(x);
      insert into ZU_UG (CAD_ZU_ID, UG_PODVID_KLKOD, SQUARE)
      values (:plot, iif(mod(:x, 100) < 50, '01007002', '09002002'), :square - :sq_postr);
    end
    x = nx(x);
    if (mod(x, 100) < 15) then
    begin
      x = nx(x);
      insert into ZU_OBREM (CAD_ZU_ID, OBREM_ID)
      values (:plot, decode(mod(:x, 7), 0, :OB0, 1, :OB1, 2, :OB2, 3, :OB3, 4, :OB4, 5, :OB5, :OB6));
    end
    x = nx(x);
    if (mod(x, 100) < 5) then
    begin
      x = nx(x); r = mod(x, 999) + 1;
      x = nx(x);
      insert into CAD_ZU_PREDCN (CAD_ZU_ID, PRED_CN)
      values (:plot, :REGION || '-' || lpad(:DISTRICT_BASE + :d, 3, '0') || '-' || lpad(:r, 3, '0') || '-' || lpad(mod(:x, 999) + 1, 3, '0'));
    end

    -- documents and holdings
    x = nx(x);
    dt = dateadd(mod(x, 3650) day to date '2003-01-01');
    right_ = '01002001001001';
    ust_type = UST_DECREE;
    ud_type = UD_OWNERSHIP;
    srok = null;
    ar_stav = null;
    x = nx(x);
    if (org = 1 and opf in (21, 22, 38, 54, 10)) then
    begin
      right_ = '02001001001001';
      ud_type = UD_LAND_USE;
    end
    else if (org = 1 or mod(x, 100) < 10) then
    begin
      x = nx(x); long_term = iif(mod(x, 100) < 70, 1, 0);
      right_ = '02002001' || iif(long_term = 1, '002', '001') || '001';
      x = nx(x);
      srok = iif(long_term = 1, 10 + mod(x, 40), 1 + mod(x, 5));
      x = nx(x);
      ar_stav = 500 + mod(x, 49501);
      ust_type = UST_CONTRACT;
      ud_type = UD_LEASE;
    end
    else
    begin
      x = nx(x);
      if (mod(x, 100) < 20) then ust_type = UST_SALE;
    end
    x = nx(x);
    insert into DOC_UST (DATAV, NOMER, DOC_UST_TYPE_ID, DOC_UST_ORG_ID)
    values (dateadd(-(5 + mod(:x, 56)) day to :dt), :i + 1, :ust_type, :ust_org) returning ID into :ust;
    insert into DOC_UD (DATAV, NOMER, DOC_UD_TYPE_ID, DOC_UD_ORG_ID)
    values (:dt, lpad(:i + 1, 7, '0'), :ud_type, :ud_org) returning ID into :ud;
    x = nx(x);
    if (prev > 0 and mod(x, 100) < 5) then
    begin
      -- an ended right of an earlier holder
      insert into DOC_UST (DATAV, NOMER, DOC_UST_TYPE_ID, DOC_UST_ORG_ID)
      values (dateadd(-3 day to :dt), 'П-' || (:i + 1), :UST_ANNUL, :ust_org) returning ID into :ann;
      insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, COND, SROK, AR_STAV, DOC_UST_ID, DOC_UD_ID, DOC_ANN_ID)
      values (:whole, :prev, :right_, 0, :srok, :ar_stav, :ust, :ud, :ann);
    end
    x = nx(x);
    if (prev > 0 and right_ starting with '01' and mod(x, 100) < 10) then
    begin
      -- common shared ownership of two holders
      insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, COND, SROK, AR_STAV, DOC_UST_ID, DOC_UD_ID, DOC_ANN_ID)
      values (:whole, :subj, '01002002001001', 0, null, null, :ust, :ud, null);
      insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, COND, SROK, AR_STAV, DOC_UST_ID, DOC_UD_ID, DOC_ANN_ID)
      values (:whole, :prev, '01002002001001', 0, null, null, :ust, :ud, null);
    end
    else
      insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, COND, SROK, AR_STAV, DOC_UST_ID, DOC_UD_ID, DOC_ANN_ID)
      values (:whole, :subj, :right_, 0, :srok, :ar_stav, :ust, :ud, null);
    prev = subj;
    i = i + 1;
  end
  LAST_SUBJECT = prev;
  suspend;
end)");
    // ":name" is a bound parameter to the statement class; ": name" is the
    // same variable to the server
    sql.replace(QStringLiteral(":"), QStringLiteral(": "));
    // The block returns one row, LAST_SUBJECT: the last plot's holder, or PREV_SUBJECT itself when
    // FIRST_I exceeds LAST_I; passing it as the next batch's PREV_SUBJECT lets the ended-right and
    // shared-ownership rows, which need prev > 0, continue across batches. The colon replacement
    // also reaches string literals, so the texts spliced in above must hold no colon to stay
    // unchanged.
    return sql;
}

} // namespace dbinit::sample
