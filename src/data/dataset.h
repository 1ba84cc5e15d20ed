// An updatable dataset: one register's rows fetched by its select, a cursor
// over them, and the insert, update, delete and refresh statements that write
// a row back. Statements are fixed texts with named parameters: a parameter
// ":NAME" takes the field NAME of the row being written, ":OLD_NAME" the
// value the field had before the edit; any other parameter (":MasterID") is
// set with setParam() or follows a field of a master dataset.
//
// Rows are kept column by column as typed values with null flags: integers,
// dates and times as 64-bit numbers, floating values as doubles and texts as
// QString. Moving the cursor never touches the server.
#pragma once

#include "fb/fb.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace data {

// A refusal of the dataset itself (required field, wrong state, unknown
// field): nothing reached the server. Server failures arrive as
// fb::ServerError.
class Error : public geolira::Error {
public:
    explicit Error(const QString& message) : geolira::Error(message) {}
};

// The row being written was changed or deleted by someone else since it was
// read: the update or delete matched nothing. Nothing was written.
class RowChanged : public Error {
public:
    RowChanged()
        : Error(QStringLiteral("Запись изменил или удалил другой пользователь, пока она была открыта у Вас"))
    {
    }
};

class Dataset;

// What a field is: a column of the select, a text looked up in another
// dataset by key, or a value calculated from the row.
struct FieldDef {
    enum class Kind { Data, Lookup, Calculated };

    QString name;                 // upper case, as the select names the column
    QString label;                // display label (messages, grid titles); empty: the name
    fb::Type type = fb::Type::Unknown; // Data: taken from the select when Unknown
    int size = 0;                 // characters of a text field; 0: from the select
    bool required = false;        // a post with this field empty is refused
    bool readOnly = false;        // never sent by the data editors
    Kind kind = Kind::Data;

    // Lookup: the value of resultField in lookupDataset on the row whose
    // lookupKeyField equals this row's keyField.
    Dataset* lookupDataset = nullptr;
    QString keyField;
    QString lookupKeyField;
    QString resultField;

    // Calculated: computed from the row (index into the dataset's rows).
    std::function<QVariant(const Dataset&, int row)> calculate;

    QString displayLabel() const { return label.isEmpty() ? name : label; }

    static FieldDef data(QString name, QString label, bool required = false)
    {
        FieldDef f;
        f.name = std::move(name);
        f.label = std::move(label);
        f.required = required;
        return f;
    }
    static FieldDef lookup(QString name, QString label, Dataset* source, QString keyField,
                           QString lookupKeyField, QString resultField)
    {
        FieldDef f;
        f.name = std::move(name);
        f.label = std::move(label);
        f.kind = Kind::Lookup;
        f.type = fb::Type::Varchar;
        f.lookupDataset = source;
        f.keyField = std::move(keyField);
        f.lookupKeyField = std::move(lookupKeyField);
        f.resultField = std::move(resultField);
        f.readOnly = true;
        return f;
    }
    static FieldDef calculated(QString name, QString label, fb::Type type,
                               std::function<QVariant(const Dataset&, int)> fn)
    {
        FieldDef f;
        f.name = std::move(name);
        f.label = std::move(label);
        f.kind = Kind::Calculated;
        f.type = type;
        f.calculate = std::move(fn);
        f.readOnly = true;
        return f;
    }
};

// The statements of one updatable dataset.
struct DatasetSql {
    QString select;
    QString insert;
    QString update;
    QString remove;  // delete
    QString refresh; // one row by :ID
};

enum class KeyDraw {
    None,     // the key is the server's business; the insert carries no key
    OnPost,   // drawn when the new row is posted
    OnCreate  // drawn when the new row is created, before the dialog opens
};

