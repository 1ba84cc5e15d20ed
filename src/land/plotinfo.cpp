#include "land/plotinfo.h"

#include <QLocale>

namespace land {

QString formatHectares(const QVariant& squareMetres)
{
    static const QString suffix = QStringLiteral(" га");
    if (squareMetres.isNull() || !squareMetres.isValid())
        return suffix;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(squareMetres.toDouble() / 10000.0, 'g', 15) + suffix;
}

QString formatTenge(const QVariant& value)
{
    static const QString suffix = QStringLiteral(" тг");
    if (value.isNull() || !value.isValid())
        return suffix;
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
    address_.reset();
    obrem_.reset();
    predcn_.reset();
}

QString PlotInfo::run(std::unique_ptr<fb::Statement>& st, const QString& sql, const QString& param, int value,
                      bool procedure)
{
    if (!st)
        st = std::make_unique<fb::Statement>(att_, tr_, sql);
    st->setInt(param, value);
    if (procedure) {
        st->execute();
        return st->isNull(0) ? QString() : st->toString(0);
    }
    st->open();
    QString text;
    if (st->fetch()) {
        text = st->isNull(0) ? QString() : st->toString(0);
        st->close();
    }
    return text;
}

QStringList PlotInfo::values(const PlotRow& row)
{
    if (!tr_.isActive())
        tr_.start();
    const QString address =
        row.adrObjectId == 0 ? QString()
                             : run(address_, QStringLiteral("select FULL_NAME from ADR_OBJECT where ID = :ID"),
                                   QStringLiteral("ID"), row.adrObjectId, false);
    const QString obrem = run(obrem_, QStringLiteral("execute procedure TEXT_OF_OBREM(:VCAD_ZU_ID)"),
                              QStringLiteral("VCAD_ZU_ID"), row.id, true);
    const QString predcn = run(predcn_, QStringLiteral("execute procedure TEXT_OF_PREDCN(:VCAD_ZU_ID)"),
                               QStringLiteral("VCAD_ZU_ID"), row.id, true);
    return {row.fullCadnum.trimmed(), address, row.purpose, row.kz,
            formatHectares(row.square), obrem, formatTenge(row.ocenka), predcn};
}

} // namespace land
