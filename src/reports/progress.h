// TfProgress: the progress window of a report run with its Cancel button.
#pragma once

#include <QDialog>

class QProgressBar;
class QPushButton;

class TfProgress : public QDialog {
    Q_OBJECT
public:
    // formName goes into the label: "Формирование отчета \"Форма 22\"".
    explicit TfProgress(QWidget* parent = nullptr, const QString& formName = QStringLiteral("Форма 22"));

    void setMaximum(int maximum);
    void setValue(int value);
    int value() const;
    // True until Cancel has been pressed (or the window closed).
    bool continueFlag() const { return continue_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QProgressBar* bar_;
    QPushButton* btCancel_;
    bool continue_ = true;
};
