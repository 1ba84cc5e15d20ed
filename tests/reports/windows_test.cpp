// The report windows with the report data module on a real database: the
// parameters window, period reports handed to the opener under names that
// never overwrite, the no-data message, form 22 with Cancel, and the query
// window's result, errors and shared result.
#include "reportdata.h"
#include "connection/dm.h"
#include "reports/periodforms.h"
#include "reports/progress.h"
#include "reports/query.h"
#include "reports/queryparams.h"
#include "support/helppages.h"
#include "reports/repdm.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Runs `answer` on the modal widget that the next exec() shows.
void whenModal(std::function<void(QWidget*)> answer)
{
    // The timer polls every 20 ms for an active modal widget. It has to be armed before exec(),
    // because exec() blocks the caller; the polling then runs inside the modal's own event loop.
    // The timer is created on the heap so that it outlives this function.
    auto* timer = new QTimer;
    timer->setInterval(20);
    // The timer and answer are captured by value because the function has returned long before the
    // first timeout.
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // The timer is stopped and scheduled for deletion before answer runs, so it answers
            // exactly one modal widget. A box that answer itself opens, or a later window, cannot
            // be answered twice by it.
            timer->stop();
            timer->deleteLater();
            answer(w);
        }
    });
    timer->start();
}

// Keeps one database for the whole suite, filled once with the report data set. Each test gets a
// fresh data module, report module, temporary reports folder and opener stub.
class ReportWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Database number 5 is created and filled once for all tests, so a test that changed its
        // rows would affect the tests that follow.
        db = std::make_unique<TestDatabase>(TestDatabase::District, 5);
        fb::Attachment att;
        att.connect(db->params());
        fb::Transaction tr(att);
        insertReportDataSet(att, tr);
        tr.commit();
    }
    static void TearDownTestSuite() { db.reset(); }

    void SetUp() override
    {
        dm = std::make_unique<TDM>();
        dm->connectDirect(db->params());
        rep = std::make_unique<TRepDM>(dm.get());
        rep->setReportsFolder(folder.filePath(QStringLiteral("Отчеты")));
        // Instead of starting an application, the opener records each path handed to it and
        // answers with applicationTakesIt. Tests can then see which workbooks were produced and
        // how the "not opened" case is reported.
        rep->setOpener([this](const QString& path) {
            opened << path;
            return applicationTakesIt;
        });
    }
    void TearDown() override
    {
        // Closes any finished-report notice still open, so the next test's search of top-level
        // widgets cannot find a stale one.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("ReportDone"))
                w->close();
        // The report module is released before the data module, since it was built on dm.get().
        rep.reset();
        dm.reset();
    }

    // Answers the parameters window with a period and districts.
    static void answerParams(const QString& from, const QString& to, const QString& raion)
    {
        // The arguments are captured by value because the parameters window opens only after this
        // function returns. An ASSERT_NE failure inside the lambda returns from the lambda only.
        whenModal([=](QWidget* w) {
            auto* dlg = qobject_cast<TfQueryParams*>(w);
            ASSERT_NE(dlg, nullptr);
            dlg->findChild<QLineEdit*>(QStringLiteral("edStart"))->setText(from);
            dlg->findChild<QLineEdit*>(QStringLiteral("edEnd"))->setText(to);
            dlg->findChild<QLineEdit*>(QStringLiteral("edCadNum"))->setText(raion);
            // Triggering the OK action is expected to close the window accepted, so the report
            // that called exec() continues with these values.
            dlg->daOk->trigger();
        });
    }

    static std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TRepDM> rep;
    QTemporaryDir folder;
    QStringList opened;
    // The default of true makes the opener report that an application took the workbook.
    bool applicationTakesIt = true; // what the opener answers
};

// Definition of the suite-wide static database pointer; it stays null until SetUpTestSuite runs.
std::unique_ptr<TestDatabase> ReportWindows::db;

