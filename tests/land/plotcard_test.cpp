// The plot card: its queries on a real database (holders over time, the
// lineage by previous numbers with a cycle and a missing plot, the change
// log) and the window driven by the keyboard.
#include "land/plotcard.h"
#include "land/plotcardwin.h"
#include "land/zu.h"
#include "po_fixture.h"
#include "support/helppages.h"

#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

// Plot card tests on the holdings seed. The added plots share the seeded plot's quarter and
// purpose, so their full numbers differ only in the last group.
class PlotCard : public HoldingsFixture {
protected:
    void SetUp() override
    {
        HoldingsFixture::SetUp();
        // kv and cn are taken from the seeded plot so that addPlot can place new plots beside it.
        ids = seedHoldings();
        kv = scalar(QStringLiteral("select CAD_KV_ID from CAD_ZU where ID = %1").arg(ids.plot));
        cn = scalar(QStringLiteral("select ZU_CN_ID from CAD_ZU where ID = %1").arg(ids.plot));
    }
    int addPlot(const QString& cadnum)
    {
        // Each added plot has area 500 and the seeded address. cadnum is only the plot's own
        // group; number() builds the full number.
        exec({QStringLiteral("insert into CAD_ZU (CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, KZ_SUB_KLKOD, ZU_CN_ID) "
                             "values (%1, '%2', %3, 500, '02003', %4)")
                  .arg(kv)
                  .arg(cadnum)
                  .arg(ids.address)
                  .arg(cn)});
        return scalar(QStringLiteral("select max(id) from cad_zu"));
    }
    // Writes one CAD_ZU_PREDCN row per number. A number need not name any plot in the database.
    void previousNumbers(int plot, const QStringList& numbers)
    {
        QStringList s;
        for (const QString& n : numbers)
            s << QStringLiteral("insert into CAD_ZU_PREDCN (CAD_ZU_ID, PRED_CN) values (%1, '%2')").arg(plot).arg(n);
        exec(s);
    }
    // Prefixes the fixed quarter's number to a plot group. For example, number("002") gives
    // "02-001-011-002", the full number of the plot added as "002".
    QString number(const char* plot) const { return QStringLiteral("02-001-011-") + QLatin1String(plot); }

    // "cadnum present parent repeated" per node, the parent by its number.
    static QStringList describe(const QList<land::LineageNode>& nodes)
    {
        QStringList out;
        for (const land::LineageNode& n : nodes)
            out << QStringLiteral("%1 %2 %3%4")
                       .arg(n.cadnum, n.plotId > 0 ? QStringLiteral("+") : QStringLiteral("-"),
                            n.parent < 0 ? QStringLiteral("root") : nodes[n.parent].cadnum,
                            n.repeated ? QStringLiteral(" again") : QString());
        return out;
    }

    Ids ids;
    int kv = 0, cn = 0;
};

// P was cut from A and from a plot this database never had; A and B name
// each other (a cycle in the data). C was cut from P, and D from C and P.
TEST_F(PlotCard, LineageFollowsBothWaysShowsACycleOnceAndAMissingPlotAsText)
{
    const QString p = number("001");
    const int a = addPlot(QStringLiteral("002"));
    const int b = addPlot(QStringLiteral("003"));
    const int c = addPlot(QStringLiteral("004"));
    const int d = addPlot(QStringLiteral("005"));
    // previous(P) gives: P as root, then A and 777 under it, then B under A. After that, A appears
    // under B again, marked "again" and without a plot id, so the cycle is listed once and not
    // followed further.
    previousNumbers(ids.plot, {number("002"), number("777")});
    previousNumbers(a, {number("003")});
    previousNumbers(b, {number("002")});
    previousNumbers(c, {p});
    previousNumbers(d, {number("004"), p});

    land::PlotCardQuery q(dm->DBConn(), dm->IBEditTrans());
    EXPECT_EQ(describe(q.previous(ids.plot)),
              (QStringList{p + " + root", number("002") + " + " + p, number("777") + " - " + p,
                           number("003") + " + " + number("002"), number("002") + " - " + number("003") + " again"}));
    // derived(P) gives C and D under P. D appears once more under C because D also names C, and
    // that second entry is marked "again".
    EXPECT_EQ(describe(q.derived(ids.plot)),
              (QStringList{p + " + root", number("004") + " + " + p, number("005") + " + " + p,
                           number("005") + " + " + number("004") + " again"}));
    // From inside the cycle: A's history runs into itself once.
    EXPECT_EQ(describe(q.previous(a)),
              (QStringList{number("002") + " + root", number("003") + " + " + number("002"),
                           number("002") + " - " + number("003") + " again"}));
    // findPlot returns the plot's id for a known full number and 0 for one no plot has.
    EXPECT_EQ(q.findPlot(number("005")), d);
    EXPECT_EQ(q.findPlot(number("777")), 0);
}

