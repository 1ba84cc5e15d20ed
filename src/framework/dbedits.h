// Editors bound to a field of a dataset: the edit dialog reads the field
// into the editor when it is shown and writes it back when OK is pressed.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

class QToolButton;

namespace data {
class Dataset;
}

class DataAware {
public:
    virtual ~DataAware() = default;
    void bind(data::Dataset* ds, const QString& field) { ds_ = ds; field_ = field; }
    const QString& fieldName() const { return field_; }
    virtual QWidget* editor() = 0;
    virtual void readField() = 0;
    // Writes the editor's value into the row; false with a message when the
    // value cannot be taken (incomplete mask, not a date, not a number).
    virtual bool writeField(QString* error) = 0;

protected:
    data::Dataset* ds_ = nullptr;
    QString field_;
};

// Free text, at most maxLength characters.
class DbEdit : public QLineEdit, public DataAware {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    QWidget* editor() override { return this; }
    void readField() override;
    bool writeField(QString* error) override;
};

// A masked text. Masks are written as the cadastre's forms give them:
// '0' a digit that must be typed, '9' a digit that may be left out, '!' the
// leading-blank flag (ignored); anything else stands for itself and is stored
// with the value ("!000", "0009", "00-000-000-0009").
class DbMaskEdit : public QLineEdit, public DataAware {
    Q_OBJECT
public:
    explicit DbMaskEdit(const QString& mask, QWidget* parent = nullptr);
    static QString toInputMask(const QString& cadastreMask);
    QWidget* editor() override { return this; }
    void readField() override;
    bool writeField(QString* error) override;
    // The typed text fills the mask (or nothing has been typed).
    bool isComplete() const;

private:
    QString mask_;
};

// A date typed as dd.mm.yyyy; empty: null.
class DbDateEdit : public QLineEdit, public DataAware {
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget* parent = nullptr);
    QWidget* editor() override { return this; }
    void readField() override;
    bool writeField(QString* error) override;
};

// A whole number; empty: null.
class DbIntEdit : public QLineEdit, public DataAware {
    Q_OBJECT
public:
    explicit DbIntEdit(QWidget* parent = nullptr);
    QWidget* editor() override { return this; }
    void readField() override;
    bool writeField(QString* error) override;
};

// A check box that stores 1 or 0.
class DbCheckBox : public QCheckBox, public DataAware {
    Q_OBJECT
public:
    explicit DbCheckBox(const QString& text, QWidget* parent = nullptr) : QCheckBox(text, parent) {}
    QWidget* editor() override { return this; }
    void readField() override;
    bool writeField(QString* error) override;
};

// A drop-down list of another dataset's rows; stores the chosen row's key.
class DbLookupCombo : public QComboBox, public DataAware {
    Q_OBJECT
public:
    DbLookupCombo(data::Dataset* list, const QString& keyField, const QString& textField,
                  QWidget* parent = nullptr);
    QWidget* editor() override { return this; }
    void readField() override;
    bool writeField(QString* error) override;
    void reload();
    // The drop-down becomes a grid of these fields of the list, whole rows
    // chosen; the box still shows the text field, which must be one of them.
    void showAsGrid(const QList<QPair<QString, int>>& fieldsAndWidths, QSize popup);

private:
    data::Dataset* list_;
    QString keyField_, textField_;
    QList<QPair<QString, int>> grid_;
};

// A read-only text with a lookup button: the text of a referenced row.
class ButtonEdit : public QWidget {
    Q_OBJECT
public:
    explicit ButtonEdit(QWidget* parent = nullptr);
    QLineEdit* lineEdit() const { return edit_; }
    QToolButton* button() const { return button_; }
    QString text() const;
    void setText(const QString& text);
    void click(); // the same as pressing the button

signals:
    void buttonClicked();

private:
    QLineEdit* edit_;
    QToolButton* button_;
};

// A caption above the rows of the box's drop-down list (set after its view).
void setPopupCaption(QComboBox* box, const QString& text);