TEST_F(ReportWindows, ParametersWindowDefaultsAndRefusals)
{
    TfQueryParams dlg(QStringLiteral("Форма 69"));
    const QDate today = QDate::currentDate();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Параметры отчета"));
    EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("pnHeader"))->text(), QStringLiteral("Форма 69"));
    // The default period runs from 1 January of the current year to today, with no districts.
    EXPECT_EQ(dlg.startDate(), QDate(today.year(), 1, 1));
    EXPECT_EQ(dlg.endDate(), today);
    EXPECT_TRUE(dlg.districts().isEmpty());

    // An empty date and a period ending before it starts are refused.
    for (const auto& [from, to] : {std::pair{QString(), QStringLiteral("31.12.2024")},
                                   std::pair{QStringLiteral("01.02.2024"), QStringLiteral("31.01.2024")}}) {
        dlg.findChild<QLineEdit*>(QStringLiteral("edStart"))->setText(from);
        dlg.findChild<QLineEdit*>(QStringLiteral("edEnd"))->setText(to);
        // Set by the box watcher only when the box it answers is the date warning, identified by
        // its object name.
        bool warned = false;
        whenModal([&](QWidget* w) {
            warned = w->objectName() == QStringLiteral("DateMessage");
            static_cast<QDialog*>(w)->accept();
        });
        // The dialog is only shown, not exec()'d, so triggering OK returns after the warning box
        // has been answered. The dialog's result can then be checked directly.
        dlg.show();
        dlg.daOk->trigger();
        EXPECT_TRUE(warned);
        EXPECT_NE(dlg.result(), QDialog::Accepted);
    }
}

// Texts that contain no district number are refused with a box; a list of numbers is accepted, and
// so is an empty text, which means no district filter.
TEST_F(ReportWindows, DistrictTextWithoutANumberIsRefused)
{
    TfQueryParams dlg(QStringLiteral("Форма 28"));
    auto* districts = dlg.findChild<QLineEdit*>(QStringLiteral("edCadNum"));
    const struct {
        const char* text;
        bool refused;
    } cases[] = {{"Район", true}, {" ,; ", true}, {"51, 052", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The result is reset for every case so that an acceptance in an earlier case cannot make
        // a refused case look accepted.
        dlg.setResult(0);
        districts->setText(QString::fromUtf8(c.text));
        QString shown;
        // The watcher is armed only for refused cases. An accepted text opens no box, and a
        // watcher left running would answer some later modal in this test.
        if (c.refused) // an accepted text shows no box to answer
            whenModal([&](QWidget* w) {
                shown = w->objectName();
                static_cast<QDialog*>(w)->accept();
            });
        dlg.show();
        dlg.daOk->trigger();
        if (c.refused) {
            EXPECT_EQ(shown, QStringLiteral("DistrictMessage"));
            EXPECT_NE(dlg.result(), QDialog::Accepted);
        } else {
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            // Lets the events from the accepted dialog run before the next case shows it again.
            QApplication::processEvents();
        }
    }
}

// Runs the same period report twice. The second workbook must get a " (2)" suffix instead of
// replacing the first, and both files must exist.
TEST_F(ReportWindows, PeriodReportsNeverOverwriteAnEarlierOne)
{
    for (int run = 0; run < 2; ++run) {
        answerParams(QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"), QStringLiteral("051"));
        // Report number 1 is expected to produce a workbook named "Форма 26"; the names below
        // check this.
        rep->RunPeriodReport(1, nullptr);
    }
    const QString dir = folder.filePath(QStringLiteral("Отчеты"));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QDir(dir).filePath(QStringLiteral("Форма 26 с 01.01.2024 по 31.12.2024.xlsx")));
    EXPECT_EQ(opened[1], QDir(dir).filePath(QStringLiteral("Форма 26 с 01.01.2024 по 31.12.2024 (2).xlsx")));
    EXPECT_TRUE(QFile::exists(opened[0]));
    EXPECT_TRUE(QFile::exists(opened[1]));
}

TEST_F(ReportWindows, NoDataIsToldAndNothingOpened)
{
    // A period in 2030 has no rows in the report data set; the empty district text means all
    // districts.
    answerParams(QStringLiteral("01.01.2030"), QStringLiteral("31.12.2030"), QString());
    QString caption, text;
    // The box watcher is armed from a zero-delay timer, so it starts polling only once an event
    // loop runs, after the parameters watcher armed just above. The parameters window is left to
    // that watcher, and the next modal is the no-data box.
    QTimer::singleShot(0, [&] {
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            caption = box->windowTitle();
            text = box->text();
            box->accept();
        });
    });
    // Report number 5 is expected to be captioned "Форма 69".
    rep->RunPeriodReport(5, nullptr);
    EXPECT_EQ(caption, QStringLiteral("Форма 69"));
    EXPECT_EQ(text, QStringLiteral("За указанный период данные отсутствуют!"));
    EXPECT_TRUE(opened.isEmpty());
    // With no data, no workbook may be left in the reports folder and nothing may be handed to the
    // opener.
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("Отчеты"))).entryList(QDir::Files).isEmpty());
}

