// A register declared the way the catalogue's registers are, over the
// districts table, with the one-value text search.
#pragma once

#include "framework/childgrid.h"
#include "framework/find.h"

class TfTestRaions : public TfChildGrid {
public:
    explicit TfTestRaions(QWidget* parent = nullptr) : TfChildGrid(parent)
    {
        setWindowTitle(QStringLiteral("Районы"));
        setTitle(QStringLiteral("  Районы для проверки"));
        declareStatements({QStringLiteral("select ID, CADNUM, TEXTNAME from CAD_RAION"),
                           QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values (:CADNUM, :TEXTNAME)"),
                           QStringLiteral("update CAD_RAION set CADNUM = :CADNUM, TEXTNAME = :TEXTNAME where ID = :OLD_ID"),
                           QStringLiteral("delete from CAD_RAION where ID = :OLD_ID"),
                           QStringLiteral("select ID, CADNUM, TEXTNAME from CAD_RAION where ID = :ID")},
                          QStringLiteral("GEN_CAD_RAION_ID"));
        OrderClause = QStringLiteral(" order by cad_raion.id");
        declareColumns({{QStringLiteral("CADNUM"), QStringLiteral("Номер"), 80, Qt::AlignCenter},
                        {QStringLiteral("TEXTNAME"), QStringLiteral("Наименование"), 200},
                        {QStringLiteral("ID"), QStringLiteral("Код"), 50}});
        FindDialog = new TfFindText(this);
        TextSearchHeader = QStringLiteral("Поиск района");
        TextSearchColumn = QStringLiteral("textname");
    }
};
