// The period report forms, one row each: what the main window's report menu,
// geolira-report, the template generator (geolira-maketpl) and the filler
// know of a form. A new form is a row here, its procedure REP_FORM_<number>
// in database/70_reports.sql returning the columns below in order, and its
// template written from the same row.
//
// Plain C++: the template generator is built without Qt.
#pragma once

#include <vector>

namespace reports {

// How a column's figures are written: text, whole number, hectares with four
// decimals, a number with one decimal.
enum class FigureKind { Text, Count, Hectares, Decimal1 };

struct FormColumn {
    const char* heading;
    FigureKind kind;
    bool summed = true; // the template's control row sums this column
    double width = 0;   // characters; 0: by kind (names 30, numbers 13)
};

struct FormRow {
    int number;        // 26 … 72: the form's name, procedure and template
    const char* title; // the template's heading
    int nameColumn;    // result column (0-based) holding "Итого" in the total row
    bool menuGroup;    // the report menu starts a group with this form
    std::vector<FormColumn> columns; // the procedure's columns, after the template's running number

    // Table columns of the template, running number included.
    int columnCount() const { return int(columns.size()) + 1; }
};

// In menu order.
const std::vector<FormRow>& formTable();

} // namespace reports
