// TfQueryParams: the period and the district numbers of a period report.
#pragma once

#include <QDate>
#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;

class TfQueryParams : public QDialog {
    Q_OBJECT
public:
    explicit TfQueryParams(const QString& formName, QWidget* parent = nullptr);

    QDate startDate() const;
    QDate endDate() const;
    QString districts() const; // as typed

    QAction* daOk;
    QAction* daCancel;
    QAction* daHelp;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void accept() override;

    QLabel* header_;
    QLineEdit* edStart_;
    QLineEdit* edEnd_;
    QLineEdit* edCadNum_;
};
