// The bands shared by the modal windows: a coloured title band on top and a
// sunken band at the bottom that holds the window's buttons.
#pragma once

class QAction;
class QHBoxLayout;
class QLabel;
class QString;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The title band (objectName "lbHeader") in the highlight colour, text in `color`.
QLabel* addHeaderBand(QVBoxLayout* outer, int height, const QString& color);
// The bottom band; returns its layout, with a stretch so buttons sit on the right.
QHBoxLayout* addBottomBand(QVBoxLayout* outer);
// A flat button in a band that presses action a (objectName "bt_" plus the
// action's); it never takes the keyboard.
QToolButton* addBandButton(QHBoxLayout* band, QAction* a, int minimumWidth = 0);

// The OK and Cancel of a modal window ("OK", "Принять изменения"; "Отмена"
// on Esc, "Отменить изменения"), added to the window's actions, with their
// buttons in the bottom band. The caller connects them.
struct OkCancel {
    QAction* ok;
    QAction* cancel;
};
OkCancel addOkCancel(QWidget* window, QHBoxLayout* band);
