// TRepDM: the report data module. Created once at start-up after the data
// module; runs the period report forms and form 22 for the main window's
// report actions, and holds the query shared by every SQL query window.
#pragma once

#include "fb/fb.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class QThread;

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TDM;

namespace reports {

// The shared query of the SQL query windows: the columns and rows of the
// last result set executed from any of them. Nothing typed there changes
// data: only queries run at all, in a read-only transaction (the server
// refuses every write and every change of metadata there, whatever the role,
// SYSDBA included), and a query that would move a key generator or set the
// session's variables is refused before it runs (see queryEffect()).
class SharedQuery : public QObject {
    Q_OBJECT
public:
    SharedQuery(fb::Attachment* att, QObject* parent = nullptr);
    ~SharedQuery() override;

    // Prepares the text; runs it when it is a query. Returns the message to
    // show (the server's, or that the statement is not a query), empty on
    // success. The result is emptied on any failure.
    QString execute(const QString& sql);
    // The server's own text of the last failure when execute() put it into
    // other words; empty otherwise.
    QString lastErrorDetails() const { return lastDetails_; }
    // Where in the text the last failure points (1-based; 0 when unknown).
    int lastErrorLine() const { return lastLine_; }
    int lastErrorColumn() const { return lastColumn_; }
    void clear();
    void release(); // the connection is closing

    const QStringList& columns() const { return columns_; }
    const std::vector<QVariantList>& rows() const { return rows_; }
    QString lastSql() const { return lastSql_; }

signals:
    void changed();

private:
    fb::Attachment* att_;
    std::unique_ptr<fb::Transaction> tr_;
    QStringList columns_;
    std::vector<QVariantList> rows_;
    QString lastSql_;
    QString lastDetails_;
    int lastLine_ = 0, lastColumn_ = 0;
};

// A mistake in a query's text as the server reports it ("Token unknown -
// line 2, column 8", "Table unknown", ...) in Russian, naming the line,
// the column and the word; line and column are 0 when the server names none.
// Any other server text comes back unchanged.
struct QueryMistake {
    QString text;
    int line = 0;
    int column = 0;
};
QueryMistake describeQueryMistake(const QString& serverText);

// What a query would change although its transaction is read-only: the
// server refuses writes of rows and metadata there, but key generators are
// outside transactions and the session's variables outlive them. An object
// of the database (a procedure, function, view, or a table through a computed
// column) whose text does such a thing, directly or through another such
// object, maps its upper-case name to the reason.
using EffectfulObjects = QHash<QString, QString>;
EffectfulObjects effectfulObjects(fb::Attachment& att, fb::Transaction& tr);
// Empty when the query changes nothing; otherwise why it may not run, in
// Russian. Comments and string literals are not read as words; GEN_ID with
// the step 0 only reads a generator and is allowed.
QString queryEffect(const QString& sql, const EffectfulObjects& objects);

// "Не запрос: ..." for a prepared statement that returns no result set or is
// not a select; exposed for tests.
bool looksLikeQuery(const QString& sql);

} // namespace reports

class TRepDM : public QObject {
    Q_OBJECT
public:
    explicit TRepDM(TDM* dm, QObject* parent = nullptr);
    ~TRepDM() override;

    static TRepDM* instance();

    // The main window's report entries.
    void RunPeriodReport(int kind, QWidget* parent); // kinds 1..8
    void RunForm22(QWidget* parent);

    reports::SharedQuery& IBQuery() { return *query_; }

    // Where finished workbooks go: the setting Reports/Folder, otherwise
    // "Отчеты" in the user's documents folder.
    QString reportsFolder() const;
    void setReportsFolder(const QString& folder) { folder_ = folder; }
    QString templateDir() const;
    void setTemplateDir(const QString& dir) { templateDir_ = dir; }
    // A path in the reports folder for the base name that names no existing
    // file: "base.xlsx", then "base (2).xlsx", ...
    QString newReportPath(const QString& baseName) const;
    // Hands a finished workbook to the user (default: the desktop's
    // application for .xlsx); says whether an application took it.
    void setOpener(std::function<bool(const QString& path)> open) { open_ = std::move(open); }
    // A workbook is ready: opens it and tells the clerk where it is, on the
    // status line and in a notice with "Открыть папку" (also when no
    // application opened it).
    void openReport(const QString& path, QWidget* parent = nullptr);

    bool form22Running() const { return form22Running_; }
    bool periodReportRunning() const { return periodRunning_; }
    QString lastReportPath() const { return lastReport_; }

private:
    void connectionClosing();

    QPointer<TDM> dm_;
    std::unique_ptr<reports::SharedQuery> query_;
    QString folder_, templateDir_, lastReport_;
    std::function<bool(const QString&)> open_;
    bool form22Running_ = false;
    bool periodRunning_ = false;
    bool cancelForm22_ = false;
    QThread* form22Worker_ = nullptr; // the running report's statements (form 22 or a period form)
};
