/*
 * Builds the load window: a read-only path field with an open-file button, a progress bar, the
 * shared status grid, a table of open load conflicts and a row of senders with a reset action. The
 * constructor lays these out and hands the body, progress bar and load callback to finishSetup.
 * Choosing a file sets fileExists_ and clears failed_, and updateActions derives the enabled
 * actions from those flags and busy(). runLoad clears the conflict table, runs replDM().Load
 * through runTransfer, then rereads the senders and open conflicts and records whether the load
 * failed. An event filter on the conflict table turns Enter into a message showing the current
 * conflict whole.
 */
#include "replication/uload.h"

#include "data/dbterms.h"
#include "framework/errors.h"
#include "replication/statuslog.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QToolButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

TfLoad::TfLoad(fb::Attachment& att, int dbNumber, bool isMain, QWidget* parent)
    : TfTransfer(QStringLiteral("fLoad"), QStringLiteral("Загрузка данных"), QStringLiteral("Download.htm"),
                 QStringLiteral("Состояние обработки"), parent),
      att_(att)
{
    QLabel* label = boldLabel(QStringLiteral("Имя транспортного файла"));
    edFileName = new QLineEdit(clientArea());
    edFileName->setObjectName(QStringLiteral("edFileName"));
    edFileName->setReadOnly(true);
    edFileName->setToolTip(QStringLiteral("Полный путь к транспортному файлу"));
    QAction* fileButton = edFileName->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QLineEdit::TrailingPosition);
    fileButton->setObjectName(QStringLiteral("edFileNameButton"));

    OpenDialog = new QFileDialog(this);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setOption(QFileDialog::ReadOnly, false);
    OpenDialog->setSizeGripEnabled(true);
    // The main database is offered local (.LTF) files and every other database global (.GTF)
    // files, matching the direction of the exchange.
    OpenDialog->setNameFilter(isMain ? QStringLiteral("Локальные транспортные файлы (*.LTF)")
                                     : QStringLiteral("Глобальные транспортные файлы (*.GTF)"));

    Progress = new QProgressBar(clientArea());
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setToolTip(QStringLiteral("Процесс выполнения"));
    Progress->setRange(0, 100);
    Progress->setValue(0);

    Output->setImmediate(true);

    // What the load could not apply: table, row, sender, time, reason.
    lbConflicts = boldLabel(QStringLiteral("Открытые конфликты загрузки (записи не загружены)"));
    lbConflicts->setObjectName(QStringLiteral("lbConflicts"));
    // The column order is fixed: showConflict reads the cells back by index, with the table in 0
    // and the reason in 4.
    grConflicts = new QTableWidget(0, 5, clientArea());
    grConflicts->setObjectName(QStringLiteral("grConflicts"));
    grConflicts->setHorizontalHeaderLabels({QStringLiteral("Таблица"), QStringLiteral("Запись"), QStringLiteral("База"),
                                            QStringLiteral("Время"), QStringLiteral("Причина")});
    grConflicts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grConflicts->setSelectionBehavior(QAbstractItemView::SelectRows);
    grConflicts->verticalHeader()->hide();
    // The reason is read whole: its column takes the rest of the width and
    // its rows grow to hold the wrapped text, also when the window is resized.
    grConflicts->horizontalHeader()->setStretchLastSection(true);
    grConflicts->setWordWrap(true);
    grConflicts->setTextElideMode(Qt::ElideNone);
    grConflicts->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Enter on a conflict shows it whole, however small the window.
    grConflicts->setToolTip(QStringLiteral("Enter: конфликт целиком"));
    // Routes the table's key events through eventFilter below, so that Enter can be taken from the
    // window's load action.
    grConflicts->installEventFilter(this);
    // Both stay hidden until showConflicts has at least one row to show.
    lbConflicts->hide();
    grConflicts->hide();

    auto* senderRow = new QWidget(clientArea());
    auto* sh = new QHBoxLayout(senderRow);
    sh->setContentsMargins(0, 0, 0, 0);
    auto* lbSenders = new QLabel(QStringLiteral("Загружено от отправителей:"), senderRow);
    cbSenders = new QComboBox(senderRow);
    cbSenders->setObjectName(QStringLiteral("cbSenders"));
    cbSenders->setToolTip(QStringLiteral("Последний загруженный файл каждого отправителя"));
    cbSenders->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbSenders->setMinimumContentsLength(20);
    lbSenders->setBuddy(cbSenders);
    chaResetSender = new QAction(QStringLiteral("Сбросить положение..."), this);
    chaResetSender->setObjectName(QStringLiteral("chaResetSender"));
    chaResetSender->setToolTip(QStringLiteral("Забыть, какой файл отправителя загружен последним: его следующий файл "
                                              "загрузится без проверки порядка"));
    auto* resetButton = new QToolButton(senderRow);
    resetButton->setObjectName(QStringLiteral("btResetSender"));
    resetButton->setDefaultAction(chaResetSender);
    sh->addWidget(lbSenders);
    sh->addWidget(cbSenders, 1);
    sh->addWidget(resetButton);
    connect(chaResetSender, &QAction::triggered, this, &TfLoad::resetSender);

    auto* body = new QWidget(clientArea());
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(label);
    v->addWidget(edFileName);
    v->addWidget(Progress);
    // The status grid gets twice the stretch of the conflict table when the window grows.
    v->addWidget(dxDBGrid1, 2);
    v->addWidget(lbConflicts);
    v->addWidget(grConflicts, 1);
    v->addWidget(senderRow);
    finishSetup(body, QStringLiteral("Загрузить"), QStringLiteral("Выполнить загрузку данных из транспортного файла"),
                Progress, att, dbNumber, isMain, [this] { runLoad(); });
    connect(fileButton, &QAction::triggered, this, &TfLoad::chooseFile);
    // Any change of the path, typed or set by chooseFile, rechecks that it names an existing file
    // and clears the failure mark, so a file that failed becomes loadable again only through a new
    // path.
    connect(edFileName, &QLineEdit::textChanged, this, [this](const QString& path) {
        fileExists_ = QFileInfo(path).isFile();
        failed_ = false;
        updateActions();
    });

    // Nothing is chosen yet: the field is empty and says how to choose.
    edFileName->setPlaceholderText(QStringLiteral("Файл не выбран: F3 или кнопка справа"));
    // refreshSenders already calls updateActions; the final call covers the state after the
    // conflicts are read as well.
    refreshSenders();
    showOpenConflicts();
    updateActions();
}

