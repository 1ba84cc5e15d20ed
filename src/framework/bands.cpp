#include "framework/bands.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QLabel* addHeaderBand(QVBoxLayout* outer, int height, const QString& color)
{
    auto* header = new QLabel;
    header->setObjectName(QStringLiteral("lbHeader"));
    header->setFixedHeight(height);
    header->setContentsMargins(8, 0, 8, 0);
    header->setAutoFillBackground(true);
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
    layout->addStretch(1);
    outer->addWidget(bottom);
    return layout;
}
