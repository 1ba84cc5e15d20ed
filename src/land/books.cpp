#include "land/books.h"

#include "framework/dbedits.h"
#include "framework/errors.h"
#include "framework/find.h"

#include <QAction>
#include <QMenu>
#include <QTableView>

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// The plot columns every plot list selects.
const char* kPlotColumns =
    "select CAD_ZU.ID, CAD_ZU.CADNUM, CAD_ZU.FULL_CADNUM, CAD_ZU.ADR_OBJECT_ID, CAD_ZU.CAD_KV_ID, CAD_ZU.SQUARE, "
    "CAD_ZU.SQ_POSTR, CAD_ZU.KZ_SUB_KLKOD, CAD_ZU.ZU_CN_ID, '(' || KZ_SUB.KLKOD || ') ' || KZ_SUB.TEXTNAME as KZ, "
    "cad_zu.ocenka";

const NameBook kCN{
    "fCN", "Целевые назначения. Справочник", "Целевые назначения", "cn.htm", "ZU_CN", "GEN_ZU_CN_ID",
    "Список целевых назначений земельных участков", 521, true, "Поиск по целевому назначению", nullptr, false,
    "fEditCN", "Целевое назначение", "cn.htm", 402, 149, "Целевое назначение земельных участков"};

const NameBook kObrem{
    "fObrem", "Обременения. Справочник", "Обременения / Ограничения", "Obrem.htm", "OBREM", "GEN_OBREM_ID",
    "Список последних введенных обременений", 485, false, "Поиск по обременению",
    "Список земельных участков с данным обременением", true,
    "fEditObrem", "Обременение / Ограничение", "obrem.htm", 402, 153, "Обременение земельных участков"};

} // namespace

TfEditNameBook::TfEditNameBook(const NameBook& book, data::Dataset* ds, QWidget* parent) : TfDialog(parent)
{
    setObjectName(S(book.dialogName));
    setHeader(S(book.dialogTitle));
    setHelpTopic(S(book.dialogHelp));
    setDataSource(ds);
    dxDBEdit1 = addEditor(S("Наименование"), new DbEdit, S("TEXTNAME"), S("dxDBEdit1"), S(book.nameHint));
    dxDBEdit1->setMaxLength(252);
    AcceptOnEnter(dxDBEdit1);
    resize(book.dialogWidth, book.dialogHeight);
}

TfNameBook::TfNameBook(const NameBook& book, QWidget* parent) : TfChildGrid(parent)
{
    const QString table = S(book.table), lower = table.toLower();
    setObjectName(S(book.objectName));
    setWindowTitle(S(book.caption));
    setTitle(S(book.title));
    setHelpTopic(S(book.help));
    declareStatements({
        S("select ID, TEXTNAME from ") + table,
        S("insert into %1 (TEXTNAME) values (:TEXTNAME)").arg(table),
        S("update %1 set TEXTNAME = :TEXTNAME where ID = :OLD_ID").arg(table),
        S("delete from %1 where ID = :OLD_ID").arg(table),
        S("Select ID, TEXTNAME from %1 where ID = :ID").arg(table),
    }, S(book.generator));
    DATASET->addField(data::FieldDef::data(S("ID"), S("Код"), true));
    DATASET->addField(data::FieldDef::data(S("TEXTNAME"), S("Наименование"), book.nameRequired));
    RecentCondition = S(" where %1.id > gen_id(%2, 0) - 12").arg(lower, S(book.generator).toLower());
    IdCondition = S(" where %1.id = ").arg(lower);
    OrderClause = S(" order by %1.id").arg(lower);
    declareColumns({{S("TEXTNAME"), S("Наименование"), book.columnWidth}});
    if (book.sortByName)
        model->sort(0, Qt::AscendingOrder);
    dxDBGrid1->setToolTip(S(book.gridHint));
    dxDBGrid1->setStatusTip(S(book.gridHint));

    FindDialog = new TfFindText(this);
    TextSearchHeader = S(book.searchHeader);
    TextSearchColumn = S("textname");

    chaDetailZU = new QAction(S("Земельные участки"), this);
    chaDetailZU->setObjectName(S("chaDetailZU"));
    if (book.detailHint) {
        chaDetailZU->setToolTip(S(book.detailHint));
        chaDetailZU->setStatusTip(S(book.detailHint));
    }
    addAction(chaDetailZU);
    contextMenu()->addSeparator();
    contextMenu()->addAction(chaDetailZU);
    connect(chaDetailZU, &QAction::triggered, this, [this] {
        if (DATASET->isActive() && !DATASET->isEmpty())
            framework::guarded(this, [&] { OpenFiltered(20, plotsOf(currentId())); });
    });

    EditDialog = new TfEditNameBook(book, DATASET, this);
    BindEditDialog();
    resize(book.columnWidth + 80, 420);
}

TfCN::TfCN(QWidget* parent) : TfNameBook(kCN, parent) {}

QString TfCN::plotsOf(int id) const
{
    return S(kPlotColumns) + S(" from CAD_ZU, KZ_SUB where cad_zu.zu_cn_id = ") + QString::number(id)
           + S(" and kz_sub.klkod = cad_zu.kz_sub_klkod");
}

TfObrem::TfObrem(QWidget* parent) : TfNameBook(kObrem, parent) {}

QString TfObrem::plotsOf(int id) const
{
    return S(kPlotColumns) + S(" from zu_obrem, CAD_ZU, KZ_SUB where zu_obrem.obrem_id = ") + QString::number(id)
           + S(" and cad_zu.id = zu_obrem.cad_zu_id ") + S(" and kz_sub.klkod = cad_zu.kz_sub_klkod");
}
