// Form 22: a table of 37 rows and 43 columns over the whole database, each
// cell the result of one query assembled from a select head, a row
// condition and a column condition chosen by the cell template Form22.txt.
//
// The per-cell statement is the definition of a cell. The grouped run
// computes all cells of one head and row in one statement with conditional
// sums over the column conditions; a group whose statement fails falls back
// to its cells one by one, so the results are equal cell for cell.
#pragma once

#include "fb/fb.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace reports {

constexpr int kForm22Rows = 37;
constexpr int kForm22Cols = 43;
constexpr int kForm22Cells = kForm22Rows * kForm22Cols; // 1591

struct Form22Triple {
    std::uint8_t head = 1; // 1..10
    std::uint8_t row = 1;  // 1..37
    std::uint8_t col = 0;  // 0..42
};

using Form22Template = std::array<std::array<Form22Triple, kForm22Cols>, kForm22Rows>;
using Form22Matrix = std::array<std::array<qint64, kForm22Cols>, kForm22Rows>;

// Parses the cell template: 37 lines of at least 129 whole numbers (blanks
// or tabs between them; anything after the 129th is ignored). A number out
// of range or a short line is refused with ReportError naming the line.
Form22Template parseForm22Template(const QByteArray& text);
Form22Template readForm22Template(const QString& path);

// The statement of one cell (head h, row condition k, column condition m).
QString form22CellSql(int head, int row, int col);
// The counting heads 9 and 10 as first written, with right outer joins
// (kept to check the inner-join form against it).
QString form22OuterJoinCellSql(int head, int row, int col);

struct Form22Failure {
    int line;   // 1..37
    int column; // 0..42
    QString reason; // the server's message
    // "Ошибка в запросе (" + line + column + ")"
    QString text() const { return QStringLiteral("Ошибка в запросе (%1%2)").arg(line).arg(column); }
};

struct Form22Result {
    Form22Matrix matrix{};
    std::vector<Form22Failure> failures;
    bool cancelled = false;
    int statements = 0; // statements run
};

// Called after each step with the number of cells done; false cancels.
using Form22Progress = std::function<bool(int done)>;

Form22Result computeForm22PerCell(fb::Attachment& att, fb::Transaction& tr, const Form22Template& tpl,
                                  const Form22Progress& progress = {});
Form22Result computeForm22Grouped(fb::Attachment& att, fb::Transaction& tr, const Form22Template& tpl,
                                  const Form22Progress& progress = {});

// Writes the matrix into A1:AQ37 of the sheet DATA of form22_.xlsx and saves
// the copy at outPath. Throws ReportError; outPath is untouched then.
void writeForm22Workbook(const Form22Matrix& matrix, const QString& templateDir, const QString& outPath);

} // namespace reports
