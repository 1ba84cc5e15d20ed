#include "subjectsfixture.h"

#include "data/dataset.h"
#include "subjects/duplicates.h"
#include "subjects/subject.h"

#include <QLabel>
#include <QTableView>

namespace {
class Duplicates : public SubjectsFixture {};
} // namespace

TEST_F(Duplicates, GroupsBySameTaxNumberOrSameNameAndDate)
{
    const Ids ids = seedHoldings();
    const QString insert = QStringLiteral("insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
                                          "values ('%1', '%2', '%3', '%4', '%5', 1, %6)");
    exec({// Иванов again, in another case, with another tax number: same name and date.
          insert.arg(QStringLiteral("ИВАНОВ"), QStringLiteral("иван"), QStringLiteral("ИВАНОВИЧ"), QStringLiteral("01.02.1960"),
                     QStringLiteral("999999999999")).arg(ids.address),
          // Another person with Петрова's tax number.
          insert.arg(QStringLiteral("Ким"), QStringLiteral("Ли"), QString(), QStringLiteral("07.07.1977"),
                     QStringLiteral("210987654321")).arg(ids.address),
          // Same name as Сидоров but another date: not a duplicate.
          insert.arg(QStringLiteral("Сидоров"), QStringLiteral("Пётр"), QString(), QStringLiteral("21.05.1980"),
                     QStringLiteral("111111111111")).arg(ids.address),
          // Ким's name and date with a tax number of its own: Ким stays in
          // the tax-number group, this one is listed under the name.
          insert.arg(QStringLiteral("Ким"), QStringLiteral("Ли"), QString(), QStringLiteral("07.07.1977"),
                     QStringLiteral("333333333333")).arg(ids.address)});
    TfDuplicates dlg;
    dlg.load();
    data::Dataset* ds = dlg.dsDup;
    QStringList rows;
    for (int r = 0; r < ds->rowCount(); ++r)
        rows << ds->displayText(r, ds->fieldIndex(QStringLiteral("KIND"))) + QLatin1Char('|')
                    + ds->displayText(r, ds->fieldIndex(QStringLiteral("FAM_NAIM"))) + QLatin1Char('|')
                    + ds->displayText(r, ds->fieldIndex(QStringLiteral("HOLDINGS")));
    EXPECT_EQ(rows, (QStringList{"РНН|Петрова|1", "РНН|Ким|0", "ФИО и дата|Иванов|1", "ФИО и дата|ИВАНОВ|0",
                                 "ФИО и дата|Ким|0"}));
    EXPECT_EQ(dlg.lbCount->text(), QStringLiteral("Групп: 3, записей: 5"));
}

TEST_F(Duplicates, GoShowsChosenSubjectInRegister)
{
    const Ids ids = seedHoldings();
    exec({QStringLiteral("insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
                         "values ('Ким', 'Ли', '', '07.07.1977', '555555555555', 1, %1)").arg(ids.address)});
    auto* w = openRegister<TfSubject>(3);
    onNextModal([](QWidget* d) {
        auto* dlg = qobject_cast<TfDuplicates*>(d);
        ASSERT_NE(dlg, nullptr);
        ASSERT_EQ(dlg->dsDup->rowCount(), 2);
        dlg->grid->selectRow(1);
        QTest::keyClick(dlg->grid, Qt::Key_Return);
    });
    w->chaDuplicates->trigger();
    EXPECT_EQ(column(w, QStringLiteral("FAM_NAIM")), QStringList{"Ким"});
}
