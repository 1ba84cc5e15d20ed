// What the plot card shows, read for one plot: the information panel's
// values, the parts and land types, every holding of every part over time,
// the plots before and after it by previous numbers, and the change log.
// Statements are prepared once per card and re-run with the plot's values;
// the lineage reads one level of plots per statement, not one plot.
#pragma once

#include "fb/fb.h"
#include "land/plotinfo.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace land {

struct CardPart {
    int id = 0;
    QString comment, type;
    qint64 square = 0;
};

struct CardLandType {
    QString code, name;
    qint64 square = 0;
};

// A rights holding of one of the plot's parts, current or annulled.
struct CardHolding {
    int id = 0;
    QString part; // the part's number or description, else its type
    QString holder, right;
    QString titleType, titleNumber;
    QDate titleDate;
    QString title;      // the title document in one line
    QString certifying; // the certifying document in one line
    QString annulling;  // the annulling document in one line; empty: current
    QDate annulDate;
    bool annulled() const { return !annulling.isEmpty(); }
};

// One plot of a lineage. Node 0 is the card's plot; every other node names
// its parent by index. A plot absent from the database has plotId 0; a plot
// met a second time (a cycle, or two ways to the same plot) is listed again
// with repeated set and is not followed.
struct LineageNode {
    QString cadnum;
    int plotId = 0;
    int parent = -1;
    bool repeated = false;
};

struct ColumnChange {
    QString column, before, after;
    bool operator==(const ColumnChange&) const = default;
};

struct CardChange {
    qint64 id = 0;
    QString table;
    int rowId = 0;
    QChar operation; // 'I', 'U', 'D'
    QDateTime when;
    QString user, role;
    int db = 0;
    QList<ColumnChange> columns;
};

class PlotCardQuery {
public:
    PlotCardQuery(fb::Attachment& att, fb::Transaction& tr);
    ~PlotCardQuery();

    // The plot with this full cadastral number; 0 when there is none.
    int findPlot(const QString& fullCadnum);
    // The plot a part belongs to; 0 when there is none.
    int plotOfPart(int partId);
    // The plot's row as the register lists it; false when it is gone.
    bool plot(int plotId, PlotRow& row);
    // The information panel's values (plotInfoKeys() order).
    QStringList panel(const PlotRow& row);

    QList<CardPart> parts(int plotId);
    QList<CardLandType> landTypes(int plotId);
    // Every holding of every part, ordered by the title document's date.
    QList<CardHolding> holdings(int plotId);
    // The plots named by the plot's previous numbers, and theirs in turn.
    QList<LineageNode> previous(int plotId);
    // The plots naming the plot's number among their previous numbers, and
    // the plots naming theirs in turn.
    QList<LineageNode> derived(int plotId);
    // The change log of the plot and its rows, newest first.
    QList<CardChange> changes(int plotId);
    // The user the connection works as.
    QString currentUser();
    // A logged value in words: a reference (a location, a holder, a
    // document, a kind from a reference book) by what it names, "(удалена)"
    // after it when that row is gone; other values as they were logged.
    QString valueText(const QString& column, const QString& value);

    // Drops the prepared statements (the connection is closing).
    void release();

    static QList<ColumnChange> parseChanges(const QString& text);
    // Columns' words for the card ("SQUARE" of CAD_ZU: "Площадь").
    static QString columnCaption(const QString& table, const QString& column);
    static QString tableCaption(const QString& table);
    static QString operationCaption(QChar operation);

    // Keys bound at once by a lineage statement.
    static constexpr int kBatch = 32;

private:
    fb::Statement& prepared(const char* key, const QString& sql);
    // Runs a batch statement for every group of kBatch keys.
    void forBatches(fb::Statement& st, const QStringList& keys, const std::function<void(fb::Statement&)>& row);
    void forBatches(fb::Statement& st, const QList<int>& keys, const std::function<void(fb::Statement&)>& row);
    QString inList() const;
    // The previous numbers reachable from the plot, walked by the server in
    // one statement; false when the history is too long for it.
    bool walkPrevious(int plotId, QHash<int, QStringList>& numbersOf, QHash<QString, QList<int>>& plotsOf);
    // The same walk, one statement per level and batch of keys.
    QList<LineageNode> previousByLevels(int plotId, const PlotRow& root);

    fb::Attachment& att_;
    fb::Transaction& tr_;
    std::map<QString, std::unique_ptr<fb::Statement>> statements_;
    std::unique_ptr<PlotInfo> info_;
};

} // namespace land
