/*
 * Builds the fixed-size white about dialog: a painted banner with the program's title over the
 * land picture, a centred description, a grey footer, and a row holding a web link and a flat
 * default OK button. The link does not use its href; any activation opens siteUrl, a local page in
 * the help folder, through the desktop's handler rather than the program's help window.
 */
#include "shell/about.h"

#include "shell/help.h"
#include "shell/splash.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

class Picture : public QWidget {
public:
    // The banner's height is fixed, so the vertical layout gives the rest of the 214-pixel dialog
    // to the labels below it.
    explicit Picture(QWidget* parent) : QWidget(parent) { setFixedHeight(80); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The land picture fills the whole widget first; the title is then drawn over it, inset by
        // 12 pixels left and right and 6 top and bottom.
        paintLandPicture(p, rect());
        QFont f(QStringLiteral("Tahoma"));
        f.setPixelSize(22);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x10, 0x20, 0x60));
        p.drawText(rect().adjusted(12, 6, -12, -6), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Геолира 1.0"));
    }
};

} // namespace

QUrl TfAbout::siteUrl()
{
    return QUrl::fromLocalFile(QDir(help::folder()).filePath(QStringLiteral("About.htm")));
}

TfAbout::TfAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("fAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFixedSize(317, 214);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(6);
    layout->addWidget(new Picture(this));

    auto* text = new QLabel(QStringLiteral("Система учета кадастровой информации по земельным участкам"), this);
    text->setObjectName(QStringLiteral("lbText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(text);

    auto* footer = new QLabel(QStringLiteral("ORVEN © 2007. Все права защищены."), this);
    footer->setObjectName(QStringLiteral("lbFooter"));
    footer->setAlignment(Qt::AlignCenter);
    footer->setStyleSheet(QStringLiteral("color: gray; border-top: 1px solid lightgray; padding-top: 4px;"));
    layout->addWidget(footer);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 0, 12, 0);
    auto* link = new QLabel(QStringLiteral("<a href=\"site\" style=\"color: blue;\">Web-сайт программы</a>"), this);
    link->setObjectName(QStringLiteral("lbWeb"));
    link->setCursor(Qt::PointingHandCursor);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The link's text "site" is ignored: whatever link is activated, siteUrl is opened.
    connect(link, &QLabel::linkActivated, this, [] { QDesktopServices::openUrl(siteUrl()); });
    row->addWidget(link);
    row->addStretch();
    auto* ok = new QPushButton(QStringLiteral("ОК"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setFlat(true);
    QFont bf = ok->font();
    bf.setBold(true);
    ok->setFont(bf);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(ok);
    layout->addLayout(row);
}
