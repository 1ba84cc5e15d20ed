// Demo and synthetic contents of a new cadastre database.
//
// Both sets use only classifier codes of database/60_reference.sql and let the
// server assign keys, full cadastral numbers, full addresses and the
// replication stamps, exactly as the registers do.
#include "dbinit/sample.h"

#include "dbinit/changelog.h"
#include "dbinit/sample_p.h"

#include <QDate>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace dbinit {

namespace {

using sample::kPersons;
using sample::Person;
using sample::syntheticBlockSql;

// One prepared insert that returns the new key.
class Insert {
public:
    Insert(fb::Attachment& att, fb::Transaction& tr, const QString& sql)
        : st_(att, tr, sql)
    {
    }
    fb::Statement& st() { return st_; }
    // Executes with the parameters set so far. It returns the first output column as an int (the
    // key from "returning ID"), or 0 when the statement has no output columns.
    int run()
    {
        st_.execute();
        return st_.columnCount() > 0 ? st_.toInt(0) : 0;
    }

private:
    fb::Statement st_;
};

// The statements every sample set needs, prepared once on one transaction.
struct Writer {
    // The Writer holds references only, so the attachment and transaction must outlive it.
    fb::Attachment& att;
    fb::Transaction& tr;
    // Members are initialised in declaration order, so att and tr are bound before these
    // statements are prepared on them. Declaring the two references below the statements would
    // prepare on unbound references.
    Insert adr{att, tr, QStringLiteral(
        "insert into ADR_OBJECT (PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD) "
        "values (:PARENT_ID, :TEXTNAME, :KIND) returning ID")};
    Insert raion{att, tr, QStringLiteral(
        "insert into CAD_RAION (CADNUM, TEXTNAME) values (:CADNUM, :TEXTNAME) returning ID")};
    Insert kv{att, tr, QStringLiteral(
        "insert into CAD_KV (CAD_RAION_ID, CADNUM) values (:CAD_RAION_ID, :CADNUM) returning ID")};
    Insert cn{att, tr, QStringLiteral(
        "insert into ZU_CN (TEXTNAME) values (:TEXTNAME) returning ID")};
    Insert obrem{att, tr, QStringLiteral(
        "insert into OBREM (TEXTNAME) values (:TEXTNAME) returning ID")};
    Insert uddocOrg{att, tr, QStringLiteral(
        "insert into UDDOC_ORG (TEXTNAME) values (:TEXTNAME) returning ID")};
    Insert ustType{att, tr, QStringLiteral(
        "insert into DOC_UST_TYPE (SHORTNAME, TEXTNAME) values (:SHORTNAME, :TEXTNAME) returning ID")};
    Insert ustOrg{att, tr, QStringLiteral(
        "insert into DOC_UST_ORG (TEXTNAME, CAD_RAION_ID) values (:TEXTNAME, :CAD_RAION_ID) returning ID")};
    Insert udType{att, tr, QStringLiteral(
        "insert into DOC_UD_TYPE (SHORTNAME, TEXTNAME) values (:SHORTNAME, :TEXTNAME) returning ID")};
    Insert udOrg{att, tr, QStringLiteral(
        "insert into DOC_UD_ORG (TEXTNAME, CAD_RAION_ID) values (:TEXTNAME, :CAD_RAION_ID) returning ID")};
    Insert subject{att, tr, QStringLiteral(
        "insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
        "values (:FAM_NAIM, :IM, :OTCH, :DATARR, :RNN, :SUB_OPF_ID, :ADR_OBJECT_ID) returning ID")};
    Insert uddoc{att, tr, QStringLiteral(
        "insert into UDDOC (SUBJECT_ID, UDDOC_TYPE_ID, UDDOC_ORG_ID, NOMER, DATAV, IS_ANN) "
        "values (:SUBJECT_ID, :UDDOC_TYPE_ID, :UDDOC_ORG_ID, :NOMER, :DATAV, :IS_ANN) returning ID")};
    Insert docUst{att, tr, QStringLiteral(
        "insert into DOC_UST (DATAV, NOMER, DOC_UST_TYPE_ID, DOC_UST_ORG_ID) "
        "values (:DATAV, :NOMER, :TYPE_ID, :ORG_ID) returning ID")};
    Insert docUd{att, tr, QStringLiteral(
        "insert into DOC_UD (DATAV, NOMER, DOC_UD_TYPE_ID, DOC_UD_ORG_ID) "
        "values (:DATAV, :NOMER, :TYPE_ID, :ORG_ID) returning ID")};
    Insert plot{att, tr, QStringLiteral(
        "insert into CAD_ZU (CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, SQ_POSTR, KZ_SUB_KLKOD, ZU_CN_ID, OCENKA) "
        "values (:CAD_KV_ID, :CADNUM, :ADR_OBJECT_ID, :SQUARE, :SQ_POSTR, :KZ_SUB_KLKOD, :ZU_CN_ID, :OCENKA) "
        "returning ID")};
    // This one is a select, not an insert: whole() opens it and fetches instead of calling run.
    Insert wholePart{att, tr, QStringLiteral(
        "select ID from ZU_PART where CAD_ZU_ID = :CAD_ZU_ID and ZU_PART_TYPE_ID = 1")};
    Insert part{att, tr, QStringLiteral(
        "insert into ZU_PART (CAD_ZU_ID, ZU_PART_TYPE_ID, SQUARE, COMMENT) "
        "values (:CAD_ZU_ID, :TYPE_ID, :SQUARE, :COMMENT) returning ID")};
    Insert ug{att, tr, QStringLiteral(
        "insert into ZU_UG (CAD_ZU_ID, UG_PODVID_KLKOD, SQUARE) values (:CAD_ZU_ID, :KLKOD, :SQUARE) returning ID")};
    Insert zuObrem{att, tr, QStringLiteral(
        "insert into ZU_OBREM (CAD_ZU_ID, OBREM_ID) values (:CAD_ZU_ID, :OBREM_ID) returning ID")};
    Insert predcn{att, tr, QStringLiteral(
        "insert into CAD_ZU_PREDCN (CAD_ZU_ID, PRED_CN) values (:CAD_ZU_ID, :PRED_CN) returning ID")};
    Insert po{att, tr, QStringLiteral(
        "insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, COND, SROK, AR_STAV, DOC_UST_ID, DOC_UD_ID, DOC_ANN_ID) "
        "values (:ZU_PART_ID, :SUBJECT_ID, :KLKOD, 0, :SROK, :AR_STAV, :DOC_UST_ID, :DOC_UD_ID, :DOC_ANN_ID) "
        "returning ID")};

