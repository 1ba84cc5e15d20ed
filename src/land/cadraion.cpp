#include "land/cadraion.h"

#include "framework/dbedits.h"

#include <QTableView>

TfEditCadRaion::TfEditCadRaion(data::Dataset* ds, QWidget* parent) : TfDialog(parent)
{
    setObjectName(QStringLiteral("fEditCadRaion"));
    setHeader(QStringLiteral("Кадастровый район"));
    setHelpTopic(QStringLiteral("Raions.htm"));
    setDataSource(ds);
    dxDBMaskEdit1 = addEditor(QStringLiteral("Кадастровый номер"), new DbMaskEdit(QStringLiteral("!000")),
                              QStringLiteral("CADNUM"), QStringLiteral("dxDBMaskEdit1"),
                              QStringLiteral("Кадастровый номер района"));
    dxDBEdit1 = addEditor(QStringLiteral("Наименование"), new DbEdit, QStringLiteral("TEXTNAME"),
                          QStringLiteral("dxDBEdit1"), QStringLiteral("Наименование района"));
    dxDBEdit1->setMaxLength(50);
    FocusNextOnEnter(dxDBMaskEdit1);
    AcceptOnEnter(dxDBEdit1);
    resize(340, 190);
}

TfCadRaion::TfCadRaion(QWidget* parent) : TfChildGrid(parent)
{
    setObjectName(QStringLiteral("fCadRaion"));
    setWindowTitle(QStringLiteral("Районы. Справочник"));
    setTitle(QStringLiteral("Кадастровые районы"));
    setHelpTopic(QStringLiteral("Raions.htm"));
    declareStatements({
        QStringLiteral("select ID, CAD_OBL_ID, CADNUM, TEXTNAME from CAD_RAION"),
        QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values (:CADNUM, :TEXTNAME)"),
        QStringLiteral("update CAD_RAION set CADNUM = :CADNUM, TEXTNAME = :TEXTNAME where ID = :OLD_ID"),
        QStringLiteral("delete from CAD_RAION where ID = :OLD_ID"),
        QStringLiteral("select ID, CAD_OBL_ID, CADNUM, TEXTNAME from CAD_RAION where ID = :ID"),
    }, QStringLiteral("GEN_CAD_RAION_ID"));
    DATASET->addField(data::FieldDef::data(QStringLiteral("ID"), QStringLiteral("Код"), true));
    DATASET->addField(data::FieldDef::data(QStringLiteral("CADNUM"), QStringLiteral("Кадастровый номер"), true));
    DATASET->addField(data::FieldDef::data(QStringLiteral("TEXTNAME"), QStringLiteral("Наименование"), true));
    OrderClause = QStringLiteral(" order by cad_raion.id");
    declareColumns({
        {QStringLiteral("CADNUM"), QStringLiteral("Кадастровый номер"), 138, Qt::AlignCenter},
        {QStringLiteral("TEXTNAME"), QStringLiteral("Наименование"), 304},
    });
    dxDBGrid1->setToolTip(QStringLiteral("Список районов"));
    chaFilter->setVisible(false);
    chaFilter->setEnabled(false);
    EditDialog = new TfEditCadRaion(DATASET, this);
    BindEditDialog();
    resize(500, 420);
}
