/*
 * Defines the rights-holdings register and its window. The register declaration builds four
 * statements from one column list and one join tail, each supplying its own WHERE condition in
 * between. TfPO shows the holdings in a two-line grid, with a bold footer that totals the areas
 * and is redrawn on every dataset change. Its two extra actions work from the current row's
 * ZU_PART_ID: one opens the plot register filtered by plotOfPartSql, and the other opens the plot
 * card. updateActions allows adding only when the list has a positive master part.
 */
#include "land/po.h"

#include "framework/catalogue.h"
#include "framework/errors.h"
#include "framework/celllook.h"
#include "framework/gridparts.h"
#include "land/editpo.h"
#include "land/plotcardwin.h"
#include "land/registers.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace {

// Ends at the FROM list with a trailing space and no WHERE. Each statement appends its own WHERE
// condition, including the PO to ZU_PART link, before kJoins.
const QString kColumns = QStringLiteral(
    "select PO.ID, CAD_ZU.FULL_CADNUM as FULL_CAD_NUM, ZU_PART.comment, ZU_PART.square, SUB_NAME.FULL_NAME, "
    "PO.SUBJECT_ID, PO.ZU_PART_ID, PO.PR_PODVID_KLKOD, PO.SROK, PO.COND, PO.AR_STAV, PO.DOC_ANN_ID, PO.DOC_UD_ID, "
    "PO.DOC_UST_ID, pr_podvid.textname as pravo, zu_cn.textname as CN "
    "from PO, CAD_ZU, SUB_NAME, ZU_PART, pr_podvid, zu_cn ");

// Starts with AND, so it must follow a WHERE condition. It links the remaining comma-listed
// tables: plot to part, subject name, right subtype and purpose.
const QString kJoins = QStringLiteral(
    "AND CAD_ZU.ID = ZU_PART.CAD_ZU_ID AND SUB_NAME.SUB_ID = PO.SUBJECT_ID "
    "and pr_podvid.klkod = PO.pr_podvid_klkod and zu_cn.id = cad_zu.zu_cn_id");

} // namespace

using namespace Qt::StringLiterals;

// The select binds :MasterID to both PO.ZU_PART_ID and ZU_PART.ID, so it lists one part's
// holdings. The refresh re-reads one holding by :ID, and the detail has only the joins. Only the
// nine PO columns in writes are stored; the joined captions are read-only. Four fields are
// Required: subject, right subtype and the two establishing and certifying documents.
const RegisterDef kPO{
    .number = Reg::PO,
    .objectName = u"fPO"_s,
    .caption = u"Правоотношения. Список"_s,
    .title = u"Правоотношения"_s,
    .help = u"Po.htm"_s,
    .size = {711, 550},
    .table = u"PO"_s,
    .select = kColumns + u"WHERE PO.ZU_PART_ID = :MasterID and ZU_PART.ID = :MasterID "_s + kJoins,
    .writes = {u"ZU_PART_ID"_s, u"SUBJECT_ID"_s, u"PR_PODVID_KLKOD"_s, u"COND"_s, u"SROK"_s, u"DOC_UST_ID"_s,
               u"DOC_UD_ID"_s, u"DOC_ANN_ID"_s, u"AR_STAV"_s},
    .refresh = kColumns + u"WHERE PO.ID = :ID and ZU_PART.ID = PO.ZU_PART_ID "_s + kJoins,
    .fields = {{u"FULL_CAD_NUM"_s, u"ЗУ"_s}, {u"COMMENT"_s, u"Часть участка"_s}, {u"SQUARE"_s, u"Площадь, кв.м."_s},
               {u"FULL_NAME"_s, u"Субъект"_s}, {u"SUBJECT_ID"_s, u"Субъект"_s, Required},
               {u"ZU_PART_ID"_s, u"Часть участка"_s}, {u"PR_PODVID_KLKOD"_s, u"Вид права"_s, Required},
               {u"SROK"_s, u"Срок"_s}, {u"COND"_s, u"Конд."_s}, {u"AR_STAV"_s, u"Арендная ставка"_s},
               {u"DOC_ANN_ID"_s, u"Документ аннулирования"_s},
               {u"DOC_UD_ID"_s, u"Правоудостоверяющий документ"_s, Required},
               {u"DOC_UST_ID"_s, u"Правоустанавливающий документ"_s, Required}, {u"PRAVO"_s, u"Право"_s},
               {u"CN"_s, u"Целевое назначение"_s}},
    .columns = {{u"FULL_NAME"_s, 200}, {u"FULL_CAD_NUM"_s, 91, Qt::AlignCenter}, {u"CN"_s, 355}, {u"PRAVO"_s, 230},
                {u"COMMENT"_s, 97}, {u"SQUARE"_s, 100, Qt::AlignRight | Qt::AlignVCenter, {}, FooterSum},
                {u"SROK"_s, 72, Qt::AlignCenter},
                {u"AR_STAV"_s, 70, Qt::AlignRight | Qt::AlignVCenter}},
    .detail = kColumns + u"WHERE ZU_PART.ID = PO.ZU_PART_ID "_s + kJoins + u" "_s,
    .hideSearch = true, // the holdings list has no search
    // The dialog has lookups with texts of their own: TfEditPO.
};

