// The about window.
#pragma once

#include <QDialog>

class TfAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfAbout(QWidget* parent = nullptr);

    // The page opened by the link "Web-сайт программы".
    static QUrl siteUrl();
};
