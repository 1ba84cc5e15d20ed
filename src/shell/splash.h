// The splash window shown while the program starts and the user logs in.
#pragma once

#include <QWidget>

class TfSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfSplash(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The program's picture: fields and plot boundaries over a map grid, drawn
// into the given rectangle (splash and about windows).
class QPainter;
void paintLandPicture(QPainter& p, const QRect& rect);
