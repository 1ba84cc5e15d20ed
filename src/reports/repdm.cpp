/*
 * Vets and runs SQL typed in the query windows, and drives the report runs behind the main window.
 * Before a query runs, looksLikeQuery checks that its first word is SELECT or WITH, and sqlWords
 * splits its text into words. wordsEffect then compares those words with the catalogue that
 * effectfulObjects builds of database objects that move generators or set session variables.
 * SharedQuery keeps one read-only transaction, restarts it for each query, and rewords server
 * errors with describeQueryMistake. TRepDM runs period forms and form 22 on a worker thread, with
 * a 50 ms timer that polls for cancel, then hands the workbook to openReport; connectionClosing
 * stops a running worker and releases the query.
 */
#include "reports/repdm.h"

#include "connection/dm.h"
#include "framework/errors.h"
#include "reports/form22.h"
#include "reports/periodforms.h"
#include "reports/progress.h"
#include "reports/queryparams.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <exception>
#include <optional>

using namespace Qt::StringLiterals;

namespace reports {

bool looksLikeQuery(const QString& sql)
{
    // The first word after blanks and comments.
    qsizetype i = 0;
    const qsizetype n = sql.size();
    for (;;) {
        while (i < n && sql[i].isSpace())
            ++i;
        if (sql.mid(i, 2) == u"--"_s) {
            const qsizetype e = sql.indexOf(u'\n', i);
            i = e < 0 ? n : e + 1;
        } else if (sql.mid(i, 2) == u"/*"_s) {
            const qsizetype e = sql.indexOf(u"*/"_s, i + 2);
            i = e < 0 ? n : e + 2;
        } else {
            break;
        }
    }
    // The word stops at the first non-letter, so "select*" still gives "select", while "selection"
    // stays whole and fails.
    qsizetype j = i;
    while (j < n && sql[j].isLetter())
        ++j;
    const QString word = sql.mid(i, j - i).toLower();
    return word == u"select"_s || word == u"with"_s;
}

namespace {

// A word of a statement's text: a name (upper-cased), a quoted name (as
// written), a number or any other sign. Comments and string literals give
// no words, so nothing inside them is taken for a call.
struct SqlWord {
    enum Kind { Name, QuotedName, Number, Sign } kind;
    QString text;
};

// Scans once from left to right; each branch consumes one token and moves i past it. Positions are
// clamped to n, so an unclosed comment, quote or q-literal simply ends the scan.
std::vector<SqlWord> sqlWords(const QString& sql)
{
    std::vector<SqlWord> words;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype e = sql.indexOf(u'\n', i);
            i = e < 0 ? n : e + 1;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype e = sql.indexOf(u"*/"_s, i + 2);
            i = e < 0 ? n : e + 2;
        } else if ((c == u'q' || c == u'Q') && i + 2 < n && sql[i + 1] == u'\'') {
            // q'{...}': the text ends at the closing sign followed by a quote.
            const QChar open = sql[i + 2];
            const QChar close = open == u'(' ? u')' : open == u'[' ? u']' : open == u'{' ? u'}' : open == u'<' ? u'>' : open;
            qsizetype e = i + 3;
            // The closing sign comes from the opening one: a bracket pairs with its mate and any
            // other sign closes itself. For example, q'{it's}' ends at "}'". Like an ordinary
            // string, it yields no word.
            while (e + 1 < n && !(sql[e] == close && sql[e + 1] == u'\''))
                ++e;
            i = std::min(n, e + 2);
        } else if (c == u'\'' || c == u'"') {
            qsizetype e = i + 1;
            QString text;
            for (; e < n; ++e) {
                if (sql[e] == c) {
                    if (e + 1 < n && sql[e + 1] == c) {
                        text += c;
                        ++e;
                        continue;
                    }
                    break;
                }
                text += sql[e];
            }
            if (c == u'"')
                words.push_back({SqlWord::QuotedName, text});
            i = std::min(n, e + 1);
        } else if (c.isLetter()) {
            qsizetype e = i;
            while (e < n && isNameChar(sql[e]))
                ++e;
            words.push_back({SqlWord::Name, sql.mid(i, e - i).toUpper()});
            i = e;
        } else if (c.isDigit()) {
            qsizetype e = i;
            while (e < n && (sql[e].isLetterOrNumber() || sql[e] == u'.'))
                ++e;
            words.push_back({SqlWord::Number, sql.mid(i, e - i)});
            i = e;
        } else {
            words.push_back({SqlWord::Sign, QString(c)});
            ++i;
        }
    }
    return words;
}

