/*
 * Shows the cadastral quarters of one district, chosen in a combo box above the grid. The quarters
 * dataset is a detail of a read-only district dataset. The combo shows those districts through a
 * model and a popup table. Choosing in the combo moves the district dataset to that row, and the
 * district's own moves and resets set the combo back. A new quarter takes the current district's
 * ID.
 */
#include "land/cadkv.h"

#include "connection/dm.h"
#include "framework/dbedits.h"
#include "land/registers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QTableView>

using namespace Qt::StringLiterals;
using namespace editors;

const RegisterDef kCadKV{
    .number = Reg::CadKV,
    .objectName = u"fCadKV"_s,
    .caption = u"Кадастровые квартала. Справочник"_s,
    .title = u"Кадастровые квартала"_s,
    .help = u"Cad_Kv.htm"_s,
    .size = {654, 554},
    .hint = u"Список кварталов данного района"_s,
    .table = u"CAD_KV"_s,
    .select = u"select ID, CAD_RAION_ID, CADNUM from CAD_KV where CAD_RAION_ID = :ID"_s,
    .writes = {u"CAD_RAION_ID"_s, u"CADNUM"_s},
    .refresh = u"Select ID, CAD_RAION_ID, CADNUM from CAD_KV where ID = :ID"_s,
    .fields = {{u"CAD_RAION_ID"_s, u"Район"_s, Required}, {u"CADNUM"_s, u"Кадастровый номер"_s, Required}},
    .columns = {{u"CADNUM"_s, 166, Qt::AlignCenter}},
    .hideSearch = true,
    .dialog = {u"fEditCadKV"_s, u"Кадастровый квартал"_s, {340, 190},
               {lookup(u"CAD_RAION_ID"_s, Reg::CadRaion, u"cad_raion"_s, u"textname"_s, u"edRaion"_s,
                       u"Выберите район"_s),
                mask(u"CADNUM"_s, u"!000"_s, u"dxDBMaskEdit1"_s, u"Кадастровый номер квартала"_s)}},
};

TfCadKV::TfCadKV(QWidget* parent) : TfChildGrid(kCadKV, parent)
{
    // The district list uses the quarters' attachment and transaction, so both read the same
    // database state.
    raions = new data::Dataset(this);
    raions->setObjectName(u"dsRaion"_s);
    raions->setDatabase(DATASET->attachment(), DATASET->transaction());
    raions->setSql({u"select ID, CADNUM, TEXTNAME from CAD_RAION"_s, {}, {}, {}, {}});
    raions->setReadOnly(true);
    // Releases the district list when the data module's connection closes.
    if (TDM* dm = TDM::instance())
        connect(dm, &TDM::connectionClosing, raions, &data::Dataset::release);
    raionModel = new data::DatasetModel(raions, this);
    raionModel->setColumns({{u"CADNUM"_s, u"Номер"_s, 60, Qt::AlignCenter}, {u"TEXTNAME"_s, u"Наименование"_s, 420}});

    // The quarters follow the current district; a new quarter belongs to it.
    DATASET->setMaster(raions, u"ID"_s, u"ID"_s);
    // Runs for each new quarter. The district is filled in only when one is current. With no
    // districts, CAD_RAION_ID stays empty and the Required field check still applies to it.
    DATASET->onNewRecord = [this](data::Dataset& ds) {
        if (raions->isActive() && !raions->isEmpty())
            ds.setFieldValue(u"CAD_RAION_ID"_s, raions->fieldValue(u"ID"_s));
    };

    // The district selector above the grid: a drop-down grid of the districts.
    auto* bar = new QWidget;
    auto* bl = new QHBoxLayout(bar);
    bl->setContentsMargins(0, 0, 0, 4);
    auto* label = new QLabel(u"Район:"_s);
    dxDBExtLookupEdit1 = new QComboBox;
    dxDBExtLookupEdit1->setObjectName(u"dxDBExtLookupEdit1"_s);
    dxDBExtLookupEdit1->setToolTip(u"Выберите необходимый район"_s);
    dxDBExtLookupEdit1->setStyleSheet(u"font-weight: bold;"_s);
    auto* popup = new QTableView;
    popup->setSelectionBehavior(QAbstractItemView::SelectRows);
    popup->verticalHeader()->hide();
    popup->setMinimumWidth(500);
    dxDBExtLookupEdit1->setModel(raionModel);
    dxDBExtLookupEdit1->setView(popup);
    // Column 1 is TEXTNAME, so the closed combo shows the district's name and the popup also shows
    // its number.
    dxDBExtLookupEdit1->setModelColumn(1);
    setPopupCaption(dxDBExtLookupEdit1, u"Район"_s);
    popup->setColumnWidth(0, 60);
    popup->horizontalHeader()->setStretchLastSection(true);
    bl->addWidget(label);
    bl->addWidget(dxDBExtLookupEdit1, 1);
    // Index 0 places the bar above everything else in the client area. The cast relies on that
    // layout being a box layout.
    static_cast<QBoxLayout*>(clientArea()->layout())->insertWidget(0, bar);

    connect(dxDBExtLookupEdit1, &QComboBox::activated, this, [this](int index) {
        // Combo indexes are view rows, which are mapped to dataset rows. Choosing the district
        // that is already current does not move the dataset again.
        const int row = raionModel->datasetRow(index);
        if (row >= 0 && row != raions->recNo())
            raions->moveTo(row);
    });
    // The combo follows each move and reset of the district list, including moves that do not come
    // from the combo.
    connect(raions, &data::Dataset::scrolled, this, [this] { syncSelector(); });
    connect(raions, &data::Dataset::reset, this, [this] { syncSelector(); });
}

// Opens the district list only when it is inactive, so an open list keeps its current district.
void TfCadKV::prepareOpen()
{
    if (!raions->isActive())
        raions->open();
}

void TfCadKV::syncSelector()
{
    // Maps the dataset's current record to its row in the combo's model.
    dxDBExtLookupEdit1->setCurrentIndex(raionModel->viewRow(raions->recNo()));
}
