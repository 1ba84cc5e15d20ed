/*
 * A masked date field for the search dialogs, and the check they run before accepting. A blank
 * field passes, and anything typed must be a real day.
 */
#include "subjects/searchdate.h"

#include "framework/errors.h"

#include <QDate>

SearchDateEdit::SearchDateEdit(QWidget* parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99.99.9999"));
}

bool SearchDateEdit::isBlank() const
{
    QString t = text();
    // The mask leaves its dots in an empty field, so they are removed before the blank test.
    t.remove(QLatin1Char('.'));
    return t.trimmed().isEmpty();
}

bool SearchDateEdit::sqlDate(QString* out) const
{
    if (isBlank()) {
        if (out)
            out->clear();
        return true;
    }
    // A fully typed but impossible day, such as day 31 of month 02, gives an invalid QDate here.
    const QDate d = QDate::fromString(text(), QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        return false;
    if (out)
        *out = d.toString(QStringLiteral("dd.MM.yyyy"));
    return true;
}

namespace subjects {

bool checkSearchDate(QWidget* dialog, SearchDateEdit* edit)
{
    if (edit->sqlDate(nullptr))
        return true;
    framework::showError(dialog, QStringLiteral("«%1» — неверная дата").arg(edit->text()));
    edit->setFocus();
    return false;
}

} // namespace subjects
