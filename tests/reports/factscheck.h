// Checks shared by the tests of the registration facts: the facts kept by
// the triggers against the facts rebuilt from scratch, and the period forms
// over the facts against the reference procedures.
#pragma once

#include "fb/fb.h"

#include <QString>
#include <QStringList>

// Every fact as a line of text, in key order.
QStringList factRows(fb::Attachment& att);

// A number that changes with any fact (a sum over every column's text).
qint64 factsChecksum(fb::Attachment& att);

// The facts as kept equal the facts REP_FACT_REBUILD makes from the holdings
// (the rebuild is rolled back).
void expectFactsDerived(fb::Attachment& att, const QString& label);

// Every period form equals its reference procedure, row for row and cell for
// cell, over all dates, a year, the month of the latest registration, a
// period open at one end, with no district text and with the first district.
void expectFormsEqualReference(fb::Attachment& att, const QString& label);
