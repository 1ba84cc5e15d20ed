#include "replication/uload.h"

#include "connection/dm.h"
#include "framework/child.h"
#include "framework/errors.h"
#include "replication/statuslog.h"

#include <QAction>
#include <QCloseEvent>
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
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

TfLoad::TfLoad(fb::Attachment& att, int dbNumber, bool isMain, QWidget* parent) : TfChild(parent), att_(att)
{
    setObjectName(QStringLiteral("fLoad"));
    setWindowTitle(QStringLiteral("Репликация"));
    setTitle(QStringLiteral("      Загрузка данных"));
    setHelpTopic(QStringLiteral("Download.htm"));

    auto* label = new QLabel(QStringLiteral("Имя транспортного файла"), clientArea());
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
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
    OpenDialog->setNameFilter(isMain ? QStringLiteral("Локальные транспортные файлы (*.LTF)")
                                     : QStringLiteral("Глобальные транспортные файлы (*.GTF)"));

    Progress = new QProgressBar(clientArea());
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setToolTip(QStringLiteral("Процесс выполнения"));
    Progress->setRange(0, 100);
    Progress->setValue(0);

    dxDBGrid1 = new QTableView(clientArea());
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setToolTip(QStringLiteral("Состояние обработки"));
    Output = new StatusLog(this);
    Output->setImmediate(true);
    Output->setupGrid(dxDBGrid1);

    // What the load could not apply: table, row, sender, time, reason.
    lbConflicts = new QLabel(QStringLiteral("Открытые конфликты загрузки (записи не загружены)"), clientArea());
    lbConflicts->setObjectName(QStringLiteral("lbConflicts"));
    lbConflicts->setFont(f);
    grConflicts = new QTableWidget(0, 5, clientArea());
    grConflicts->setObjectName(QStringLiteral("grConflicts"));
    grConflicts->setHorizontalHeaderLabels({QStringLiteral("Таблица"), QStringLiteral("Запись"), QStringLiteral("База"),
                                            QStringLiteral("Время"), QStringLiteral("Причина")});
    grConflicts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grConflicts->setSelectionBehavior(QAbstractItemView::SelectRows);
    grConflicts->verticalHeader()->hide();
    grConflicts->horizontalHeader()->setStretchLastSection(true);
    grConflicts->setWordWrap(true);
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
    v->addWidget(dxDBGrid1, 2);
    v->addWidget(lbConflicts);
    v->addWidget(grConflicts, 1);
    v->addWidget(senderRow);
    placeBody(clientArea(), body);

    lbRows = setupRunBand(this, bottomLayout(), chaSelect, chaCancel, QStringLiteral("Загрузить"),
                          QStringLiteral("Выполнить загрузку данных из транспортного файла"));
    Output->attach(lbRows, Progress);
    connect(chaSelect, &QAction::triggered, this, &TfLoad::runLoad);
    connect(fileButton, &QAction::triggered, this, &TfLoad::chooseFile);
    connect(edFileName, &QLineEdit::textChanged, this, [this](const QString& path) {
        fileExists_ = QFileInfo(path).isFile();
        failed_ = false;
        updateActions();
    });

    dm_ = std::make_unique<TReplDM>(att, dbNumber, isMain, Output);
    edFileName->setText(QDir::toNativeSeparators(QDir::rootPath()));
    refreshSenders();
    showOpenConflicts();
    updateActions();
}

// The conflicts still open, of this load and of earlier ones: the rows they
// hold back load by themselves once what held them is settled.
void TfLoad::showOpenConflicts()
{
    try {
        showConflicts(repl::readConflicts(att_, 1000, true));
    } catch (const std::exception& e) {
        framework::showError(this, e);
    }
}

void TfLoad::refreshSenders()
{
    cbSenders->clear();
    try {
        for (const auto& p : dm_->senders())
            cbSenders->addItem(TReplDM::senderText(p), p.db);
    } catch (const std::exception& e) {
        framework::showError(this, e);
    }
    updateActions();
}