TEST_F(ReportWindows, Form22RunsAndCancelLeavesNoWorkbook)
{
    // Cancel pressed as soon as the progress window shows.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TfProgress*>(w))
                p->findChild<QPushButton*>(QStringLiteral("btCancel"))->click();
    });
    rep->RunForm22(nullptr);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(rep->form22Running());
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("Отчеты"))).entryList(QDir::Files).isEmpty());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TfProgress*>(w), nullptr); // the progress window is gone

    // The second run has no Cancel timer, so it must finish and hand exactly one "Форма 22 на …"
    // workbook to the opener.
    rep->RunForm22(nullptr);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFile::exists(opened[0]));
    EXPECT_TRUE(QFileInfo(opened[0]).fileName().startsWith(QStringLiteral("Форма 22 на ")));
}

// A mistake in the query's text is told in Russian naming the line, the
// column and the word; the server's own text stays in the details, and the
// cursor goes where the server stopped.
TEST_F(ReportWindows, QueryMistakesInRussianWithTheServerTextInDetails)
{
    // The window is built on the report module's shared query, which also holds the last server
    // error details.
    TfQuery w(rep->IBQuery());
    w.show();
    auto* editor = w.findChild<QPlainTextEdit*>(QStringLiteral("mQuery"));
    auto* details = w.findChild<QPlainTextEdit*>(QStringLiteral("mErrorDetails"));
    auto* more = w.findChild<QPushButton*>(QStringLiteral("btErrorDetails"));
    ASSERT_TRUE(editor && details && more);
    const struct {
        const char* sql;
        const char* shown;
        int line, column;
    } cases[] = {
        {"select count(*)\nfrom PO\nwhere COND = = 1", "Ошибка в тексте запроса (строка 3, столбец 14): непонятное слово «=».", 3, 14},
        {"select *\n  from NO_SUCH_TABLE", "Таблица или представление «NO_SUCH_TABLE» не найдены (строка 2, столбец 8).", 2, 8},
        {"select NO_COLUMN from PO", "Поле «NO_COLUMN» не найдено (строка 1, столбец 8).", 1, 8},
        {"select count(*) from", "Текст запроса оборван (строка 1, столбец 17): инструкция не закончена.", 1, 17},
    };
    // For each faulty statement: the message shown, the server text in details, the details
    // toggle, and the cursor at the reported line and column.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        editor->setPlainText(QString::fromUtf8(c.sql));
        w.execute();
        EXPECT_EQ(w.errorText(), QString::fromUtf8(c.shown)) << w.errorText().toStdString();
        // The details keep the server's own text, recognised here by "SQL error code".
        EXPECT_TRUE(rep->IBQuery().lastErrorDetails().contains(QStringLiteral("SQL error code")))
            << rep->IBQuery().lastErrorDetails().toStdString();
        EXPECT_TRUE(more->isVisibleTo(&w));
        // Checking the toggle must reveal the details editor holding exactly the query's last
        // error details; it is unchecked again before the next case.
        more->setChecked(true);
        EXPECT_TRUE(details->isVisibleTo(&w));
        EXPECT_EQ(details->toPlainText(), rep->IBQuery().lastErrorDetails());
        more->setChecked(false);
        // blockNumber and positionInBlock count from zero, so one is added to compare with the
        // 1-based line and column in the message.
        const QTextCursor at = editor->textCursor();
        EXPECT_EQ(at.blockNumber() + 1, c.line);
        EXPECT_EQ(at.positionInBlock() + 1, c.column);
    }
    // A correct query afterwards clears both.
    editor->setPlainText(QStringLiteral("select count(*) from PO"));
    w.execute();
    EXPECT_TRUE(w.errorText().isEmpty());
    // After a successful run the details toggle is hidden again, along with the error text.
    EXPECT_FALSE(more->isVisibleTo(&w));
}

