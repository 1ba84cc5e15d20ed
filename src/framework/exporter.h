// Writing a grid's list to a file: every row, in the grid's column layout,
// as a spreadsheet workbook (.xlsx), a web page (.html, UTF-8) or delimited
// text (.txt, UTF-8). The file is written beside the target under another
// name and renamed at the end, so a failed export never leaves half a file.
#pragma once

#include "fb/error.h"

#include <QString>

namespace data {
class DatasetModel;
}

// A list that could not be written (the file, the disk).
class ExportError : public geolira::Error {
public:
    explicit ExportError(const QString& message) : geolira::Error(message) {}
};

class ListExporter {
public:
    enum class Format { Xlsx, Html, Text };

    explicit ListExporter(const data::DatasetModel& model, QString title = {})
        : model_(model), title_(std::move(title)) {}

    // Throws ExportError; the target is untouched then.
    void write(const QString& path, Format format, const QString& separator = QStringLiteral(";")) const;

    // The path with the format's extension appended when it has none.
    static QString withExtension(const QString& path, Format format);
    // Where and how to write what the user typed: a known extension (.xlsx,
    // .html/.htm, .txt/.csv, any case) decides the format; any other name
    // gets the chosen format's extension (".xls" becomes ".xlsx").
    struct Target {
        QString path;
        Format format;
    };
    static Target target(const QString& typed, Format chosen);
    static QString extension(Format format);
    // The save dialog's filter and the format of each of its entries.
    static QString fileFilter();
    static Format formatOfFilter(const QString& selectedFilter);

private:
    void writeXlsx(const QString& path) const;
    QByteArray html() const;
    QByteArray text(const QString& separator) const;

    const data::DatasetModel& model_;
    QString title_;
};
