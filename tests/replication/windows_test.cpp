// The upload and load windows driven offscreen on real databases.
#include "replfixture.h"
#include "replication/uload.h"
#include "replication/statuslog.h"
#include "replication/uupload.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStandardItemModel>

namespace {

TEST(ReplicationWindows, UploadThenLoadThroughTheWindows)
{
    QTemporaryDir work;
    Office main(TestDatabase::Main, 1, work.path());
    Office d2(TestDatabase::District, 2, work.path());
    d2.exec("insert into OBREM (TEXTNAME) values ('Сервитут')");
    d2.exec("insert into ZU_CN (TEXTNAME) values ('ИЖС')");

    auto* up = new TfUpload(d2.att, d2.number, d2.main);
    EXPECT_EQ(up->findChild<QDateEdit*>("edEnd")->date(), QDate::currentDate());
    EXPECT_EQ(up->edFileName->text(), TReplDM::proposedFileName(QDate::currentDate()));
    up->edFileName->setText("typed");
    up->edEnd->setDate(QDate(2030, 1, 2));
    EXPECT_EQ(up->edFileName->text(), "UPL_20300102");
    up->edStart->setDate(QDate::currentDate().addDays(-1));
    up->edSaveFolder->setText(work.path());
    QAction* upload = up->findChild<QAction*>("chaSelect");
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->text(), "Выгрузить");
    upload->trigger();
    EXPECT_EQ(up->findChild<QLabel*>("lbRows")->text(), "Выгружено записей: 2");
    EXPECT_TRUE(upload->isEnabled());
    EXPECT_EQ(up->Output->item(0, 0)->text(), "Открытие служебных таблиц");
    EXPECT_EQ(up->Output->item(up->Output->rowCount() - 1, 0)->text(), "Сжатие транспортного файла");
    EXPECT_EQ(up->Output->item(up->Output->rowCount() - 1, 1)->text(), "Выполнено");
    const QString file = work.path() + "/UPL_20300102.LTF";
    EXPECT_TRUE(QFileInfo::exists(file));
    delete up;

    auto* load = new TfLoad(main.att, main.number, main.main);
    QAction* go = load->findChild<QAction*>("chaSelect");
    EXPECT_EQ(go->text(), "Загрузить");
    EXPECT_FALSE(go->isEnabled());
    load->edFileName->setText(file);
    EXPECT_TRUE(go->isEnabled());
    go->trigger();
    EXPECT_EQ(load->findChild<QLabel*>("lbRows")->text(), "Обработано записей: 2, из них: новых-2, обновленных-0, удаленных-0");
    auto* progress = load->findChild<QProgressBar*>("Progress");
    EXPECT_EQ(progress->maximum(), 2);
    EXPECT_EQ(progress->value(), 2);
    EXPECT_EQ(main.count("OBREM"), 1);
    delete load;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