// Shared tails of the reasons; each caller puts the construct's name in guillemets in front of
// them.
const QString kMovesGenerator = u"сдвигает генератор ключей (генераторы не подчиняются отмене транзакции)"_s;
const QString kSetsSession = u"меняет переменные сеанса, по которым сервер заполняет сохраняемые записи"_s;

// Why the words do something that outlives a read-only transaction; empty
// when nothing. `objects` names the database's objects that do.
QString wordsEffect(const std::vector<SqlWord>& w, const EffectfulObjects& objects, const QString& self = {})
{
    // Matches one word's kind and text with a bounds check, so looking past the end simply gives
    // false.
    auto is = [&w](size_t i, SqlWord::Kind kind, const QString& text) {
        return i < w.size() && w[i].kind == kind && w[i].text == text;
    };
    // Returns the first reason met in word order, so a query with several problems reports only
    // the earliest.
    for (size_t i = 0; i < w.size(); ++i) {
        if (is(i, SqlWord::Name, u"GEN_ID"_s) && is(i + 1, SqlWord::Sign, u"("_s)) {
            // gen_id(G, 0) reads the generator; any other step moves it.
            const bool reads = i + 5 < w.size() && (w[i + 2].kind == SqlWord::Name || w[i + 2].kind == SqlWord::QuotedName)
                               && is(i + 3, SqlWord::Sign, u","_s) && is(i + 4, SqlWord::Number, u"0"_s)
                               && is(i + 5, SqlWord::Sign, u")"_s);
            if (!reads)
                return u"«GEN_ID» с ненулевым шагом "_s + kMovesGenerator;
        } else if (is(i, SqlWord::Name, u"NEXT"_s) && is(i + 1, SqlWord::Name, u"VALUE"_s)
                   && is(i + 2, SqlWord::Name, u"FOR"_s)) {
            return u"«NEXT VALUE FOR» "_s + kMovesGenerator;
        } else if (is(i, SqlWord::Name, u"RDB$SET_CONTEXT"_s)) {
            return u"«RDB$SET_CONTEXT» "_s + kSetsSession;
        } else if (w[i].kind == SqlWord::Name || w[i].kind == SqlWord::QuotedName) {
            if (w[i].text == self)
                continue;
            const auto hit = objects.constFind(w[i].text);
            if (hit != objects.cend())
                return hit.value();
        }
    }
    return {};
}

} // namespace

