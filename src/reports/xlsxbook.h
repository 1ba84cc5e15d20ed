// A small engine for filling spreadsheet templates (.xlsx, Office Open XML)
// without a spreadsheet program: open a workbook, look up its defined names,
// write numbers and texts into cells, insert rows the way a spreadsheet's
// "insert row" does, and save a copy. Styles, shared strings, drawings and
// every part the engine does not touch are kept byte for byte.
//
// Row insertion moves cells, row attributes, merged ranges, conditional
// formats, defined names and formula references on every sheet. A range that
// spans the inserted row grows; a range (written with a colon) that ends on
// the row just above it grows as well when expandAdjacent is on, so a total
// SUM(E12:E12) under the first data row covers every row written below it.
// The saved workbook asks to be recalculated on load, and formula results
// cached in the template are dropped.
#pragma once

#include "fb/error.h"
#include "reports/xlsxshift.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace xlsx {

class Error : public geolira::Error {
public:
    using geolira::Error::Error;
};

class Workbook {
public:
    Workbook();
    ~Workbook();
    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;

    // Throws Error naming the file when it is missing or not a workbook.
    static Workbook open(const QString& path);
    // Writes a complete file or nothing (the target stays untouched on failure).
    void save(const QString& path);

    QStringList sheetNames() const;
    int sheetIndex(const QString& name) const; // -1 when absent

    struct NameTarget {
        QString sheet;
        int row = 0;
        int col = 0; // top-left cell of the range the name refers to
    };
    // A workbook-level defined name that refers to a cell or range.
    std::optional<NameTarget> definedName(const QString& name) const;
    QString definedNameText(const QString& name) const; // as stored; empty when absent

    // Writing keeps the cell's style; a new cell takes its row's style.
    void setNumber(int sheet, int row, int col, qint64 value);
    // A decimal number given as text ("12.5000", "-3"); refused unless it is one.
    void setNumberText(int sheet, int row, int col, const QString& number);
    void setText(int sheet, int row, int col, const QString& text);
    void clearCell(int sheet, int row, int col);
    // The style (the s attribute) of a cell, as cellStyle() reads it.
    void setCellStyle(int sheet, int row, int col, int style);
    // A row height of its own, in points.
    void setRowHeight(int sheet, int row, double points);

    // Inserts one empty row at `row` on the sheet; everything from there down
    // moves one row down. The new row takes the formatting of the row above.
    void insertRow(int sheet, int row, bool expandAdjacent = true);

    // --- reading (checks and tests)
    // Number (double), text (QString) or null; a formula cell reads as null
    // once its cached value has been dropped.
    QVariant value(int sheet, int row, int col) const;
    QString formula(int sheet, int row, int col) const; // without "="; empty when none
    QStringList mergedRanges(int sheet) const;
    double rowHeight(int sheet, int row) const; // 0 when the row has no height of its own
    int cellStyle(int sheet, int row, int col) const; // the s attribute; 0 when none
    bool recalcOnLoad() const;
    // The width of a column in characters as the sheet states it; 0 when the
    // sheet gives none (the program's default width).
    double columnWidth(int sheet, int col) const;
    // The sheet's page setup as stored (pageSetup, pageSetUpPr, sheetPr).
    struct PageSetup {
        int paperSize = 0; // 9: A4; 0 when not stated (the program's default, often Letter)
        QString orientation;
        bool fitToPage = false;
        int fitToWidth = 1, fitToHeight = 1; // as the file states them; 1 when absent
    };
    PageSetup pageSetup(int sheet) const;
    bool sheetHidden(int sheet) const;
    // The number format code of a cell's style ("#,##0.0"; "General").
    QString numberFormat(int sheet, int row, int col) const;
    // A sheet-level defined name (print titles, print area): its text, empty when absent.
    QString sheetDefinedNameText(int sheet, const QString& name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace xlsx
