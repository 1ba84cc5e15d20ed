#include "framework/errors.h"

#include <QMessageBox>

namespace framework {

QString errorText(const std::exception& e, const data::ErrorContext& context)
{
    return data::errorText(e, context);
}

void showError(QWidget* parent, const std::exception& e, const data::ErrorContext& context)
{
    showError(parent, data::errorText(e, context), data::errorDetails(e, context));
}

void showError(QWidget* parent, const QString& text, const QString& details)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка"), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorMessage"));
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.exec();
}

void showWarning(QWidget* parent, const QString& text)
{
    QMessageBox::warning(parent, QStringLiteral("Внимание!"), text);
}

} // namespace framework