    Writer(fb::Attachment& a, fb::Transaction& t) : att(a), tr(t) {}

    // Adds an address under parent with a kind code and returns the new key.
    int address(int parent, const QString& name, const QString& kind)
    {
        auto& s = adr.st();
        s.setInt(QStringLiteral("PARENT_ID"), parent);
        s.setText(QStringLiteral("TEXTNAME"), name);
        s.setText(QStringLiteral("KIND"), kind);
        return adr.run();
    }
    // Serves every Insert whose only parameter is TEXTNAME: purposes, encumbrances and
    // identity-document issuers.
    int named(Insert& ins, const QString& name)
    {
        ins.st().setText(QStringLiteral("TEXTNAME"), name);
        return ins.run();
    }
    int docType(Insert& ins, const QString& shortName, const QString& name)
    {
        ins.st().setText(QStringLiteral("SHORTNAME"), shortName);
        ins.st().setText(QStringLiteral("TEXTNAME"), name);
        return ins.run();
    }
    int docOrg(Insert& ins, const QString& name, int raionId)
    {
        ins.st().setText(QStringLiteral("TEXTNAME"), name);
        ins.st().setInt(QStringLiteral("CAD_RAION_ID"), raionId);
        return ins.run();
    }
    int district(const QString& cadnum, const QString& name)
    {
        raion.st().setText(QStringLiteral("CADNUM"), cadnum);
        raion.st().setText(QStringLiteral("TEXTNAME"), name);
        return raion.run();
    }
    int quarter(int raionId, const QString& cadnum)
    {
        kv.st().setInt(QStringLiteral("CAD_RAION_ID"), raionId);
        kv.st().setText(QStringLiteral("CADNUM"), cadnum);
        return kv.run();
    }
    int person(const QString& fam, const QString& im, const QString& otch, const QDate& born,
               const QString& rnn, int opf, int adrId)
    {
        auto& s = subject.st();
        s.setText(QStringLiteral("FAM_NAIM"), fam);
        s.setText(QStringLiteral("IM"), im);
        s.setText(QStringLiteral("OTCH"), otch);
        s.setDate(QStringLiteral("DATARR"), born);
        s.setText(QStringLiteral("RNN"), rnn);
        s.setInt(QStringLiteral("SUB_OPF_ID"), opf);
        s.setInt(QStringLiteral("ADR_OBJECT_ID"), adrId);
        return subject.run();
    }
    int idDoc(int subjectId, int typeId, int orgId, const QString& nomer, const QDate& date, bool annulled = false)
    {
        auto& s = uddoc.st();
        s.setInt(QStringLiteral("SUBJECT_ID"), subjectId);
        s.setInt(QStringLiteral("UDDOC_TYPE_ID"), typeId);
        s.setInt(QStringLiteral("UDDOC_ORG_ID"), orgId);
        s.setText(QStringLiteral("NOMER"), nomer);
        s.setDate(QStringLiteral("DATAV"), date);
        s.setInt(QStringLiteral("IS_ANN"), annulled ? 1 : 0);
        return uddoc.run();
    }
    int document(Insert& ins, const QDate& date, const QString& nomer, int typeId, int orgId)
    {
        auto& s = ins.st();
        s.setDate(QStringLiteral("DATAV"), date);
        s.setText(QStringLiteral("NOMER"), nomer);
        s.setInt(QStringLiteral("TYPE_ID"), typeId);
        s.setInt(QStringLiteral("ORG_ID"), orgId);
        return ins.run();
    }
    // An ocenka of 0 or less is stored as NULL.
    int landPlot(int kvId, const QString& cadnum, int adrId, int square, int sqPostr,
                 const QString& kz, int cnId, int ocenka)
    {
        auto& s = plot.st();
        s.setInt(QStringLiteral("CAD_KV_ID"), kvId);
        s.setText(QStringLiteral("CADNUM"), cadnum);
        s.setInt(QStringLiteral("ADR_OBJECT_ID"), adrId);
        s.setInt(QStringLiteral("SQUARE"), square);
        s.setInt(QStringLiteral("SQ_POSTR"), sqPostr);
        s.setText(QStringLiteral("KZ_SUB_KLKOD"), kz);
        s.setInt(QStringLiteral("ZU_CN_ID"), cnId);
        if (ocenka > 0)
            s.setInt(QStringLiteral("OCENKA"), ocenka);
        else
            s.setNull(QStringLiteral("OCENKA"));
        return plot.run();
    }
    // The part "Весь участок" that the server gives every new plot; made
    // here when the database did not.
    int whole(int plotId, int square)
    {
        // Looks up the plot's part of type 1. When no row comes back, id stays 0 and a part of
        // type 1 is inserted with the plot's full square and no comment.
        auto& s = wholePart.st();
        s.setInt(QStringLiteral("CAD_ZU_ID"), plotId);
        s.open();
        int id = 0;
        if (s.fetch())
            id = s.toInt(0);
        s.close();
        if (id == 0)
            id = plotPart(plotId, 1, square, QString());
        return id;
    }
    // An empty comment is stored as NULL.
    int plotPart(int plotId, int typeId, int square, const QString& comment)
    {
        auto& s = part.st();
        s.setInt(QStringLiteral("CAD_ZU_ID"), plotId);
        s.setInt(QStringLiteral("TYPE_ID"), typeId);
        s.setInt(QStringLiteral("SQUARE"), square);
        if (comment.isEmpty())
            s.setNull(QStringLiteral("COMMENT"));
        else
            s.setText(QStringLiteral("COMMENT"), comment);
        return part.run();
    }
    void landType(int plotId, const QString& klkod, int square)
    {
        ug.st().setInt(QStringLiteral("CAD_ZU_ID"), plotId);
        ug.st().setText(QStringLiteral("KLKOD"), klkod);
        ug.st().setInt(QStringLiteral("SQUARE"), square);
        ug.run();
    }
    void encumbrance(int plotId, int obremId)
    {
        zuObrem.st().setInt(QStringLiteral("CAD_ZU_ID"), plotId);
        zuObrem.st().setInt(QStringLiteral("OBREM_ID"), obremId);
        zuObrem.run();
    }
    void previousNumber(int plotId, const QString& number)
    {
        predcn.st().setInt(QStringLiteral("CAD_ZU_ID"), plotId);
        predcn.st().setText(QStringLiteral("PRED_CN"), number);
        predcn.run();
    }
    // srok, arStav and docAnnId of 0 or less are stored as NULL. COND is always 0, by the SQL.
    int holding(int partId, int subjectId, const QString& klkod, int srok, int arStav,
                int docUstId, int docUdId, int docAnnId)
    {
        auto& s = po.st();
        s.setInt(QStringLiteral("ZU_PART_ID"), partId);
        s.setInt(QStringLiteral("SUBJECT_ID"), subjectId);
        s.setText(QStringLiteral("KLKOD"), klkod);
        if (srok > 0) s.setInt(QStringLiteral("SROK"), srok); else s.setNull(QStringLiteral("SROK"));
        if (arStav > 0) s.setInt(QStringLiteral("AR_STAV"), arStav); else s.setNull(QStringLiteral("AR_STAV"));
        s.setInt(QStringLiteral("DOC_UST_ID"), docUstId);
        s.setInt(QStringLiteral("DOC_UD_ID"), docUdId);
        if (docAnnId > 0) s.setInt(QStringLiteral("DOC_ANN_ID"), docAnnId); else s.setNull(QStringLiteral("DOC_ANN_ID"));
        return po.run();
    }
};

// Pads to width with zeros, e.g. digits(7, 3) gives "007". Wider values are not cut: digits(1234,
// 3) gives "1234".
QString digits(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------- books

// Books that every sample set shares: purposes, encumbrances, document types
// and identity-document issuers.
struct Books {
    QList<int> cn;        // purposes, in the order of cnNames()
    QList<int> obrem;     // encumbrances
    int idIssuerPerson = 0;
    int idIssuerOrg = 0;
    int ustDecree = 0, ustContract = 0, ustSale = 0, ustCourt = 0, ustAnnul = 0;
    int udOwnership = 0, udLandUse = 0, udLease = 0;
};

// Holds eleven purposes. The demo uses indexes up to 8, and fillSyntheticPlots passes only the
// first ten to the batch statement.
const QStringList& cnNames()
{
    static const QStringList names = {
        QStringLiteral("для индивидуального жилищного строительства"),        // 0
        QStringLiteral("для ведения личного подсобного хозяйства"),           // 1
        QStringLiteral("для садоводства"),                                    // 2
        QStringLiteral("для ведения крестьянского хозяйства"),                // 3
        QStringLiteral("для ведения товарного сельскохозяйственного производства"), // 4
        QStringLiteral("для строительства и обслуживания магазина"),          // 5
        QStringLiteral("для размещения производственной базы"),               // 6
        QStringLiteral("для строительства и обслуживания автозаправочной станции"), // 7
        QStringLiteral("для обслуживания административного здания"),         // 8
        QStringLiteral("для отгонного животноводства"),                       // 9
        QStringLiteral("для дачного строительства"),                          // 10
    };
    return names;
}

// Purposes and encumbrances are inserted in list order, so b.cn[k] and b.obrem[k] follow their
// lists. Two identity-document issuers and eight document types follow, five for establishing
// documents and three for title documents.
Books insertBooks(Writer& w)
{
    Books b;
    for (const QString& n : cnNames())
        b.cn << w.named(w.cn, n);
    const QStringList obrem = {
        QStringLiteral("охранная зона линии электропередачи"),
        QStringLiteral("охранная зона газопровода"),
        QStringLiteral("водоохранная зона"),
        QStringLiteral("право ограниченного целевого пользования (сервитут) для прохода"),
        QStringLiteral("санитарно-защитная зона"),
        QStringLiteral("залог (ипотека)"),
        QStringLiteral("арест"),
    };
    for (const QString& n : obrem)
        b.obrem << w.named(w.obrem, n);
    b.idIssuerPerson = w.named(w.uddocOrg, QStringLiteral("МВД Республики Казахстан"));
    b.idIssuerOrg = w.named(w.uddocOrg, QStringLiteral("Департамент юстиции Актюбинской области"));
    b.ustDecree = w.docType(w.ustType, QStringLiteral("Постановление акимата"),
                            QStringLiteral("Постановление акимата о предоставлении права на земельный участок"));
    b.ustContract = w.docType(w.ustType, QStringLiteral("Договор аренды"),
                              QStringLiteral("Договор временного возмездного землепользования (аренды)"));
    b.ustSale = w.docType(w.ustType, QStringLiteral("Договор купли-продажи"),
                          QStringLiteral("Договор купли-продажи земельного участка"));
    b.ustCourt = w.docType(w.ustType, QStringLiteral("Решение суда"), QStringLiteral("Решение суда"));
    b.ustAnnul = w.docType(w.ustType, QStringLiteral("Постановление о прекращении"),
                           QStringLiteral("Постановление акимата о прекращении права на земельный участок"));
    b.udOwnership = w.docType(w.udType, QStringLiteral("Акт на право собственности"),
                              QStringLiteral("Акт на право частной собственности на земельный участок"));
    b.udLandUse = w.docType(w.udType, QStringLiteral("Акт на право землепользования"),
                            QStringLiteral("Акт на право постоянного землепользования"));
    b.udLease = w.docType(w.udType, QStringLiteral("Акт на право временного землепользования"),
                          QStringLiteral("Акт на право временного возмездного (долгосрочного, краткосрочного) землепользования (аренды)"));
    return b;
}

// ---------------------------------------------------------------- demo

struct DemoDistrict {
    const char* raion;      // administrative district (ADR_OBJECT, kind "район")
    const char* raionGen;   // genitive for organisation names
    const char* town;       // its town (cadastral district 2)
    const char* village1;
    const char* village2;
};

// A district set takes entry (setNo + 3) % 5. The main database's sets 2 and 3 get entries 0 and
// 1, a district database numbered 4 gets entry 2, and 7 gets entry 0 again.
const DemoDistrict kDemo[] = {
    {"Мугалжарский", "Мугалжарского", "Кандыагаш", "Жагабулак", "Енбек"},
    {"Хромтауский", "Хромтауского", "Хромтау", "Донское", "Аккудык"},
    {"Алгинский", "Алгинского", "Алга", "Бестамак", "Тамды"},
    {"Мартукский", "Мартукского", "Мартук", "Родниковка", "Байторысай"},
    {"Каргалинский", "Каргалинского", "Бадамша", "Степное", "Петропавловка"},
};

struct Org { const char* name; int opf; };
// In the names, %1 is replaced by the town and %2 by the district's genitive. opf becomes the
// subject's SUB_OPF_ID and also derives its registration date and numbers. The loop below uses
// orgs[0] to orgs[4] by position.
const Org kOrgs[] = {
    {"Агрофирма \"%1\"", 49}, {"\"%1 Кус\"", 50}, {"\"%1\"", 52},
    {"Береке", 3}, {"Отдел земельных отношений %2 района", 21}, {"\"%1 Су\"", 22},
};

void insertDemoDistrict(Writer& w, const Books& b, int rootArea, int setNo, const QString& region)
{
    const DemoDistrict& d = kDemo[(setNo + 3) % 5];
    const QString raionName = QString::fromUtf8(d.raion);
    const QString raionGen = QString::fromUtf8(d.raionGen);
    const QString town = QString::fromUtf8(d.town);

    // Address tree: район → город/сёла → улицы → дома.
    const int raionAdr = w.address(rootArea, raionName, QStringLiteral("0201"));
    const int townAdr = w.address(raionAdr, town, QStringLiteral("0302"));
    // The okrug node takes the first village's name and holds both villages.
    const int okrugAdr = w.address(raionAdr, QString::fromUtf8(d.village1), QStringLiteral("0301"));
    const int village1 = w.address(okrugAdr, QString::fromUtf8(d.village1), QStringLiteral("0501"));
    const int village2 = w.address(okrugAdr, QString::fromUtf8(d.village2), QStringLiteral("0502"));
    const QStringList streets = {QStringLiteral("Абая"), QStringLiteral("Наурызбай батыра"),
                                 QStringLiteral("Райымбека"), QStringLiteral("Жибек жолы")};
    QList<int> streetIds;
    for (const QString& s : streets)
        streetIds << w.address(townAdr, s, QStringLiteral("0601"));
    // There are seven streets: four of kind 0601 and one of kind 0602 in the town, then one in
    // each village. Index i % 7 below spreads houses over all of them.
    streetIds << w.address(townAdr, QStringLiteral("Суюнбая"), QStringLiteral("0602"));
    streetIds << w.address(village1, QStringLiteral("Школьная"), QStringLiteral("0601"));
    streetIds << w.address(village2, QStringLiteral("Центральная"), QStringLiteral("0601"));

    // Two cadastral districts: the rural district and its town ("021" and
    // "022" for district office 2).
    const int code = setNo % 100; // keeps numbers within their widths
    const int raionRural = w.district(digits(code * 10 + 1, 3), raionName + QStringLiteral(" район"));
    const int raionTown = w.district(digits(code * 10 + 2, 3), QStringLiteral("г. ") + town);
    QList<int> quarters;
    // quarters[0..2] are the rural district's and quarters[3..5] the town's, each numbered 001 to
    // 003. The plot loop picks quarters[i / 5].
    for (int q = 1; q <= 3; ++q)
        quarters << w.quarter(raionRural, digits(q, 3));
    for (int q = 1; q <= 3; ++q)
        quarters << w.quarter(raionTown, digits(q, 3));

    const int ustOrgRural = w.docOrg(w.ustOrg, QStringLiteral("Акимат ") + raionGen + QStringLiteral(" района"), raionRural);
    const int ustOrgTown = w.docOrg(w.ustOrg, QStringLiteral("Акимат города ") + town, raionTown);
    const int ustCourt = w.docOrg(w.ustOrg, raionName + QStringLiteral(" районный суд"), raionRural);
    const int udOrgRural = w.docOrg(w.udOrg, QStringLiteral("Отдел земельных отношений ") + raionGen + QStringLiteral(" района"), raionRural);
    const int udOrgTown = w.docOrg(w.udOrg, QStringLiteral("Филиал НПЦзем по ") + raionName.left(raionName.size() - 2) + QStringLiteral("ому району"), raionTown);

    // Subjects: persons and organisations, each with an identity document.
    QList<int> persons, orgs;
    const int nPersons = 14;
    for (int i = 0; i < nPersons; ++i) {
        // Adding setNo * 5 shifts the selection, so neighbouring district sets start at different
        // persons.
        const Person& p = kPersons[(i + setNo * 5) % 16];
        const int adr = w.address(streetIds[i % streetIds.size()], QString::number(10 + i * 3), QStringLiteral("0701"));
        // Birth years are 1950 to 1989, months 1 to 12 and days 1 to 28, so each date is valid.
        const QDate born(1950 + (i * 7 + setNo) % 40, 1 + (i * 5) % 12, 1 + (i * 11) % 28);
        // For example, code 2 and i = 0 give "0910" + "02" + "000100" = "091002000100".
        const QString rnn = QStringLiteral("0910") + digits(code, 2) + digits(100 + i, 6);
        const int opf = (i == 12) ? 2 : 1; // one individual entrepreneur
        const int id = w.person(QString::fromUtf8(p.fam), QString::fromUtf8(p.im), QString::fromUtf8(p.otch),
                                born, rnn, opf, adr);
        // For example, code 2 and i = 1 give 18000000 + 200000 + 731 = 18200731, written as
        // "018200731". The card is dated 16 years and 30 days after birth.
        w.idDoc(id, 1, b.idIssuerPerson, digits(18000000 + code * 100000 + i * 731, 9), born.addYears(16).addDays(30));
        if (i % 5 == 0) // an old passport that is no longer valid
            w.idDoc(id, 2, b.idIssuerPerson, QStringLiteral("N") + digits(1200000 + i * 97 + code, 7),
                    born.addYears(16), true);
        persons << id;
    }
    for (const Org& o : kOrgs) {
        QString name = QString::fromUtf8(o.name);
        name.replace(QLatin1String("%1"), town).replace(QLatin1String("%2"), raionGen);
        // Months come out as 3 to 11 and days as 10 to 24, so each date is valid. For example, opf
        // 49 gives 2001-07-14.
        const QDate reg(1997 + (o.opf % 9), 3 + o.opf % 9, 10 + o.opf % 15);
        const int id = w.person(name, QString(), QString(), reg,
                                QStringLiteral("0906") + digits(code, 2) + digits(o.opf * 10 + code, 6),
                                o.opf, streetIds[0]);
        if (o.opf == 3) // a peasant farm registers through its head's identity card
            w.idDoc(id, 1, b.idIssuerPerson, digits(22000000 + code * 1000 + o.opf, 9), reg.addYears(-20));
        else
            w.idDoc(id, 7, b.idIssuerOrg, QStringLiteral("%1-1910-%2-ТОО").arg(1000 + o.opf * 13).arg(digits(code, 2)), reg);
        orgs << id;
    }

    // Plots: 5 in each quarter; rural quarters hold farm and garden land,
    // town quarters houses and businesses.
    int docNo = 1;
    // There are 30 plots, five per quarter. q = i / 5 runs 0..5, and plots 0 to 14 are rural.
    for (int i = 0; i < 30; ++i) {
        const int q = i / 5;
        const bool rural = q < 3;
        // Dates start at 2006-01-16 and step 29 days per plot, shifted by 3 days per code.
        const QDate date = QDate(2006, 1, 16).addDays(i * 29 + code * 3);
        QString kz;
        int cnIdx = 0, square = 0, sqPostr = 0, owner = 0;
        QString right = QStringLiteral("01002001001001");
        int udType = b.udOwnership, ustType = b.ustDecree, srok = 0, arStav = 0;
        // i % 5 picks the plot's kind. The defaults above (ownership title, decree, no term or
        // rate) hold unless the case overrides them.
        switch (i % 5) {
        case 0: // house plot
            kz = rural ? QStringLiteral("01003") : QStringLiteral("02003");
            cnIdx = rural ? 1 : 0;
            square = 600 + i * 10;
            sqPostr = 120 + i;
            owner = persons[i % nPersons];
            break;
        case 1: // garden / dacha
            kz = rural ? QStringLiteral("01004") : QStringLiteral("02002");
            cnIdx = 2;
            square = 800 + i * 5;
            owner = persons[(i + 3) % nPersons];
            ustType = b.ustSale;
            break;
        case 2: // farm or business lease
            kz = rural ? QStringLiteral("01001") : QStringLiteral("02005");
            cnIdx = rural ? 3 : 5;
            square = rural ? 250000 + i * 1000 : 1500 + i * 20;
            sqPostr = rural ? 0 : 400;
            owner = rural ? orgs[3] : orgs[0];
            right = rural ? QStringLiteral("02002001002001") : QStringLiteral("02002001001001");
            srok = rural ? 49 : 5;
            arStav = rural ? 1200 : 35000;
            udType = b.udLease;
            ustType = b.ustContract;
            break;
        case 3: // agricultural company / production base
            kz = rural ? QStringLiteral("01009") : QStringLiteral("02007");
            cnIdx = rural ? 4 : 6;
            square = rural ? 1200000 + i * 5000 : 5000 + i * 100;
            owner = rural ? orgs[1] : orgs[2];
            break;
        default: // state land use
            kz = rural ? QStringLiteral("01021") : QStringLiteral("02006");
            cnIdx = 8;
            square = rural ? 90000 : 3000 + i * 10;
            owner = orgs[4];
            right = QStringLiteral("02001001001001");
            udType = b.udLandUse;
            break;
        }
        const int kvId = quarters[q];
        // The plot's address is house number i + 1 on street (i * 3) % 7, of kind 0704 when rural
        // and 0701 in town.
        const int plotAdr = w.address(streetIds[(i * 3) % streetIds.size()], QString::number(i + 1), QString::fromLatin1(rural ? "0704" : "0701"));
        // Every fourth plot (i % 4 == 3) gets a four-digit number 1000 + i, the rest three digits
        // 10 + i. For example, i = 3 gives "1003" and i = 4 gives "014".
        const int plotId = w.landPlot(kvId, digits(i % 4 == 3 ? 1000 + i : 10 + i, i % 4 == 3 ? 4 : 3), plotAdr, square, sqPostr,
                                      kz, b.cn[cnIdx], square * (rural ? 15 : 900));
        const int whole = w.whole(plotId, square);

        // Land-type composition adds up to the plot's area.
        if (kz.startsWith(QLatin1String("02"))) {
            w.landType(plotId, QStringLiteral("05001001"), sqPostr > 0 ? sqPostr : square / 5);
            w.landType(plotId, QStringLiteral("01007002"), square - (sqPostr > 0 ? sqPostr : square / 5));
        } else if (kz == QLatin1String("01001") || kz == QLatin1String("01009")) {
            w.landType(plotId, QStringLiteral("01001002"), square * 6 / 10);
            w.landType(plotId, QStringLiteral("01005001"), square * 3 / 10);
            // The last share takes the remainder, so integer division never loses area: for
            // 250,003 the shares are 150,001, 75,000 and 75,002.
            w.landType(plotId, QStringLiteral("01004001"), square - square * 6 / 10 - square * 3 / 10);
        } else if (kz == QLatin1String("01021")) {
            w.landType(plotId, QStringLiteral("02001001"), square);
        } else {
            w.landType(plotId, QStringLiteral("01007001"), square - sqPostr);
            if (sqPostr > 0)
                w.landType(plotId, QStringLiteral("05001001"), sqPostr);
        }
        // Plots with i % 4 == 1 get encumbrance i % 7. Plots with i % 6 == 2 get the third one,
        // the water protection zone.
        if (i % 4 == 1)
            w.encumbrance(plotId, b.obrem[i % b.obrem.size()]);
        if (i % 6 == 2)
            w.encumbrance(plotId, b.obrem[2]);
        // The format is region-district-quarter-number, always with the rural district's code. For
        // example, region "02", code 2 and i = 3 give "02-021-001-203".
        if (i % 5 == 3)
            w.previousNumber(plotId, region + QLatin1Char('-') + digits(code * 10 + 1, 3) + QLatin1Char('-')
                                 + digits(q % 3 + 1, 3) + QLatin1Char('-') + digits(200 + i, 3));

        const int ustOrg = rural ? ustOrgRural : ustOrgTown;
        const int udOrg = rural ? udOrgRural : udOrgTown;
        int holdPart = whole;
        // This applies to plots 7, 17 and 27. The holding goes on the first half, and the second
        // half takes the remainder of an odd square.
        if (i % 10 == 7) { // a divisible part held separately
            const int partSq = square / 2;
            holdPart = w.plotPart(plotId, 2, partSq, QStringLiteral("1"));
            w.plotPart(plotId, 2, square - partSq, QStringLiteral("2"));
        }
        // docNo rises with each document, so numbers differ within a district set. Establishing
        // documents are numbered 100 + docNo, title documents code * 10000 + docNo in seven
        // digits.
        const int ust = w.document(w.docUst, date.addDays(-20), QString::number(100 + docNo++), ustType, ustOrg);
        const int ud = w.document(w.docUd, date, digits(code * 10000 + docNo++, 7), udType, udOrg);
        // This applies to plots 4, 11, 18 and 25. An odd i ends the earlier right by a court
        // decision of the district court, an even i by the akimat's decree.
        if (i % 7 == 4) {
            // An earlier holder whose right was ended, then the current one.
            const int oldUst = w.document(w.docUst, date.addYears(-3), QString::number(100 + docNo++), b.ustDecree, ustOrg);
            const int oldUd = w.document(w.docUd, date.addYears(-3).addDays(15), digits(code * 10000 + docNo++, 7), udType, udOrg);
            const int ann = w.document(w.docUst, date.addDays(-25), QString::number(100 + docNo++), i % 2 ? b.ustCourt : b.ustAnnul,
                                       i % 2 ? ustCourt : ustOrg);
            w.holding(holdPart, persons[(i + 7) % nPersons], right, srok, arStav, oldUst, oldUd, ann);
        }
        // This holds for i = 1, 11 and 21: two holders on the same documents, under the
        // shared-ownership right.
        if (i % 5 == 1 && i % 10 == 1) {
            // Common shared ownership of spouses.
            w.holding(holdPart, owner, QStringLiteral("01002002001001"), 0, 0, ust, ud, 0);
            w.holding(holdPart, persons[(i + 4) % nPersons], QStringLiteral("01002002001001"), 0, 0, ust, ud, 0);
        } else {
            w.holding(holdPart, owner, right, srok, arStav, ust, ud, 0);
        }
    }
}

// ---------------------------------------------------------------- synthetic

// Indexes that the synthetic batches neither read nor need kept row by row:
// every index of the filled tables that no constraint owns. Switched off
// for the fill and rebuilt (sorted, in one pass each) afterwards.
QStringList deferredIndexes(fb::Attachment& att)
{
    QStringList names;
    fb::Transaction tr(att, fb::TransactionOptions::snapshot());
    // Indexes that a constraint uses (primary, unique and foreign keys) stay active, so they still
    // check every row during the fill. trim removes the padding of the stored names.
    fb::Statement st(att, tr, QStringLiteral(
        "select trim(i.RDB$INDEX_NAME) from RDB$INDICES i "
        "where i.RDB$RELATION_NAME in ('ADR_OBJECT', 'SUBJECT', 'UDDOC', 'DOC_UST', 'DOC_UD', 'CAD_KV', "
        "'CAD_ZU', 'ZU_PART', 'ZU_UG', 'ZU_OBREM', 'CAD_ZU_PREDCN', 'PO', 'CHANGE_LOG', 'REP_FACT') "
        "and coalesce(i.RDB$INDEX_INACTIVE, 0) = 0 and coalesce(i.RDB$SYSTEM_FLAG, 0) = 0 "
        "and not exists (select 1 from RDB$RELATION_CONSTRAINTS c where c.RDB$INDEX_NAME = i.RDB$INDEX_NAME) "
        "order by 1"));
    st.open();
    while (st.fetch())
        names << st.toString(0);
    tr.commit();
    return names;
}

// Every index of the filled tables, the constraints' too: their statistics
// are made anew after the fill, so that the optimizer sees a table of a
// million rows as one (as after a restore), not as the empty table of the
// index's creation.
QStringList filledTableIndexes(fb::Attachment& att)
{
    QStringList names;
    fb::Transaction tr(att, fb::TransactionOptions::snapshot());
    // The constraints' indexes are included here. It is read after the restore, so the indexes
    // switched off are active again.
    fb::Statement st(att, tr, QStringLiteral(
        "select trim(RDB$INDEX_NAME) from RDB$INDICES "
        "where RDB$RELATION_NAME in ('ADR_OBJECT', 'SUBJECT', 'UDDOC', 'DOC_UST', 'DOC_UD', 'CAD_KV', "
        "'CAD_ZU', 'ZU_PART', 'ZU_UG', 'ZU_OBREM', 'CAD_ZU_PREDCN', 'PO', 'CHANGE_LOG', 'REP_FACT') "
        "and coalesce(RDB$INDEX_INACTIVE, 0) = 0 order by 1"));
    st.open();
    while (st.fetch())
        names << st.toString(0);
    tr.commit();
    return names;
}

// All indexes share one transaction. Embedded double quotes are doubled.
void setStatistics(fb::Attachment& att, const QStringList& names)
{
    fb::Transaction tr(att);
    for (const QString& name : names)
        // names read from the system tables; quoted as identifiers
        att.executeImmediate(tr, QStringLiteral("set statistics index \"%1\"")
                                     .arg(QString(name).replace(QLatin1Char('"'), QLatin1String("\"\""))));
    tr.commit();
}

// The change log's triggers of the database (the <TABLE>_LOG triggers of
// the logged tables), active ones only.
QStringList changeLogTriggers(fb::Attachment& att)
{
    QStringList names;
    fb::Transaction tr(att, fb::TransactionOptions::snapshot());
    fb::Statement st(att, tr, QStringLiteral(
        "select trim(RDB$TRIGGER_NAME) from RDB$TRIGGERS "
        "where RDB$TRIGGER_NAME = trim(RDB$RELATION_NAME) || '_LOG' and coalesce(RDB$TRIGGER_INACTIVE, 0) = 0"));
    st.open();
    while (st.fetch())
        names << st.toString(0);
    tr.commit();
    // Keeps the triggers of the logged tables in loggedTables' order. A logged table without an
    // active _LOG trigger is skipped, so the restore never switches on a trigger that was off.
    QStringList logged;
    for (const LoggedTable& t : loggedTables())
        if (names.contains(QString::fromLatin1(t.table) + QStringLiteral("_LOG")))
            logged << QString::fromLatin1(t.table) + QStringLiteral("_LOG");
    return logged;
}

void setTriggersActive(fb::Attachment& att, const QStringList& names, bool active)
{
    // Each trigger is switched in its own committed transaction.
    for (const QString& name : names) {
        fb::Transaction tr(att);
        // names of the logged tables' triggers (letters and '_')
        att.executeImmediate(tr, QStringLiteral("alter trigger \"%1\" %2")
                                     .arg(name, active ? QStringLiteral("active") : QStringLiteral("inactive")));
        tr.commit();
    }
}

void setIndexesActive(fb::Attachment& att, const QStringList& names, bool active)
{
    // Each index is switched in its own committed transaction. Switching an index active again
    // rebuilds it, which is the single sorted pass of the rebuild.
    for (const QString& name : names) {
        fb::Transaction tr(att);
        // names read from the system tables; quoted as identifiers
        att.executeImmediate(tr, QStringLiteral("alter index \"%1\" %2")
                                     .arg(QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")),
                                          active ? QStringLiteral("active") : QStringLiteral("inactive")));
        tr.commit();
    }
}

// The batches of the synthetic plots, each committed; the last report
// carries lastNote.
void fillSyntheticPlots(fb::Attachment& att, const Options& options, const Books& b, const QList<int>& streets,
                        int districtBase,
                        const QString& lastNote, const std::function<void(const QString&)>& report)
{
    // Parameters are set by position and must follow the order of syntheticBlockSql. The order is
    // 0 and 1 for the batch's first and last plot, then seed, database number, region code,
    // district base, street keys and previous subject. After those come ten purpose keys, seven
    // encumbrance keys and nine issuer and type keys.
    const int plots = options.syntheticPlots;
    fb::Transaction tr(att);
    fb::Statement block(att, tr, syntheticBlockSql());
    // The seed is a fixed constant plus the database number, so databases with different numbers
    // get different seeds.
    const qint64 seed = qint64(0x47454F4Cu) + options.number;
    int at = 0;
    block.set(at++, QVariant()); // FIRST_I, LAST_I: per batch
    block.set(at++, QVariant());
    block.set(at++, seed);
    block.set(at++, options.number);
    block.set(at++, options.regionCode);
    block.set(at++, districtBase);
    QString streetKeys;
    // Each street key is padded to ten digits and appended, so 57 becomes "0000000057". They keep
    // the district-major order in which they were made.
    for (int id : streets)
        streetKeys += digits(id, 10);
    block.set(at++, streetKeys);
    const int prevAt = at++;
    for (int k = 0; k < 10; ++k)
        block.set(at++, b.cn[k]);
    for (int k = 0; k < 7; ++k)
        block.set(at++, b.obrem[k]);
    // ustCourt is not among the keys passed.
    for (int id : {b.idIssuerPerson, b.idIssuerOrg, b.ustDecree, b.ustContract, b.ustSale, b.ustAnnul,
                   b.udOwnership, b.udLandUse, b.udLease})
        block.set(at++, id);

    // For example, 50,000 plots run as 0–19,999, then 20,000–39,999, then 40,000–49,999, where
    // last is min(50000, 60000) − 1 = 49,999.
    const int batch = 20000;
    int prevSubject = 0;
    for (int first = 0; first < plots; first += batch) {
        const int last = std::min(plots, first + batch) - 1;
        block.set(0, first);
        block.set(1, last);
        // The block's single output row carries a subject key into the next batch. It is 0 for the
        // first batch and stays unchanged when no row comes back.
        block.set(prevAt, prevSubject);
        block.open();
        if (block.fetch())
            prevSubject = block.toInt(0);
        block.close();
        // Commits the batch's rows while keeping the transaction and the prepared block usable for
        // the next batch.
        tr.commitRetaining();
        // This reports, for example, "Участков: 40000 из 50000"; only the report for the last plot
        // adds lastNote.
        report(QStringLiteral("Участков: %1 из %2").arg(last + 1).arg(plots) + (last + 1 == plots ? lastNote : QString()));
    }
    tr.commit();
}

} // namespace

void insertDemoData(fb::Attachment& att, const Options& options)
{
    // Books and all district sets go in one transaction. The main database gets sets 2 and 3, and
    // a district database gets one set under its own number.
    fb::Transaction tr(att);
    Writer w(att, tr);
    const Books b = insertBooks(w);
    // Parent 1 is the address root that createDatabase ensures before adding demo data.
    const int area = w.address(1, QStringLiteral("Актюбинская"), QStringLiteral("0101"));
    if (options.main) {
        insertDemoDistrict(w, b, area, 2, options.regionCode);
        insertDemoDistrict(w, b, area, 3, options.regionCode);
    } else {
        insertDemoDistrict(w, b, area, options.number, options.regionCode);
    }
    tr.commit();
}

void insertSyntheticData(fb::Attachment& att, const Options& options,
                         const std::function<void(const QString&)>& progress)
{
    const int plots = options.syntheticPlots;
    // Zero or a negative count adds nothing, not even the books.
    if (plots <= 0)
        return;
    auto report = [&](const QString& text) { if (progress) progress(text); };

    fb::Transaction tr(att);
    Writer w(att, tr);
    const Books b = insertBooks(w);

    // Ten districts, each with its document issuers and an address tree of
    // four settlements of twelve streets; quarters of 250 plots are made by
    // the batches as they reach them.
    const int nDistricts = 10;
    const int settlementsPerDistrict = 4;
    const int streetsPerSettlement = 12;
    const int area = w.address(1, QStringLiteral("Синтетическая"), QStringLiteral("0101"));
    // For example, number 2 gives districts "120" to "129", main number 1 gives "110" to "119",
    // and number 85 gives "150" to "159". The largest possible number is 899, which keeps three
    // digits.
    const int districtBase = 100 + (options.number % 80) * 10;
    // This makes 10 × 4 × 12 = 480 street keys.
    QList<int> streets; // district-major, as the batches pick them
    for (int d = 0; d < nDistricts; ++d) {
        const QString name = QStringLiteral("Район %1").arg(d + 1);
        const int r = w.district(digits(districtBase + d, 3), name);
        w.docOrg(w.ustOrg, QStringLiteral("Акимат района %1").arg(d + 1), r);
        w.docOrg(w.udOrg, QStringLiteral("Отдел земельных отношений района %1").arg(d + 1), r);
        const int radr = w.address(area, name, QStringLiteral("0201"));
        for (int s = 0; s < settlementsPerDistrict; ++s) {
            static const char* kinds[] = {"0302", "0303", "0501", "0502"};
            const int sadr = w.address(radr, QStringLiteral("Пункт %1-%2").arg(d + 1).arg(s + 1),
                                       QString::fromLatin1(kinds[s % 4]));
            for (int t = 0; t < streetsPerSettlement; ++t)
                streets << w.address(sadr, QStringLiteral("Улица %1").arg(t + 1), QStringLiteral("0601"));
        }
    }
    // The books and addresses are committed before any index or trigger is switched off.
    tr.commit();
    report(QStringLiteral("Справочники созданы"));

    // Generated rows are nobody's changes: the change log's triggers are off
    // for the fill, as are the plain indexes, and both come back after it.
    const QStringList deferred = deferredIndexes(att);
    const QStringList logTriggers = changeLogTriggers(att);
    // Indexes are switched off first, then triggers. The restore switches triggers back first,
    // then rebuilds the indexes.
    setIndexesActive(att, deferred, false);
    setTriggersActive(att, logTriggers, false);
    const auto restore = [&] {
        setTriggersActive(att, logTriggers, true);
        setIndexesActive(att, deferred, true);
    };
    // If the fill fails, the restore is tried and any error it raises is dropped, so the fill's
    // own exception is the one rethrown.
    try {
        fillSyntheticPlots(att, options, b, streets, districtBase,
                           deferred.isEmpty() ? QString() : QStringLiteral("; перестройка индексов"), report);
    } catch (...) {
        try {
            restore();
        } catch (...) {
        }
        throw;
    }
    restore();
    // Statistics are computed after the rebuilt indexes are active, over the filled tables.
    setStatistics(att, filledTableIndexes(att));
}

} // namespace dbinit
