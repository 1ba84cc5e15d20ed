// How the cells of one grid column are drawn beyond the plain text: bold,
// a background and a text colour. A row rule (an annulled holding) may
// replace the text colour of every cell of the row.
#pragma once

#include <QColor>
#include <QStyledItemDelegate>

struct CellLook {
    bool bold = false;
    QColor background; // invalid: the grid's own
    QColor foreground; // invalid: the model's or the grid's own
};

class CellLookDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CellLookDelegate(CellLook look, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), look_(look) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (look_.bold)
            option->font.setBold(true);
        if (look_.background.isValid())
            option->backgroundBrush = look_.background;
        // A colour the model gives (a row rule) wins over the column's.
        if (look_.foreground.isValid() && !index.data(Qt::ForegroundRole).isValid())
            option->palette.setColor(QPalette::Text, look_.foreground);
    }

private:
    CellLook look_;
};
