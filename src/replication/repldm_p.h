// Shared by the parts of the replication engine; not for the windows.
#pragma once

#include "replication/repldm.h"

#include <QDateTime>
#include <QHash>

namespace repl::detail {

inline const QString kSep = QStringLiteral("\x1f");

inline QString translKey(const QString& table, int number, int foreign)
{
    return table + kSep + QString::number(number) + kSep + QString::number(foreign);
}

inline QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

inline int asInt(const QVariant& v)
{
    return (v.isValid() && !v.isNull()) ? v.toInt() : 0;
}

// "01.01.2007 00:00": a local row stamped on or before it is never overwritten.
inline const QDateTime kProtectedUntil(QDate(2007, 1, 1), QTime(0, 0));
inline const QDateTime kFarFuture(QDate(3000, 12, 12), QTime(0, 0));

} // namespace repl::detail

// One table of a load: its rule, its extract read once and indexed, and its
// statements prepared once.
struct TReplDM::TableCtx {
    const repl::ReplRule* rule = nullptr;
    repl::Extract ex;
    QHash<qint64, int> index; // (DB_ID, ID) -> first row with them
    int colId = -1, colDbId = -1, colUpd = -1;
    std::vector<int> translateTable; // per extract column: position in rule->translateTables, or -1
    // unique search: per group the extract columns, then the key columns
    std::vector<std::vector<int>> groupCols;
    std::vector<int> keyCols;
    std::vector<std::unique_ptr<fb::Statement>> uniqueSt;
    std::unique_ptr<fb::Statement> insertSt, updateSt, deleteSt, loadedSt;

    static qint64 key(int db, int id) { return (qint64(db) << 32) ^ quint32(id); }
};

struct TReplDM::LoadRow {
    int order = 0; // TABLE_ORDER of its table (deletions too)
    bool hasUpd = false;
    qint64 upd = 0;
    QDateTime updValue;
    int db = 0;
    int id = 0;
    bool del = false;
    TableCtx* table = nullptr;
    int row = -1;
};

