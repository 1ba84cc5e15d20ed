// The upload and load windows driven offscreen on real databases.
#include "replfixture.h"
#include "replication/uload.h"
#include "replication/statuslog.h"
#include "replication/uupload.h"
#include "support/helppages.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QKeyEvent>
#include <QMenu>

#include <memory>

namespace {

TEST(ReplicationWindows, UploadThenLoadThroughTheWindows)
{
    QTemporaryDir work;
    Office main(TestDatabase::Main, 1, work.path());
    Office d2(TestDatabase::District, 2, work.path());
    d2.exec("insert into OBREM (TEXTNAME) values ('Сервитут')");
    d2.exec("insert into ZU_CN (TEXTNAME) values ('ИЖС')");

    // The upload window starts with today as its end and a file name proposed from it. A typed
    // name is replaced by the proposal whenever the end date changes.
    auto* up = new TfUpload(d2.att, d2.number, d2.main);
    EXPECT_EQ(up->findChild<QDateEdit*>("edEnd")->date(), QDate::currentDate());
    EXPECT_EQ(up->edFileName->text(), TReplDM::proposedFileName(QDate::currentDate()));
    up->edFileName->setText("typed");
    up->edEnd->setDate(QDate::currentDate().addDays(-1));
    EXPECT_EQ(up->edFileName->text(), TReplDM::proposedFileName(QDate::currentDate().addDays(-1)));
    up->edEnd->setDate(QDate::currentDate()); // an end after today would be refused
    EXPECT_EQ(up->edFileName->text(), TReplDM::proposedFileName(QDate::currentDate()));
    up->edStart->setDate(QDate::currentDate().addDays(-1));
    up->edSaveFolder->setText(work.path());
    QAction* upload = up->findChild<QAction*>("chaSelect");
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->text(), "Выгрузить");
    // The label, the grid and the file are checked right after trigger, so the upload runs to its
    // end inside the call.
    upload->trigger();
    EXPECT_EQ(up->findChild<QLabel*>("lbRows")->text(), "Выгружено записей: 2");
    EXPECT_TRUE(upload->isEnabled());
    // The step grid starts with opening the service tables and ends with packing, marked done.
    EXPECT_EQ(up->Output->item(0, 0)->text(), "Открытие служебных таблиц");
    EXPECT_EQ(up->Output->item(up->Output->rowCount() - 1, 0)->text(), "Сжатие транспортного файла");
    EXPECT_EQ(up->Output->item(up->Output->rowCount() - 1, 1)->text(), "Выполнено");
    const QString file = work.path() + "/" + TReplDM::proposedFileName(QDate::currentDate()) + ".LTF";
    EXPECT_TRUE(QFileInfo::exists(file));
    delete up;

    // The load window opens with no file, so its load action is disabled until a name is typed.
    // The placeholder is only a hint.
    auto* load = new TfLoad(main.att, main.number, main.main);
    QAction* go = load->findChild<QAction*>("chaSelect");
    EXPECT_EQ(go->text(), "Загрузить");
    EXPECT_FALSE(go->isEnabled());
    // Nothing is chosen when the window opens: no path (not even «/») to load.
    EXPECT_TRUE(load->edFileName->text().isEmpty());
    EXPECT_FALSE(load->edFileName->placeholderText().isEmpty());
    load->edFileName->setText(file);
    EXPECT_TRUE(go->isEnabled());
    go->trigger();
    // Both rows are new on the main database, though only OBREM is counted afterwards. The
    // progress bar's maximum and value equal the rows processed.
    EXPECT_EQ(load->findChild<QLabel*>("lbRows")->text(), "Обработано записей: 2, из них: новых-2, обновленных-0, удаленных-0");
    auto* progress = load->findChild<QProgressBar*>("Progress");
    EXPECT_EQ(progress->maximum(), 2);
    EXPECT_EQ(progress->value(), 2);
    EXPECT_EQ(main.count("OBREM"), 1);
    delete load;
}

// A date field is one stop of Tab, not one per day, month and year.
TEST(ReplicationWindows, DateFieldIsOneTabStop)
{
    QTemporaryDir work;
    Office d2(TestDatabase::District, 2, work.path());
    // The window is shown, activated and given a turn of events so focus really sits on the start
    // date before Tab is sent.
    auto* up = new TfUpload(d2.att, d2.number, d2.main);
    up->show();
    up->activateWindow();
    up->edStart->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), up->edStart);
    // Each key event goes to whatever widget has focus at that moment.
    auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    };
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), up->edEnd);
    press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), up->edEnd);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), up->edEnd);
    delete up;
}

