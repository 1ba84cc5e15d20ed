// The statements derived from the subject, document and holding registers'
// declarations, and the two document sets built from one declaration.
#include "land/po.h"
#include "subjects/docs.h"
#include "subjects/registers.h"
#include "subjects/subject.h"
#include "subjects/uddoc.h"

#include <gtest/gtest.h>

namespace {

// One register declaration with the four statement texts it must derive, compared character for
// character; select is nullptr where the derived select is not compared, as for kPO.
struct Case {
    const RegisterDef* def;
    const char* insert;
    const char* update;
    const char* remove;
    const char* select;
};

// Every update and delete matches the row by ID and by each other field's old value with is not
// distinct from, which treats two NULLs as equal: a row whose values differ from the ones read is
// not touched, while a column that was NULL and is still NULL still matches. Inserts list every
// field but ID, and each parameter carries its field's name, with OLD_ in front for the old
// values.
const Case cases[] = {
    {&kSubject,
     "insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) values (:FAM_NAIM, :IM, :OTCH, "
     ":DATARR, :RNN, :SUB_OPF_ID, :ADR_OBJECT_ID)",
     "update SUBJECT set FAM_NAIM = :FAM_NAIM, IM = :IM, OTCH = :OTCH, DATARR = :DATARR, RNN = :RNN, "
     "SUB_OPF_ID = :SUB_OPF_ID, ADR_OBJECT_ID = :ADR_OBJECT_ID where ID = :OLD_ID and FAM_NAIM is not distinct from :OLD_FAM_NAIM and IM is not distinct from :OLD_IM and OTCH is not distinct from :OLD_OTCH and DATARR is not distinct from :OLD_DATARR and RNN is not distinct from :OLD_RNN and SUB_OPF_ID is not distinct from :OLD_SUB_OPF_ID and ADR_OBJECT_ID is not distinct from :OLD_ADR_OBJECT_ID",
     "delete from SUBJECT where ID = :OLD_ID and FAM_NAIM is not distinct from :OLD_FAM_NAIM and IM is not distinct from :OLD_IM and OTCH is not distinct from :OLD_OTCH and DATARR is not distinct from :OLD_DATARR and RNN is not distinct from :OLD_RNN and SUB_OPF_ID is not distinct from :OLD_SUB_OPF_ID and ADR_OBJECT_ID is not distinct from :OLD_ADR_OBJECT_ID",
     "select ID, FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID from SUBJECT"},
    {&kPrUstDoc,
     "insert into doc_ust (DATAV, NOMER, DOC_UST_TYPE_ID, DOC_UST_ORG_ID) values (:DATAV, :NOMER, :DOC_UST_TYPE_ID, "
     ":DOC_UST_ORG_ID)",
     "update doc_ust set DATAV = :DATAV, NOMER = :NOMER, DOC_UST_TYPE_ID = :DOC_UST_TYPE_ID, "
     "DOC_UST_ORG_ID = :DOC_UST_ORG_ID where ID = :OLD_ID and DATAV is not distinct from :OLD_DATAV and NOMER is not distinct from :OLD_NOMER and DOC_UST_TYPE_ID is not distinct from :OLD_DOC_UST_TYPE_ID and DOC_UST_ORG_ID is not distinct from :OLD_DOC_UST_ORG_ID",
     "delete from doc_ust where ID = :OLD_ID and DATAV is not distinct from :OLD_DATAV and NOMER is not distinct from :OLD_NOMER and DOC_UST_TYPE_ID is not distinct from :OLD_DOC_UST_TYPE_ID and DOC_UST_ORG_ID is not distinct from :OLD_DOC_UST_ORG_ID",
     "select doc_ust.id, doc_ust.datav, doc_ust.nomer, doc_ust.doc_ust_type_id, doc_ust.doc_ust_org_id, "
     "doc_ust_type.shortname as doc_type, doc_ust_org.textname as doc_org from doc_ust, doc_ust_type, doc_ust_org\n"
     "where doc_ust_type.id = doc_ust.doc_ust_type_id and doc_ust_org.id = doc_ust.doc_ust_org_id"},
    {&kPrUdDoc,
     "insert into doc_ud (DATAV, NOMER, DOC_UD_TYPE_ID, DOC_UD_ORG_ID) values (:DATAV, :NOMER, :DOC_UD_TYPE_ID, "
     ":DOC_UD_ORG_ID)",
     "update doc_ud set DATAV = :DATAV, NOMER = :NOMER, DOC_UD_TYPE_ID = :DOC_UD_TYPE_ID, "
     "DOC_UD_ORG_ID = :DOC_UD_ORG_ID where ID = :OLD_ID and DATAV is not distinct from :OLD_DATAV and NOMER is not distinct from :OLD_NOMER and DOC_UD_TYPE_ID is not distinct from :OLD_DOC_UD_TYPE_ID and DOC_UD_ORG_ID is not distinct from :OLD_DOC_UD_ORG_ID",
     "delete from doc_ud where ID = :OLD_ID and DATAV is not distinct from :OLD_DATAV and NOMER is not distinct from :OLD_NOMER and DOC_UD_TYPE_ID is not distinct from :OLD_DOC_UD_TYPE_ID and DOC_UD_ORG_ID is not distinct from :OLD_DOC_UD_ORG_ID",
     "select doc_ud.id, doc_ud.datav, doc_ud.nomer, doc_ud.doc_ud_type_id, doc_ud.doc_ud_org_id, "
     "doc_ud_type.shortname as doc_type, doc_ud_org.textname as doc_org from doc_ud, doc_ud_type, doc_ud_org\n"
     "where doc_ud_type.id = doc_ud.doc_ud_type_id and doc_ud_org.id = doc_ud.doc_ud_org_id"},
    {&kPrUstOrg, "insert into DOC_UST_ORG (TEXTNAME, CAD_RAION_ID) values (:TEXTNAME, :CAD_RAION_ID)",
     "update DOC_UST_ORG set TEXTNAME = :TEXTNAME, CAD_RAION_ID = :CAD_RAION_ID where ID = :OLD_ID and TEXTNAME is not distinct from :OLD_TEXTNAME and CAD_RAION_ID is not distinct from :OLD_CAD_RAION_ID",
     "delete from DOC_UST_ORG where ID = :OLD_ID and TEXTNAME is not distinct from :OLD_TEXTNAME and CAD_RAION_ID is not distinct from :OLD_CAD_RAION_ID",
     "select DOC_UST_ORG.ID, DOC_UST_ORG.TEXTNAME, DOC_UST_ORG.CAD_RAION_ID, cad_raion.textname as raion "
     "from DOC_UST_ORG, CAD_RAION\nwhere cad_raion.id = DOC_UST_ORG.cad_raion_id"},
    {&kPrUdOrg, "insert into DOC_UD_ORG (TEXTNAME, CAD_RAION_ID) values (:TEXTNAME, :CAD_RAION_ID)",
     "update DOC_UD_ORG set TEXTNAME = :TEXTNAME, CAD_RAION_ID = :CAD_RAION_ID where ID = :OLD_ID and TEXTNAME is not distinct from :OLD_TEXTNAME and CAD_RAION_ID is not distinct from :OLD_CAD_RAION_ID",
     "delete from DOC_UD_ORG where ID = :OLD_ID and TEXTNAME is not distinct from :OLD_TEXTNAME and CAD_RAION_ID is not distinct from :OLD_CAD_RAION_ID",
     "select DOC_UD_ORG.ID, DOC_UD_ORG.TEXTNAME, DOC_UD_ORG.CAD_RAION_ID, cad_raion.textname as raion "
     "from DOC_UD_ORG, CAD_RAION\nwhere cad_raion.id = DOC_UD_ORG.cad_raion_id"},
    {&kPrUstType, "insert into DOC_UST_TYPE (SHORTNAME, TEXTNAME) values (:SHORTNAME, :TEXTNAME)",
     "update DOC_UST_TYPE set SHORTNAME = :SHORTNAME, TEXTNAME = :TEXTNAME where ID = :OLD_ID and SHORTNAME is not distinct from :OLD_SHORTNAME and TEXTNAME is not distinct from :OLD_TEXTNAME",
     "delete from DOC_UST_TYPE where ID = :OLD_ID and SHORTNAME is not distinct from :OLD_SHORTNAME and TEXTNAME is not distinct from :OLD_TEXTNAME", "select ID, SHORTNAME, TEXTNAME from DOC_UST_TYPE"},
    {&kPrUdType, "insert into DOC_UD_TYPE (SHORTNAME, TEXTNAME) values (:SHORTNAME, :TEXTNAME)",
     "update DOC_UD_TYPE set SHORTNAME = :SHORTNAME, TEXTNAME = :TEXTNAME where ID = :OLD_ID and SHORTNAME is not distinct from :OLD_SHORTNAME and TEXTNAME is not distinct from :OLD_TEXTNAME",
     "delete from DOC_UD_TYPE where ID = :OLD_ID and SHORTNAME is not distinct from :OLD_SHORTNAME and TEXTNAME is not distinct from :OLD_TEXTNAME", "select ID, SHORTNAME, TEXTNAME from DOC_UD_TYPE"},
    {&kUdDocOrg, "insert into UDDOC_ORG (TEXTNAME) values (:TEXTNAME)",
     "update UDDOC_ORG set TEXTNAME = :TEXTNAME where ID = :OLD_ID and TEXTNAME is not distinct from :OLD_TEXTNAME", "delete from UDDOC_ORG where ID = :OLD_ID and TEXTNAME is not distinct from :OLD_TEXTNAME",
     "select ID, TEXTNAME from UDDOC_ORG"},
    {&kPO,
     "insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, COND, SROK, DOC_UST_ID, DOC_UD_ID, DOC_ANN_ID, AR_STAV) "
     "values (:ZU_PART_ID, :SUBJECT_ID, :PR_PODVID_KLKOD, :COND, :SROK, :DOC_UST_ID, :DOC_UD_ID, :DOC_ANN_ID, :AR_STAV)",
     "update PO set ZU_PART_ID = :ZU_PART_ID, SUBJECT_ID = :SUBJECT_ID, PR_PODVID_KLKOD = :PR_PODVID_KLKOD, COND = :COND, "
     "SROK = :SROK, DOC_UST_ID = :DOC_UST_ID, DOC_UD_ID = :DOC_UD_ID, DOC_ANN_ID = :DOC_ANN_ID, AR_STAV = :AR_STAV "
     "where ID = :OLD_ID and ZU_PART_ID is not distinct from :OLD_ZU_PART_ID and SUBJECT_ID is not distinct from :OLD_SUBJECT_ID and PR_PODVID_KLKOD is not distinct from :OLD_PR_PODVID_KLKOD and COND is not distinct from :OLD_COND and SROK is not distinct from :OLD_SROK and DOC_UST_ID is not distinct from :OLD_DOC_UST_ID and DOC_UD_ID is not distinct from :OLD_DOC_UD_ID and DOC_ANN_ID is not distinct from :OLD_DOC_ANN_ID and AR_STAV is not distinct from :OLD_AR_STAV",
     "delete from PO where ID = :OLD_ID and ZU_PART_ID is not distinct from :OLD_ZU_PART_ID and SUBJECT_ID is not distinct from :OLD_SUBJECT_ID and PR_PODVID_KLKOD is not distinct from :OLD_PR_PODVID_KLKOD and COND is not distinct from :OLD_COND and SROK is not distinct from :OLD_SROK and DOC_UST_ID is not distinct from :OLD_DOC_UST_ID and DOC_UD_ID is not distinct from :OLD_DOC_UD_ID and DOC_ANN_ID is not distinct from :OLD_DOC_ANN_ID and AR_STAV is not distinct from :OLD_AR_STAV", nullptr},
};

} // namespace