// More plots in one level than one statement binds.
TEST_F(PlotCard, WideLineageIsReadInBatches)
{
    // Two full batches plus three, so the level spans three statements and the last one is
    // partial.
    const int n = land::PlotCardQuery::kBatch * 2 + 3;
    QStringList numbers;
    for (int i = 0; i < n; ++i) {
        // Groups 100 onward, padded to three digits, so their order as strings matches the order
        // of insertion.
        const QString cad = QStringLiteral("%1").arg(100 + i, 3, 10, QLatin1Char('0'));
        previousNumbers(addPlot(cad), {number("001")});
        numbers << number(cad.toLatin1().constData());
    }
    land::PlotCardQuery q(dm->DBConn(), dm->IBEditTrans());
    const QList<land::LineageNode> nodes = q.derived(ids.plot);
    // The root plus one node for each derived plot.
    ASSERT_EQ(int(nodes.size()), n + 1);
    QStringList got;
    for (int i = 1; i < nodes.size(); ++i) {
        got << nodes[i].cadnum;
        // Every node hangs directly under the root, and the got == numbers check below shows the
        // batches keep the order.
        EXPECT_EQ(nodes[i].parent, 0);
        EXPECT_GT(nodes[i].plotId, 0);
    }
    EXPECT_EQ(got, numbers);
}

TEST_F(PlotCard, HoldersOverTimeAndChanges)
{
    // The П-999 document seeded as a title with no holding yet.
    const int later = scalar(QStringLiteral("select id from doc_ust where nomer = 'П-999'"));
    // Adds a third holding on the same part for the third subject. The square is then changed from
    // 1500 to 1600, so the log gains an update.
    exec({QStringLiteral("insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, COND, DOC_UST_ID, DOC_UD_ID) "
                         "values (%1, %2, '01002001001001', 0, %3, %4)")
              .arg(ids.part)
              .arg(ids.subjectFree)
              .arg(later)
              .arg(ids.udFree),
          QStringLiteral("update CAD_ZU set SQUARE = 1600 where ID = %1").arg(ids.plot)});

    land::PlotCardQuery q(dm->DBConn(), dm->IBEditTrans());
    const QList<land::CardHolding> h = q.holdings(ids.plot);
    // The annulled holding is listed too, together with its annulment date.
    ASSERT_EQ(h.size(), 3);
    QStringList rows;
    for (const land::CardHolding& x : h)
        rows << QStringList{x.holder, x.titleNumber, x.titleDate.toString("dd.MM.yyyy"), x.part,
                            x.annulled() ? x.annulDate.toString("dd.MM.yyyy") : QStringLiteral("current")}
                    .join('|');
    EXPECT_EQ(rows, (QStringList{"Иванов Иван Иванович|П-101|10.01.2005|Весь участок|current",
                                 "Петрова Анна|П-101|10.01.2005|Весь участок|11.02.2006",
                                 "Сидоров Пётр|П-999|12.03.2007|Весь участок|current"}));
    // The annulling text carries the annulling document's number, and the certifying text carries
    // the certificate's number.
    EXPECT_TRUE(h[1].annulling.contains(QStringLiteral("А-7")));
    EXPECT_TRUE(h[2].certifying.contains(QStringLiteral("0000999")));

    const QList<land::CardChange> changes = q.changes(ids.plot);
    // The log lists the newest change first, which is why first() is the square update.
    ASSERT_GE(changes.size(), 5); // plot, part, three holdings, the update
    const land::CardChange& last = changes.first();
    EXPECT_EQ(last.table, "CAD_ZU");
    EXPECT_EQ(last.operation, QChar(u'U'));
    EXPECT_EQ(last.user, "SYSDBA");
    EXPECT_EQ(last.role, "NONE"); // the owner connects without a granted role
    EXPECT_EQ(last.db, 2);
    // One changed column, with its name, old value and new value.
    EXPECT_EQ(last.columns, (QList<land::ColumnChange>{{"SQUARE", "1500", "1600"}}));
    int holdingsLogged = 0;
    for (const land::CardChange& c : changes)
        holdingsLogged += c.table == "PO" && c.operation == QChar(u'I');
    EXPECT_EQ(holdingsLogged, 3);
    // References read as what they name; a deleted row says so; plain values stay.
    const int subject = scalar(QStringLiteral("select max(id) from subject"));
    struct Value {
        const char* column;
        QString value, text;
    };
    // Each row gives a column, a raw value and the expected text. An empty value gives an empty
    // text.
    const Value values[] = {
        {"SUBJECT_ID", QString::number(ids.subjectFree), QStringLiteral("Сидоров Пётр")},
        {"SUBJECT_ID", QString::number(subject + 1000), QString::number(subject + 1000) + QStringLiteral(" (удалена)")},
        {"DOC_UST_ID", QString::number(later), QStringLiteral("№ П-999 от 12.03.2007")},
        {"PR_PODVID_KLKOD", QStringLiteral("01002001001001"), QStringLiteral("частная собственность")},
        {"ZU_PART_ID", QString::number(ids.part), QStringLiteral("Весь участок")},
        {"SQUARE", QStringLiteral("1600"), QStringLiteral("1600")},
        {"SUBJECT_ID", QString(), QString()},
    };
    for (const Value& v : values)
        EXPECT_EQ(q.valueText(QString::fromLatin1(v.column), v.value), v.text) << v.column << " " << v.value.toStdString();
    // Captions are static and need no connection.
    EXPECT_EQ(land::PlotCardQuery::columnCaption("CAD_ZU", "SQUARE"), "Площадь, кв.м.");
    EXPECT_EQ(land::PlotCardQuery::columnCaption("PO", "DOC_ANN_ID"), "Документ аннулирования");
    EXPECT_EQ(land::PlotCardQuery::columnCaption("PO", "COND"), "Кондоминиум");
}

