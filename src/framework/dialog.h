// TfDialog: the modal edit dialog of a register. It edits the register's
// current row in place (dsEditDlg is the register's DATASET) inside one unit
// of work on the edit transaction, held from opening to closing: OK posts
// (write) and commits retaining, Cancel (also Esc and the close
// box) discards the row and rolls back retaining; when something was changed,
// Cancel first asks "Сохранить изменения?" (Да saves, Нет discards, Отмена
// goes back to the dialog).
//
// Keys: Enter moves to the next enabled field and saves on the last enabled
// one; Ctrl+Enter saves from any field; Tab reaches OK and Cancel after the
// last field. A label is bold when its field is required; leaving a required
// field empty names it in the bottom band.
#pragma once

#include "framework/catalogue.h"
#include "framework/unitofwork.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QFormLayout;
class QLabel;
class DataAware;
class ButtonEdit;
struct RegisterDef;

namespace data {
class Dataset;
}

class TfDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfDialog(QWidget* parent = nullptr);

    void setHeader(const QString& text);
    QString header() const;
    QString helpTopic() const { return helpTopic_; }
    void setHelpTopic(const QString& topic) { helpTopic_ = topic; }

    void setDataSource(data::Dataset* ds) { dsEditDlg = ds; }
    data::Dataset* dsEditDlg = nullptr;

    virtual bool ShowNew();
    bool ShowEdit();
    bool isNewRecord() const;

    // Runs fn, a write of this dialog, in the dialog's unit of work. A
    // server refusal rolls the unit back; a refusal before the server saw the
    // write (the dataset's own checks, a character outside WIN1251) leaves it
    // as it is. Either is shown, the row stays in the dialog: false.
    bool write(const std::function<void()>& fn);
    // Commits what the dialog's unit holds so far; the dialog goes on.
    void commitSoFar();

    QAction* daOk;
    QAction* daCancel;
    QAction* daHelp;

    // Key rules of the controls.
    void FocusNextOnEnter(QWidget* control);
    void AcceptOnEnter(QWidget* control);
    void LookupOnF3(ButtonEdit* control);

    // A referenced record chosen in a register opened as a picker: writes
    // the chosen id into idField of the edited row and gives the text;
    // false when the picker was cancelled (the row unchanged).
    bool GetValueFromSP(RegisterId registerNumber, const QString& table, const QString& textColumn,
                        const QString& idField, QString& text);
    // The detail list of a register for one master row; its summary text.
    void GetValueByMaster(RegisterId registerNumber, int masterId, QString& text);

    // Builds the dialog declared in def.dialog (names, header, help, size,
    // editors with their key rules); the data source must be set first.
    void declare(const RegisterDef& def);

    // Declaring the controls: a label (bold for a required field) and an
    // editor bound to a field.
    template <class Editor>
    Editor* addEditor(const QString& label, Editor* editor, const QString& field,
                      const QString& objectName, const QString& hint)
    {
        editor->bind(dsEditDlg, field);
        addRow(label, editor, objectName, hint, field);
        editors_.push_back(editor);
        return editor;
    }
    // A lookup field (pattern of the edit dialogs): a read-only button edit
    // showing ValueById(table, textColumn, idField), its button (or F3)
    // opening register `registerNumber` as a picker.
    ButtonEdit* addLookup(const QString& label, const QString& objectName, const QString& hint,
                          RegisterId registerNumber, const QString& table, const QString& textColumn,
                          const QString& idField);
    // A detail field (pattern of the edit dialogs): a read-only button edit
    // holding the summary of register `registerNumber`'s rows for the edited
    // row (registers::SummaryText); its button opens them (GetValueByMaster).
    ButtonEdit* addDetail(const QString& label, const QString& objectName, const QString& hint,
                          RegisterId registerNumber);

    // After a choice in a picker the clerk goes on to the field after
    // `control`, as Enter would (the last field keeps the focus).
    void moveOnFrom(QWidget* control);

    // Something was typed or chosen since the dialog was shown.
    bool isChanged() const;
    // The bottom band's note about an empty required field ("" while none).
    QString fieldNote() const;

public slots:
    void accept() override; // daOk
    void reject() override; // daCancel, Esc, close box
    // Cancels without asking whether to save (the program is being ended).
    void discard();

protected:
    virtual void PrepareShow() {}
    // After the controls are filled and the first control has the focus.
    virtual void afterShow() {}
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QWidget* body() const { return body_; }
    // field: the dataset field the control edits or refers to; its label is
    // bold when that field is required.
    void addRow(const QString& label, QWidget* control, const QString& objectName, const QString& hint,
                const QString& field = {});
    // Values that cannot be (negative areas, a date in the future...):
    // false with the message and the control to correct. Called on OK after
    // the editors have written the row, before the row goes to the server.
    virtual bool checkValues(QString* error, QWidget** where);

private:
    struct Lookup {
        ButtonEdit* edit;
        RegisterId registerNumber;
        QString table, textColumn, idField;
    };
    struct Detail {
        ButtonEdit* edit;
        RegisterId registerNumber;
    };
    struct Row {
        QPointer<QLabel> label; // a dialog may rebuild a row without it
        QWidget* control;
        QString field;
    };
    bool run();
    void fillLookups();
    void resolveChangedMeanwhile();
    void showRecordAgain();
    QString currentText(int field) const;
    bool isMainDatabase() const;
    // The enabled, visible fields of the body in tab order.
    std::vector<QWidget*> fields() const;
    // The enabled field after control in tab order; found: control is one of them.
    QWidget* nextField(QWidget* control, bool* found = nullptr) const;
    const Row* rowOf(QObject* o) const;
    bool isRequiredEmpty(const Row& r) const;
    void markRequired();
    QString emptyNote(const Row& r) const;
    void noteLeftField(const Row& r);
    void dropNoteOnceFilled(QWidget* control);
    QStringList inputState() const;

    QLabel* header_;
    QWidget* body_;
    QFormLayout* form_;
    QString helpTopic_ = QStringLiteral("Common.htm");
    std::vector<DataAware*> editors_;
    std::vector<Lookup> lookups_;
    std::vector<Detail> details_;
    std::vector<QWidget*> focusNext_, acceptOn_;
    std::vector<ButtonEdit*> lookupOnF3_;
    std::vector<Row> rows_;
    QLabel* lbFieldNote_;
    QStringList shownState_;
    bool running_ = false;
    bool dropping_ = false; // reject without asking whether to save
    bool connectionLost_ = false; // the last save found the server gone
    std::optional<UnitOfWork> work_; // from ShowNew/ShowEdit to the closing
};
