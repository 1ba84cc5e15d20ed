// The database in the user's words: what each table and key of the schema
// (database/10_tables.sql) is called, for messages about server refusals.
// A table or constraint added to the schema gets its line here; a test
// checks that every key of a new database has one.
#pragma once

#include <QString>

namespace data::terms {

struct Table {
    const char* table;
    const char* one;  // a row, capitalised: "Район"
    const char* many; // its rows, as in "на нее ссылаются ...": "кадастровые районы"
};

// A unique key (primary keys need no line: "<one> с кодом <key> уже есть").
// {FIELD} in the text stands for that field's value in the refused row.
struct Unique {
    const char* constraint;
    const char* text;
};

// A foreign key: the label of the field that holds the reference.
struct ForeignKey {
    const char* constraint;
    const char* label;
};

// A column's label, where a message names a column outside any register's
// dataset (a register's own field labels come first).
struct Column {
    const char* table;
    const char* column;
    const char* label;
};

const Table* table(const QString& name);
const Unique* unique(const QString& constraint);
const ForeignKey* foreignKey(const QString& constraint);
const Column* column(const QString& table, const QString& column);

// The whole lists (tests check them against the schema).
int tableCount();
const Table& tableAt(int i);

} // namespace data::terms