TEST_F(PlotCard, OpensFromThePlotRegisterAndWalksTheLineageByKeyboard)
{
    const int a = addPlot(QStringLiteral("002"));
    previousNumbers(ids.plot, {number("002"), number("777")});
    // Opens the plot register and takes its window, the newest child.
    auto* zu = [&] {
        registers::OpenRegister(Reg::ZU);
        return lastChild<TfZU>();
    }();
    ASSERT_NE(zu, nullptr);
    // Row 0 is the seeded plot, the only one in the register so far.
    zu->DATASET->moveTo(0);
    ASSERT_EQ(zu->currentId(), ids.plot);
    QAction* act = zu->findChild<QAction*>(QStringLiteral("chaPlotCard"));
    ASSERT_NE(act, nullptr);
    EXPECT_EQ(act->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));

    QStringList seen;
    bool nestedOpened = false;
    // The card runs modally, so every check on it happens inside this handler. A window of another
    // kind is closed so the test does not hang.
    onNextModal([&](QWidget* w) {
        auto* card = qobject_cast<TfPlotCard*>(w);
        if (!card) {
            ADD_FAILURE() << "not the card";
            w->close();
            return;
        }
        // The card is made active so that key clicks reach it.
        QApplication::setActiveWindow(card);
        EXPECT_TRUE(QTest::qWaitForWindowActive(card, 2000));
        seen << card->cardValues->item(0, 1)->text();
        auto* holdings = card->gridHoldings;
        // Two holdings: the standing one in row 0 and the annulled one, shown in red, in row 1.
        EXPECT_EQ(holdings->rowCount(), 2);
        EXPECT_EQ(holdings->item(1, 0)->text(), "аннулировано");
        EXPECT_EQ(holdings->item(1, 1)->foreground().color(), QColor(Qt::red));
        EXPECT_EQ(holdings->item(0, 0)->text(), "действует");
        EXPECT_GT(card->treeChanges->topLevelItemCount(), 0);
        // The change log's field names and what changed are read whole.
        {
            QTreeWidget* tree = card->treeChanges;
            const QFontMetrics metrics(tree->font());
            for (int top = 0; top < tree->topLevelItemCount(); ++top) {
                QTreeWidgetItem* item = tree->topLevelItem(top);
                // The root's indentation counts only when the tree decorates its roots. A child
                // field adds one more indentation level on top.
                const int root = tree->rootIsDecorated() ? tree->indentation() : 0;
                EXPECT_GE(tree->columnWidth(1), metrics.horizontalAdvance(item->text(1))) << item->text(1).toStdString();
                for (int c = 0; c < item->childCount(); ++c) {
                    const QString field = item->child(c)->text(0);
                    EXPECT_GE(tree->columnWidth(0), root + tree->indentation() + metrics.horizontalAdvance(field))
                        << field.toStdString();
                }
            }
        }
        // F1 records the help topic that the last check of this test looks for.
        QTest::keyClick(card, Qt::Key_F1);
        // Ctrl+2: the lineage; down to the first previous plot, Enter opens its card.
        QTest::keyClick(card, Qt::Key_2, Qt::ControlModifier);
        EXPECT_EQ(card->pcPages->currentIndex(), 1);
        EXPECT_TRUE(card->treeLineage->hasFocus());
        QTest::keyClick(card->treeLineage, Qt::Key_Down);
        EXPECT_EQ(card->treeLineage->currentItem()->text(0), number("002"));
        // The handler for the nested card is set before Return, with the card as its parent.
        // Escape then closes the nested card and returns to this one.
        onNextModal(
            [&](QWidget* inner) {
                auto* next = qobject_cast<TfPlotCard*>(inner);
                nestedOpened = next && next->plotId() == a;
                if (next) {
                    seen << next->cardValues->item(0, 1)->text();
                    QApplication::setActiveWindow(next);
                    EXPECT_TRUE(QTest::qWaitForWindowActive(next, 2000));
                }
                QTest::keyClick(inner, Qt::Key_Escape);
            },
            card);
        QTest::keyClick(card->treeLineage, Qt::Key_Return);
        // The absent plot opens nothing.
        QTest::keyClick(card->treeLineage, Qt::Key_Down);
        EXPECT_EQ(card->treeLineage->currentItem()->text(0), number("777"));
        QTest::keyClick(card->treeLineage, Qt::Key_Return);
        EXPECT_EQ(QApplication::activeModalWidget(), card);
        QApplication::setActiveWindow(card);
        QTest::keyClick(card, Qt::Key_Escape);
    });
    // Ctrl+K on the grid opens the card modally. The call returns only after the handler has
    // closed the card.
    QTest::keyClick(zu->dxDBGrid1, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(seen, (QStringList{number("001").trimmed(), number("002").trimmed()}));
    EXPECT_TRUE(nestedOpened);
    EXPECT_TRUE(host.topics.contains("Zu_card.htm"));
}

} // namespace