// The conflicts still open, of this load and of earlier ones: the rows they
// hold back load by themselves once what held them is settled.
void TfLoad::showOpenConflicts()
{
    try {
        // Errors are shown rather than thrown, so the constructor and runLoad carry on when the
        // conflicts cannot be read.
        showConflicts(repl::readConflicts(att_, 1000, true));
    } catch (const std::exception& e) {
        framework::showError(this, e);
    }
}

void TfLoad::refreshSenders()
{
    // The list is rebuilt from scratch; on a read error it is left empty, which disables the reset
    // action.
    cbSenders->clear();
    try {
        for (const auto& p : replDM().senders())
            cbSenders->addItem(TReplDM::senderText(p), p.db);
    } catch (const std::exception& e) {
        framework::showError(this, e);
    }
    updateActions();
}

void TfLoad::resetSender()
{
    // An empty list has no current sender, so there is nothing to reset.
    if (cbSenders->currentIndex() < 0)
        return;
    const int db = cbSenders->currentData().toInt();
    // Anything but an explicit Yes, including closing the question, leaves the sender's position
    // untouched.
    if (QMessageBox::question(this, QStringLiteral("Внимание!"),
                              QStringLiteral("Забыть положение отправителя (база №%1)? ").arg(db)
                                  + TReplDM::resetSenderWarning(db))
        != QMessageBox::Yes)
        return;
    try {
        replDM().ResetSender(db);
    } catch (const std::exception& e) {
        framework::showError(this, e);
    }
    // The list is reread even after a failed reset, so it shows what the database holds.
    refreshSenders();
}

TfLoad::~TfLoad() = default;

void TfLoad::updateActions()
{
    // Loading needs an idle window, a path naming an existing file and no failed load of that same
    // path.
    chaSelect->setEnabled(!busy() && fileExists_ && !failed_);
    chaCancel->setEnabled(!busy());
    chaResetSender->setEnabled(!busy() && cbSenders->count() > 0);
}

void TfLoad::chooseFile()
{
    // The dialog opens in the folder last used for loads, stored under the same key that
    // setLastFolder writes below.
    if (const QString folder = framework::lastFolder(QStringLiteral("Load")); !folder.isEmpty())
        OpenDialog->setDirectory(folder);
    // Acceptance also requires a non-empty selection, so constFirst below has a file to take.
    const bool accepted = OpenDialog->exec() == QDialog::Accepted && !OpenDialog->selectedFiles().isEmpty();
    // A path typed into the dialog and confirmed by Enter leaves its
    // completion list open; it would swallow the next click in this window.
    for (QCompleter* c : OpenDialog->findChildren<QCompleter*>())
        if (c->popup() && c->popup()->isVisible())
            c->popup()->hide();
    if (accepted) {
        // Setting the text fires the textChanged handler, which rechecks the file and clears
        // failed_.
        edFileName->setText(QDir::toNativeSeparators(OpenDialog->selectedFiles().constFirst()));
        framework::setLastFolder(QStringLiteral("Load"), QFileInfo(OpenDialog->selectedFiles().constFirst()).absolutePath());
    }
    // Gives focus back to this window once the dialog has closed.
    activateWindow();
}

