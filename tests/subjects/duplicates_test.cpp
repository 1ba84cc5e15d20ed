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
                     QStringLiteral("333333333333")).arg(ids.address),
          // Иванов twice more, born a year later: the group follows by date.
          insert.arg(QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Иванович"), QStringLiteral("01.01.1961"),
                     QStringLiteral("555555555501")).arg(ids.address),
          insert.arg(QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Иванович"), QStringLiteral("01.01.1961"),
                     QStringLiteral("555555555502")).arg(ids.address),
          // A name with an apostrophe, twice.
          insert.arg(QStringLiteral("О''Нил"), QStringLiteral("Шон"), QString(), QStringLiteral("17.03.1970"),
                     QStringLiteral("444444444444")).arg(ids.address),
          insert.arg(QStringLiteral("о''нил"), QStringLiteral("шон"), QString(), QStringLiteral("17.03.1970"),
                     QStringLiteral("444444444445")).arg(ids.address)});
    TfDuplicates dlg;
    dlg.load();
    const auto rows = [](data::Dataset* ds, const QStringList& fields) {
        QStringList list;
        for (int r = 0; r < ds->rowCount(); ++r) {
            QStringList cells;
            for (const QString& f : fields)
                cells << ds->displayText(r, ds->fieldIndex(f));
            list << cells.join(QLatin1Char('|'));
        }
        return list;
    };
    // Ким shares Петрова's tax number and another subject's name and date:
    // a member of both groups.
    struct Group { QString group; QStringList members; };
    const Group groups[] = {
        {"РНН|210987654321|2", {"Петрова|1", "Ким|0"}},
        {"ФИО и дата|ИВАНОВ ИВАН ИВАНОВИЧ 01.02.1960|2", {"Иванов|1", "ИВАНОВ|0"}},
        {"ФИО и дата|ИВАНОВ ИВАН ИВАНОВИЧ 01.01.1961|2", {"Иванов|0", "Иванов|0"}},
        {"ФИО и дата|КИМ ЛИ 07.07.1977|2", {"Ким|0", "Ким|0"}},
        {"ФИО и дата|О'НИЛ ШОН 17.03.1970|2", {"О'Нил|0", "о'нил|0"}},
    };
    ASSERT_EQ(dlg.dsDup->rowCount(), int(std::size(groups)));
    for (int g = 0; g < dlg.dsDup->rowCount(); ++g) {
        dlg.grid->selectRow(g);
        EXPECT_EQ(rows(dlg.dsDup, {"KIND", "GROUP_KEY", "GROUP_SIZE"})[g], groups[g].group);
        EXPECT_EQ(rows(dlg.dsMembers, {"FAM_NAIM", "HOLDINGS"}), groups[g].members) << g;
    }
    EXPECT_EQ(dlg.lbCount->text(), QStringLiteral("Групп: 5, записей: 10"));
}

TEST_F(Duplicates, GoShowsChosenSubjectInRegister)
{
    const Ids ids = seedHoldings();
    exec({QStringLiteral("insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
                         "values ('Ким', 'Ли', '', '07.07.1977', '555555555555', 1, %1)").arg(ids.address)});
    auto* w = openRegister<TfSubject>(Reg::Subject);
    onNextModal([](QWidget* d) {
        auto* dlg = qobject_cast<TfDuplicates*>(d);
        ASSERT_NE(dlg, nullptr);
        ASSERT_EQ(dlg->dsDup->rowCount(), 1);
        // Enter on the group goes to its subjects, Enter on a subject to the register.
        QTest::keyClick(dlg->grid, Qt::Key_Return);
        EXPECT_EQ(dlg->focusWidget(), dlg->gridMembers);
        ASSERT_EQ(dlg->dsMembers->rowCount(), 2);
        dlg->gridMembers->selectRow(1);
        QTest::keyClick(dlg->gridMembers, Qt::Key_Return);
    });
    w->chaDuplicates->trigger();
    EXPECT_EQ(column(w, QStringLiteral("FAM_NAIM")), QStringList{"Ким"});
}
