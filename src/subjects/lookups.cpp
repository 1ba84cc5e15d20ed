/*
 * Runs the TEXT_OF_UDDOC procedure with the subject id and returns its ODOCS_TEXT output as one
 * text.
 */
#include "subjects/lookups.h"

#include "connection/dm.h"

using namespace Qt::StringLiterals;

namespace subjects {

QString subjectDocumentsText(TDM& dm, int subjectId)
{
    return dm.ProcedureText(u"execute procedure TEXT_OF_UDDOC(:vsubject_id)"_s, u"vsubject_id"_s, subjectId,
                            u"ODOCS_TEXT"_s);
}

} // namespace subjects
