#include "replication/uload.h"

#include "connection/dm.h"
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
#include <QTableView>
#include <QVBoxLayout>

TfLoad::TfLoad(fb::Attachment& att, int dbNumber, bool isMain, QWidget* parent) : TfChild(parent)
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

    auto* body = new QWidget(clientArea());
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(label);
    v->addWidget(edFileName);
    v->addWidget(Progress);
    v->addWidget(dxDBGrid1, 1);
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
    updateActions();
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
}

void TfLoad::chooseFile()
{
    if (OpenDialog->exec() == QDialog::Accepted && !OpenDialog->selectedFiles().isEmpty())
        edFileName->setText(QDir::toNativeSeparators(OpenDialog->selectedFiles().constFirst()));
}

void TfLoad::runLoad()
{
    busy_ = true;
    updateActions();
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
