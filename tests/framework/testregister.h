// A register declared the way the catalogue's registers are, over the
// districts table, with the one-value text search.
#pragma once

#include "framework/childgrid.h"
#include "framework/registerdef.h"

// The select reads ID, but only CADNUM and TEXTNAME are written, so ID comes from the generator.
// refresh reads back one row by :ID. The ID column is listed last with its own caption. Text
// search runs over textname.
inline const RegisterDef kTestRaions{
    .caption = QStringLiteral("Районы"),
    .title = QStringLiteral("  Районы для проверки"),
    .table = QStringLiteral("CAD_RAION"),
    .generator = QStringLiteral("GEN_CAD_RAION_ID"),
    .select = QStringLiteral("select ID, CADNUM, TEXTNAME from CAD_RAION"),
    .writes = {QStringLiteral("CADNUM"), QStringLiteral("TEXTNAME")},
    .refresh = QStringLiteral("select ID, CADNUM, TEXTNAME from CAD_RAION where ID = :ID"),
    .fields = {{QStringLiteral("CADNUM"), QStringLiteral("Номер")},
               {QStringLiteral("TEXTNAME"), QStringLiteral("Наименование")}},
    .columns = {{QStringLiteral("CADNUM"), 80, Qt::AlignCenter},
                {QStringLiteral("TEXTNAME"), 200},
                {QStringLiteral("ID"), 50, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Код")}},
    .order = QStringLiteral(" order by cad_raion.id"),
    .textSearch = {QStringLiteral("Поиск района"), QStringLiteral("textname")},
};

// The grid window takes all of its behaviour from kTestRaions and adds nothing of its own.
class TfTestRaions : public TfChildGrid {
public:
    explicit TfTestRaions(QWidget* parent = nullptr) : TfChildGrid(kTestRaions, parent) {}
};
