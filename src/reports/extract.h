// "Выписка по участку": one plot's data, parts, land types, encumbrances and
// current holders with their documents, written into the template
// extract_.xlsx with the date and the clerk; from the plot card and from
// `geolira-report extract`.
#pragma once

#include "fb/fb.h"

#include <QDate>
#include <QString>
#include <QStringList>

class QWidget;

namespace reports {

inline const QString kExtractTemplate = QStringLiteral("extract_.xlsx");

// Fills the template for the plot and saves the workbook at outPath (a
// complete file or nothing). Throws ReportError (plot gone, template missing
// or without its names) and fb::Error.
void producePlotExtract(fb::Attachment& att, fb::Transaction& tr, int plotId, const QString& templateDir,
                        const QString& outPath, const QDate& date = QDate::currentDate());

// The card's button: writes the extract into the reports folder and hands
// it to the desktop like the report forms.
void runPlotExtract(int plotId, QWidget* parent);

// geolira-report extract --cadnum N --database PATH [--user U] [--role R]
// --out FILE.xlsx (arguments after the program's name). Exit code 0 done,
// 1 failed (no file), 2 wrong arguments.
int extractMain(const QStringList& arguments);

} // namespace reports
