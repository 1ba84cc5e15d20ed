// Where the programs look for their folders: beside the executable first,
// then in the installation's share folder, and a missing folder named with
// every place looked in.
#include "assets/assets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ostream>

namespace {

struct Layout {
    const char* name;
    bool beside;    // bin/help exists
    bool installed; // share/geolira/help exists
    const char* expected; // folder chosen, relative to the root; "" when none
};

void PrintTo(const Layout& l, std::ostream* os)
{
    *os << l.name;
}

class AssetFolders : public ::testing::TestWithParam<Layout> {};

TEST_P(AssetFolders, BesideTheProgramFirstThenTheShareFolder)
{
    const Layout l = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir r(root.path());
    ASSERT_TRUE(r.mkpath(QStringLiteral("bin")));
    if (l.beside) {
        ASSERT_TRUE(r.mkpath(QStringLiteral("bin/help")));
    }
    if (l.installed) {
        ASSERT_TRUE(r.mkpath(QStringLiteral("share/geolira/help")));
    }
    // a file named like the folder is not a folder
    QFile decoy(r.filePath(QStringLiteral("share/help")));
    ASSERT_TRUE(r.mkpath(QStringLiteral("share")));
    ASSERT_TRUE(decoy.open(QIODevice::WriteOnly));
    decoy.close();

    const QString bin = r.filePath(QStringLiteral("bin"));
    const QString expected = *l.expected ? r.filePath(QLatin1String(l.expected)) : r.filePath(QStringLiteral("bin/help"));
    EXPECT_EQ(assets::folder(QStringLiteral("help"), bin), expected);
    EXPECT_EQ(assets::found(QStringLiteral("help"), bin), *l.expected != 0);
    EXPECT_EQ(assets::searchPath(QStringLiteral("help"), bin),
              (QStringList{r.filePath(QStringLiteral("bin/help")), r.filePath(QStringLiteral("share/geolira/help"))}));
}

INSTANTIATE_TEST_SUITE_P(Layouts, AssetFolders,
                         ::testing::Values(Layout{"BuildFolder", true, false, "bin/help"},
                                           Layout{"Installed", false, true, "share/geolira/help"},
                                           Layout{"BothBesideWins", true, true, "bin/help"},
                                           Layout{"Neither", false, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AssetFolders, MissingFolderNamesEveryPlaceLookedIn)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString bin = QDir(root.path()).filePath(QStringLiteral("usr/bin"));
    const QString text = assets::missingText(QStringLiteral("tpl"), bin);
    EXPECT_TRUE(text.contains(QStringLiteral("\"tpl\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir(root.path()).filePath(QStringLiteral("usr/bin/tpl")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir(root.path()).filePath(QStringLiteral("usr/share/geolira/tpl")))) << text.toStdString();
}

TEST(AssetFolders, ProgramFolderIsTheExecutablesOwn)
{
    // no application object here: the folder comes from /proc/self/exe
    EXPECT_TRUE(QFile::exists(QDir(assets::programFolder()).filePath(QStringLiteral("test_assets"))))
        << assets::programFolder().toStdString();
}

} // namespace
