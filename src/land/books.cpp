/*
 * Declares the purposes book and the encumbrances book, and supplies their shared base class. For
 * the current entry, the base class opens the plot register filtered to the plots that use that
 * entry. Each book builds that plot query through plotsOf, starting from the plot column list
 * common to both books.
 */
#include "land/books.h"

#include "framework/errors.h"
#include "land/registers.h"

#include <QAction>
#include <QMenu>
#include <QTableView>

using namespace Qt::StringLiterals;
using namespace editors;

// The name is Optional here, while the encumbrances book makes it Required. The list opens on the
// recent entries and is searched through the textname column.
const RegisterDef kCN{
    .number = Reg::CN,
    .objectName = u"fCN"_s,
    .caption = u"Целевые назначения. Справочник"_s,
    .title = u"Целевые назначения"_s,
    .help = u"cn.htm"_s,
    .size = {600, 420},
    .hint = u"Список целевых назначений земельных участков"_s,
    .table = u"ZU_CN"_s,
    .select = u"select ID, TEXTNAME from ZU_CN"_s,
    .writes = {u"TEXTNAME"_s},
    .refresh = u"Select ID, TEXTNAME from ZU_CN where ID = :ID"_s,
    .fields = {{u"TEXTNAME"_s, u"Наименование"_s, Optional}},
    .columns = {{u"TEXTNAME"_s, 521}},
    .opens = Opening::Recent,
    .textSearch = {u"Поиск по целевому назначению"_s, u"textname"_s},
    .dialog = {u"fEditCN"_s, u"Целевое назначение"_s, {402, 149},
               {text(u"TEXTNAME"_s, u"dxDBEdit1"_s, u"Целевое назначение земельных участков"_s, 252)}},
};

// Unlike the purposes book, this definition also gives its edit dialog a help topic of its own.
const RegisterDef kObrem{
    .number = Reg::Obrem,
    .objectName = u"fObrem"_s,
    .caption = u"Обременения. Справочник"_s,
    .title = u"Обременения / Ограничения"_s,
    .help = u"Obrem.htm"_s,
    .size = {565, 420},
    .hint = u"Список последних введенных обременений"_s,
    .table = u"OBREM"_s,
    .select = u"select ID, TEXTNAME from OBREM"_s,
    .writes = {u"TEXTNAME"_s},
    .refresh = u"Select ID, TEXTNAME from OBREM where ID = :ID"_s,
    .fields = {{u"TEXTNAME"_s, u"Наименование"_s, Required}},
    .columns = {{u"TEXTNAME"_s, 485}},
    .opens = Opening::Recent,
    .textSearch = {u"Поиск по обременению"_s, u"textname"_s},
    .dialog = {u"fEditObrem"_s, u"Обременение / Ограничение"_s, {402, 153},
               {text(u"TEXTNAME"_s, u"dxDBEdit1"_s, u"Обременение земельных участков"_s, 252)},
               u"obrem_dlg.htm"_s},
};

namespace {

// The plot columns every plot list selects.
const QString kPlotColumns =
    u"select CAD_ZU.ID, CAD_ZU.CADNUM, CAD_ZU.FULL_CADNUM, CAD_ZU.ADR_OBJECT_ID, CAD_ZU.CAD_KV_ID, CAD_ZU.SQUARE, "
    "CAD_ZU.SQ_POSTR, CAD_ZU.KZ_SUB_KLKOD, CAD_ZU.ZU_CN_ID, '(' || KZ_SUB.KLKOD || ') ' || KZ_SUB.TEXTNAME as KZ, "
    "cad_zu.ocenka"_s;

} // namespace

// The detail hint goes into the action's tooltip and its status tip. The purposes book passes an
// empty hint.
TfNameBook::TfNameBook(const RegisterDef& def, const QString& detailHint, QWidget* parent) : TfChildGrid(def, parent)
{
    dxDBGrid1->setStatusTip(def.hint);
    chaDetailZU = new QAction(u"Земельные участки"_s, this);
    chaDetailZU->setObjectName(u"chaDetailZU"_s);
    chaDetailZU->setToolTip(detailHint);
    chaDetailZU->setStatusTip(detailHint);
    addAction(chaDetailZU);
    contextMenu()->addSeparator();
    contextMenu()->addAction(chaDetailZU);
    connect(chaDetailZU, &QAction::triggered, this, [this] {
        // Does nothing when the list is closed or empty, so currentId() is only read on a real
        // row. Any error raised while opening the plot register is passed to framework::guarded.
        if (DATASET->isActive() && !DATASET->isEmpty())
            framework::guarded(this, [&] { OpenFiltered(Reg::ZU, plotsOf(currentId())); });
    });
}

TfCN::TfCN(QWidget* parent) : TfNameBook(kCN, {}, parent)
{
    // Model column 0 is the only grid column (TEXTNAME), so the list starts sorted by name.
    model->sort(0, Qt::AscendingOrder);
}

// Joins each plot to its KZ_SUB entry. For id 7 the query ends with "where cad_zu.zu_cn_id = 7 and
// kz_sub.klkod = cad_zu.kz_sub_klkod".
QString TfCN::plotsOf(int id) const
{
    return kPlotColumns + u" from CAD_ZU, KZ_SUB where cad_zu.zu_cn_id = "_s + QString::number(id)
           + u" and kz_sub.klkod = cad_zu.kz_sub_klkod"_s;
}

TfObrem::TfObrem(QWidget* parent)
    : TfNameBook(kObrem, u"Список земельных участков с данным обременением"_s, parent)
{
}

// Finds the plots through the zu_obrem link table, then joins each plot to its KZ_SUB entry as the
// purposes book does.
QString TfObrem::plotsOf(int id) const
{
    return kPlotColumns + u" from zu_obrem, CAD_ZU, KZ_SUB where zu_obrem.obrem_id = "_s + QString::number(id)
           + u" and cad_zu.id = zu_obrem.cad_zu_id "_s + u" and kz_sub.klkod = cad_zu.kz_sub_klkod"_s;
}