// A finished workbook is always announced with where it lies: on the status
// line and in a notice with "Открыть папку", which also says when no
// application opened it.
TEST_F(ReportWindows, FinishedReportTellsWhereItIs)
{
    // Runs the same report once with an opener that accepts the workbook and once with one that
    // refuses it. Both runs must announce the path on the status line and in the notice.
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "opened by an application" : "no application for .xlsx");
        applicationTakesIt = taken;
        opened.clear();
        // The spy records every statusText emission from this point on, so only messages from this
        // run are searched.
        QSignalSpy status(dm.get(), &TDM::statusText);
        answerParams(QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"), QStringLiteral("051"));
        rep->RunPeriodReport(1, nullptr);
        ASSERT_EQ(opened.size(), 1);
        const QString where = QDir::toNativeSeparators(opened[0]);
        QMessageBox* notice = nullptr;
        // Picks the visible notice by its object name; if several were visible, the last one found
        // is used.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("ReportDone") && w->isVisible())
                notice = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->text().contains(where)) << notice->text().toStdString();
        // The "не открыт" wording must appear exactly when the opener returned false.
        EXPECT_EQ(notice->text().contains(QStringLiteral("не открыт")), !taken) << notice->text().toStdString();
        auto* folderButton = notice->findChild<QPushButton*>(QStringLiteral("btOpenFolder"));
        ASSERT_NE(folderButton, nullptr);
        EXPECT_EQ(folderButton->text(), QStringLiteral("Открыть папку"));
        bool onStatusLine = false;
        // A status message counts only when its first argument is 0 and its second contains the
        // workbook's native path.
        for (const QList<QVariant>& args : status)
            onStatusLine |= args.at(0).toInt() == 0 && args.at(1).toString().contains(where);
        EXPECT_TRUE(onStatusLine);
        // Esc must close the notice; TearDown would otherwise close it.
        QTest::keyClick(notice, Qt::Key_Escape);
        EXPECT_FALSE(notice->isVisible()) << "Esc closes the notice";
    }
}

