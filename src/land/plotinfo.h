// The information panel of the plot register: the eight values shown for
// the plot under the cursor, their number formats, and the prepared lookup
// that reads the location and the encumbrance and previous-number summaries.
#pragma once

#include "fb/fb.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace land {

// Square metres as hectares in general format with the locale's decimal
// separator, followed by " га": 12500 -> "1,25 га", 10000 -> "1 га".
// Null: empty.
QString formatHectares(const QVariant& squareMetres);
// The cadastral value followed by " тг"; null: empty.
QString formatTenge(const QVariant& value);

// The keys of the panel, in display order.
QStringList plotInfoKeys();

// What the panel shows for one plot row.
struct PlotRow {
    int id = 0;
    QString fullCadnum;
    int adrObjectId = 0;
    QString purpose;
    QString kz;
    QVariant square;
    QVariant ocenka;
};

// The server lookups of the panel (the location, the encumbrance and
// previous-number summaries): one statement, prepared once and re-run with
// the plot's values.
class PlotInfo {
public:
    PlotInfo(fb::Attachment& att, fb::Transaction& tr);
    ~PlotInfo();
    // Values in the order of plotInfoKeys().
    QStringList values(const PlotRow& row);
    // Drops the prepared statement (the connection is closing).
    void release();

private:
    fb::Attachment& att_;
    fb::Transaction& tr_;
    std::unique_ptr<fb::Statement> panel_;
};

// The panel's values in the order of plotInfoKeys(), from the register's
// row and the three texts the server reads.
QStringList panelValues(const PlotRow& row, const QString& address, const QString& obrem, const QString& predcn);

// The selects of the plot register's detail grids: the plot's parts and its
// land types by :ID, the plot; a part's holdings by :ID, the part.
QString plotPartsSelect();
QString partHoldingsSelect();
QString plotLandTypesSelect();

// What the plot register shows for the plot under the cursor: the panel's
// texts, the parts, the holdings of the first part read and the land
// types, read by one statement (one round trip to a server), prepared once.
// Each list's rows hold the columns of its select above, in its order.
class PlotDetails {
public:
    PlotDetails(fb::Attachment& att, fb::Transaction& tr);
    ~PlotDetails();
    struct Rows {
        QString address, obrem, predcn;
        std::vector<QVariantList> parts, holdings, landTypes;
    };
    // plotId 0 or adrObjectId 0: nothing of that is read.
    Rows read(int plotId, int adrObjectId);
    // Drops the prepared statement (the connection is closing).
    void release();

private:
    fb::Attachment& att_;
    fb::Transaction& tr_;
    std::unique_ptr<fb::Statement> st_;
};

} // namespace land
