/*
 * Base of the upload and load windows. The constructor builds the frame and the status grid fed by
 * a StatusLog. The subclass then builds its fields and calls finishSetup, which lays out the
 * bottom band, rewires the run and cancel actions and creates the TReplDM with the log as its
 * observer. runTransfer wraps a transfer in the busy flag, which closeEvent checks. The static
 * helpers read the program's connection from TDM for createOnConnection.
 */
#include "replication/transferwindow.h"

#include "connection/dm.h"
#include "framework/errors.h"
#include "replication/statuslog.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTableView>
#include <QVBoxLayout>

TfTransfer::TfTransfer(const QString& objectName, const QString& subtitle, const QString& helpTopic,
                       const QString& gridHint, QWidget* parent)
    : TfChild(parent)
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("Репликация"));
    setTitle(QStringLiteral("      ") + subtitle);
    setHelpTopic(helpTopic);
    // A transfer window has no records to add, change or delete.
    for (QAction* a : {chaAdd, chaEdit, chaDelete}) {
        a->setEnabled(false);
        a->setVisible(false);
    }

    dxDBGrid1 = new QTableView(clientArea());
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setToolTip(gridHint);
    // The log has the window as its QObject parent, so the window owns it.
    Output = new StatusLog(this);
    Output->setupGrid(dxDBGrid1);
}

TfTransfer::~TfTransfer() = default;

void TfTransfer::finishSetup(QWidget* body, const QString& runCaption, const QString& runHint, QProgressBar* progress,
                             fb::Attachment& att, int dbNumber, bool isMain, std::function<void()> run)
{
    // Must run once after the constructor; dm_, and so replDM(), exists only after this call.
    QWidget* area = clientArea();
    QLayout* l = area->layout();
    // The client area gets a vertical layout when it has none yet.
    if (!l)
        l = new QVBoxLayout(area);
    l->addWidget(body);

    // The bottom band: the summary on the left takes the free width and
    // wraps instead of being cut; the band grows to its lines.
    QHBoxLayout* bottom = bottomLayout();
    lbRows = new QLabel(this);
    lbRows->setObjectName(QStringLiteral("lbRows"));
    lbRows->setStyleSheet(QStringLiteral("color: blue"));
    lbRows->setWordWrap(true);
    lbRows->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lbRows->setMinimumWidth(100);
    // The label goes first in the band with stretch 1; the loop below sets every spacer's stretch
    // to 0, so the label takes the free width.
    bottom->insertWidget(0, lbRows, 1);
    for (int i = 1; i < bottom->count(); ++i)
        if (bottom->itemAt(i)->spacerItem())
            bottom->setStretch(i, 0);
    if (QWidget* band = bottom->parentWidget()) {
        // The band keeps its current height as a minimum, or 41 when it has not been laid out yet,
        // and may grow as the summary wraps.
        band->setMinimumHeight(band->height() > 0 ? band->height() : 41);
        band->setMaximumHeight(QWIDGETSIZE_MAX);
        band->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }
    chaSelect->setText(runCaption);
    chaSelect->setToolTip(runHint);
    chaSelect->setStatusTip(runHint);
    // Only connections from these actions to this window are removed, so run and close replace the
    // handlers set up earlier.
    chaSelect->disconnect(this);
    chaCancel->disconnect(this);
    connect(chaCancel, &QAction::triggered, this, &QWidget::close);
    connect(chaSelect, &QAction::triggered, this, std::move(run));

    Output->attach(lbRows, progress);
    dm_ = std::make_unique<TReplDM>(att, dbNumber, isMain, Output);
}

bool TfTransfer::runTransfer(const std::function<void()>& transfer)
{
    // busy_ is set before updateActions, so the actions are disabled while the transfer runs.
    busy_ = true;
    updateActions();
    bool ok = false;
    try {
        transfer();
        ok = true;
    } catch (const repl::ReplError& e) {
        // The dialog is chosen by message prefix: changing the wording of those two errors sends
        // them to the general error dialog.
        if (e.message().startsWith(QLatin1String("Невозможно удалить временный каталог"))
            || e.message().startsWith(QLatin1String("Невозможно создать временный каталог")))
            framework::showError(this, e.message(), {}, QStringLiteral("FileSystemError"),
                                 QStringLiteral("Ошибка файловой системы"));
        else
            framework::showError(this, e.message());
    } catch (const std::exception& e) {
        framework::showError(this, e);
    }
    // Reached after success and after either caught exception, so the window becomes usable again.
    busy_ = false;
    updateActions();
    return ok;
}

QLabel* TfTransfer::boldLabel(const QString& text)
{
    auto* l = new QLabel(text, clientArea());
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

void TfTransfer::closeEvent(QCloseEvent* event)
{
    // While busy the close is refused, so the running transfer and its module stay alive.
    if (busy_) {
        event->ignore();
        return;
    }
    TfChild::closeEvent(event);
    // windowClosed is emitted only when TfChild accepted the close.
    if (event->isAccepted())
        emit windowClosed();
}

fb::Attachment& TfTransfer::connection()
{
    // These static helpers give createOnConnection the program's connection, database number and
    // main flag.
    return TDM::instance()->DBConn();
}

int TfTransfer::dbNumber()
{
    return TDM::instance()->DbNumber();
}

bool TfTransfer::isMain()
{
    return TDM::instance()->IsMain();
}
