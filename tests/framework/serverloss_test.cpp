// The server goes away while the program is open. The program talks to the
// loopback Firebird server (GEOLIRA_TEST_SERVER, started by scripts/test)
// through a relay of this test, and the test cuts the network by closing the
// relay: a save fails with a clear message and writes nothing, the dialog
// keeps what was typed, and the next action offers to connect again, after
// which the lists are open again.
#include "framework/dbedits.h"
#include "framework/dialog.h"
#include "guifixture.h"
#include "testregister.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A TCP relay on 127.0.0.1 to the server's port that can be cut and resumed
// on the same port.
class Relay {
public:
    // The relay listens on port 0, so the system picks a free loopback port, which port() then
    // returns. Each connection made to it is forwarded to the target port on 127.0.0.1.
    explicit Relay(int target) : target_(target) { listenOn(0); }
    // cut() comes first so that accept fails and every pump sees its sockets shut down. Without
    // it, the joins below would wait forever on the blocked accept. Each accept thread joins its
    // own pump threads before it ends.
    ~Relay()
    {
        cut();
        for (std::thread& t : threads_)
            t.join();
    }
    // The value stays the same across cut() and resume(), because resume() binds port_ again.
    // Clients can therefore reconnect with the address they used before.
    int port() const { return port_; }
    // The network is cut: every connection and the listening socket close.
    void cut()
    {
        // The lock is held while cutting_ is set, and acceptLoop reads cutting_ under the same
        // lock. A connection accepted during a cut is therefore either in open_ here or shut down
        // by acceptLoop itself.
        std::lock_guard lock(m_);
        cutting_ = true;
        // Closing the listening socket makes the blocked accept return an error, which ends
        // acceptLoop. Setting -1 makes a second cut() (for example from the destructor after the
        // test's cut) skip this step.
        if (listenFd_ >= 0) {
            ::shutdown(listenFd_, SHUT_RDWR);
            ::close(listenFd_);
            listenFd_ = -1;
        }
        // These descriptors are only shut down, not closed, because each pump thread closes its
        // own pair. The shutdown makes the pumps' reads end, so they leave their loops.
        for (int fd : open_)
            ::shutdown(fd, SHUT_RDWR);
    }
    // cut() must come first. Otherwise the old accept thread never leaves accept and the join
    // blocks.
    void resume()
    {
        // Each old accept thread returns only after its pumps have finished, so no old connection
        // is live after these joins.
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
        open_.clear();
        // cutting_ is cleared before the new listener starts, or acceptLoop would shut down every
        // new connection at once.
        cutting_ = false;
        // Binding the old port again relies on SO_REUSEADDR in listenOn, since the cut connections
        // may still hold the port in TIME_WAIT.
        listenOn(port_);
    }

private:
    // A port of 0 binds an ephemeral port, and getsockname reads the real one into port_. A bind
    // or listen failure is reported to gtest but does not stop the setup.
    void listenOn(int port)
    {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 8) != 0)
            ADD_FAILURE() << "relay cannot listen";
        socklen_t len = sizeof a;
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // The descriptor is copied into the thread because cut() later sets listenFd_ to -1 while
        // the thread still needs its own value.
        const int fd = listenFd_;
        threads_.emplace_back([this, fd] { acceptLoop(fd); });
    }
    // Each accepted client gets a new outgoing connection to the target. If that connect fails,
    // both sockets are closed and the loop keeps accepting. The loop ends only when accept fails,
    // which happens after cut() closes the listener.
    void acceptLoop(int fd)
    {
        std::vector<std::thread> pipes;
        for (;;) {
            const int client = ::accept(fd, nullptr, nullptr);
            if (client < 0)
                break;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(uint16_t(target_));
            if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                ::close(client);
                ::close(server);
                continue;
            }
            {
                std::lock_guard lock(m_);
                // Both sides are recorded so that cut() can shut down the client and the server
                // ends alike.
                open_ << client << server;
                // This covers a connection accepted after cut() had already walked open_.
                if (cutting_) {
                    ::shutdown(client, SHUT_RDWR);
                    ::shutdown(server, SHUT_RDWR);
                }
            }
            pipes.emplace_back([this, client, server] { pump(client, server); });
        }
        for (std::thread& t : pipes)
            t.join();
    }
    // Bytes are copied both ways between a and b until a read returns 0 or an error, or a send
    // writes fewer bytes than were read. The 200 ms poll timeout only makes the loop poll again.
    // The descriptors leave open_ under the lock before they are closed, so cut() never shuts down
    // one that is already closed.
    void pump(int a, int b)
    {
        pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
        char buf[16384];
        for (;;) {
            if (::poll(fds, 2, 200) < 0)
                break;
            bool done = false;
            for (int i = 0; i < 2 && !done; ++i) {
                // POLLHUP and POLLERR count as ready, so a side that hung up is read, the read
                // returns 0 or less, and the pump ends.
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                // MSG_NOSIGNAL turns a send to a closed peer into an error return, not a SIGPIPE
                // that would end the test process.
                if (n <= 0 || ::send(fds[1 - i].fd, buf, size_t(n), MSG_NOSIGNAL) != n)
                    done = true;
            }
            if (done)
                break;
        }
        std::lock_guard lock(m_);
        open_.removeAll(a);
        open_.removeAll(b);
        ::close(a);
        ::close(b);
    }

    // target_ is the server port to forward to. port_ is the relay's own port.
    int target_;
    int port_ = 0;
    // listenFd_ is -1 whenever no listener is open, as after cut().
    int listenFd_ = -1;
    // m_ guards cutting_ and open_, which the test thread and every relay thread all touch.
    std::mutex m_;
    bool cutting_ = false;
    // open_ holds both descriptors of each live relayed connection. Pumps remove their pair when
    // they end.
    QList<int> open_;
    // threads_ holds one accept thread per listenOn call. resume() joins and clears them.
    std::vector<std::thread> threads_;
};