// Builds the map in two stages. One catalogue query lists the objects with their source; a
// fixed-point pass then adds each object whose words use a generator or context construct, or name
// an object already in the map.
EffectfulObjects effectfulObjects(fb::Attachment& att, fb::Transaction& tr)
{
    // Every object whose text may hold a call: routines (with their
    // package's body when their own text is kept there), views and tables
    // with computed columns. A routine outside PSQL (an external function or
    // procedure) or one whose text was removed cannot be read: it counts as
    // doing anything.
    fb::Statement st(att, tr, uR"(
        select 'процедура', trim(p.RDB$PROCEDURE_NAME), coalesce(p.RDB$PROCEDURE_SOURCE, k.RDB$PACKAGE_BODY_SOURCE),
               p.RDB$ENGINE_NAME
          from RDB$PROCEDURES p left join RDB$PACKAGES k on k.RDB$PACKAGE_NAME = p.RDB$PACKAGE_NAME
         where coalesce(p.RDB$SYSTEM_FLAG, 0) = 0
        union all
        select 'функция', trim(f.RDB$FUNCTION_NAME), coalesce(f.RDB$FUNCTION_SOURCE, k.RDB$PACKAGE_BODY_SOURCE),
               coalesce(f.RDB$ENGINE_NAME, f.RDB$MODULE_NAME)
          from RDB$FUNCTIONS f left join RDB$PACKAGES k on k.RDB$PACKAGE_NAME = f.RDB$PACKAGE_NAME
         where coalesce(f.RDB$SYSTEM_FLAG, 0) = 0
        union all
        select 'представление', trim(r.RDB$RELATION_NAME), r.RDB$VIEW_SOURCE, null
          from RDB$RELATIONS r
         where r.RDB$VIEW_BLR is not null and coalesce(r.RDB$SYSTEM_FLAG, 0) = 0
        union all
        select 'таблица', trim(rf.RDB$RELATION_NAME), f.RDB$COMPUTED_SOURCE, null
          from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
         where f.RDB$COMPUTED_BLR is not null and coalesce(rf.RDB$SYSTEM_FLAG, 0) = 0)"_s);
    // One catalogue row; its words are parsed once here so that every pass below reuses them.
    struct Object {
        QString kind, name;
        std::vector<SqlWord> words;
        bool unreadable = false;
    };
    std::vector<Object> all;
    st.open();
    while (st.fetch()) {
        Object o{st.toString(0), st.toString(1), {}, false};
        // The fourth column (engine or module name) is null for the views and tables and set for
        // routines that run outside PSQL. A row with that column set, or with no source, is marked
        // unreadable instead of parsed.
        if (!st.isNull(3) || st.isNull(2))
            o.unreadable = true;
        else
            o.words = sqlWords(st.toString(2));
        all.push_back(std::move(o));
    }
    EffectfulObjects found;
    // Keys are the trimmed object names; a reason reads: kind, name in guillemets, then why.
    auto add = [&found](const Object& o, const QString& why) {
        // A table may come once per computed column: its first reason stays.
        if (!found.contains(o.name))
            found.insert(o.name, u"%1 «%2» %3"_s.arg(o.kind, o.name, why));
    };
    // Unreadable objects are seeded first, so anything that names them is caught in the first
    // pass.
    for (const Object& o : all)
        if (o.unreadable)
            add(o, u"— внешний объект или объект без исходного текста: что он изменяет, проверить нельзя"_s);
    // Until nothing more is found: an object that uses one found is found.
    for (bool more = true; more;) {
        more = false;
        for (const Object& o : all) {
            if (found.contains(o.name))
                continue;
            const QString why = wordsEffect(o.words, found, o.name);
            if (!why.isEmpty()) {
                // A reason that starts with « comes straight from a built-in construct and is
                // introduced as a use. Otherwise it is another object's full reason, introduced as
                // a call to another object, so reasons nest along the chain.
                add(o, (why.startsWith(u"«"_s) ? u"использует "_s : u"обращается к другому объекту: "_s) + why);
                more = true;
            }
        }
    }
    return found;
}

// A typed query has no name of its own, so every object it names is checked.
QString queryEffect(const QString& sql, const EffectfulObjects& objects)
{
    return wordsEffect(sqlWords(sql), objects);
}

SharedQuery::SharedQuery(fb::Attachment* att, QObject* parent) : QObject(parent), att_(att) {}
SharedQuery::~SharedQuery() = default;

// Empties the result and notifies the views; the transaction is kept.
void SharedQuery::clear()
{
    columns_.clear();
    rows_.clear();
    emit changed();
}

// Rolls back and drops the transaction so that it no longer holds the attachment; the next execute
// builds a new one.
void SharedQuery::release()
{
    if (tr_)
        tr_->rollbackQuietly();
    tr_.reset();
    clear();
}