// The load window lists what the load did not apply, and its summary wraps
// instead of being cut.
TEST(ReplicationWindows, LoadWindowListsConflicts)
{
    QTemporaryDir work;
    Office main(TestDatabase::Main, 1, work.path());
    Office d2(TestDatabase::District, 2, work.path());
    const int obrem = d2.exec("insert into OBREM (TEXTNAME) values ('Сервитут') returning ID").toInt();
    // District 2's OBREM row reaches the main database through a first load.
    main.dm->Load(d2.uploadToday(work.path(), "A"));
    // The main database holds its own row on district 2's encumbrance.
    const int mainObrem = main.exec("select ID from OBREM").toInt();
    const int cn = main.exec("insert into ZU_CN (TEXTNAME) values ('ИЖС') returning ID").toInt();
    const int raion = main.exec("insert into CAD_RAION (CADNUM, TEXTNAME) values ('021', 'Р') returning ID").toInt();
    const int kv = main.exec("insert into CAD_KV (CAD_RAION_ID, CADNUM) values (?, '001') returning ID", {raion}).toInt();
    const int plot = main.exec("insert into CAD_ZU (CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, KZ_SUB_KLKOD, ZU_CN_ID) "
                               "values (?, '0001', 1, 10, '01021', ?) returning ID",
                               {kv, cn})
                         .toInt();
    main.exec("insert into ZU_OBREM (CAD_ZU_ID, OBREM_ID) values (?, ?)", {plot, mainObrem});
    QThread::msleep(1100);
    // District 2 deletes the row, so the next load asks the main database to delete a row still in
    // use.
    d2.exec("delete from OBREM where ID = ?", {obrem});
    const QString file = d2.uploadToday(work.path(), "B");

    auto* load = new TfLoad(main.att, main.number, main.main);
    load->resize(560, 420);
    load->show();
    // The conflict list is hidden until there is something in it.
    EXPECT_FALSE(load->grConflicts->isVisible());
    load->edFileName->setText(file);
    load->findChild<QAction*>("chaSelect")->trigger();
    // One conflict: column 0 holds the table as shown, with its own name under UserRole, column 1
    // the district's id, column 2 the database number and column 4 the reason.
    ASSERT_EQ(load->grConflicts->rowCount(), 1);
    EXPECT_TRUE(load->grConflicts->isVisible());
    // The table in a clerk's words; the reason whole, wrapped in its row.
    EXPECT_EQ(load->grConflicts->item(0, 0)->text(), "Обременения");
    EXPECT_EQ(load->grConflicts->item(0, 0)->data(Qt::UserRole).toString(), "OBREM");
    EXPECT_EQ(load->grConflicts->item(0, 1)->text(), QString::number(obrem));
    EXPECT_EQ(load->grConflicts->item(0, 2)->text(), "2");
    const QString reason = load->grConflicts->item(0, 4)->text();
    EXPECT_TRUE(reason.contains("используется"));
    QApplication::processEvents();
    // The reason's wrapped height is measured at the column's width less 8. It must need more than
    // one line, or nothing is tested. The row must be at least that tall, and the column's right
    // edge must lie within the viewport, with 1 pixel to spare.
    const int reasonWidth = load->grConflicts->columnWidth(4);
    const QRect needed = load->grConflicts->fontMetrics().boundingRect(QRect(0, 0, reasonWidth - 8, 10000),
                                                                       Qt::TextWordWrap, reason);
    EXPECT_GT(needed.height(), load->grConflicts->fontMetrics().height()) << "the reason fits one line: nothing tested";
    EXPECT_GE(load->grConflicts->rowHeight(0), needed.height());
    EXPECT_LE(load->grConflicts->columnViewportPosition(4) + reasonWidth, load->grConflicts->viewport()->width() + 1);
    // Enter on the row shows the conflict whole, whatever the window's size.
    EXPECT_EQ(load->grConflicts->item(0, 4)->textAlignment(), int(Qt::AlignLeft | Qt::AlignTop));
    QString shown, details;
    // Return opens a modal box whose own loop runs inside sendEvent. This timer, firing every 10
    // ms inside that loop, reads the box's texts and clicks OK. Polling stops after 3 seconds if
    // no box came.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        shown = box->text();
        details = box->informativeText();
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(10);
    QTimer::singleShot(3000, &poll, &QTimer::stop);
    load->grConflicts->setFocus();
    load->grConflicts->setCurrentCell(0, 0);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(load->grConflicts, &press);
    // The box shows the reason as its text; the details name the table in words and the record
    // with its database number.
    EXPECT_EQ(shown, reason);
    EXPECT_TRUE(details.contains("Обременения")) << details.toStdString();
    EXPECT_TRUE(details.contains(QStringLiteral("Запись %1 базы №2").arg(obrem))) << details.toStdString();
    QLabel* summary = load->findChild<QLabel*>("lbRows");
    EXPECT_TRUE(summary->wordWrap());
    EXPECT_TRUE(summary->text().contains("конфликтов-1"));
    // When GEOLIRA_GRAB_DIR is set, a picture of the window is saved there.
    if (const QByteArray dir = qgetenv("GEOLIRA_GRAB_DIR"); !dir.isEmpty())
        load->grab().save(QString::fromLocal8Bit(dir) + "/load_conflicts.png");
    delete load;

    // The window opened again lists the conflict while it is open; once the
    // encumbrance is free, the next load does the deletion and settles it.
    load = new TfLoad(main.att, main.number, main.main);
    load->show();
    ASSERT_EQ(load->grConflicts->rowCount(), 1);
    EXPECT_TRUE(load->grConflicts->isVisible());
    EXPECT_EQ(load->grConflicts->item(0, 0)->text(), "Обременения");
    main.exec("delete from ZU_OBREM");
    QThread::msleep(1100);
    d2.exec("insert into OBREM (TEXTNAME) values ('Аренда')");
    load->edFileName->setText(d2.uploadToday(work.path(), "C"));
    load->findChild<QAction*>("chaSelect")->trigger();
    EXPECT_EQ(load->grConflicts->rowCount(), 0);
    EXPECT_FALSE(load->grConflicts->isVisible());
    EXPECT_EQ(main.count("OBREM", "where TEXTNAME = 'Сервитут'"), 0);
    delete load;
}