void TfLoad::resetSender()
{
    if (cbSenders->currentIndex() < 0)
        return;
    const int db = cbSenders->currentData().toInt();
    if (QMessageBox::question(this, QStringLiteral("Внимание!"),
                              QStringLiteral("Забыть положение отправителя (база №%1)? Его следующий файл загрузится, "
                                             "какой бы ни была его дата и номер; пропущенные файлы не будут замечены.")
                                  .arg(db))
        != QMessageBox::Yes)
        return;
    try {
        dm_->ResetSender(db);
    } catch (const std::exception& e) {
        framework::showError(this, e);
    }
    refreshSenders();
}

TfLoad::~TfLoad() = default;

TfLoad* TfLoad::create(QWidget* parent)
{
    TDM* dm = TDM::instance();
    auto* w = new TfLoad(dm->DBConn(), dm->DbNumber(), dm->IsMain(), parent);
    w->showInHost();
    return w;
}

void TfLoad::updateActions()
{
    chaSelect->setEnabled(!busy_ && fileExists_ && !failed_);
    chaCancel->setEnabled(!busy_);
    chaResetSender->setEnabled(!busy_ && cbSenders->count() > 0);
}

void TfLoad::chooseFile()
{
    if (const QString folder = framework::lastFolder(QStringLiteral("Load")); !folder.isEmpty())
        OpenDialog->setDirectory(folder);
    const bool accepted = OpenDialog->exec() == QDialog::Accepted && !OpenDialog->selectedFiles().isEmpty();
    // A path typed into the dialog and confirmed by Enter leaves its
    // completion list open; it would swallow the next click in this window.
    for (QCompleter* c : OpenDialog->findChildren<QCompleter*>())
        if (c->popup() && c->popup()->isVisible())
            c->popup()->hide();
    if (accepted) {
        edFileName->setText(QDir::toNativeSeparators(OpenDialog->selectedFiles().constFirst()));
        framework::setLastFolder(QStringLiteral("Load"), QFileInfo(OpenDialog->selectedFiles().constFirst()).absolutePath());
    }
    activateWindow();
}

void TfLoad::showConflicts(const std::vector<repl::Conflict>& conflicts)
{
    grConflicts->setRowCount(0);
    for (const auto& c : conflicts) {
        const int r = grConflicts->rowCount();
        grConflicts->insertRow(r);
        grConflicts->setItem(r, 0, new QTableWidgetItem(c.table));
        grConflicts->setItem(r, 1, new QTableWidgetItem(QString::number(c.rowId)));
        grConflicts->setItem(r, 2, new QTableWidgetItem(QString::number(c.sender)));
        grConflicts->setItem(r, 3, new QTableWidgetItem(c.upd.isValid() ? c.upd.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                                                                          : QString()));
        auto* why = new QTableWidgetItem(c.reason);
        why->setToolTip(c.reason);
        grConflicts->setItem(r, 4, why);
    }
    grConflicts->resizeColumnsToContents();
    grConflicts->horizontalHeader()->setStretchLastSection(true);
    grConflicts->resizeRowsToContents();
    lbConflicts->setVisible(!conflicts.empty());
    grConflicts->setVisible(!conflicts.empty());
}

void TfLoad::runLoad()
{
    busy_ = true;
    updateActions();
    showConflicts({});
    bool ok = false;
    try {
        dm_->Load(edFileName->text());
        ok = true;
    } catch (const repl::ReplError& e) {
        if (e.message().startsWith(QLatin1String("Невозможно удалить временный каталог"))
            || e.message().startsWith(QLatin1String("Невозможно создать временный каталог")))
            QMessageBox::critical(this, QStringLiteral("Ошибка файловой системы"), e.message());
        else
            framework::showError(this, e.message());
    } catch (const std::exception& e) {
        framework::showError(this, e);
    }
    busy_ = false;
    refreshSenders();
    showOpenConflicts();
    // After a failure the same file is not offered again until another is chosen.
    failed_ = !ok;
    updateActions();
}

void TfLoad::closeEvent(QCloseEvent* event)
{
    if (busy_) {
        event->ignore();
        return;
    }
    TfChild::closeEvent(event);
    if (event->isAccepted())
        emit windowClosed();
}