// Pins the statements each declaration derives, so a change in field order, spacing, case or the
// line break before where in the joined selects fails this test.
TEST(SubjectRegisterDefs, DerivedStatementsAreTheRegistersTexts)
{
    for (const Case& c : cases) {
        // SCOPED_TRACE labels each failure with the register's object name, since all declarations
        // run in one loop.
        SCOPED_TRACE(c.def->objectName.toStdString());
        // The document selects join their type and issuer tables and name the joined columns
        // doc_type and doc_org; the issuer selects join CAD_RAION and name its text raion.
        const data::DatasetSql sql = c.def->statements();
        EXPECT_EQ(sql.insert, QString::fromUtf8(c.insert));
        EXPECT_EQ(sql.update, QString::fromUtf8(c.update));
        EXPECT_EQ(sql.remove, QString::fromUtf8(c.remove));
        // kPO has no expected select, so only its insert, update and delete are pinned.
        if (c.select) {
            EXPECT_EQ(sql.select, QString::fromUtf8(c.select));
        }
        // Each declaration must also give a refresh statement, whose exact text is left unchecked.
        EXPECT_FALSE(sql.refresh.isEmpty());
    }
}

// The six document, issuer and type registers are declared alike; this checks the data that tells
// them apart: object name, register number, the condition added when opening by default, the help
// pages, and for the issuers whether the district is required.
TEST(SubjectRegisterDefs, DocumentSetsDifferOnlyInTheirData)
{
    // required is -1 to skip the district check, 0 when CAD_RAION_ID must be optional and 1 when
    // it must be required.
    struct Case {
        const RegisterDef* def;
        const char* object;
        RegisterId number;
        const char* recent;
        const char* help;
        int required;
    };
    // Only the two document lists have a recent condition: a line break, then an and that keeps
    // ids above the generator's current value less 12 (gen_id with step 0 reads it without
    // advancing). The issuer and type lists add an empty string.
    const Case cases[] = {
        {&kPrUstDoc, "fPrUstDoc", Reg::PrUstDoc, "\n and doc_ust.id > gen_id(gen_doc_ust_id, 0) - 12", "Ust_doc.htm", -1},
        {&kPrUdDoc, "fPrUdDoc", Reg::PrUdDoc, "\n and doc_ud.id > gen_id(gen_doc_ud_id, 0) - 12", "Ud_doc.htm", -1},
        {&kPrUstOrg, "fPrUstOrg", Reg::PrUstOrg, "", "Ust_doc.htm", 0},
        {&kPrUdOrg, "fPrUdOrg", Reg::PrUdOrg, "", "Ud_doc.htm", 1},
        {&kPrUstType, "fPrUstType", Reg::PrUstType, "", "Ust_doc.htm", -1},
        {&kPrUdType, "fPrUdType", Reg::PrUdType, "", "Ud_doc.htm", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        EXPECT_EQ(c.def->objectName, QString::fromLatin1(c.object));
        EXPECT_EQ(c.def->number, c.number);
        // The recent condition is what opening by default adds between the
        // select and the order clause.
        const data::SelectFragments f = c.def->selectFragments();
        // For kPrUstDoc the default open is the select, then the recent condition, then the order
        // clause; for kPrUstOrg the middle is empty, so the order clause follows the select
        // directly.
        const QString opened = f.openDefault();
        EXPECT_EQ(opened, f.select() + QString::fromLatin1(c.recent) + c.def->orderClause());
        // The list's help page is compared as given; the dialog's is derived from it for the
        // check, Ud_doc.htm giving ud_doc_dlg.htm and Ust_doc.htm giving ust_doc_dlg.htm.
        EXPECT_EQ(c.def->help, QString::fromLatin1(c.help));
        // The dialog's page is a page of its own, not the list's in lower case.
        EXPECT_EQ(c.def->dialog.help, QString::fromLatin1(c.help).toLower().replace(QStringLiteral(".htm"), QStringLiteral("_dlg.htm")));
        // Skipped for the document and type registers, whose cases hold -1.
        if (c.required >= 0) {
            // The title issuers may lack a district; the certifying ones may not.
            bool required = false;
            // The loop keeps the flag of the last field named CAD_RAION_ID; a declaration without
            // such a field leaves required false, which passes only where 0 is expected.
            for (const FieldSpec& f : c.def->fields)
                if (f.name == QLatin1String("CAD_RAION_ID"))
                    required = f.required;
            // kPrUstOrg must leave CAD_RAION_ID optional and kPrUdOrg must require it.
            EXPECT_EQ(required, c.required == 1);
        }
    }
}
