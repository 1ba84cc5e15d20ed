// The information panel of the plot register: the eight values shown for
// the plot under the cursor, their number formats, and the prepared lookups
// that read the location and the encumbrance and previous-number summaries.
#pragma once

#include "fb/fb.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace land {

// Square metres as hectares in general format with the locale's decimal
// separator, followed by " га": 12500 -> "1,25 га", 10000 -> "1 га".
// Null: " га" alone.
QString formatHectares(const QVariant& squareMetres);
// The cadastral value followed by " тг"; null: " тг" alone.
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

// The three server lookups of the panel, each prepared once and re-run with
// the plot's values (one round trip each).
class PlotInfo {
public:
    PlotInfo(fb::Attachment& att, fb::Transaction& tr);
    ~PlotInfo();
    // Values in the order of plotInfoKeys().
    QStringList values(const PlotRow& row);
    // Drops the prepared statements (the connection is closing).
    void release();

private:
    QString run(std::unique_ptr<fb::Statement>& st, const QString& sql, const QString& param, int value,
                bool procedure);
    fb::Attachment& att_;
    fb::Transaction& tr_;
    std::unique_ptr<fb::Statement> address_, obrem_, predcn_;
};

} // namespace land
