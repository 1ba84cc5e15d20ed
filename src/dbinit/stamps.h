// The key and stamp triggers of the keyed tables, generated when a database
// is created: one list of replicated tables (the rows of REPL_TABLES) and the
// few reference tables keyed from a generator of their own.
//
// <TABLE>_BI        keys from the table's generator GEN_<TABLE>_ID; an
//                   explicit key above the generator raises it, so the
//                   generator always holds the highest key issued. On
//                   replicated tables it also stamps DB_ID (own database
//                   number), CRT (where the table has it) and UPD when not
//                   given.
// <TABLE>_BU_CHK_DB stamps UPD and keeps DB_ID and CRT.
// <TABLE>_BD        records the deletion in DEL_ROWS.
// BU_CHK_DB and BD do nothing in the transaction of a load (marked with the
// context variable GEOLIRA_REPL_LOAD): the load applies rows with the stamps
// they came with and records their deletions itself.
#pragma once

#include "fb/fb.h"

#include <QString>
#include <QStringList>

namespace dbinit {

// CAD_OBL, ZU_PART_TYPE, SUB_OPF, UDDOC_TYPE: keyed, never replicated.
const QStringList& keyedReferenceTables();

// The statements creating the key trigger of a table that is not replicated,
// with its rights.
QStringList keyTriggerSql(const QString& table);

// The statements creating the three triggers of a replicated table, with
// their rights. withCrt: the table has a creation stamp CRT.
QStringList stampTriggerSql(const QString& table, bool withCrt);

// The key triggers of the reference tables; their tables and generators must
// exist. Each statement is committed on its own.
void installKeyTriggers(fb::Attachment& att);

// The three triggers of every table named in REPL_TABLES. Returns how many
// tables got them (none while REPL_TABLES is empty).
int installStampTriggers(fb::Attachment& att);

} // namespace dbinit
