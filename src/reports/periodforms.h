// The period report forms 26 … 72: their statements and templates, and the
// filling of a template with the rows of a report procedure.
#pragma once

#include "fb/fb.h"

#include <QDate>
#include <QString>

#include <stdexcept>

namespace reports {

// A report that could not be produced; the message is for the user.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

struct PeriodForm {
    int kind;            // 1..8, as the main window passes it
    int number;          // 26, 27, 28, 68, 69, 70, 71, 72
    const char* statementName; // Forma26 …
    int columnCount;     // table columns of the template, running number included
    int nameColumn;      // result column (0-based) holding "Итого" in the total row

    QString name() const { return QStringLiteral("Форма %1").arg(number); }
    QString templateFile() const { return QStringLiteral("form%1_.xlsx").arg(number); }
    QString statement() const
    {
        return QStringLiteral("select * from rep_form_%1 (:vdate_start,:vdate_end,:vraion)").arg(number);
    }
};

// Kinds 1..8; nullptr otherwise.
const PeriodForm* periodFormByKind(int kind);
// Form numbers 26 … 72; nullptr otherwise.
const PeriodForm* periodFormByNumber(int number);

// The program's template folder: "tpl" beside the executable or in the
// installation's share folder (assets::folder).
QString templateFolder();

// "с 01.01.2024 по 31.12.2024г."
QString periodText(const QDate& from, const QDate& to);

// Fills the form's template from its procedure and saves it at outPath.
// Returns the number of report rows; with none no file is written. A
// template that is missing or lacks PERIOD or FIELD_2 is refused before the
// procedure runs. Throws ReportError and fb::Error; outPath is untouched then.
int producePeriodForm(fb::Attachment& att, fb::Transaction& tr, const PeriodForm& form, const QDate& from,
                      const QDate& to, const QString& raion, const QString& templateDir, const QString& outPath);

// "За указанный период данные отсутствуют!"
QString noDataMessage();

} // namespace reports
