// The program's display of an error that an action raised: the message in a
// box with the caption "Ошибка". A server refusal is put into the user's
// words (data/servererrors.h); the server's own text is then in the box's
// details.
#pragma once

#include "data/servererrors.h"

#include <QString>

#include <exception>

class QWidget;

namespace framework {

QString errorText(const std::exception& e, const data::ErrorContext& context = {});
void showError(QWidget* parent, const std::exception& e, const data::ErrorContext& context = {});
// The "Ошибка" box: details shown behind its "Показать подробности..."
// button (empty: none); objectName tells the boxes of different paths apart
// (a report's failure is "ReportError"); a caption other than "Ошибка" names
// the kind of failure ("Ошибка файловой системы").
void showError(QWidget* parent, const QString& text, const QString& details = {},
               const QString& objectName = QStringLiteral("ErrorMessage"), const QString& caption = {});
// "Внимание!" with a warning icon and OK.
void showWarning(QWidget* parent, const QString& text);

// Runs fn; an exception is shown by showError. False when one was raised.
template <class Fn>
bool guarded(QWidget* parent, Fn&& fn)
{
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        showError(parent, e);
        return false;
    }
}

} // namespace framework