// Records the text and resets the last error before anything can throw. A failure therefore never
// shows the previous query's details or position.
QString SharedQuery::execute(const QString& sql)
{
    lastSql_ = sql;
    lastDetails_.clear();
    lastLine_ = lastColumn_ = 0;
    columns_.clear();
    rows_.clear();
    QString message;
    try {
        // The transaction is created once, on first use, and reused across queries.
        if (!tr_) {
            fb::TransactionOptions o;
            o.readOnly = true; // nothing run from here can change data
            tr_ = std::make_unique<fb::Transaction>(*att_, o);
        }
        // A fresh view of committed data for every query.
        if (tr_->isActive())
            tr_->commit();
        tr_->start();
        fb::Statement st(*att_, *tr_, sql);
        QString effect;
        // There are two gates: the prepared statement must return columns, and its first word must
        // be SELECT or WITH. A statement that returns columns but starts with another word fails
        // the second gate.
        if (st.columnCount() == 0 || !looksLikeQuery(sql)) {
            message = u"Выполняются только запросы (SELECT): эта инструкция не выполнена."_s;
        } else if (effect = queryEffect(sql, effectfulObjects(*att_, *tr_)); !effect.isEmpty()) {
            message = u"Запрос не выполнен: %1. В окне запросов данные только просматриваются, ничего не изменено."_s.arg(effect);
        } else {
            st.open();
            for (const fb::Column& c : st.columns())
                columns_.append(c.alias.isEmpty() ? c.name : c.alias);
            while (st.fetch()) {
                QVariantList row;
                row.reserve(st.columnCount());
                for (int i = 0; i < st.columnCount(); ++i)
                    row.append(st.value(i));
                rows_.push_back(std::move(row));
            }
        }
    } catch (const fb::Error& e) {
        // A read-only refusal keeps the server text as details but gives no line or column, and
        // returns at once.
        if (e.hasCode(fb::codes::ReadOnlyTransaction)) {
            // A procedure or function tried to write: the server refused it.
            message = u"Запрос пытается изменить данные, а в окне запросов они только просматриваются: "
                      "сервер отказал, ничего не изменено."_s;
            lastDetails_ = e.message();
            columns_.clear();
            rows_.clear();
            emit changed();
            return message;
        }
        // Other server errors are reworded. The details keep the original text only when the
        // wording changed; the position comes from the server text and is 0 when it has none.
        const QueryMistake mistake = describeQueryMistake(e.message());
        message = mistake.text;
        if (message != e.message())
            lastDetails_ = e.message();
        lastLine_ = mistake.line;
        lastColumn_ = mistake.column;
    }
    // Any message, including the not-a-query and refused cases, leaves the result empty before
    // changed() fires.
    if (!message.isEmpty()) {
        columns_.clear();
        rows_.clear();
    }
    emit changed();
    return message;
}

// Normalizes the server text into trimmed lines, removing one leading dash from each. It then
// looks for a position and for a known heading, checked in the order below; the first heading
// found wins. A text that matches nothing keeps text equal to serverText.
QueryMistake describeQueryMistake(const QString& serverText)
{
    QString text = serverText;
    text.replace(u"\r"_s, QString());
    QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    for (QString& l : lines) {
        l = l.trimmed();
        if (l.startsWith(u'-'))
            l.remove(0, 1);
        l = l.trimmed();
    }
    QueryMistake m{serverText};
    static const QRegularExpression at(u"(?:^At line|- line) (\\d+), column (\\d+)"_s);
    QString where;
    for (const QString& l : lines) {
        const QRegularExpressionMatch hit = at.match(l);
        if (hit.hasMatch()) {
            m.line = hit.captured(1).toInt();
            m.column = hit.captured(2).toInt();
            where = u"строка %1, столбец %2"_s.arg(m.line).arg(m.column);
            break;
        }
    }
    // The clause after a heading names the word the server stumbled on.
    auto after = [&lines](const QString& heading) -> std::optional<QString> {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(heading))
                return i + 1 < lines.size() && !lines[i + 1].startsWith(u"At line"_s) ? lines[i + 1] : QString();
        return std::nullopt;
    };
    if (const auto word = after(u"Token unknown"_s))
        m.text = u"Ошибка в тексте запроса (%1): непонятное слово «%2»."_s.arg(where, *word);
    else if (after(u"Unexpected end of command"_s))
        m.text = u"Текст запроса оборван (%1): инструкция не закончена."_s.arg(where);
    else if (const auto table = after(u"Table unknown"_s))
        m.text = u"Таблица или представление «%1» не найдены (%2)."_s.arg(*table, where);
    else if (const auto column = after(u"Column unknown"_s))
        m.text = u"Поле «%1» не найдено (%2)."_s.arg(*column, where);
    else if (const auto proc = after(u"Procedure unknown"_s))
        m.text = u"Процедура «%1» не найдена (%2)."_s.arg(*proc, where);
    else if (const auto fn = after(u"Function unknown"_s))
        m.text = u"Функция «%1» не найдена (%2)."_s.arg(*fn, where);
    else if (!where.isEmpty())
        m.text = u"Ошибка в тексте запроса (%1)."_s.arg(where);
    return m;
}

} // namespace reports

