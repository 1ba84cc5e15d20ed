// The bands shared by the modal windows: a coloured title band on top and a
// sunken band at the bottom that holds the window's buttons.
#pragma once

class QHBoxLayout;
class QLabel;
class QString;
class QVBoxLayout;

// The title band (objectName "lbHeader") in the highlight colour, text in `color`.
QLabel* addHeaderBand(QVBoxLayout* outer, int height, const QString& color);
// The bottom band; returns its layout, with a stretch so buttons sit on the right.
QHBoxLayout* addBottomBand(QVBoxLayout* outer);