class ServerLoss : public ::testing::Test {
protected:
    // The test database is copied into the server's directory under a name that includes this
    // process's id. The server can then open it by path, and two runs of the suite do not share
    // one file.
    void SetUp() override
    {
        server = qEnvironmentVariable("GEOLIRA_TEST_SERVER");
        if (server.isEmpty())
            GTEST_SKIP() << "GEOLIRA_TEST_SERVER is not set";
        const QString dir = qEnvironmentVariable("GEOLIRA_TEST_SERVER_DIR");
        ASSERT_FALSE(dir.isEmpty());
        file = QDir(dir).filePath(QStringLiteral("server_loss_%1.fdb").arg(QCoreApplication::applicationPid()));
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(db.path(), file));
        // The file is opened to every user, so that the server process can read and write the
        // copy.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                        | QFile::ReadOther | QFile::WriteOther);
        relay = std::make_unique<Relay>(server.section(QLatin1Char('/'), 1).toInt());
        dm = std::make_unique<TDM>();
        // The program's connection goes through the relay, so cutting the relay breaks only this
        // connection. name() still reaches the server directly.
        dm->connectDirect(params(QStringLiteral("127.0.0.1/%1").arg(relay->port())));
        // The window opened in the test lists these two rows.
        exec({QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('001', 'Алгинский')"),
              QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('002', 'Байганинский')")});
        setChildHost(&host);
        host.area.resize(900, 600);
        host.area.show();
    }
    // Subwindows are closed and their events processed before the child host is removed. The data
    // module is destroyed before the relay, whose destructor cuts and joins its threads.
    void TearDown() override
    {
        host.area.closeAllSubWindows();
        QApplication::processEvents();
        setChildHost(nullptr);
        dm.reset();
        relay.reset();
        if (!file.isEmpty())
            QFile::remove(file);
    }
    fb::ConnectParams params(const QString& host) const
    {
        return {host + QLatin1Char(':') + file, QStringLiteral("SYSDBA"), qEnvironmentVariable("GEOLIRA_TEST_PASSWORD"),
                QStringLiteral("DB_MANAGER")};
    }
    // All statements share one transaction, which is committed only after the last one succeeds.
    void exec(const QStringList& statements)
    {
        fb::Transaction t(dm->DBConn());
        for (const QString& s : statements)
            dm->DBConn().executeImmediate(t, s);
        t.commit();
    }
    // Read straight from the server, not through the relay.
    QString name(const QString& cadnum)
    {
        fb::Attachment att;
        att.connect(params(server));
        fb::Transaction t(att);
        fb::Statement st(att, t, QStringLiteral("select TEXTNAME from CAD_RAION where CADNUM = '%1'").arg(cadnum));
        st.open();
        const QString v = st.fetch() ? st.toString(0) : QStringLiteral("<none>");
        st.close();
        t.commit();
        return v;
    }

    QString server, file;
    TestDatabase db;
    std::unique_ptr<Relay> relay;
    std::unique_ptr<TDM> dm;
    TestHost host;
};

} // namespace

