// Cell names and the row references of formulas, defined names and ranges
// moved for an inserted row (xlsxbook.h inserts rows with them).
#pragma once

#include <QString>

namespace xlsx {

// "AQ37" <-> (37, 43); rows and columns count from 1.
QString cellName(int row, int col);
bool parseCellName(const QString& name, int* row, int* col);

// A formula (or defined name text) with its row references moved for a row
// inserted at insRow on targetSheet. ownSheet is the sheet unqualified
// references belong to (empty: unqualified references are left alone).
QString shiftFormula(const QString& formula, const QString& ownSheet, const QString& targetSheet, int insRow,
                     bool expandAdjacent);

// "A1:B2" style range text (no sheet) moved for an insertion; used for
// merged cells, dimensions and conditional formats (no adjacent growth).
QString shiftPlainRange(const QString& range, int insRow);
// Space-separated ranges (a sqref attribute), each moved as above.
QString shiftSqref(const QString& sqref, int insRow);
// A sheet name as written in a reference, without its quotes.
QString unquoteSheet(const QString& name);

} // namespace xlsx
