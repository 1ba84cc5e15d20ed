// Started on a transport file (a file manager's "open with"), the program
// opens its load window with that file chosen.
#include "connection/dm.h"
#include "replication/uload.h"
#include "replication/uupload.h"
#include "shell/app.h"
#include "shell/mainwindow.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QTemporaryDir>

namespace {

// Runs three rounds of delivering posted events and processing events, so that work posted during
// one round, for example by closing subwindows, is handled in a later one.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class OpenTransportFile : public ::testing::Test {
protected:
    // The current folder becomes the temporary folder, so relative names find the file written
    // there; it holds only two bytes, and TearDown restores the previous folder.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
        QFile f(folder.filePath(QStringLiteral("UPL_20070810.LTF")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK");
        f.close();
        main.attachDataModule(&dm);
        dm.connectDirect(db.params());
        main.resize(1000, 700);
        main.show();
    }
    void TearDown() override
    {
        // Subwindows are closed and settled before the data module disconnects.
        main.mdiArea()->closeAllSubWindows();
        settle();
        dm.disconnect();
        QDir::setCurrent(previous);
    }
    // Registers the factories for the upload and load windows; without them openTransportFile
    // opens nothing, as the second test shows.
    void installExchange()
    {
        main.setUploadHandler([](QWidget* frame) -> QWidget* { return TfUpload::create(frame); });
        main.setLoadHandler([](QWidget* frame) -> QWidget* { return TfLoad::create(frame); });
    }

    QTemporaryDir folder;
    QString previous;
    TestDatabase db;
    TDM dm;
    TfMain main;
};

TEST_F(OpenTransportFile, LoadWindowOpensWithTheFileChosen)
{
    installExchange();
    struct Case {
        const char* given;
    } cases[] = {{"UPL_20070810.LTF"}, {"./UPL_20070810.LTF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        ASSERT_TRUE(openTransportFile(main, QString::fromUtf8(c.given)));
        const auto windows = main.findChildren<TfLoad*>();
        ASSERT_EQ(windows.size(), 1);
        EXPECT_EQ(windows.first()->edFileName->text(), folder.filePath(QStringLiteral("UPL_20070810.LTF")));
        // LoadData stays disabled while the load window is open and is enabled again once it
        // closes.
        EXPECT_FALSE(main.action(QStringLiteral("LoadData"))->isEnabled());
        main.mdiArea()->closeAllSubWindows();
        settle();
        EXPECT_TRUE(main.action(QStringLiteral("LoadData"))->isEnabled());
        // Closing leaves no load window, so the next case again expects exactly one.
        ASSERT_TRUE(main.findChildren<TfLoad*>().isEmpty());
    }
}

TEST_F(OpenTransportFile, NothingOpensWhenTheUserCannotLoad)
{
    // without the exchange windows (a build without them)
    EXPECT_FALSE(openTransportFile(main, QStringLiteral("UPL_20070810.LTF")));
    EXPECT_TRUE(main.findChildren<TfLoad*>().isEmpty());

    // while an upload is open the load is not offered
    installExchange();
    // An open upload window is what blocks the load below.
    main.action(QStringLiteral("UploadData"))->trigger();
    settle();
    ASSERT_FALSE(main.findChildren<TfUpload*>().isEmpty());
    EXPECT_FALSE(openTransportFile(main, QStringLiteral("UPL_20070810.LTF")));
    EXPECT_TRUE(main.findChildren<TfLoad*>().isEmpty());
}

} // namespace
