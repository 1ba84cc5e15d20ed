// Reading workbooks back through LibreOffice: every sheet converted to CSV
// by `soffice --headless` with a private profile per test process, so
// parallel test runs do not share one.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

using SheetCells = QList<QStringList>; // rows of cells as LibreOffice shows the values
using BookCells = QMap<QString, SheetCells>; // by sheet name

bool libreOfficeAvailable();
// Every given workbook, every sheet; empty optional when conversion failed.
// Keys of the outer map are the workbooks' paths.
QMap<QString, BookCells> readBackWithLibreOffice(const QStringList& workbooks);

// A cell of a sheet (1-based); empty when outside.
QString cellAt(const SheetCells& sheet, int row, int col);
