/*
 * A query window over a SharedQuery that several windows may share. F9 passes the editor's text to
 * SharedQuery::execute. SharedQueryModel resets whenever the query emits changed, so every grid on
 * the same query shows its latest rows. After a run, execute shows the returned message and puts
 * the server's details behind the Подробности button. It also moves the cursor to the reported
 * error position. The window's menu is reduced to the execute action.
 */
#include "reports/query.h"

#include "reports/repdm.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace reports {

// The shared query's columns and rows as a table.
class SharedQueryModel : public QAbstractTableModel {
public:
    explicit SharedQueryModel(SharedQuery& q, QObject* parent) : QAbstractTableModel(parent), q_(q)
    {
        connect(&q_, &SharedQuery::changed, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }
    // A flat table: any valid parent has no rows or columns.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(q_.rows().size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(q_.columns().size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const QVariant v = q_.rows()[size_t(index.row())].value(index.column());
        if (role == Qt::DisplayRole) {
            // Dates use the same dd.MM.yyyy as the report periods; date-times add the time.
            if (v.typeId() == QMetaType::QDate)
                return v.toDate().toString(u"dd.MM.yyyy"_s);
            if (v.typeId() == QMetaType::QDateTime)
                return v.toDateTime().toString(u"dd.MM.yyyy hh:mm:ss"_s);
            return v;
        }
        if (role == Qt::TextAlignmentRole) {
            const int t = v.typeId();
            // Only int, long long and double are right-aligned; other types keep the view's
            // default alignment.
            if (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double)
                return int(Qt::AlignRight | Qt::AlignVCenter);
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // Column headers are the result's column names; rows are numbered from 1.
        if (o == Qt::Horizontal)
            return q_.columns().value(section);
        return section + 1;
    }

private:
    SharedQuery& q_;
};

} // namespace reports