namespace {
// Set by each TRepDM constructor; a destructor clears it only while it still points at that
// instance.
TRepDM* g_instance = nullptr;

// xdg-open starts even where no application handles the file and then fails
// without a word: ask the desktop's list of defaults first.
bool openWithDesktop(const QString& path)
{
    // The MIME type is taken from the file extension alone. xdg-mime must finish within 5 s, exit
    // normally with code 0 and print a default application. Otherwise, including when xdg-mime
    // cannot start, the file is not opened and false is returned.
    const QString mime = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    QProcess query;
    query.start(u"xdg-mime"_s, {u"query"_s, u"default"_s, mime});
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0
        || query.readAllStandardOutput().trimmed().isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
} // namespace

// open_ defaults to openWithDesktop and can be replaced by setOpener. The constructor registers
// this as the global instance and follows the data module's connectionClosing.
TRepDM::TRepDM(TDM* dm, QObject* parent) : QObject(parent), dm_(dm), open_(openWithDesktop)
{
    setObjectName(u"RepDM"_s);
    // The query shares the data module's attachment.
    query_ = std::make_unique<reports::SharedQuery>(&dm->DBConn(), this);
    connect(dm, &TDM::connectionClosing, this, &TRepDM::connectionClosing);
    g_instance = this;
}

TRepDM::~TRepDM()
{
    if (g_instance == this)
        g_instance = nullptr;
}

TRepDM* TRepDM::instance() { return g_instance; }

void TRepDM::openReport(const QString& path, QWidget* parent)
{
    lastReport_ = path;
    // An empty open_ counts as not opened, so the notice then adds the "open it from the folder"
    // line.
    const bool opened = open_ && open_(path);
    const QString where = QDir::toNativeSeparators(path);
    if (dm_)
        emit dm_->statusText(0, u"Отчет сохранен: "_s + where);
    // Not modal: the clerk goes on working while the spreadsheet opens.
    auto* box = new QMessageBox(QMessageBox::Information, u"Отчет готов"_s,
                                u"Отчет сохранен в файл\n"_s + where
                                    + (opened ? QString()
                                              : u"\n\nПриложение для файлов .xlsx не назначено, и отчет не открыт: "
                                                "откройте его из папки."_s),
                                QMessageBox::Ok, parent);
    box->setObjectName(u"ReportDone"_s);
    // The box deletes itself when closed, so it can outlive this call.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    QPushButton* folder = box->addButton(u"Открыть папку"_s, QMessageBox::ActionRole);
    folder->setObjectName(u"btOpenFolder"_s);
    const QString dir = QFileInfo(path).absolutePath();
    // The folder path is captured by value, so the slot does not depend on this call's locals.
    connect(folder, &QPushButton::clicked, box, [dir] { QDesktopServices::openUrl(QUrl::fromLocalFile(dir)); });
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok); // Esc and the close box close it
    box->show();
}

void TRepDM::connectionClosing()
{
    // The run that resumes after this returns sees the flag and treats its result as cancelled.
    cancelForm22_ = true;
    // A form-22 run still on the attachment stops before it closes.
    // The cancel is repeated until the worker ends: one sent between two
    // statements would find nothing to stop.
    if (form22Worker_ && dm_) {
        // Cancels every 100 ms until the worker thread ends; the caller is blocked for that time.
        do
            dm_->DBConn().cancelRunning();
        while (!form22Worker_->wait(100));
    }
    query_->release();
}

// Lookup order: the folder given by setReportsFolder, then the stored setting, then a folder in
// the documents location.
QString TRepDM::reportsFolder() const
{
    if (!folder_.isEmpty())
        return folder_;
    const QString setting = QSettings(u"ORVEN"_s, u"Data"_s).value(u"Reports/Folder"_s).toString();
    if (!setting.isEmpty())
        return setting;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(u"Отчеты"_s);
}

