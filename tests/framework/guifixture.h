// GUI test support: a frame of our own (ChildHost over a QMdiArea), a fresh
// database with the data module connected to it, and the means to answer
// modal windows and type Cyrillic text.
#pragma once

#include "connection/dm.h"
#include "framework/host.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

struct TestHost : ChildHost {
    QMdiArea area;
    bool exportEnabled = false;
    QStringList topics;
    QMdiArea* mdiArea() override { return &area; }
    void setExportEnabled(bool on) override { exportEnabled = on; }
    void showHelpTopic(QWidget*, const QString& topic) override { topics << topic; }
};

// Runs `answer` on the next modal window other than `current` once it is
// shown (polling, so a modal opened after other work is still caught).
inline void onNextModal(std::function<void(QWidget*)> answer, QWidget* current = nullptr)
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    auto poll = std::make_shared<std::function<void()>>();
    QPointer<QWidget> cur(current);
    *poll = [answer, timer, poll, cur] {
        // Once `current` is gone, a new window may sit at its address.
        QWidget* w = QApplication::activeModalWidget();
        if (w && w != cur.data() && w->isVisible()) {
            answer(w);
            return;
        }
        if (timer->elapsed() > 5000) {
            ADD_FAILURE() << "no modal window appeared";
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

// Answers the next message box with a button; records its text and caption.
inline void answerMessage(QMessageBox::StandardButton button, QString* text = nullptr,
                          QString* caption = nullptr, QWidget* current = nullptr)
{
    onNextModal([=](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            ADD_FAILURE() << "expected a message box, got " << w->metaObject()->className();
            w->close();
            return;
        }
        if (text)
            *text = box->text();
        if (caption)
            *caption = box->windowTitle();
        box->button(button)->click();
    }, current);
}

inline void typeText(QWidget* w, const QString& text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

class GuiFixture : public ::testing::Test {
protected:
    explicit GuiFixture(TestDatabase::Kind kind = TestDatabase::District) : db(kind) {}

    void SetUp() override
    {
        dm = std::make_unique<TDM>();
        dm->connectDirect(db.params());
        setChildHost(&host);
        host.area.resize(1000, 700);
        host.area.show();
        QApplication::setActiveWindow(&host.area);
        (void)QTest::qWaitForWindowActive(&host.area, 2000);
    }
    void TearDown() override
    {
        host.area.closeAllSubWindows();
        QApplication::processEvents();
        setChildHost(nullptr);
        dm.reset();
    }

    // Runs statements in a transaction of their own and commits.
    void exec(const QStringList& statements)
    {
        fb::Transaction t(dm->DBConn());
        for (const QString& s : statements)
            dm->DBConn().executeImmediate(t, s);
        t.commit();
    }
    int scalar(const QString& sql)
    {
        fb::Transaction t(dm->DBConn());
        fb::Statement st(dm->DBConn(), t, sql);
        st.open();
        const int v = st.fetch() ? st.toInt(0) : -1;
        st.close();
        t.commit();
        return v;
    }

    TestDatabase db;
    std::unique_ptr<TDM> dm;
    TestHost host;
};

template <class T>
T* findIn(QWidget* parent, const QString& name)
{
    T* w = parent->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << "no " << name.toStdString();
    return w;
}