// A period form whose procedure would run for hours: Cancel in its progress
// window, or the connection closing, stops the statement on the server (the
// test would hang otherwise), and nothing is written or shown.
TEST(ReportWindowsLongRun, PeriodFormCancelledOnTheServer)
{
    // A separate database is used because the procedure is replaced below; the suite's shared
    // database keeps its real report procedures.
    TestDatabase slow(TestDatabase::District, 5);
    {
        fb::Attachment att;
        att.connect(slow.params());
        fb::Transaction tr(att);
        // Replaces REP_FORM_71 with a procedure of the same eleven output columns whose body
        // counts a four-way cross join of RDB$TYPES, which keeps the server busy far longer than
        // the test waits.
        fb::Statement st(att, tr,
                         QStringLiteral("create or alter procedure REP_FORM_71 (VDATE_START date, VDATE_END date, "
                                        "VRAION varchar(1000)) returns (C1 varchar(20), C2 varchar(20), C3 varchar(20), "
                                        "C4 varchar(20), C5 varchar(20), C6 varchar(20), C7 varchar(20), C8 varchar(20), "
                                        "C9 varchar(20), C10 varchar(20), C11 varchar(20)) as "
                                        "declare n bigint; begin "
                                        "select count(*) from RDB$TYPES a, RDB$TYPES b, RDB$TYPES c, RDB$TYPES d into :n; "
                                        "C1 = n; suspend; end"));
        st.execute();
        tr.commit();
    }
    // Two ways of stopping the run: pressing Cancel in the progress window, and disconnecting the
    // data module under the running statement.
    for (const char* how : {"Отмена", "connection closing"}) {
        SCOPED_TRACE(how);
        QTemporaryDir folder;
        TDM dm;
        dm.connectDirect(slow.params());
        TRepDM rep(&dm);
        rep.setReportsFolder(folder.filePath(QStringLiteral("Отчеты")));
        QStringList opened;
        rep.setOpener([&](const QString& path) {
            opened << path;
            return true;
        });
        bool sawProgress = false, sawMessage = false;
        const bool byCancel = QString::fromUtf8(how) == QStringLiteral("Отмена");
        // The parameters window is accepted with its defaults; the replaced procedure ignores
        // them.
        whenModal([&](QWidget* w) { // the parameters window
            auto* dlg = qobject_cast<TfQueryParams*>(w);
            ASSERT_NE(dlg, nullptr);
            dlg->daOk->trigger();
            // Then, once the statement runs, stop it.
            QTimer::singleShot(400, [&] {
                for (QWidget* t : QApplication::topLevelWidgets())
                    if (auto* p = qobject_cast<TfProgress*>(t); p && p->isVisible()) {
                        sawProgress = true;
                        EXPECT_TRUE(rep.periodReportRunning());
                        if (byCancel)
                            p->findChild<QPushButton*>(QStringLiteral("btCancel"))->click();
                    }
                if (!byCancel)
                    dm.disconnect();
            });
        });
        // Any message box during or after the run is noted and closed.
        QTimer boxes;
        // A stack timer that accepts any message box that becomes modal and notes it; sawMessage
        // must stay false, since a stopped run shows no box.
        boxes.setInterval(20);
        QObject::connect(&boxes, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                sawMessage = true;
                box->accept();
            }
        });
        boxes.start();
        // Expected to return only once the statement has been stopped on the server; if it were
        // not stopped, this call would not return in any useful time.
        rep.RunPeriodReport(7, nullptr);
        QApplication::processEvents();
        EXPECT_TRUE(sawProgress);
        EXPECT_FALSE(rep.periodReportRunning());
        EXPECT_FALSE(sawMessage);
        EXPECT_TRUE(opened.isEmpty());
        // Hidden files are listed too, so a partly written file left behind would also fail the
        // check.
        EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("Отчеты"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// Two query windows on the same shared query: a result or an error from one shows in both grids,
// while the error text stays in the window that ran the statement.
TEST_F(ReportWindows, QueryWindowsShareTheResultAndShowErrors)
{
    TfQuery first(rep->IBQuery()), second(rep->IBQuery());
    first.show();
    second.show();
    auto* editor = first.findChild<QPlainTextEdit*>(QStringLiteral("mQuery"));
    const QAbstractItemModel* grid1 = first.findChild<QTableView*>(QStringLiteral("DBGrid1"))->model();
    const QAbstractItemModel* grid2 = second.findChild<QTableView*>(QStringLiteral("DBGrid1"))->model();
    // A new window starts with a default statement that counts the holdings, and F9 runs it.
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("SELECT COUNT(*) \nFROM PO"));
    EXPECT_EQ(first.caExecuteQuery->shortcut(), QKeySequence(Qt::Key_F9));

    // "Выполнить" (F9) without changes counts the holdings: one row, one
    // column, in both windows.
    first.caExecuteQuery->trigger();
    ASSERT_EQ(grid1->rowCount(), 1);
    ASSERT_EQ(grid1->columnCount(), 1);
    // The report data set holds seven holdings.
    EXPECT_EQ(grid1->index(0, 0).data().toLongLong(), 7);
    EXPECT_EQ(grid2->rowCount(), 1);
    EXPECT_TRUE(first.errorText().isEmpty());

    // A mistyped statement: the server's message in the window, grids empty.
    editor->setPlainText(QStringLiteral("select * from NO_SUCH_TABLE"));
    first.execute();
    EXPECT_TRUE(first.errorText().contains(QStringLiteral("NO_SUCH_TABLE"))) << first.errorText().toStdString();
    // The failed statement empties the shared result, so the first grid has no rows and the second
    // has no columns.
    EXPECT_EQ(grid1->rowCount(), 0);
    EXPECT_EQ(grid2->columnCount(), 0);
    // The second window did not run anything, so its own error text stays empty.
    EXPECT_TRUE(second.errorText().isEmpty());

    // Statements that are not queries are recognised and never run.
    for (const char* sql : {"update PO set COND = 1", "delete from PO", "create table T1 (A integer)",
                            "insert into ZU_CN (TEXTNAME) values ('x') returning ID",
                            "execute procedure REP_RAION_FILTER('051')"}) {
        editor->setPlainText(QString::fromLatin1(sql));
        first.execute();
        EXPECT_FALSE(first.errorText().isEmpty()) << sql;
    }
    editor->setPlainText(QStringLiteral("select count(*) from PO where COND = 1"));
    first.execute();
    // The count run from the first window is read from the second window's grid, which shows the
    // same shared result.
    EXPECT_EQ(grid2->index(0, 0).data().toLongLong(), 0);
    editor->setPlainText(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'T1'"));
    first.execute();
    EXPECT_EQ(grid1->index(0, 0).data().toLongLong(), 0);

    // A query run from the second window shows in the first.
    second.findChild<QPlainTextEdit*>(QStringLiteral("mQuery"))->setPlainText(
        QStringLiteral("-- districts\nselect CADNUM, TEXTNAME from CAD_RAION order by CADNUM"));
    second.execute();
    EXPECT_EQ(grid1->rowCount(), 2);
    EXPECT_EQ(grid1->headerData(1, Qt::Horizontal).toString(), QStringLiteral("TEXTNAME"));
    // Ordered by CADNUM, the second of the two districts is "Второй район".
    EXPECT_EQ(grid1->index(1, 1).data().toString(), QStringLiteral("Второй район"));
}

} // namespace

