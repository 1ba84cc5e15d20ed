// RegisterDef: a register as one declaration. What differs from register to
// register (names, captions, statements, fields, columns, select fragments
// and the edit dialog's editors) is one value; the grid browser and the edit
// dialog build themselves from it (TfChildGrid(def), TfDialog::declare).
// Insert, update and delete follow from the table and its written columns;
// the refresh is stated, since it must bring back what the server fills.
// An update or delete names its row by the key and by the written columns as
// they were read: when another user has changed one of them (or deleted the
// row) since, it matches nothing and the dataset refuses with RowChanged,
// instead of writing the old values back over the other change. Columns this
// register does not write (the server-kept ones, UPD) are not compared: a
// change there is not overwritten, so it is no conflict.
#pragma once

#include "data/dataset.h"
#include "data/selectsql.h"
#include "framework/catalogue.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

// A field of the register's dataset.
struct FieldSpec {
    QString name;
    QString label;          // messages, column titles and dialog labels
    bool required = false;  // a post with the field empty is refused
};
inline constexpr bool Required = true;
inline constexpr bool Optional = false;

// A grid column; its title is the field's label unless given. A column
// with FooterSum is the one a footer under the grid sums.
struct ColumnSpec {
    QString field;
    int width = 100;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString title = {};
    bool footerSum = false;
};
inline constexpr bool FooterSum = true;

// What Enter does in an editor of the edit dialog.
enum class EnterKey {
    Default, // moves to the next editor; on the last one confirms
    Next,    // moves to the next editor
    Accept,  // confirms the dialog
    None,    // nothing of the dialog's own
};

// One editor of the edit dialog, bound to a field of the register's dataset.
// Made with the functions below (text, mask, date, integer, check, lookup,
// detail); the label is the field's label unless given.
struct EditorSpec {
    enum class Kind { Text, Mask, Date, Integer, Check, Lookup, Detail };
    Kind kind = Kind::Text;
    QString field;
    QString objectName;
    QString hint;
    QString label = {};
    QString mask = {};              // Mask: "!000", "00-000-000-0009"
    int maxLength = 0;              // Text: 0 for no limit
    RegisterId reg = {};                 // Lookup: the picker; Detail: the detail list
    QString table = {};             // Lookup: ValueById(table, textColumn, field)
    QString textColumn = {};
    EnterKey enter = EnterKey::Default;
    bool lookupOnF3 = true;         // Lookup and Detail: F3 presses the button
};

namespace editors {
// Free text, at most maxLength characters (0: no limit).
inline EditorSpec text(QString field, QString objectName, QString hint, int maxLength = 0)
{
    EditorSpec e{.kind = EditorSpec::Kind::Text, .field = field, .objectName = objectName, .hint = hint};
    e.maxLength = maxLength;
    return e;
}
inline EditorSpec mask(QString field, QString mask, QString objectName, QString hint)
{
    EditorSpec e{.kind = EditorSpec::Kind::Mask, .field = field, .objectName = objectName, .hint = hint};
    e.mask = mask;
    return e;
}
inline EditorSpec date(QString field, QString objectName, QString hint)
{
    return {.kind = EditorSpec::Kind::Date, .field = field, .objectName = objectName, .hint = hint};
}
inline EditorSpec integer(QString field, QString objectName, QString hint)
{
    return {.kind = EditorSpec::Kind::Integer, .field = field, .objectName = objectName, .hint = hint};
}
// A check box storing 1 or 0; the label is the box's own text.
inline EditorSpec check(QString field, QString objectName, QString hint)
{
    return {.kind = EditorSpec::Kind::Check, .field = field, .objectName = objectName, .hint = hint};
}
// A reference: a read-only button edit showing ValueById(table, textColumn,
// field); its button (and F3) opens register `reg` as a picker (GetValueFromSP).
inline EditorSpec lookup(QString field, RegisterId reg, QString table, QString textColumn, QString objectName, QString hint)
{
    EditorSpec e{.kind = EditorSpec::Kind::Lookup, .field = field, .objectName = objectName, .hint = hint};
    e.reg = reg;
    e.table = table;
    e.textColumn = textColumn;
    return e;
}
// A summary of the edited row's detail rows: a read-only button edit whose
// button (and F3) opens register `reg` as the detail list of the row
// (GetValueByMaster); on show it holds that register's summary text.
inline EditorSpec detail(RegisterId reg, QString label, QString objectName, QString hint)
{
    EditorSpec e{.kind = EditorSpec::Kind::Detail, .objectName = objectName, .hint = hint};
    e.label = label;
    e.reg = reg;
    return e;
}
} // namespace editors

// The edit dialog of a register.
struct DialogSpec {
    QString objectName;          // "fEdit..."
    QString header;              // the title panel
    QSize size;
    std::vector<EditorSpec> editors; // top to bottom
    QString help = {};           // empty: the register's help topic
};

// The one-value text search (TfFindText): the dialog's header and the column
// matched anywhere, ignoring case.
struct TextSearchSpec {
    QString header;
    QString column;
};

// The rows a register opens on (OpenDefault), and what OpenById lists.
enum class Opening {
    Everything, // every row; a row asked for by its key is found among them
    OneByKey,   // every row; a row asked for by its key is listed alone
    Recent,     // the rows entered last (the last 12 keys of its generator);
                // a row asked for by its key is listed alone
};

struct RegisterDef {
    RegisterId number;           // its part's number (land/registers.h and the like)
    QString objectName;          // "f..."
    QString caption;             // the window's caption
    QString title = {};          // the title band
    QString help = {};           // help topic; empty: the common one
    QSize size = {};             // empty: the frame's choice
    QString hint = {};           // the grid's hint

    QString table = {};          // empty: a bare browser with no statements
    QString generator = {};      // the key ID is drawn from it on post; empty: GEN_<table>_ID
    QString select = {};
    QStringList writes = {};     // columns the insert and update write
    QString refresh = {};        // one row by :ID, after every post
    std::vector<FieldSpec> fields = {};   // ID ("Код", required) comes first by itself
    std::vector<ColumnSpec> columns = {};

    Opening opens = Opening::Everything;
    QString order = {};          // " order by ..."; empty: by the table's key
    QString detail = {};         // the head OpenFiltered puts before its condition
    bool hideSearch = false;     // the register has no search: its action is hidden
    bool inertSearch = false;    // the register has no search: its action is shown, disabled
    TextSearchSpec textSearch = {}; // the one-value text search, when header is given

    DialogSpec dialog = {};      // empty objectName: no edit dialog

    // What follows from the table unless stated.
    QString keyGenerator() const;   // generator, else GEN_<TABLE>_ID
    QString orderClause() const;    // order, else " order by <table>.id"
    // The select with its fragments: the conditions of Opening over the
    // table's key, the order clause and the detail head.
    data::SelectFragments selectFragments() const;

    // The derived statements.
    QString insertSql() const;
    QString updateSql() const;
    QString deleteSql() const;
    // " and C is not distinct from :OLD_C" for every column.
    static QString unchangedCondition(const QStringList& columns);
    data::DatasetSql statements() const;
    // A field's label; empty when not declared.
    QString label(const QString& field) const;
};