// The load window lists where each sender's files stand and resets one
// after the manager confirms it.
// Conflicts name their tables as the registers do; a table without words
// of its own keeps its name rather than showing nothing.
TEST(ReplicationWindows, ConflictTablesInAClerksWords)
{
    // Each table's own name and the words expected for it; an unknown table stays as its name.
    const struct {
        const char* table;
        const char* shown;
    } cases[] = {
        {"ZU_PART", "Части участков"},
        {"CAD_ZU", "Земельные участки"},
        {"SUBJECT", "Субъекты права"},
        {"NO_SUCH_TABLE", "NO_SUCH_TABLE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(conflictTableText(QString::fromUtf8(c.table)), QString::fromUtf8(c.shown)) << c.table;
}

TEST(ReplicationWindows, LoadWindowResetsASender)
{
    QTemporaryDir work;
    Office main(TestDatabase::Main, 1, work.path());
    Office d2(TestDatabase::District, 2, work.path());
    Office d3(TestDatabase::District, 3, work.path());
    d2.exec("insert into OBREM (TEXTNAME) values ('Сервитут')");
    d3.exec("insert into OBREM (TEXTNAME) values ('Сервитут 3')");
    // Both districts are loaded, so the main database knows two senders.
    main.dm->Load(d2.uploadToday(work.path(), "A"));
    main.dm->Load(d3.uploadToday(work.path(), "B"));

    auto* load = new TfLoad(main.att, main.number, main.main);
    load->show();
    auto* senders = load->findChild<QComboBox*>("cbSenders");
    auto* reset = load->findChild<QAction*>("chaResetSender");
    ASSERT_TRUE(senders && reset);
    ASSERT_EQ(senders->count(), 2);
    // Each sender's entry names its database number and the last file loaded from it.
    EXPECT_TRUE(senders->itemText(0).contains("База №2") && senders->itemText(0).contains("A.LTF"))
        << senders->itemText(0).toStdString();
    EXPECT_TRUE(reset->isEnabled());
    senders->setCurrentIndex(1);

    // Declined: nothing changes; confirmed: district 3's position goes.
    auto answerWith = [&](QMessageBox::StandardButton answer) {
        QTimer::singleShot(0, [answer] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(answer)->click();
        });
        reset->trigger();
    };
    answerWith(QMessageBox::No);
    EXPECT_EQ(main.count("REPL_SENDERS"), 2);
    answerWith(QMessageBox::Yes);
    // Only the chosen sender's row goes, and the list drops it.
    EXPECT_EQ(main.count("REPL_SENDERS", "where DB_ID = 3"), 0);
    EXPECT_EQ(main.count("REPL_SENDERS", "where DB_ID = 2"), 1);
    ASSERT_EQ(senders->count(), 1);
    EXPECT_TRUE(senders->itemText(0).contains("База №2"));
    delete load;
}

// Consecutive lines of one step are one line with a count; another step or a
// failed line starts a new one.
TEST(ReplicationWindows, StatusLogCountsRepeatedLines)
{
    // Trace: unpacking is row 0, and the 1234 CAD_ZU lines become row 1. The count is grouped with
    // a no-break space. ZU_PART done becomes row 2. The failed ZU_PART line joins it as its
    // second, and the ZU_PART line after the failed one starts row 3, giving 4 rows.
    StatusLog log;
    QTableView grid;
    log.setupGrid(&grid);
    log.AddStatus("Распаковка транспортного файла", "Не выполнено");
    log.SetStatus("Выполнено");
    for (int i = 0; i < 1234; ++i) {
        log.AddStatus("Обработка CAD_ZU", "Выполняется");
        log.SetStatus("Выполнено");
    }
    log.AddStatus("Обработка ZU_PART", "Выполняется");
    log.SetStatus("Выполнено");
    log.AddStatus("Обработка ZU_PART", "Не выполнено");
    log.AddStatus("Обработка ZU_PART", "Выполняется");
    ASSERT_EQ(log.rowCount(), 4);
    EXPECT_EQ(log.item(1, 0)->text(), QString("Обработка CAD_ZU (1") + QChar(0x00A0) + "234)");
    EXPECT_EQ(log.item(1, 1)->text(), "Выполнено");
    EXPECT_EQ(log.item(2, 0)->text(), "Обработка ZU_PART (2)");
    EXPECT_EQ(log.item(3, 0)->text(), "Обработка ZU_PART");
    // The grid's rows are kept to less than two lines of text.
    EXPECT_LT(grid.verticalHeader()->defaultSectionSize(), 2 * grid.fontMetrics().height());
}

} // namespace