// A history longer than the server's walk holds in one statement (two
// thousand previous numbers of one plot, one of them a plot here with a
// history of its own) is read level by level, with the same nodes.
TEST_F(PlotCard, LongHistoryIsReadLevelByLevel)
{
    // A plot whose one previous number is the seeded plot. The seeded plot then gets 2000 previous
    // numbers, from 02-009-000-000 to 02-009-001-999. These are built from i / 1000 and i mod
    // 1000, each padded to three digits, and none of them is a plot here.
    const int a = addPlot(QStringLiteral("500"));
    previousNumbers(a, {number("001")});
    exec({QStringLiteral("execute block as declare i integer = 0; begin "
                         "while (i < 2000) do begin "
                         "insert into CAD_ZU_PREDCN (CAD_ZU_ID, PRED_CN) values (%1, '02-009-' || lpad(: i / 1000, 3, '0') "
                         "|| '-' || lpad(mod(: i, 1000), 3, '0')); i = i + 1; end end")
              .arg(ids.plot)});
    land::PlotCardQuery q(dm->DBConn(), dm->IBEditTrans());
    const QList<land::LineageNode> nodes = q.previous(a);
    // A as root, the seeded plot, and its 2000 numbers.
    ASSERT_EQ(nodes.size(), 2 + 2000);
    EXPECT_EQ(nodes[1].cadnum, number("001"));
    EXPECT_EQ(nodes[1].plotId, ids.plot);
    EXPECT_EQ(nodes[2].cadnum, QStringLiteral("02-009-000-000"));
    // Every number of the second level hangs under the seeded plot at index 1.
    EXPECT_EQ(nodes[2].parent, 1);
    EXPECT_EQ(nodes.last().cadnum, QStringLiteral("02-009-001-999"));
    EXPECT_EQ(nodes.last().plotId, 0);
}

// The card's page names its actions and keys, and nothing the card lacks.
TEST_F(PlotCard, HelpPageNamesTheCardsActionsAndKeys)
{
    helppages::PagesNames byPage;
    bool shown = false;
    // Collects the action and key names the card shows, leaving out the listed keys, then closes
    // it so the modal call returns.
    onNextModal([&](QWidget* w) {
        shown = qobject_cast<TfPlotCard*>(w) != nullptr;
        // Moving in the pages, lists and tree is the widgets' own.
        helppages::collectNames(w, QStringLiteral("Zu_card.htm"), QStringLiteral("Zu_card.htm"),
                                {"Ctrl+Tab", "Up", "Down", "Left", "Right", "Home", "End", "Return"}, byPage);
        w->close();
    });
    // Opens the card with no parent, modally, which triggers the handler above.
    TfPlotCard::open(ids.plot, nullptr);
    ASSERT_TRUE(shown);
    const QStringList differences = helppages::compareWithPages(byPage);
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
}
