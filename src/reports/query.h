// TfQuery: the SQL query window. The editor's text runs on F9 against the
// cadastre database; the grid shows the last result set executed from any
// query window (the report data module's shared query). A statement that is
// not a query is refused after preparing it; errors show in the window.
#pragma once

#include "framework/child.h"

class QAction;
class QLabel;
class QPushButton;
class QPlainTextEdit;
class QSplitter;
class QTableView;

namespace reports {
class SharedQuery;
class SharedQueryModel;
} // namespace reports

class TfQuery : public TfChild {
    Q_OBJECT
public:
    explicit TfQuery(reports::SharedQuery& query, QWidget* parent = nullptr);
    // A new query window in the frame (the main window's Query action).
    static QWidget* create(QWidget* frame);

    QAction* caExecuteQuery;

    QString errorText() const;
    void execute();

private:
    reports::SharedQuery& query_;
    QPlainTextEdit* mQuery_;
    QSplitter* splitter_;
    QTableView* grid_;
    QLabel* error_;
    QPushButton* btErrorDetails_;
    QPlainTextEdit* errorDetails_;
};
