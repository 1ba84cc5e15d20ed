// The purposes and encumbrances books: recent rows, search, and the plots
// of an entry.
#include "landfixture.h"

#include "framework/find.h"
#include "land/books.h"
#include "land/zu.h"

#include <QLineEdit>

namespace {

class Books : public LandFixture {
protected:
    // The texts come from column 0 of every model row.
    static QStringList names(TfChildGrid* w)
    {
        QStringList l;
        for (int r = 0; r < w->model->rowCount(); ++r)
            l << w->model->cellText(r, 0);
        return l;
    }
    // The handler fills the find dialog opened by chaFilter: it clears the text, types the value
    // and, if asked, arranges to keep the next message box's text before triggering faFind.
    void search(TfChildGrid* w, const QString& value, QString* message = nullptr)
    {
        onNextModal([&](QWidget* d) {
            auto* f = static_cast<TfFindText*>(d);
            f->edText->clear();
            typeText(f->edText, value);
            if (message)
                answerMessage(QMessageBox::Ok, message, nullptr, d);
            f->faFind->trigger();
        });
        w->chaFilter->trigger();
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(Books, SearchIgnoresCaseAndKeepsApostrophes)
{
    // The same checks run on both books, with the table chosen to match the register.
    for (RegisterId number : {Reg::CN, Reg::Obrem}) {
        const QString table = number == Reg::CN ? QStringLiteral("ZU_CN") : QStringLiteral("OBREM");
        // In SQL, doubled quotes give the stored name Сервитут 'д'Арк'. Three named entries plus
        // 14 numbered ones make 17 rows.
        exec({QStringLiteral("insert into %1 (TEXTNAME) values ('ОХРАННАЯ ЗОНА ЛЭП')").arg(table),
              QStringLiteral("insert into %1 (TEXTNAME) values ('Охранная зона газопровода')").arg(table),
              QStringLiteral("insert into %1 (TEXTNAME) values ('Сервитут ''д''Арк''')").arg(table)});
        for (int i = 0; i < 14; ++i)
            exec({QStringLiteral("insert into %1 (TEXTNAME) values ('Запись %2')").arg(table).arg(i)});
        auto* w = openRegister<TfNameBook>(number);
        ASSERT_NE(w, nullptr);
        // Opened from the menu: the twelve newest entries.
        EXPECT_EQ(w->DATASET->rowCount(), 12) << number.number();
        // The query in lower case matches the upper-case entry and the mixed-case one, so 2 rows
        // are found.
        search(w, QStringLiteral("охранная зона"));
        EXPECT_EQ(w->DATASET->rowCount(), 2) << number.number();
        search(w, QStringLiteral("д'ар"));
        EXPECT_EQ(names(w), QStringList{QStringLiteral("Сервитут 'д'Арк'")}) << number.number();
        QString message;
        // A search with no matches leaves a message box, whose text is kept for the next check.
        search(w, QStringLiteral("нет такого"), &message);
        EXPECT_EQ(message, QStringLiteral("По заданным условиям поиска ничего не найдено"));
        // An empty text lists every named entry; the previous value comes back selected.
        onNextModal([&](QWidget* d) {
            auto* f = static_cast<TfFindText*>(d);
            EXPECT_EQ(f->edText->selectedText(), QStringLiteral("нет такого"));
            f->edText->clear();
            f->faFind->trigger();
        });
        w->chaFilter->trigger();
        // That is all 3 + 14 named entries.
        EXPECT_EQ(w->DATASET->rowCount(), 17) << number.number();
    }
}

TEST_F(Books, PlotsOfAnEntry)
{
    seedPlotBooks();
    // No plot refers to this entry.
    exec({QStringLiteral("insert into ZU_CN (TEXTNAME) values ('Неиспользуемое')")});
    // Two plots are added with areas 700 and 800. Only the first is linked to the encumbrance
    // through ZU_OBREM.
    const int plot = addPlot(QStringLiteral("001"), 700);
    addPlot(QStringLiteral("002"), 800);
    exec({QStringLiteral("insert into ZU_OBREM (CAD_ZU_ID, OBREM_ID) values (%1, %2)").arg(plot).arg(obremId)});
    struct Case { RegisterId reg; const char* entry; QStringList areas; };
    const Case cases[] = {
        {Reg::CN, "Для индивидуального жилищного строительства", {"700", "800"}},
        {Reg::CN, "Неиспользуемое", {}},
        {Reg::Obrem, "Сервитут проезда", {"700"}},
    };
    for (const Case& c : cases) {
        auto* w = openRegister<TfNameBook>(c.reg);
        ASSERT_TRUE(w->DATASET->locate(QStringLiteral("TEXTNAME"), QString::fromUtf8(c.entry)));
        // The window count is taken before the action, to tell whether a plots window opened.
        const int before = int(host.area.subWindowList().size());
        QString message;
        // For an entry without plots, a message box is expected, so its answer is arranged before
        // the trigger.
        if (c.areas.isEmpty())
            answerMessage(QMessageBox::Ok, &message);
        w->chaDetailZU->trigger();
        QApplication::processEvents();
        const auto subs = host.area.subWindowList();
        if (c.areas.isEmpty()) {
            EXPECT_EQ(message, QStringLiteral("Записи удовлетворяющие данному условию отсутствуют!"));
            EXPECT_EQ(int(subs.size()), before);
        } else {
            ASSERT_EQ(int(subs.size()), before + 1);
            auto* plots = qobject_cast<TfZU*>(subs.last()->widget());
            ASSERT_NE(plots, nullptr);
            QStringList areas;
            for (int r = 0; r < plots->model->rowCount(); ++r)
                areas << plots->model->cellText(r, 1);
            EXPECT_EQ(areas, c.areas) << c.entry;
        }
        // Windows are closed between cases so that the next case starts from the same window
        // count.
        host.area.closeAllSubWindows();
        QApplication::processEvents();
    }
}