TfPO::TfPO(QWidget* parent) : TfChildGrid(kPO, parent)
{
    // A new holding takes its part from MasterId and starts with COND 0. updateActions keeps Add
    // off unless MasterId is positive, so the part id stored here is never zero or negative.
    DATASET->onNewRecord = [this](data::Dataset& ds) {
        ds.setFieldValue(QStringLiteral("ZU_PART_ID"), MasterId);
        ds.setFieldValue(QStringLiteral("COND"), 0);
    };

    // Maps a field name to its model column, so the layout below does not depend on the order of
    // kColumns.
    auto column = [this](const QString& field) { return framework::columnOf(model, field); };
    // An annulled holding is drawn red in every cell.
    model->setRowColourWhenSet(QStringLiteral("DOC_ANN_ID"), Qt::red);
    // Each holding on two lines: who, which plot and its purpose; then the
    // right, the part, its area, the term and the rent.
    // The plot's number is never cut: its band fits a full cadastral number.
    const int cadNumWidth =
        std::max(91, dxDBGrid1->fontMetrics().horizontalAdvance(QStringLiteral("00-000-000-0000")) + 12);
    TwoLineLayout layout;
    layout.lines[0] = {{column(u"FULL_NAME"_s), 200, CellLook{.bold = true}},
                       {column(u"FULL_CAD_NUM"_s), cadNumWidth, CellLook{.background = QColor(0xCC, 0xFF, 0xCC)}},
                       {column(u"CN"_s), 355, CellLook{.background = QColor(0xFF, 0xFF, 0xC0)}}};
    layout.lines[1] = {{column(u"PRAVO"_s), 230, CellLook{.foreground = Qt::blue}}, {column(u"COMMENT"_s), 97},
                       {column(u"SQUARE"_s), 100}, {column(u"SROK"_s), 72}, {column(u"AR_STAV"_s), 70}};
    // The two-line layout sets its own widths; the single-line widths in kPO.columns are left as
    // they are.
    useTwoLineGrid(std::move(layout));
    sortByHeader(column(u"CN"_s));

    // A label under the grid shows the area total, since the two-line grid here has no footer row
    // of its own.
    lbSum = new QLabel;
    lbSum->setObjectName(QStringLiteral("lbSum"));
    lbSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbSum->setStyleSheet(QStringLiteral("font-weight: bold; padding: 2px;"));
    clientArea()->layout()->addWidget(lbSum);
    // All four signals redraw the total, so inserts, deletes, edits and re-reads all keep it in
    // step with the listed rows.
    connect(DATASET, &data::Dataset::reset, this, [this] { updateFooter(); });
    connect(DATASET, &data::Dataset::rowInserted, this, [this] { updateFooter(); });
    connect(DATASET, &data::Dataset::rowRemoved, this, [this] { updateFooter(); });
    connect(DATASET, &data::Dataset::rowChanged, this, [this] { updateFooter(); });

    chaDetailZU = new QAction(QStringLiteral("Земельный участок"), this);
    chaDetailZU->setObjectName(QStringLiteral("chaDetailZU"));
    chaDetailZU->setToolTip(QStringLiteral("Переход к земельному участку данного правоотношения"));
    chaDetailZU->setStatusTip(chaDetailZU->toolTip());
    connect(chaDetailZU, &QAction::triggered, this, [this] {
        // Does nothing on an empty list, or when the plot register is not in the catalogue. This
        // matches the enabled state set in updateActions.
        if (DATASET->isEmpty() || !registers::has(Reg::ZU))
            return;
        // The part comes from the current row, not from MasterId, so this also works in a list
        // opened from a subject or a document.
        const int part = DATASET->fieldValue(QStringLiteral("ZU_PART_ID")).toInt();
        OpenFiltered(Reg::ZU, plotOfPartSql(part));
    });
    contextMenu()->addSeparator();
    contextMenu()->addAction(chaDetailZU);
    childMenu()->addSeparator();
    childMenu()->addAction(chaDetailZU);
    // One action object sits in both menus, so updateActions enables or disables it in both places
    // at once.
    chaPlotCard = TfPlotCard::makeAction(this);
    contextMenu()->addAction(chaPlotCard);
    childMenu()->addAction(chaPlotCard);
    connect(chaPlotCard, &QAction::triggered, this, [this] {
        if (DATASET->isEmpty())
            return;
        const int part = DATASET->fieldValue(QStringLiteral("ZU_PART_ID")).toInt();
        framework::guarded(this, [&] { TfPlotCard::openForPart(part, this); });
    });

    // updateActions runs last, once both extra actions exist and the dialog is set, so their first
    // enabled state is correct.
    setEditDialog(new TfEditPO(DATASET, this));
    updateActions();
}

