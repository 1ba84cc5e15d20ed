// Writes the program's icon as PNG files into a hicolor theme tree:
//   geolira-mkicon OUTDIR  ->  OUTDIR/NxN/apps/geolira.png
#include "shell/appicon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: geolira-mkicon OUTDIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Each size gets its own directory, created with any missing parents. The first directory or
    // file that cannot be written stops the run with status 1.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = out.filePath(QStringLiteral("%1x%1/apps").arg(size));
        const QString file = QDir(dir).filePath(QStringLiteral("geolira.png"));
        if (!QDir().mkpath(dir) || !drawProgramIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "geolira-mkicon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
