// The folders the programs read at run time: "database" (the schema
// scripts), "help" (the help pages) and "tpl" (the report templates).
//
// Each is looked for beside the executable first (the build folder, or a
// copy of the program with its folders) and then in the share folder of an
// installation, found from the executable's own place: /usr/bin/geolira
// reads /usr/share/geolira/help. Nothing is looked for anywhere else, so a
// program never mixes the files of one build or installation with another's.
#pragma once

#include <QString>
#include <QStringList>

namespace assets {

// The folder of the running executable: the application's when there is
// one, otherwise that of /proc/self/exe.
QString programFolder();

// The places the asset folder `name` is looked for, in order.
QStringList searchPath(const QString& name, const QString& programDir = programFolder());

// The first of searchPath() that is a folder; the first place (beside the
// executable) when none is, so that a message about a missing file names it.
QString folder(const QString& name, const QString& programDir = programFolder());

// Whether one of searchPath() is a folder.
bool found(const QString& name, const QString& programDir = programFolder());

// The message for a missing asset folder, naming every place looked in.
QString missingText(const QString& name, const QString& programDir = programFolder());

} // namespace assets
