/*
 * Turns a plot, subject, document or reference code into display text through TDM. Stored
 * procedures go through ProcedureText, which names the output column to return. Single-value
 * selects go through FirstText. In both cases the key is bound as a named parameter.
 */
#include "land/lookups.h"

#include "connection/dm.h"

using namespace Qt::StringLiterals;

namespace land {

// Both plot texts run a procedure keyed by the plot id and return only its named output column.
QString plotEncumbrancesText(TDM& dm, int plotId)
{
    return dm.ProcedureText(u"execute procedure TEXT_OF_OBREM(:vcad_zu_id)"_s, u"vcad_zu_id"_s, plotId, u"OBREM_TEXT"_s);
}

QString plotPreviousNumbersText(TDM& dm, int plotId)
{
    return dm.ProcedureText(u"execute procedure TEXT_OF_PREDCN(:vcad_zu_id)"_s, u"vcad_zu_id"_s, plotId,
                            u"OPREDCN_TEXT"_s);
}

QString landCategoryText(TDM& dm, const QString& klkod)
{
    return dm.ProcedureText(u"execute procedure GET_KZ_TEXT(:vklkod)"_s, u"vklkod"_s, klkod, u"KZ_TEXT"_s, true);
}

QString rightSubtypeName(TDM& dm, const QString& klkod)
{
    return dm.FirstText(u"select textname from pr_podvid where klkod = :klkod"_s, u"klkod"_s, klkod);
}

QString subjectFullName(TDM& dm, int subjectId)
{
    return dm.FirstText(u"select full_name from sub_name where sub_id = :id"_s, u"id"_s, subjectId);
}

QString titleDocumentText(TDM& dm, int docId)
{
    return dm.FirstText(u"select doc from v_doc_ust where id = :id"_s, u"id"_s, docId);
}

QString certifyingDocumentText(TDM& dm, int docId)
{
    return dm.FirstText(u"select doc from v_doc_ud where id = :id"_s, u"id"_s, docId);
}

} // namespace land
