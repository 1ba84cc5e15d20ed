// The period report forms 26 … 72: their statements and templates, and the
// filling of a template with the rows of a report procedure.
#pragma once

#include "fb/fb.h"
#include "reports/forms.h"

#include <QDate>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace reports {

// A report that could not be produced; the message is for the user.
class ReportError : public geolira::Error {
public:
    using geolira::Error::Error;
};

// A period form as the program runs it: a row of formTable() with the names
// derived from its number.
struct PeriodForm {
    int kind;        // 1.., the form's place in formTable() (the report menu's order)
    int number;      // 26, 27, 28, 68, 69, 70, 71, 72
    int columnCount; // table columns of the template, running number included
    int nameColumn;  // result column (0-based) holding "Итого" in the total row
    const FormRow* row;

    QString name() const { return QStringLiteral("Форма %1").arg(number); }
    QString actionName() const { return QStringLiteral("Form%1").arg(number); } // the menu action's objectName
    QString templateFile() const { return QStringLiteral("form%1_.xlsx").arg(number); }
    QString statement() const
    {
        return QStringLiteral("select * from rep_form_%1 (:vdate_start,:vdate_end,:vraion)").arg(number);
    }
};

// Every period form, in formTable() order.
const std::vector<PeriodForm>& periodForms();
// Kinds 1..8; nullptr otherwise.
const PeriodForm* periodFormByKind(int kind);
// Form numbers 26 … 72; nullptr otherwise.
const PeriodForm* periodFormByNumber(int number);
// "26, 27, 28, 68, 69, 70, 71, 72"
QString periodFormNumbers();

// A report period, both days included. Its dates are written and read as
// dd.MM.yyyy wherever a user sees or types them.
struct Period {
    QDate from, to;

    // From the 1st of January of today's year to today.
    static Period standard(const QDate& today = QDate::currentDate());
    static QString dateText(const QDate& date);
    static QDate parseDate(const QString& text); // invalid when it is not a date

    enum class Fault { None, NoStart, NoEnd, Reversed };
    Fault fault() const;
    // The user's words for a fault: "Укажите дату начала периода." …; empty for None.
    static QString faultText(Fault fault);

    // "с 01.01.2024 по 31.12.2024г."
    QString text() const;
    // "с 01.01.2024 по 31.12.2024": the period in a report's file name.
    QString fileText() const;
};

// The program's template folder: "tpl" beside the executable or in the
// installation's share folder (assets::folder).
QString templateFolder();

// Period{from, to}.text()
QString periodText(const QDate& from, const QDate& to);

// The district numbers text is usable when it is blank (all districts) or
// holds at least one number; a text without any digit ("Район") is a typo
// that would otherwise widen the report to every district.
bool districtsTextUsable(const QString& raion);
// "В списке районов нет ни одного номера района: ..."
QString districtsTextMessage(const QString& raion);

// Fills the form's template from its procedure and saves it at outPath.
// Returns the number of report rows; with none no file is written. A
// template that is missing or lacks PERIOD or FIELD_2 is refused before the
// procedure runs, and so is a district text without a number. Throws
// ReportError and fb::Error; outPath is untouched then. keepGoing, when
// given, is asked between rows; false ends the run with ReportCancelled.
int producePeriodForm(fb::Attachment& att, fb::Transaction& tr, const PeriodForm& form, const QDate& from,
                      const QDate& to, const QString& raion, const QString& templateDir, const QString& outPath,
                      const std::function<bool()>& keepGoing = {});

// A run stopped by the user.
class ReportCancelled : public ReportError {
public:
    ReportCancelled() : ReportError(QStringLiteral("Отчет отменен")) {}
};

// Row height in points for texts wrapped in columns of the given widths
// (characters); 0 when every text fits on one line (the sheet's default).
double wrappedRowHeight(const std::vector<std::pair<QString, double>>& textsAndWidths);

// "За указанный период данные отсутствуют!"
QString noDataMessage();

} // namespace reports
