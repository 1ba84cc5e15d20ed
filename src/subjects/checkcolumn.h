// A grid column of a 0/1 flag drawn as a check box (checked for 1).
#pragma once

#include <QApplication>
#include <QStyle>
#include <QStyledItemDelegate>

class CheckColumnDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Painting is done in two passes: first the style's normal item background and selection with
    // the text removed, then a check box indicator. Only a value that is "1" after trimming is
    // checked; empty, "0" or any other text is drawn unchecked.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &base, painter, w);
        QStyleOptionButton box;
        box.state = QStyle::State_Enabled
                    | (index.data().toString().trimmed() == QLatin1String("1") ? QStyle::State_On : QStyle::State_Off);
        // The indicator is centred in the cell; for a cell centred at x 50 with a 13-wide
        // indicator, it starts at 44.
        const QRect r = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, w);
        box.rect = QRect(option.rect.center().x() - r.width() / 2, option.rect.center().y() - r.height() / 2,
                         r.width(), r.height());
        style->drawControl(QStyle::CE_CheckBox, &box, painter, w);
    }
};
