#include "framework/errors.h"

#include "data/dataset.h"
#include "fb/fb.h"

#include <QMessageBox>

namespace framework {

QString errorText(const std::exception& e)
{
    if (auto* fe = dynamic_cast<const fb::Error*>(&e))
        return fe->message();
    if (auto* de = dynamic_cast<const data::Error*>(&e))
        return de->message();
    return QString::fromLocal8Bit(e.what());
}

void showError(QWidget* parent, const std::exception& e)
{
    showError(parent, errorText(e));
}

void showError(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, QStringLiteral("Ошибка"), text);
}

void showWarning(QWidget* parent, const QString& text)
{
    QMessageBox::warning(parent, QStringLiteral("Внимание!"), text);
}

} // namespace framework
