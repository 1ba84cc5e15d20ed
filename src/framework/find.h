// Search dialogs: TfFind is the base of every register's search dialog,
// TfFindText the one-value text search. A dialog is created once by its
// register, so the previous values are still there the next time.
#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QVBoxLayout;

class TfFind : public QDialog {
    Q_OBJECT
public:
    explicit TfFind(QWidget* parent = nullptr);
    void setHeader(const QString& text);
    QString header() const;
    QString helpTopic() const { return QStringLiteral("Search.htm"); }

    QAction* faFind;
    QAction* faCancel;
    QAction* faHelp;

protected:
    QLabel* valueLabel() const { return label_; }
    QVBoxLayout* fieldsLayout() const { return fields_; }

private:
    QLabel* header_;
    QLabel* label_;
    QVBoxLayout* fields_;
};

class TfFindText : public TfFind {
    Q_OBJECT
public:
    explicit TfFindText(QWidget* parent = nullptr);
    // Shows the dialog with the header; the previous value is selected. True
    // on "Поиск" with the text as typed; false on "Отмена".
    bool AskText(const QString& header, QString& text);
    QLineEdit* edText;

protected:
    void showEvent(QShowEvent* event) override;
};
