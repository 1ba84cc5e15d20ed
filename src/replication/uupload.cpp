/*
 * Builds the upload window: two date fields for the period, a file name and a read-only save
 * folder with a folder button, above the shared status grid. The file name follows the end date
 * through TReplDM::proposedFileName, and the start date and folder come from the stored
 * replication parameters. runUpload asks before replacing an existing file, then runs
 * replDM().Upload through runTransfer with the folder, name, period and the user's answer.
 */
#include "replication/uupload.h"

#include "framework/errors.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QTableView>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

// A date is one stop of Tab: the day, month and year are typed in a row
// (each part moves on when full) or chosen by the arrows, not tabbed through.
class DateField : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    // Skips QDateTimeEdit's own handling, which moves Tab between the day, month and year
    // sections, and uses QWidget's, so Tab leaves the field.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

} // namespace

TfUpload::TfUpload(fb::Attachment& att, int dbNumber, bool isMain, QWidget* parent)
    : TfTransfer(QStringLiteral("fUpload"), QStringLiteral("Выгрузка данных"), QStringLiteral("Upload.htm"),
                 QStringLiteral("Статус выгрузки"), parent)
{
    auto* grid = new QGridLayout;
    edStart = new DateField(clientArea());
    edStart->setObjectName(QStringLiteral("edStart"));
    edStart->setCalendarPopup(true);
    edStart->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edStart->setToolTip(QStringLiteral("Начальная дата выгрузки данных"));
    edEnd = new DateField(clientArea());
    edEnd->setObjectName(QStringLiteral("edEnd"));
    edEnd->setCalendarPopup(true);
    edEnd->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edEnd->setToolTip(QStringLiteral("Конечная дата выгрузки данных"));
    edFileName = new QLineEdit(clientArea());
    edFileName->setObjectName(QStringLiteral("edFileName"));
    edFileName->setToolTip(QStringLiteral("Имя транспортного файла"));
    edSaveFolder = new QLineEdit(clientArea());
    edSaveFolder->setObjectName(QStringLiteral("edSaveFolder"));
    edSaveFolder->setReadOnly(true);
    edSaveFolder->setToolTip(QStringLiteral("Каталог, где будет сохранен транспортный файл"));
    QAction* folderButton = edSaveFolder->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    folderButton->setObjectName(QStringLiteral("edSaveFolderButton"));

    grid->addWidget(boldLabel(QStringLiteral("Начало периода")), 0, 0);
    grid->addWidget(boldLabel(QStringLiteral("Конец периода")), 0, 1);
    grid->addWidget(boldLabel(QStringLiteral("Имя файла")), 0, 2);
    grid->addWidget(edStart, 1, 0);
    grid->addWidget(edEnd, 1, 1);
    grid->addWidget(edFileName, 1, 2);
    grid->addWidget(boldLabel(QStringLiteral("Каталог для сохранения")), 2, 0, 1, 3);
    grid->addWidget(edSaveFolder, 3, 0, 1, 3);

    auto* body = new QWidget(clientArea());
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(grid);
    v->addWidget(dxDBGrid1, 1);
    // This window passes no progress bar, unlike the load window.
    finishSetup(body, QStringLiteral("Выгрузить"), QStringLiteral("Начать процесс выгрузки данных"), nullptr, att,
                dbNumber, isMain, [this] { runUpload(); });

    connect(folderButton, &QAction::triggered, this, &TfUpload::chooseFolder);
    // Connected before the end date is set, so setting it below also proposes a file name.
    connect(edEnd, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { edFileName->setText(TReplDM::proposedFileName(d)); });

    edEnd->setDate(QDate::currentDate());
    // Also set directly, because dateChanged is emitted only when the date actually changes from
    // its initial value.
    edFileName->setText(TReplDM::proposedFileName(edEnd->date()));

    const TReplDM::ReplParams p = replDM().ReadReplicationParams();
    // Without a stored start date the period starts today.
    edStart->setDate(p.start.isValid() ? p.start : QDate::currentDate());
    edSaveFolder->setText(p.folder);
    updateActions();
}

TfUpload::~TfUpload() = default;

void TfUpload::updateActions()
{
    // Both actions depend only on busy(); the fields are not checked here.
    chaSelect->setEnabled(!busy());
    chaCancel->setEnabled(!busy());
}

void TfUpload::chooseFolder()
{
    const QString current = edSaveFolder->text();
    // Opens in the folder already in the field when it exists, otherwise in the folder last used
    // for uploads.
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Выберите каталог для сохранения"),
        !current.isEmpty() && QDir(current).exists() ? current : framework::lastFolder(QStringLiteral("Upload")),
        QFileDialog::ShowDirsOnly);
    if (!chosen.isEmpty()) {
        edSaveFolder->setText(QDir::toNativeSeparators(chosen));
        framework::setLastFolder(QStringLiteral("Upload"), chosen);
    }
}

void TfUpload::runUpload()
{
    // An existing transport file (another district's, with the same default
    // name in a shared folder) is replaced only when the user says so.
    bool replace = false;
    const QString target = replDM().uploadPath(edSaveFolder->text(), edFileName->text());
    // The question is asked only when a folder and a name are given and the target is an existing
    // file; No is the default, and declining returns without uploading.
    if (!edSaveFolder->text().trimmed().isEmpty() && !edFileName->text().isEmpty() && QFileInfo(target).isFile()) {
        if (QMessageBox::question(this, QStringLiteral("Внимание!"),
                                  QStringLiteral("Файл %1 уже существует. Заменить его?").arg(QDir::toNativeSeparators(target)),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
        // The agreement is passed on to Upload, which otherwise is not told that it may replace
        // the file.
        replace = true;
    }
    // A failed upload leaves nothing behind, so it may simply be tried again.
    runTransfer([&] {
        replDM().Upload(edSaveFolder->text(), edFileName->text(), edStart->date(), edEnd->date(), replace);
    });
}
