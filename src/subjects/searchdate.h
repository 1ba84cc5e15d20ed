// The date field of the search dialogs: typed as dd.mm.yyyy; a date that
// does not exist is refused in the dialog and never reaches the statement.
#pragma once

#include <QLineEdit>

class SearchDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchDateEdit(QWidget* parent = nullptr);
    // Nothing typed (the mask only).
    bool isBlank() const;
    // The date as the server reads it whatever the user's locale
    // (dd.mm.yyyy); empty when blank. False when something is typed that is
    // not a valid date.
    bool sqlDate(QString* text) const;
};

namespace subjects {
// Asks SearchDateEdit fields of a search dialog for their dates; shows
// "... — неверная дата" and focuses the field when one is wrong.
bool checkSearchDate(QWidget* dialog, SearchDateEdit* edit);
}