// A directory set with setTemplateDir overrides the standard template folder.
QString TRepDM::templateDir() const { return templateDir_.isEmpty() ? reports::templateFolder() : templateDir_; }

// Creates the reports folder when it is missing and throws ReportError when it cannot. Numbering
// starts at 2 and stops at the first free name. For example, with "F.xlsx" and "F (2).xlsx"
// present, it returns "F (3).xlsx".
QString TRepDM::newReportPath(const QString& baseName) const
{
    const QDir dir(reportsFolder());
    if (!dir.exists() && !QDir().mkpath(dir.absolutePath()))
        throw reports::ReportError(u"Не удалось создать папку отчетов %1"_s.arg(QDir::toNativeSeparators(dir.absolutePath())));
    QString path = dir.filePath(baseName + u".xlsx"_s);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(u"%1 (%2).xlsx"_s.arg(baseName).arg(n));
    return path;
}

// Returns without doing anything for an unknown kind, without a data module, or while either
// report runs. Because the two run flags block each other, only one worker uses the attachment at
// a time.
void TRepDM::RunPeriodReport(int kind, QWidget* parent)
{
    const reports::PeriodForm* form = reports::periodFormByKind(kind);
    if (!form || !dm_ || form22Running_ || periodRunning_)
        return;
    TfQueryParams params(form->name(), parent);
    if (params.exec() != QDialog::Accepted)
        return;
    periodRunning_ = true;
    cancelForm22_ = false;
    // Its destructor resets periodRunning_ on every way out of the function, exceptions included.
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{periodRunning_};

    const QDate from = params.startDate(), to = params.endDate();
    const QString districts = params.districts();
    QString error, path;
    int rows = 0;
    bool cancelled = false;
    try {
        // The path is chosen before the run; the producer writes there, and a cancel removes the
        // file.
        path = newReportPath(form->name() + u" "_s + reports::Period{from, to}.fileText());
        TfProgress progress(parent, form->name());
        progress.setMaximum(0); // a busy bar: the procedure gives no steps
        progress.show();
        // Lets the progress window paint before the worker starts.
        QApplication::processEvents();
        fb::Attachment& att = dm_->DBConn();
        fb::Transaction tr(att, fb::TransactionOptions::snapshot());
        // The procedure runs on a worker thread: the windows keep painting,
        // and Cancel stops the statement on the server.
        std::atomic<bool> stop{false};
        std::exception_ptr failure;
        QEventLoop loop;
        const QString tplDir = templateDir();
        // The lambda captures locals by reference; the function waits for the worker below before
        // any of them go out of scope. An exception from the producer is kept in failure and
        // rethrown on this thread.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            try {
                rows = reports::producePeriodForm(att, tr, *form, from, to, districts, tplDir, path,
                                                  [&] { return !stop.load(); });
            } catch (...) {
                failure = std::current_exception();
            }
        }));
        connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
        QTimer tick;
        tick.setInterval(50);
        // Runs on this thread every 50 ms. It turns Cancel in the progress window, or a closing
        // connection, into stop, then keeps cancelling the running server statement.
        connect(&tick, &QTimer::timeout, &loop, [&] {
            if (!progress.continueFlag() || cancelForm22_)
                stop = true;
            if (stop) // until the worker ends: a cancel between two calls finds nothing to stop
                att.cancelRunning();
        });
        // Published so that connectionClosing can cancel and wait for this worker.
        form22Worker_ = worker.get();
        worker->start();
        tick.start();
        if (!worker->isFinished())
            loop.exec();
        // Makes sure the thread has fully ended before the transaction and the captured values are
        // used here.
        worker->wait();
        form22Worker_ = nullptr;
        // Checked again because a close may come after the last tick.
        if (cancelForm22_)
            stop = true;
        // A stop is checked before failure, so a stopped run is never reported as an error here.
        if (stop) {
            // Stopped by the user or by the connection closing: nothing is kept.
            cancelled = true;
            tr.rollbackQuietly();
            QFile::remove(path);
        } else {
            if (failure)
                std::rethrow_exception(failure);
            tr.commit();
        }
    } catch (const geolira::Error& e) {
        error = e.message();
    }
    // A cancelled run ends silently, with no file and no message.
    if (cancelled)
        return;
    if (!error.isEmpty()) {
        framework::showError(parent, error, {}, u"ReportError"_s);
        return;
    }
    // Zero rows means no data for the period: a notice is shown and nothing is opened.
    if (rows == 0) {
        QMessageBox box(QMessageBox::Information, form->name(), reports::noDataMessage(), QMessageBox::Ok, parent);
        box.setObjectName(u"NoDataMessage"_s);
        box.exec();
        return;
    }
    openReport(path, parent);
}