// Looks the table code up in the terms; an unknown table keeps its code, a known one shows its
// plural with the first letter raised, e.g. "части участков" becomes "Части участков", and an
// empty plural stays empty.
QString conflictTableText(const QString& table)
{
    const data::terms::Table* t = data::terms::table(table);
    if (!t)
        return table;
    QString many = QString::fromUtf8(t->many);
    if (!many.isEmpty())
        many[0] = many[0].toUpper();
    return many;
}

void TfLoad::showConflicts(const std::vector<repl::Conflict>& conflicts)
{
    // Rows are rebuilt on each call; the table cell shows the words while its UserRole keeps the
    // raw table code.
    grConflicts->setRowCount(0);
    for (const auto& c : conflicts) {
        const int r = grConflicts->rowCount();
        grConflicts->insertRow(r);
        auto* table = new QTableWidgetItem(conflictTableText(c.table));
        table->setData(Qt::UserRole, c.table);
        grConflicts->setItem(r, 0, table);
        grConflicts->setItem(r, 1, new QTableWidgetItem(QString::number(c.rowId)));
        grConflicts->setItem(r, 2, new QTableWidgetItem(QString::number(c.sender)));
        // A conflict without a valid time gets an empty cell, which showConflict prints as a dash.
        grConflicts->setItem(r, 3, new QTableWidgetItem(c.upd.isValid() ? c.upd.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                                                                          : QString()));
        auto* why = new QTableWidgetItem(c.reason);
        // The tooltip repeats the full reason for when the wrapped cell is cut off.
        why->setToolTip(c.reason);
        grConflicts->setItem(r, 4, why);
        // a tall wrapped reason keeps the short cells beside its first line
        for (int col = 0; col < grConflicts->columnCount(); ++col)
            grConflicts->item(r, col)->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    // The short columns fit their contents; the reason wraps in the rest.
    for (int col = 0; col + 1 < grConflicts->columnCount(); ++col)
        grConflicts->resizeColumnToContents(col);
    // Set again after the column resizes above so that the reason column keeps the remaining
    // width.
    grConflicts->horizontalHeader()->setStretchLastSection(true);
    grConflicts->resizeRowsToContents();
    // An empty list hides both, as runLoad's showConflicts({}) does while a load runs.
    lbConflicts->setVisible(!conflicts.empty());
    grConflicts->setVisible(!conflicts.empty());
}

void TfLoad::showConflict(int row)
{
    // currentRow() is -1 when no row is current, and that case does nothing.
    if (row < 0 || row >= grConflicts->rowCount())
        return;
    const auto cell = [&](int col) {
        const QTableWidgetItem* it = grConflicts->item(row, col);
        // A cell without an item reads as empty text.
        return it ? it->text() : QString();
    };
    // The reason is the main text; table, row, sender and time go in the informative text below
    // it.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Конфликт загрузки"), cell(4), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("ConflictDetails"));
    box.setInformativeText(QStringLiteral("Таблица: %1\nЗапись %2 базы №%3\nИзменена: %4")
                               .arg(cell(0), cell(1), cell(2), cell(3).isEmpty() ? QStringLiteral("—") : cell(3)));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}

bool TfLoad::eventFilter(QObject* watched, QEvent* event)
{
    // Both event types are handled: accepting the ShortcutOverride and returning false stops the
    // window's shortcut and lets the same key arrive as a KeyPress, which then opens the conflict
    // and is consumed.
    if (watched == grConflicts && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only plain Return or Enter is taken; with any modifier held the key goes on as usual.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept(); // the key is the list's, not the window's «Загрузить»
                return false;
            }
            showConflict(grConflicts->currentRow());
            return true;
        }
    }
    return TfTransfer::eventFilter(watched, event);
}

void TfLoad::runLoad()
{
    // Clears and hides the table so that conflicts of the previous run are not shown while this
    // load runs.
    showConflicts({});
    // runTransfer's result says whether the load succeeded; it is kept in failed_ below.
    const bool ok = runTransfer([this] { replDM().Load(edFileName->text()); });
    // Senders and open conflicts are reread after success and failure alike, since either may have
    // changed them.
    refreshSenders();
    showOpenConflicts();
    // After a failure the same file is not offered again until another is chosen.
    failed_ = !ok;
    updateActions();
}
