// The program's display of an error that an action raised: the server's or
// the data layer's message in a box with the caption "Ошибка".
#pragma once

#include <QString>

#include <exception>

class QWidget;

namespace framework {

QString errorText(const std::exception& e);
void showError(QWidget* parent, const std::exception& e);
void showError(QWidget* parent, const QString& text);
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