// The transfer windows hold no records: their context menu offers no
// «Создать...», «Изменить...» or «Удалить» that would do nothing.
TEST(ReplicationWindows, TransferWindowsOfferNoRecordActions)
{
    QTemporaryDir work;
    Office d2(TestDatabase::District, 2, work.path());
    // Both windows are held as TfChild, so the check goes through the common base.
    std::unique_ptr<TfChild> up(new TfUpload(d2.att, d2.number, d2.main));
    std::unique_ptr<TfChild> load(new TfLoad(d2.att, d2.number, d2.main));
    for (TfChild* w : {up.get(), load.get()}) {
        w->show();
        QApplication::processEvents();
        // The actions are refreshed after showing, so their state is what the user would see.
        w->updateActions();
        auto* menu = w->findChild<QMenu*>("contextMenu");
        ASSERT_TRUE(menu) << w->objectName().toStdString();
        // Every action of the menu other than separators and chaSelect must be hidden or disabled.
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || a->objectName() == "chaSelect")
                continue;
            EXPECT_FALSE(a->isVisible() || a->isEnabled())
                << w->objectName().toStdString() << ": " << a->text().toStdString();
        }
    }
}

// The pages of the upload and load windows name each action and key of the
// window (and nothing the window does not have).
TEST(ReplicationWindows, HelpPagesNameTheWindowsActionsAndKeys)
{
    QTemporaryDir work;
    Office d2(TestDatabase::District, 2, work.path());
    // Names of actions and keys are gathered from each shown window under its help topic, with the
    // dialog keys.
    helppages::PagesNames byPage;
    std::unique_ptr<TfChild> up(new TfUpload(d2.att, d2.number, d2.main));
    std::unique_ptr<TfChild> load(new TfLoad(d2.att, d2.number, d2.main));
    for (TfChild* w : {up.get(), load.get()}) {
        w->show();
        QApplication::processEvents();
        helppages::collectNames(w, w->helpTopic(), w->helpTopic(), helppages::dialogKeys, byPage);
    }
    // Two pages, one per window; any difference from the pages' text is listed in the failure.
    ASSERT_EQ(byPage.size(), 2u);
    const QStringList differences = helppages::compareWithPages(byPage);
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
}