// Returns the plot select of the plot register joined through zu_part, so it yields the one plot
// that holds the part. The id is written in as a decimal number: part 57 gives "where zu_part.id =
// 57".
QString TfPO::plotOfPartSql(int partId)
{
    return QStringLiteral("select CAD_ZU.ID, CAD_ZU.CADNUM, CAD_ZU.FULL_CADNUM, CAD_ZU.ADR_OBJECT_ID, CAD_ZU.CAD_KV_ID, "
                          "CAD_ZU.SQUARE, CAD_ZU.SQ_POSTR, CAD_ZU.KZ_SUB_KLKOD, CAD_ZU.ZU_CN_ID, "
                          "'(' || KZ_SUB.KLKOD || ') ' || KZ_SUB.TEXTNAME as KZ, cad_zu.ocenka "
                          "from CAD_ZU, KZ_SUB, zu_part where zu_part.id = ")
           + QString::number(partId)
           + QStringLiteral(" and cad_zu.id = zu_part.cad_zu_id  and kz_sub.klkod = cad_zu.kz_sub_klkod");
}

void TfPO::updateActions()
{
    // The base class sets chaAdd first; this method can only narrow it further.
    TfChildGrid::updateActions();
    // Holdings are added to a known plot part only: a list opened from a
    // subject or a document has no part to give a new holding.
    chaAdd->setEnabled(chaAdd->isEnabled() && MasterId > 0);
    // The null checks cover calls made before the constructor has created the actions; both
    // pointers start as nullptr.
    if (chaDetailZU)
        chaDetailZU->setEnabled(DATASET->isActive() && !DATASET->isEmpty() && registers::has(Reg::ZU));
    if (chaPlotCard)
        chaPlotCard->setEnabled(DATASET->isActive() && !DATASET->isEmpty());
}

void TfPO::updateFooter()
{
    // Whole square metres, as the other lists' sums read.
    lbSum->setText(QStringLiteral("Площадь, кв.м.: ") + QString::number(qRound64(model->columnSum(framework::footerColumn(model)))));
}
