#include "land/plotinfo.h"

#include <QLocale>
#include <QRegularExpression>

namespace land {

QString formatHectares(const QVariant& squareMetres)
{
    static const QString suffix = QStringLiteral(" га");
    if (squareMetres.isNull() || !squareMetres.isValid())
        return {}; // nothing known: no unit standing alone
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(squareMetres.toDouble() / 10000.0, 'g', 15) + suffix;
}

QString formatTenge(const QVariant& value)
{
    static const QString suffix = QStringLiteral(" тг");
    if (value.isNull() || !value.isValid())
        return {}; // nothing known: no unit standing alone
    return value.toString() + suffix;
}

QStringList plotInfoKeys()
{
    return {QStringLiteral("Кадастровый номер"),      QStringLiteral("Местоположение"),
            QStringLiteral("Целевое назначение"),     QStringLiteral("Категория земель"),
            QStringLiteral("Площадь"),                QStringLiteral("Ограничения / обременения"),
            QStringLiteral("Кадастровая стоимость"), QStringLiteral("Предыдущий кад. номер")};
}

PlotInfo::PlotInfo(fb::Attachment& att, fb::Transaction& tr) : att_(att), tr_(tr) {}

PlotInfo::~PlotInfo() = default;

void PlotInfo::release()
{
    panel_.reset();
}

QStringList PlotInfo::values(const PlotRow& row)
{
    if (!tr_.isActive())
        tr_.start();
    // The location and the two summaries in one statement (one round trip
    // to a server): a plot without a location reads no address row.
    if (!panel_)
        panel_ = std::make_unique<fb::Statement>(
            att_, tr_,
            QStringLiteral("select (select FULL_NAME from ADR_OBJECT where ID = :ADR_OBJECT_ID), "
                           "o.OBREM_TEXT, p.OPREDCN_TEXT "
                           "from TEXT_OF_OBREM(:CAD_ZU_ID) o cross join TEXT_OF_PREDCN(:CAD_ZU_ID) p"));
    panel_->setInt(QStringLiteral("ADR_OBJECT_ID"), row.adrObjectId);
    panel_->setInt(QStringLiteral("CAD_ZU_ID"), row.id);
    panel_->open();
    QString text[3];
    if (panel_->fetch()) {
        for (int i = 0; i < 3; ++i)
            text[i] = panel_->isNull(i) ? QString() : panel_->toString(i);
        panel_->close();
    }
    return panelValues(row, text[0], text[1], text[2]);
}

QStringList panelValues(const PlotRow& row, const QString& address, const QString& obrem, const QString& predcn)
{
    return {row.fullCadnum.trimmed(), address, row.purpose, row.kz,
            formatHectares(row.square), obrem, formatTenge(row.ocenka), predcn};
}

QString plotPartsSelect()
{
    return QStringLiteral("select ID, CAD_ZU_ID, SQUARE, ZU_PART_TYPE_ID, comment from ZU_PART where CAD_ZU_ID = :ID");
}

QString partHoldingsSelect()
{
    // The part's holdings with their holders' names. Driven from PO (the
    // outer join keeps the server from reading the whole SUB_NAME view for
    // each part); "is not null" keeps it an inner join.
    return QStringLiteral("select PO.ID, PO.Doc_ann_id, SUB_NAME.FULL_NAME, pr_podvid.textname as pravo from PO "
                          "left join SUB_NAME on SUB_NAME.sub_id = po.subject_id "
                          "join pr_podvid on pr_podvid.klkod = po.pr_podvid_klkod "
                          "where po.zu_part_id = :id and SUB_NAME.sub_id is not null");
}

QString plotLandTypesSelect()
{
    return QStringLiteral("select zu_ug.SQUARE, UG_PODVID.TEXTNAME from zu_ug, UG_PODVID "
                          "where zu_ug.cad_zu_id = :id and UG_PODVID.klkod = zu_ug.UG_PODVID_KLKOD");
}

namespace {

// A select of the grids with its :ID read from a variable of the block.
QString inBlock(const QString& select, const char* variable)
{
    QString s = select;
    s.replace(QRegularExpression(QStringLiteral(":id\\b"), QRegularExpression::CaseInsensitiveOption),
              QLatin1Char(':') + QLatin1String(variable));
    return s;
}

// Kinds of the block's rows.
enum Kind { Panel = 0, Part = 1, Holding = 2, LandType = 3 };

} // namespace

PlotDetails::PlotDetails(fb::Attachment& att, fb::Transaction& tr) : att_(att), tr_(tr) {}

PlotDetails::~PlotDetails() = default;

void PlotDetails::release()
{
    st_.reset();
}

PlotDetails::Rows PlotDetails::read(int plotId, int adrObjectId)
{
    if (!tr_.isActive())
        tr_.start();
    if (!st_) {
        // The panel's row first, then the parts, the holdings of the first
        // part (the row the parts list starts on), the land types: the
        // grids' own selects, so that a list re-read alone shows the same.
        QString sql = QStringLiteral(
            "execute block (PLOT integer = ?, ADR integer = ?) "
            "returns (KIND smallint, I1 integer, I2 integer, I3 integer, I4 integer, "
            "T1 varchar(1000), T2 varchar(1000), T3 varchar(1000)) as "
            "declare first_part integer; "
            "begin "
            "  KIND = %1; "
            "  T1 = (select FULL_NAME from ADR_OBJECT where ID = :ADR); "
            "  select OBREM_TEXT from TEXT_OF_OBREM(:PLOT) into :T2; "
            "  select OPREDCN_TEXT from TEXT_OF_PREDCN(:PLOT) into :T3; "
            "  suspend; "
            "  KIND = %2; T1 = null; T2 = null; T3 = null; "
            "  for %3 into :I1, :I2, :I3, :I4, :T1 do "
            "  begin "
            "    if (first_part is null) then first_part = I1; "
            "    suspend; "
            "  end "
            "  KIND = %4; I1 = null; I2 = null; I3 = null; I4 = null; T1 = null; "
            "  for %5 into :I1, :I2, :T1, :T2 do suspend; "
            "  KIND = %6; I1 = null; I2 = null; T1 = null; T2 = null; "
            "  for %7 into :I1, :T1 do suspend; "
            "end")
                          .arg(Panel)
                          .arg(Part)
                          .arg(inBlock(plotPartsSelect(), "PLOT"))
                          .arg(Holding)
                          .arg(inBlock(partHoldingsSelect(), "first_part"))
                          .arg(LandType)
                          .arg(inBlock(plotLandTypesSelect(), "PLOT"));
        // ":name" is a bound parameter to the statement class; ": name" is
        // the block's variable to the server
        sql.replace(QLatin1Char(':'), QStringLiteral(": "));
        st_ = std::make_unique<fb::Statement>(att_, tr_, sql);
    }
    st_->set(0, plotId > 0 ? QVariant(plotId) : QVariant());
    st_->set(1, adrObjectId > 0 ? QVariant(adrObjectId) : QVariant());
    Rows r;
    st_->open();
    const auto text = [this](int col) { return st_->isNull(col) ? QString() : st_->toString(col); };
    while (st_->fetch()) {
        switch (st_->toInt(0)) {
        case Panel:
            r.address = text(5);
            r.obrem = text(6);
            r.predcn = text(7);
            break;
        case Part:
            r.parts.push_back({st_->value(1), st_->value(2), st_->value(3), st_->value(4), st_->value(5)});
            break;
        case Holding:
            r.holdings.push_back({st_->value(1), st_->value(2), st_->value(5), st_->value(6)});
            break;
        case LandType:
            r.landTypes.push_back({st_->value(1), st_->value(5)});
            break;
        }
    }
    return r;
}

} // namespace land