void TRepDM::RunForm22(QWidget* parent)
{
    // The same guards as the period report; both share cancelForm22_ and form22Worker_.
    if (!dm_ || form22Running_ || periodRunning_)
        return;
    form22Running_ = true;
    cancelForm22_ = false;
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{form22Running_};

    QString error;
    reports::Form22Result result;
    {
        TfProgress progress(parent);
        // The bar counts cells; the worker's callback stores the count in done, and the tick shows
        // it.
        progress.setMaximum(reports::kForm22Cells);
        progress.show();
        QApplication::processEvents();
        try {
            const reports::Form22Template tpl = reports::readForm22Template(QDir(templateDir()).filePath(u"Form22.txt"_s));
            fb::Attachment& att = dm_->DBConn();
            fb::Transaction tr(att, fb::TransactionOptions::snapshot());
            // The statements run on a worker thread: the window keeps painting
            // while a statement runs for seconds, and Cancel stops the
            // statement on the server instead of waiting for its end.
            std::atomic<int> done{0};
            std::atomic<bool> stop{false};
            std::exception_ptr failure;
            QEventLoop loop;
            std::unique_ptr<QThread> worker(QThread::create([&] {
                try {
                    result = reports::computeForm22Grouped(att, tr, tpl, [&](int n) {
                        done = n;
                        return !stop.load();
                    });
                } catch (...) {
                    failure = std::current_exception();
                }
            }));
            connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
            QTimer tick;
            tick.setInterval(50);
            connect(&tick, &QTimer::timeout, &loop, [&] {
                progress.setValue(done);
                if (!progress.continueFlag() || cancelForm22_)
                    stop = true;
                if (stop) // until the worker ends: a cancel between two statements finds nothing to stop
                    att.cancelRunning();
            });
            form22Worker_ = worker.get();
            worker->start();
            tick.start();
            if (!worker->isFinished())
                loop.exec();
            worker->wait();
            form22Worker_ = nullptr;
            progress.setValue(done);
            // A failure is rethrown before stop is looked at, so it is reported even when the run
            // was also stopped.
            if (failure)
                std::rethrow_exception(failure);
            // A stopped run is marked cancelled and its transaction is not committed.
            if (stop)
                result.cancelled = true;
            else
                tr.commit();
        } catch (const geolira::Error& e) {
            error = e.message();
        }
    }
    if (result.cancelled)
        return;
    // A ReportError from writing the workbook joins the same error path as one from computing it.
    try {
        if (error.isEmpty()) {
            // The name carries today's date; newReportPath numbers repeated runs on the same day.
            const QString path = newReportPath(u"Форма 22 на "_s + reports::Period::dateText(QDate::currentDate()));
            reports::writeForm22Workbook(result.matrix, templateDir(), path);
            openReport(path, parent);
        }
    } catch (const reports::ReportError& e) {
        error = e.message();
    }
    if (!error.isEmpty()) {
        framework::showError(parent, error, {}, u"ReportError"_s);
        return;
    }
    // Cells whose statements failed hold 0. The warning gives their count, and the details list
    // each cell with its reason on one line.
    if (!result.failures.empty()) {
        QStringList lines;
        for (const auto& f : result.failures)
            lines.append(f.text() + u": "_s + f.reason.simplified());
        QMessageBox box(QMessageBox::Warning, u"Внимание!"_s,
                        u"Форма 22 сформирована, но запросы %1 ячеек не выполнены (в таблице 0)."_s.arg(result.failures.size()),
                        QMessageBox::Ok, parent);
        box.setObjectName(u"Form22Failures"_s);
        box.setDetailedText(lines.join(u'\n'));
        box.exec();
    }
}
