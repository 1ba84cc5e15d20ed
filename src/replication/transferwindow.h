// What the upload and load windows share: the window "Репликация" with its
// subtitle and help page, the status grid "dxDBGrid1" fed by a StatusLog, the
// bottom band with the summary "lbRows" and the run action, the replication
// module on the given connection, and the rule that a running transfer keeps
// the window open.
#pragma once

#include "framework/child.h"
#include "replication/repldm.h"

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QTableView;
class StatusLog;

class TfTransfer : public TfChild {
    Q_OBJECT
public:
    ~TfTransfer() override;

    QTableView* dxDBGrid1;
    QLabel* lbRows;
    StatusLog* Output;
    TReplDM& replDM() { return *dm_; }

signals:
    void windowClosed();

protected:
    // The window's frame and the status grid (its hint names what it shows);
    // the window then builds its fields and calls finishSetup.
    TfTransfer(const QString& objectName, const QString& subtitle, const QString& helpTopic,
               const QString& gridHint, QWidget* parent);
    // Puts body into the window, builds the bottom band with the run action
    // (caption, hint; it calls run), ties the summary and progress to the
    // status log and opens the replication module on the connection.
    void finishSetup(QWidget* body, const QString& runCaption, const QString& runHint, QProgressBar* progress,
                     fb::Attachment& att, int dbNumber, bool isMain, std::function<void()> run);
    // Runs a transfer: the window's actions are disabled and it cannot be
    // closed meanwhile. A failure is shown (a folder that cannot be made or
    // removed as a file-system error); false then.
    bool runTransfer(const std::function<void()>& transfer);
    bool busy() const { return busy_; }
    // A field's caption in bold.
    QLabel* boldLabel(const QString& text);

    void closeEvent(QCloseEvent* event) override;

    // The window on the program's connection (TDM), shown in the frame.
    template <class Window>
    static Window* createOnConnection(QWidget* parent)
    {
        auto* w = new Window(connection(), dbNumber(), isMain(), parent);
        w->showInHost();
        return w;
    }

private:
    static fb::Attachment& connection();
    static int dbNumber();
    static bool isMain();

    std::unique_ptr<TReplDM> dm_;
    bool busy_ = false;
};
