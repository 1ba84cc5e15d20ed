// The texts the land windows show for a reference: a plot's encumbrances and
// previous numbers, a land category, a right subtype, and for a holding its
// subject and documents. Bound parameters; null and no row give the empty
// text.
#pragma once

#include <QString>

class TDM;

namespace land {

QString plotEncumbrancesText(TDM& dm, int plotId);
QString plotPreviousNumbersText(TDM& dm, int plotId);
QString landCategoryText(TDM& dm, const QString& klkod);
QString rightSubtypeName(TDM& dm, const QString& klkod);
QString subjectFullName(TDM& dm, int subjectId);
QString titleDocumentText(TDM& dm, int docId);
QString certifyingDocumentText(TDM& dm, int docId);

} // namespace land
