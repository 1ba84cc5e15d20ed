// Small utilities of the data module used by replication and the registers.
#pragma once

#include "fb/fb.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// A value written as an SQL literal:
//  - null gives "null";
//  - small/normal/large integers, floating and currency values give a whole
//    number in decimal (halves round to the even neighbour);
//  - anything else gives its text with leading and trailing blanks removed,
//    in single quotes, with single quotes inside doubled; dates are written
//    dd.mm.yyyy, times hh:mm:ss, timestamps "dd.mm.yyyy hh:mm:ss.zzz".
QString SqlLiteral(const QVariant& value, fb::Type type);
// A text value as a quoted literal (quotes doubled, not trimmed).
QString quoteSqlText(const QString& text);

// Starts a program and waits for it to end (no time limit). False when it
// could not be started. No shell is involved: arguments are passed as given.
bool RunAndWait(const QString& program, const QStringList& arguments);

// Deletes a file, or a folder with its contents, without asking.
bool DeleteSilently(const QString& path);
