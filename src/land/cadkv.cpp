#include "land/cadkv.h"

#include "connection/dm.h"
#include "framework/dbedits.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QTableView>

TfEditCadKV::TfEditCadKV(data::Dataset* ds, QWidget* parent) : TfDialog(parent)
{
    setObjectName(QStringLiteral("fEditCadKV"));
    setHeader(QStringLiteral("Кадастровый квартал"));
    setHelpTopic(QStringLiteral("Cad_Kv.htm"));
    setDataSource(ds);
    edRaion = addLookup(QStringLiteral("Район"), QStringLiteral("edRaion"), QStringLiteral("Выберите район"), 0,
                        QStringLiteral("cad_raion"), QStringLiteral("textname"), QStringLiteral("cad_raion_id"));
    dxDBMaskEdit1 = addEditor(QStringLiteral("Кадастровый номер"), new DbMaskEdit(QStringLiteral("!000")),
                              QStringLiteral("CADNUM"), QStringLiteral("dxDBMaskEdit1"),
                              QStringLiteral("Кадастровый номер квартала"));
    FocusNextOnEnter(edRaion);
    LookupOnF3(edRaion);
    AcceptOnEnter(dxDBMaskEdit1);
    resize(340, 190);
}

TfCadKV::TfCadKV(QWidget* parent) : TfChildGrid(parent)
{
    setObjectName(QStringLiteral("fCadKV"));
    setWindowTitle(QStringLiteral("Кадастровые квартала. Справочник"));
    setTitle(QStringLiteral("Кадастровые квартала"));
    setHelpTopic(QStringLiteral("Cad_Kv.htm"));

    raions = new data::Dataset(this);
    raions->setObjectName(QStringLiteral("dsRaion"));
    raions->setDatabase(DATASET->attachment(), DATASET->transaction());
    raions->setSql({QStringLiteral("select ID, CADNUM, TEXTNAME from CAD_RAION"), {}, {}, {}, {}});
    raions->setReadOnly(true);
    if (TDM* dm = TDM::instance())
        connect(dm, &TDM::connectionClosing, raions, &data::Dataset::release);
    raionModel = new data::DatasetModel(raions, this);
    raionModel->setColumns({{QStringLiteral("CADNUM"), QStringLiteral("Номер"), 60, Qt::AlignCenter},
                            {QStringLiteral("TEXTNAME"), QStringLiteral("Наименование"), 420}});

    declareStatements({
        QStringLiteral("select ID, CAD_RAION_ID, CADNUM from CAD_KV where CAD_RAION_ID = :ID"),
        QStringLiteral("insert into CAD_KV (CAD_RAION_ID, CADNUM) values (:CAD_RAION_ID, :CADNUM)"),
        QStringLiteral("update CAD_KV set CAD_RAION_ID = :CAD_RAION_ID, CADNUM = :CADNUM where ID = :OLD_ID"),
        QStringLiteral("delete from CAD_KV where ID = :OLD_ID"),
        QStringLiteral("Select ID, CAD_RAION_ID, CADNUM from CAD_KV where ID = :ID"),
    }, QStringLiteral("GEN_CAD_KV_ID"));
    DATASET->addField(data::FieldDef::data(QStringLiteral("ID"), QStringLiteral("Код"), true));
    DATASET->addField(data::FieldDef::data(QStringLiteral("CAD_RAION_ID"), QStringLiteral("Район"), true));
    DATASET->addField(data::FieldDef::data(QStringLiteral("CADNUM"), QStringLiteral("Кадастровый номер"), true));
    DATASET->setMaster(raions, QStringLiteral("ID"), QStringLiteral("ID"));
    DATASET->onNewRecord = [this](data::Dataset& ds) {
        if (raions->isActive() && !raions->isEmpty())
            ds.setFieldValue(QStringLiteral("CAD_RAION_ID"), raions->fieldValue(QStringLiteral("ID")));
    };
    OrderClause = QStringLiteral(" order by cad_kv.id");
    declareColumns({{QStringLiteral("CADNUM"), QStringLiteral("Кадастровый номер"), 166, Qt::AlignCenter}});
    dxDBGrid1->setToolTip(QStringLiteral("Список кварталов данного района"));
    chaFilter->setVisible(false);
    chaFilter->setEnabled(false);

    // The district selector above the grid: a drop-down grid of the districts.
    auto* bar = new QWidget;
    auto* bl = new QHBoxLayout(bar);
    bl->setContentsMargins(0, 0, 0, 4);
    auto* label = new QLabel(QStringLiteral("Район:"));
    dxDBExtLookupEdit1 = new QComboBox;
    dxDBExtLookupEdit1->setObjectName(QStringLiteral("dxDBExtLookupEdit1"));
    dxDBExtLookupEdit1->setToolTip(QStringLiteral("Выберите необходимый район"));
    dxDBExtLookupEdit1->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto* popup = new QTableView;
    popup->setWindowTitle(QStringLiteral("Район"));
    popup->setSelectionBehavior(QAbstractItemView::SelectRows);
    popup->verticalHeader()->hide();
    popup->setMinimumWidth(500);
    dxDBExtLookupEdit1->setModel(raionModel);
    dxDBExtLookupEdit1->setView(popup);
    dxDBExtLookupEdit1->setModelColumn(1);
    popup->setColumnWidth(0, 60);
    popup->horizontalHeader()->setStretchLastSection(true);
    bl->addWidget(label);
    bl->addWidget(dxDBExtLookupEdit1, 1);
    static_cast<QBoxLayout*>(clientArea()->layout())->insertWidget(0, bar);

    connect(dxDBExtLookupEdit1, &QComboBox::activated, this, [this](int index) {
        const int row = raionModel->datasetRow(index);
        if (row >= 0 && row != raions->recNo())
            raions->moveTo(row);
    });
    connect(raions, &data::Dataset::scrolled, this, [this] { syncSelector(); });
    connect(raions, &data::Dataset::reset, this, [this] { syncSelector(); });

    EditDialog = new TfEditCadKV(DATASET, this);
    BindEditDialog();
    resize(654, 554);
}

void TfCadKV::prepareOpen()
{
    if (!raions->isActive())
        raions->open();
}

void TfCadKV::syncSelector()
{
    dxDBExtLookupEdit1->setCurrentIndex(raionModel->viewRow(raions->recNo()));
}
