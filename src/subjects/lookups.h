// The texts the subject windows show for a reference.
#pragma once

#include <QString>

class TDM;

namespace subjects {

// A subject's identity documents in one line (empty for none).
QString subjectDocumentsText(TDM& dm, int subjectId);

} // namespace subjects