TfQuery::TfQuery(reports::SharedQuery& query, QWidget* parent) : TfChild(parent), query_(query)
{
    setObjectName(u"fQuery"_s);
    setWindowTitle(u"Запрос"_s);
    setTitle(u"SQL Запрос"_s);
    setHelpTopic(u"Reports.htm#query"_s);

    mQuery_ = new QPlainTextEdit(clientArea());
    mQuery_->setObjectName(u"mQuery"_s);
    mQuery_->setToolTip(u"Текст запроса на языке SQL"_s);
    mQuery_->setPlainText(u"SELECT COUNT(*) \nFROM PO"_s);
    // With all text selected, the first keystroke replaces the example.
    mQuery_->selectAll(); // the example is replaced by what the clerk types, not added to
    mQuery_->setMinimumHeight(40);
    mQuery_->setTabChangesFocus(true); // Tab goes on to the results; SQL needs no tab characters
    QFont mono(u"Monospace"_s);
    mono.setStyleHint(QFont::TypeWriter);
    mQuery_->setFont(mono);

    grid_ = new QTableView(clientArea());
    grid_->setObjectName(u"DBGrid1"_s);
    grid_->setToolTip(u"Результат выполнения запроса"_s);
    grid_->setModel(new reports::SharedQueryModel(query_, grid_));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->setDefaultSectionSize(20);

    error_ = new QLabel(clientArea());
    error_->setObjectName(u"lbError"_s);
    error_->setWordWrap(true);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    error_->setStyleSheet(u"color: #b00000;"_s);
    error_->hide();

    btErrorDetails_ = new QPushButton(u"Подробности"_s, clientArea());
    btErrorDetails_->setObjectName(u"btErrorDetails"_s);
    btErrorDetails_->setToolTip(u"Текст сообщения сервера базы данных"_s);
    btErrorDetails_->setCheckable(true);
    btErrorDetails_->hide();
    errorDetails_ = new QPlainTextEdit(clientArea());
    errorDetails_->setObjectName(u"mErrorDetails"_s);
    errorDetails_->setReadOnly(true);
    errorDetails_->setMaximumHeight(90);
    errorDetails_->hide();
    // The details box appears and disappears with the button's checked state.
    connect(btErrorDetails_, &QPushButton::toggled, errorDetails_, &QWidget::setVisible);

    auto* lower = new QWidget(clientArea());
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto* errorRow = new QHBoxLayout;
    errorRow->addWidget(error_, 1);
    errorRow->addWidget(btErrorDetails_, 0, Qt::AlignTop);
    lowerLayout->addLayout(errorRow);
    lowerLayout->addWidget(errorDetails_);
    lowerLayout->addWidget(grid_, 1);

    splitter_ = new QSplitter(Qt::Vertical, clientArea());
    splitter_->setObjectName(u"Splitter1"_s);
    splitter_->setHandleWidth(5);
    splitter_->addWidget(mQuery_);
    splitter_->addWidget(lower);
    splitter_->setStretchFactor(1, 1);
    // The editor starts at 89 pixels and the lower part at 300. The stretch factor gives any extra
    // height to the lower part.
    splitter_->setSizes({89, 300});
    clientArea()->layout()->addWidget(splitter_);

    caExecuteQuery = new QAction(u"Выполнить"_s, this);
    caExecuteQuery->setObjectName(u"caExecuteQuery"_s);
    caExecuteQuery->setToolTip(u"Выполнить текущий запрос"_s);
    caExecuteQuery->setStatusTip(caExecuteQuery->toolTip());
    caExecuteQuery->setShortcut(Qt::Key_F9);
    // F9 acts only while focus is inside this window, so each query window runs its own text.
    caExecuteQuery->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(caExecuteQuery);
    connect(caExecuteQuery, &QAction::triggered, this, &TfQuery::execute);

    // The window's menu: no creating, editing or deleting here.
    childMenu()->setTitle(u"Запрос"_s);
    // The inherited menu actions are hidden, and only execute is added. Add, edit and delete are
    // also disabled.
    for (QAction* a : childMenu()->actions())
        a->setVisible(false);
    childMenu()->addAction(caExecuteQuery);
    childMenu()->menuAction()->setVisible(true);
    for (QAction* a : {chaAdd, chaEdit, chaDelete})
        a->setEnabled(false);
    resize(600, 420);
}

QWidget* TfQuery::create(QWidget* frame)
{
    // With no report data module, no window is made and nullptr is returned.
    TRepDM* rep = TRepDM::instance();
    if (!rep)
        return nullptr;
    auto* w = new TfQuery(rep->IBQuery(), frame);
    w->showInHost();
    return w;
}

// !isHidden() counts a label that is not explicitly hidden even before the window is shown. The
// text is empty once the label is hidden.
QString TfQuery::errorText() const { return error_->isVisible() || !error_->isHidden() ? error_->text() : QString(); }

void TfQuery::execute()
{
    const QString message = query_.execute(mQuery_->toPlainText());
    error_->setText(message);
    error_->setVisible(!message.isEmpty());
    // The server's own words stay at hand as the hint and in "Подробности".
    const QString details = query_.lastErrorDetails();
    error_->setToolTip(details);
    errorDetails_->setPlainText(details);
    btErrorDetails_->setVisible(!details.isEmpty());
    // The box is also hidden when its button was left checked but the new run has no details.
    if (details.isEmpty())
        errorDetails_->hide();
    // The cursor goes where the server stopped reading.
    if (query_.lastErrorLine() > 0) {
        const QTextBlock block = mQuery_->document()->findBlockByNumber(query_.lastErrorLine() - 1);
        if (block.isValid()) {
            QTextCursor c(block);
            c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                           std::clamp(query_.lastErrorColumn() - 1, 0, block.length() - 1));
            mQuery_->setTextCursor(c);
            mQuery_->setFocus();
        }
    }
    // Columns are resized to fit each new result.
    grid_->resizeColumnsToContents();
}
