#include "shell/app.h"

#include "framework/access.h"
#include "framework/child.h"
#include "framework/errors.h"

#include "connection/dm.h"
#include "connection/login.h"
#include "connection/loginui.h"
#include "assets/assets.h"
#include "data/servererrors.h"
#include "fb/fb.h"
#include "land/plotcardwin.h"
#include "reports/extract.h"
#include "reports/query.h"
#include "reports/repdm.h"
#include "shell/appicon.h"
#include "shell/help.h"
#include "shell/mainwindow.h"
#include "shell/splash.h"
#include "shell/termination.h"

#include <QAction>
#include <QCommandLineParser>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QTranslator>
#include <QMessageBox>
#include <QScreen>

#include <exception>

// The program's parts.
#include "land/registers.h"
#include "subjects/registers.h"
#include "address/registers.h"
#include "replication/uload.h"
#include "replication/uupload.h"

GeoliraApplication::GeoliraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GeoliraApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showGeneralError(e);
    }
    return false;
}

namespace {

// Names of the keys that menus show next to their commands, where Qt's own
// Russian texts keep the English ones.
class KeyNames : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation = nullptr,
                      int n = -1) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (!source)
            return {};
        // The file dialogs' type of a folder or a drive, missing from Qt's own Russian texts.
        if (qstrcmp(context, "QAbstractFileIconProvider") == 0) {
            static const QHash<QByteArray, QString> types = {
                {"Folder", QStringLiteral("Папка")}, {"Drive", QStringLiteral("Диск")},
                {"File Folder", QStringLiteral("Папка")}, {"Alias", QStringLiteral("Ссылка")},
                {"Shortcut", QStringLiteral("Ярлык")},
            };
            return types.value(QByteArray(source));
        }
        if (qstrcmp(context, "QShortcut") != 0)
            return {};
        static const QHash<QByteArray, QString> names = {
            {"Return", QStringLiteral("Ввод")},   {"Enter", QStringLiteral("Ввод")},
            {"Ins", QStringLiteral("Вставка")},   {"Del", QStringLiteral("Удаление")},
            {"Backspace", QStringLiteral("Забой")},
            {"PgUp", QStringLiteral("Стр.вверх")}, {"PgDown", QStringLiteral("Стр.вниз")},
        };
        return names.value(QByteArray(source));
    }
};

} // namespace

void useRussianLocale()
{
    // Qt reads the system's locale from the environment once, on first use:
    // it is made to read Russian there, and the environment is put back so
    // that the C library (numbers in files written by other libraries)
    // keeps the system's settings.
    const bool hadAll = qEnvironmentVariableIsSet("LC_ALL");
    const QByteArray all = qgetenv("LC_ALL");
    qputenv("LC_ALL", "ru_RU.UTF-8");
    (void)QLocale::system();
    if (hadAll)
        qputenv("LC_ALL", all);
    else
        qunsetenv("LC_ALL");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

bool installQtTranslations(QCoreApplication& app)
{
    auto* qt = new QTranslator(&app);
    if (!qt->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    QCoreApplication::installTranslator(new KeyNames(&app)); // asked first
    return true;
}

void showGeneralError(const QString& message, const QString& details)
{
    framework::showError(QApplication::activeWindow(), message, details);
}

void showGeneralError(const std::exception& e)
{
    framework::showError(QApplication::activeWindow(), e);
}

void installProgramParts(TfMain& main)
{
    registerLandRegisters();
    registerSubjectRegisters();
    registerAddressRegisters();
    main.setUploadHandler([](QWidget* frame) -> QWidget* { return TfUpload::create(frame); });
    main.setLoadHandler([](QWidget* frame) -> QWidget* { return TfLoad::create(frame); });
    main.setPeriodReportHandler([&main](int kind) { if (TRepDM* r = TRepDM::instance()) r->RunPeriodReport(kind, &main); });
    main.setForm22Handler([&main] { if (TRepDM* r = TRepDM::instance()) r->RunForm22(&main); });
    main.setQueryHandler([](QWidget* frame) -> QWidget* { return TfQuery::create(frame); });
    TfPlotCard::setExtractHandler([](int plotId, QWidget* parent) { reports::runPlotExtract(plotId, parent); });
    // A new part hooks in here: registers through the catalogue, the rest
    // through the main window's set...Handler hooks.
    main.refreshRegisterActions();
}

bool openTransportFile(TfMain& main, const QString& path)
{
    QAction* load = main.action(QStringLiteral("LoadData"));
    if (!load || !load->isEnabled())
        return false;
    load->trigger();
    const auto windows = main.findChildren<TfLoad*>();
    if (windows.isEmpty())
        return false;
    windows.constLast()->edFileName->setText(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    return true;
}

int runGeolira(int argc, char** argv)
{
    useRussianLocale();
    GeoliraApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Геолира"));
    QApplication::setOrganizationName(QStringLiteral("ORVEN"));
    QGuiApplication::setDesktopFileName(QStringLiteral("geolira"));
    QApplication::setWindowIcon(programIcon());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Геолира: учет кадастровой информации по земельным участкам"));
    parser.addHelpOption();
    const QCommandLineOption database(QStringList{QStringLiteral("database")},
                                      QStringLiteral("Путь к файлу БД (записывается в настройки)."),
                                      QStringLiteral("PATH"));
    parser.addOption(database);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Транспортный файл (.LTF, .GTF): открыть с ним окно загрузки."),
                                 QStringLiteral("[FILE]"));
    parser.process(app);
    installQtTranslations(app);
    framework::installReasonTeller(app);

    // Window sizes, column widths and folders are kept from run to run.
    framework::setRememberLayout(true);
    TfSplash splash;
    splash.show();
    QApplication::processEvents();

    TfMain main;
    installProgramParts(main);
    // Help asked for from the login dialog must not open behind the splash.
    TfLogin::setHelpHandler([&splash](QWidget* owner, const QString& topic) {
        splash.hide();
        help::ShowHelpTopic(owner, topic);
    });
    // SIGTERM and SIGINT end the program as "Выход" does.
    Termination termination([&main] {
        if (main.isVisible())
            main.action(QStringLiteral("FileExit"))->trigger();
        return !main.isVisible();
    });
    // Without a window manager "maximised" means nothing: fill the screen first.
    if (QScreen* screen = main.screen())
        main.setGeometry(screen->availableGeometry());
    main.showMaximized();
    if (!help::available()) {
        if (!assets::found(QStringLiteral("help")))
            qWarning().noquote() << assets::missingText(QStringLiteral("help"));
        QMessageBox::information(&main, QStringLiteral("Геолира"),
                                 QStringLiteral("HTML-справка не поддерживается системой"));
    }

    if (parser.isSet(database) && !TDM::WriteDbPath(parser.value(database))) {
        framework::showError(&main, QStringLiteral("Путь к БД не записан в реестр"));
        return 1;
    }

    TDM dm;
    main.attachDataModule(&dm);
    bool connected = false;
    try {
        DialogLoginUi ui(&main);
        connected = dm.Connect(ui);
    } catch (const std::exception& e) {
        // Not a server refusal (a missing client library, for example).
        showGeneralError(e);
    }
    if (!connected)
        return 1;
    TRepDM repDm(&dm);

    splash.close();
    if (!parser.positionalArguments().isEmpty())
        openTransportFile(main, parser.positionalArguments().constFirst());
    return app.exec();
}