TEST_F(ServerLoss, SaveFailsCleanlyAndTheNextActionConnectsAgain)
{
    // The edit dialog gets a single editor bound to TEXTNAME. Its object name edName is what the
    // modal handler searches for.
    auto* w = new TfTestRaions;
    w->setEditDialog(new TfDialog(w));
    auto* ed = w->editDialog()->addEditor(QStringLiteral("Наименование"), new DbEdit, QStringLiteral("TEXTNAME"),
                                        QStringLiteral("edName"), QString());
    (void)ed;
    host.area.addSubWindow(w)->show();
    // OpenDefault loads the two rows seeded in SetUp.
    w->OpenDefault();
    ASSERT_EQ(w->DATASET->rowCount(), 2);

    QString saveError, typedAfter, secondBox;
    bool openAfter = false;
    // The handler runs while the edit dialog opened by chaEdit is modal. Every step below happens
    // inside that dialog's event loop.
    onNextModal([&](QWidget* dlg) {
        auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("edName"));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        typeText(edit, QStringLiteral("Новое имя"));
        // The cut comes after the dialog has opened and the text is typed, so only the save meets
        // the lost connection.
        relay->cut();
        // The answer is arranged before daOk, so the error box raised by the save is closed with
        // OK and its text is kept in saveError.
        answerMessage(QMessageBox::Ok, &saveError, nullptr, dlg);
        static_cast<TfDialog*>(dlg)->daOk->trigger();
        // This is read right after the failed save. The dialog should still be shown with the
        // typed text.
        openAfter = dlg->isVisible();
        typedAfter = edit->text();
        // Cancelling the dialog now shows nothing more: the server has
        // dropped the transaction already.
        QTimer guard;
        // The timer checks every 20 ms during the cancel. Any other modal window is recorded and
        // closed, so an unexpected box fails the check below instead of hanging the test.
        QObject::connect(&guard, &QTimer::timeout, [&] {
            QWidget* m = QApplication::activeModalWidget();
            if (m && m != dlg && m->isVisible()) {
                auto* box = qobject_cast<QMessageBox*>(m);
                secondBox = box ? box->text() : m->objectName();
                m->close();
            }
        });
        guard.start(20);
        static_cast<TfDialog*>(dlg)->daCancel->trigger();
        guard.stop();
    });
    // This returns only after the handler's cancel has closed the dialog.
    w->chaEdit->trigger();
    EXPECT_TRUE(saveError.startsWith(QStringLiteral("Нет связи с сервером базы данных. Действие не выполнено"))) << saveError.toStdString();
    EXPECT_TRUE(openAfter);
    EXPECT_EQ(typedAfter, QStringLiteral("Новое имя"));
    EXPECT_EQ(secondBox, QString());
    // The relay is resumed on the same port, so the reconnect offered next can reach the server.
    relay->resume();
    EXPECT_EQ(name(QStringLiteral("001")), QStringLiteral("Алгинский")); // nothing half-saved

    // The next action (a delete) fails too and offers to connect again.
    QString offer;
    // The first modal is the delete confirmation. Inside it, a handler is set for the box that the
    // failed delete opens, with question as the current window.
    onNextModal([&](QWidget* question) { // "Удалить текущую запись?"
        onNextModal([&](QWidget* box) {
            offer = static_cast<QMessageBox*>(box)->text();
            EXPECT_EQ(box->objectName(), QStringLiteral("ConnectionLostMessage"));
            // Yes asks for a new connection. The checks below expect the module to be connected
            // and the dataset reopened.
            static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
        }, question);
        static_cast<QMessageBox*>(question)->button(QMessageBox::Yes)->click();
    });
    w->chaDelete->trigger();
    EXPECT_TRUE(offer.endsWith(QStringLiteral("Подключиться к базе данных заново?"))) << offer.toStdString();
    EXPECT_TRUE(dm->isConnected());
    EXPECT_TRUE(w->DATASET->isActive());
    // Two rows and the unchanged name show that the failed delete removed nothing.
    EXPECT_EQ(w->DATASET->rowCount(), 2); // nothing was deleted
    EXPECT_EQ(name(QStringLiteral("001")), QStringLiteral("Алгинский"));
}