// The report parameters window and the query window against their pages:
// every action and key of the windows is named there, and the page names
// nothing the two windows lack.
TEST_F(ReportWindows, HelpPagesNameTheWindowsActionsAndKeys)
{
    helppages::PagesNames byPage;
    TfQueryParams params(QStringLiteral("Форма 69"));
    TfQuery query(rep->IBQuery());
    // Both windows are shown and pending events processed before their actions and keys are
    // collected.
    for (QWidget* w : {static_cast<QWidget*>(&params), static_cast<QWidget*>(&query)}) {
        w->show();
        QCoreApplication::processEvents();
    }
    helppages::collectNames(&params, QStringLiteral("Reports.htm"), QStringLiteral("Reports.htm"),
                            helppages::dialogKeys, byPage);
    helppages::collectNames(&query, query.helpTopic(), query.helpTopic(), helppages::dialogKeys, byPage);
    // The query window opens the section "Запрос" of the reports' page.
    EXPECT_EQ(query.helpTopic(), QStringLiteral("Reports.htm#query"));
    // Both windows' names must be gathered under a single page, since the query window's topic is
    // a section of Reports.htm.
    ASSERT_EQ(byPage.size(), 1u);
    // Lists each name found in a window but missing from the page, or named on the page but absent
    // from the windows; the list is printed when it is not empty.
    const QStringList differences = helppages::compareWithPages(byPage);
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
}
