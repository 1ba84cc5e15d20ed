/*
 * Builds the standard bands of a modal window into its vertical layout: a fixed-height title label
 * coloured by a style sheet, a sunken bottom frame whose horizontal layout starts with a stretch,
 * and flat tool buttons bound to actions. addOkCancel makes OK and Cancel actions owned by the
 * window, adds them to the window so their keys work in it, and puts their buttons into the given
 * band.
 */
#include "framework/bands.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

QLabel* addHeaderBand(QVBoxLayout* outer, int height, const QString& color)
{
    auto* header = new QLabel;
    header->setObjectName(QStringLiteral("lbHeader"));
    header->setFixedHeight(height);
    header->setContentsMargins(8, 0, 8, 0);
    header->setAutoFillBackground(true);
    // The selector by object name keeps the style from reaching other widgets; `color` goes into
    // the style sheet as it is, so any style sheet colour works, e.g. "white".
    header->setStyleSheet(QStringLiteral("#lbHeader { background: palette(highlight); color: %1; "
                                         "font-weight: bold; font-size: 13px; }")
                              .arg(color));
    outer->addWidget(header);
    return header;
}

QHBoxLayout* addBottomBand(QVBoxLayout* outer)
{
    auto* bottom = new QFrame;
    bottom->setFixedHeight(41);
    bottom->setFrameShape(QFrame::Panel);
    bottom->setFrameShadow(QFrame::Sunken);
    auto* layout = new QHBoxLayout(bottom);
    layout->setContentsMargins(6, 2, 6, 2);
    // The stretch comes first, so every button added later lines up at the right end.
    layout->addStretch(1);
    outer->addWidget(bottom);
    return layout;
}

QToolButton* addBandButton(QHBoxLayout* band, QAction* a, int minimumWidth)
{
    auto* b = new QToolButton;
    b->setObjectName(QStringLiteral("bt_") + a->objectName());
    b->setDefaultAction(a);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (minimumWidth > 0)
        b->setMinimumWidth(minimumWidth);
    // The button never takes the focus, so pressing it leaves the keyboard in the window's field.
    b->setFocusPolicy(Qt::NoFocus);
    band->addWidget(b);
    return b;
}

OkCancel addOkCancel(QWidget* window, QHBoxLayout* band)
{
    auto* ok = new QAction(QStringLiteral("OK"), window);
    ok->setObjectName(QStringLiteral("daOk"));
    ok->setToolTip(QStringLiteral("Принять изменения"));
    ok->setIcon(window->style()->standardIcon(QStyle::SP_DialogOkButton));
    auto* cancel = new QAction(QStringLiteral("Отмена"), window);
    cancel->setObjectName(QStringLiteral("daCancel"));
    cancel->setToolTip(QStringLiteral("Отменить изменения"));
    cancel->setIcon(window->style()->standardIcon(QStyle::SP_DialogCancelButton));
    // Only Cancel has a key, Esc; OK is pressed by its button.
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction* a : {ok, cancel}) {
        // Being in the window's actions makes Esc work wherever the focus is inside the window;
        // each button is at least 80 pixels wide.
        window->addAction(a);
        addBandButton(band, a, 80);
    }
    return {ok, cancel};
}