class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Insert, Edit };

    explicit Dataset(QObject* parent = nullptr);
    ~Dataset() override;

    // --- declaration
    void setDatabase(fb::Attachment* att, fb::Transaction* tr);
    fb::Attachment* attachment() const { return att_; }
    fb::Transaction* transaction() const { return tr_; }
    void setSql(const DatasetSql& sql);
    const DatasetSql& sql() const { return sql_; }
    // The select text alone (select assembly). Closes nothing: takes effect
    // on the next open.
    void setSelectSql(const QString& text);
    const QString& selectSql() const { return sql_.select; }
    void setKey(const QString& keyField, const QString& generator, KeyDraw draw);
    const QString& keyField() const { return keyField_; }
    const QString& generator() const { return generator_; }
    KeyDraw keyDraw() const { return keyDraw_; }
    // Field declarations; select columns without one get a plain field.
    void addField(const FieldDef& def);
    void setReadOnly(bool ro) { readOnly_ = ro; }
    bool isReadOnly() const { return readOnly_; }

    // A parameter of the select other than the master's.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const { return params_.value(name.toUpper()); }
    // Master-detail: the select parameter `param` follows `masterField` of
    // the master's current row; the detail re-reads when the master moves,
    // opens or closes.
    void setMaster(Dataset* master, const QString& masterField, const QString& param);
    Dataset* master() const { return master_; }

    // Hooks.
    std::function<void(Dataset&)> onNewRecord; // after insert() filled the defaults
    std::function<void(Dataset&)> beforePost;  // may throw to refuse
    std::function<void(Dataset&)> afterScroll; // after every cursor move and open

    // --- open / close
    void open();    // prepares (once per text), binds, fetches every row
    void close();   // drops the rows; keeps prepared statements
    void reopen() { close(); open(); }
    // Drops the prepared statements as well (the connection is closing).
    void release();
    // Opens on rows another statement has read, as if the select had
    // returned them: each row holds the select's columns in its order (the
    // select is prepared for their types, not run). The caller sets the
    // parameters the rows answer, master's included.
    void openRows(const std::vector<QVariantList>& rows);
    bool isActive() const { return state_ != State::Inactive; }
    State state() const { return state_; }

    // --- fields
    int fieldCount() const { return int(fields_.size()); }
    const FieldDef& field(int index) const { return fields_[size_t(index)].def; }
    int fieldIndex(const QString& name) const; // -1 when absent
    int requireField(const QString& name) const; // throws Error

    // --- rows and cursor
    int rowCount() const { return rows_; }
    bool isEmpty() const { return rows_ == 0; }
    int recNo() const { return cursor_; } // -1 when empty
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    // Moves to the first row whose fields equal the values (texts compared
    // exactly, numbers by value). False, and the cursor stays, when none.
    bool locate(const QStringList& fields, const QVariantList& values);
    bool locate(const QString& field, const QVariant& value)
    {
        return locate(QStringList{field}, QVariantList{value});
    }
    // Row index by key value (hash built on demand); -1 when absent.
    int findKey(qint64 key) const;

    // Values of a stored row.
    bool isNull(int row, int field) const;
    QVariant value(int row, int field) const;
    qint64 intValue(int row, int field) const; // integer fields; null: 0
    double doubleValue(int row, int field) const;
    QString displayText(int row, int field) const;

    // Values of the current row (the edit buffer while inserting or editing).
    QVariant fieldValue(const QString& name) const;
    QVariant fieldValue(int field) const;
    QVariant oldValue(const QString& name) const; // before the edit
    int fieldInt(const QString& name) const { return fieldValue(name).toInt(); }
    QString fieldText(const QString& name) const { return fieldValue(name).toString(); }
    // Only while inserting or editing.
    void setFieldValue(const QString& name, const QVariant& value);

    // --- editing
    void insert();  // a new row (added at the end when posted)
    void edit();    // the current row
    void post();    // insert or update, then refresh, in the edit transaction
    void cancel();  // discards the buffer
    void remove();  // deletes the current row (delete statement)

    // After a RowChanged refusal of post(): the row being edited is read
    // again as the server keeps it. The values read become the old values,
    // and the buffer takes them too, except in the fields the user changed,
    // which keep what was typed, so that a new post() applies the user's
    // change on top of the other one. `theirs` receives the fields the other
    // user changed. Returns false, leaving everything as it was, when the
    // row is no longer in the database.
    bool rebaseEdit(QStringList* theirs = nullptr);
    // Re-reads the current row as the server keeps it (browse state); a row
    // that is no longer in the database leaves the list. False then.
    bool refreshCurrent();

signals:
    void aboutToReset();
    void reset();                 // opened or closed
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void scrolled(int row);       // cursor moved (also after open)
    void stateChanged(Dataset::State state);
    void bufferChanged(int field);

private:
    enum class Store : quint8 { Int, Real, Text };
    struct Column {
        FieldDef def;
        Store store = Store::Text;
        int selectIndex = -1;  // column of the select; -1 lookup/calculated
        int scale = 0;         // decimal places of a fixed-point column
        std::vector<qint64> ints;
        std::vector<double> reals;
        std::vector<QString> texts;
        std::vector<bool> nulls;
    };

    void prepareSelect();
    void bindSelectParams();
    void buildFields(const fb::Statement& st);
    void appendFromStatement(const fb::Statement& st, const std::vector<int>& map);
    void storeCell(Column& c, size_t row, const fb::Statement& st, int col);
    void setCell(Column& c, size_t row, const QVariant& v);
    QVariant cell(const Column& c, size_t row) const;
    QVariant lookupValue(const Column& c, int row) const;
    void loadBuffer(int row);
    void bindWrite(fb::Statement& st);
    // The phases of post().
    void checkRequired(bool inserting) const;
    void writeInserted();
    void writeUpdated();
    QVariantList refreshedBuffer();
    void storePosted(bool inserting, const QVariantList& refreshed);
    // The refresh statement run with the parameters taken from `source`;
    // `source` overlaid with the columns it read, or false when no row.
    bool readServerRow(const QVariantList& source, QVariantList& out);
    void dropRow(int row); // the stored row leaves the list
    void setState(State s);
    void setCursor(int row);
    void requireBrowse() const;
    fb::Statement& statement(std::unique_ptr<fb::Statement>& slot, const QString& text);
    void requireConnection() const;
    void masterMoved();
    void invalidateKeyIndex() { keyIndexValid_ = false; }

    fb::Attachment* att_ = nullptr;
    fb::Transaction* tr_ = nullptr;
    DatasetSql sql_;
    QString keyField_ = QStringLiteral("ID");
    QString generator_;
    KeyDraw keyDraw_ = KeyDraw::None;
    bool readOnly_ = false;

    std::vector<FieldDef> declared_;
    std::vector<Column> fields_;
    QHash<QString, int> fieldByName_;
    QHash<QString, QVariant> params_;

    Dataset* master_ = nullptr;
    QString masterField_, masterParam_;

    std::unique_ptr<fb::Statement> selectSt_, insertSt_, updateSt_, deleteSt_, refreshSt_, genSt_;
    QString insertText_; // the insert as sent (with a returning clause when the server keys the row)
    bool insertReturnsKey_ = false;

    int rows_ = 0;
    int cursor_ = -1;
    bool bof_ = true, eof_ = true;
    State state_ = State::Inactive;

    QVariantList buffer_, old_;
    int editRow_ = -1;

    mutable QHash<qint64, int> keyIndex_;
    mutable bool keyIndexValid_ = false;
};

} // namespace data
