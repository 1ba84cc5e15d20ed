// Help pages against the windows they describe. A page names actions as
// <b class="act">Caption</b> and keys as <kbd>Key</kbd>; a test collects
// the windows that open each page and compares the two both ways.
// GEOLIRA_SOURCE_HELP is the help folder of the source tree.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

#include <map>

namespace helppages {

// What a help page names in its machine-readable marks: actions as
// <b class="act">Caption</b>, keys as <kbd>Key</kbd>.
struct PageMarks {
    QStringList actions;
    QStringList keys;
};

// The page file of a topic: "Zu.htm#dlg" is a section of "Zu.htm".
inline QString pageOf(const QString& topic)
{
    return topic.section(QLatin1Char('#'), 0, 0);
}

// The topic's section exists on its page as <a name="...">.
inline bool hasSection(const QString& topic)
{
    const QString section = topic.section(QLatin1Char('#'), 1);
    if (section.isEmpty())
        return true;
    QFile f(QDir(QStringLiteral(GEOLIRA_SOURCE_HELP)).filePath(pageOf(topic)));
    return f.open(QIODevice::ReadOnly)
           && QString::fromUtf8(f.readAll()).contains(QStringLiteral("<a name=\"%1\">").arg(section));
}

inline PageMarks pageMarks(const QString& topic)
{
    PageMarks marks;
    QFile f(QDir(QStringLiteral(GEOLIRA_SOURCE_HELP)).filePath(pageOf(topic)));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no page " << topic.toStdString();
        return marks;
    }
    const QString page = QString::fromUtf8(f.readAll());
    static const QRegularExpression act(QStringLiteral("<b class=\"act\">([^<]+)</b>"));
    static const QRegularExpression kbd(QStringLiteral("<kbd>([^<]+)</kbd>"));
    for (auto m = act.globalMatch(page); m.hasNext();)
        marks.actions << m.next().captured(1);
    for (auto m = kbd.globalMatch(page); m.hasNext();)
        marks.keys << m.next().captured(1);
    return marks;
}

// A key as a page writes it ("Insert", "Ctrl+Enter", "пробел") in the
// program's portable form ("Ins", "Ctrl+Return", "Space").
inline QString portableKey(QString key)
{
    key.replace(QStringLiteral("Insert"), QStringLiteral("Ins"))
        .replace(QStringLiteral("Delete"), QStringLiteral("Del"))
        .replace(QStringLiteral("Enter"), QStringLiteral("Return"))
        .replace(QStringLiteral("пробел"), QStringLiteral("Space"))
        .replace(QStringLiteral("Page Up"), QStringLiteral("PgUp"))
        .replace(QStringLiteral("Page Down"), QStringLiteral("PgDown"));
    return QKeySequence::fromString(key, QKeySequence::PortableText).toString(QKeySequence::PortableText);
}

// What the windows documented by one page offer: the captions and keys of
// their actions and buttons, the actions a clerk can use there now, and the
// keys the framework handles in them without an action.
struct WindowNames {
    QSet<QString> captions; // what the page may name
    QSet<QString> keys;     // what it must name
    QSet<QString> allowedKeys;
    std::map<QString, QString> used; // caption -> the window's objectName
};
using PagesNames = std::map<QString, WindowNames>;

// The actions every list or every edit dialog has, by name and caption: one
// page describes them for all ("Работа со списками", "Окна ввода"), the
// window's own page the rest (and a common action captioned otherwise).
inline const std::map<QString, QString> commonActions = {
    {"chaAdd", "Создать..."}, {"chaEdit", "Изменить..."}, {"chaDelete", "Удалить"}, {"chaFilter", "Поиск"},
    {"chaExport", "Экспорт..."}, {"chaSelect", "Выбрать"}, {"chaCancel", "Отмена"}, {"chaHelp", "Справка"},
    {"daOk", "OK"}, {"daCancel", "Отмена"}, {"daHelp", "Справка"}};

// Adds the actions and buttons of window w (not those of a window inside it)
// to its page, or to commonTopic for the framework's common ones; menus: a
// list whose context menu the clerk opens (Shift+F10).
inline void collectNames(QWidget* w, const QString& sectionTopic, const QString& commonSectionTopic,
                         const QStringList& handled, PagesNames& pages, bool menus = false)
{
    // A topic that opens a section of a page is checked with the whole page.
    EXPECT_TRUE(hasSection(sectionTopic)) << "no section " << sectionTopic.toStdString();
    const QString topic = pageOf(sectionTopic), commonTopic = pageOf(commonSectionTopic);
    for (const QString& t : {topic, commonTopic})
        for (const QString& k : handled)
            pages[t].allowedKeys << k;
    auto ownWindow = [w](QObject* o) {
        auto* widget = qobject_cast<QWidget*>(o);
        return widget && widget->window() == w->window();
    };
    for (QAction* a : w->findChildren<QAction*>()) {
        const QString caption = a->text().remove(QLatin1Char('&'));
        // A hidden action's keys do nothing; its name is not on the window.
        if (a->isSeparator() || !a->isVisible() || !ownWindow(a->parent()))
            continue;
        const auto common = commonActions.find(a->objectName());
        const bool isCommon = common != commonActions.end() && common->second == caption;
        WindowNames& names = pages[isCommon ? commonTopic : topic];
        for (const QKeySequence& k : a->shortcuts()) {
            const QString key = k.toString(QKeySequence::PortableText);
            names.keys << key;
            names.allowedKeys << key;
            pages[topic].allowedKeys << key;
        }
        if (caption.isEmpty())
            continue;
        names.captions << caption;
        pages[topic].captions << caption; // a page may mention the common ones too
        // Reachable: by a key, a button, or (in a list) the context menu.
        bool reachable = !a->shortcuts().isEmpty();
        for (QObject* o : a->associatedObjects())
            reachable = reachable || qobject_cast<QAbstractButton*>(o) || (menus && qobject_cast<QMenu*>(o));
        if (a->isEnabled() && reachable && !a->objectName().isEmpty())
            names.used.emplace(caption, w->objectName());
    }
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if ((qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b)) && ownWindow(b))
            pages[topic].captions << b->text().remove(QLatin1Char('&'));
}

// The keys the framework handles itself in every list or every edit
// dialog (moving, choosing, the context menu, saving, the F3 lookup);
// each is held by its own test of the lists and dialogs.
inline const QStringList listKeys = {"Return", "Esc", "Tab", "Shift+Tab", "Home", "End", "Up", "Down", "PgUp",
                              "PgDown", "Space", "Shift+F10", "Menu"};
inline const QStringList dialogKeys = {"Return", "Ctrl+Return", "Esc", "Tab", "Shift+Tab", "F3", "Space", "Alt+Down"};

// Compares each page with the windows that open it: every action or key the
// page names exists in one of them, and every action a clerk can use in them
// is named on the page. Returns the differences, one a line.
// elsewhere: per page, the names (actions or keys as written) that belong
// to windows checked by another test; "*": the whole page is such, only what
// the collected windows have is looked for on it.
inline QStringList compareWithPages(const PagesNames& byPage, const std::map<QString, QStringList>& elsewhere = {})
{
    QStringList differences;
    for (const auto& [topic, names] : byPage) {
        const PageMarks marks = pageMarks(topic);
        QSet<QString> pageKeys;
        for (const QString& k : marks.keys)
            pageKeys << portableKey(k);
        const auto other = elsewhere.find(topic);
        auto checked = [&](const QString& name) {
            return other == elsewhere.end()
                   || !(other->second.contains(QStringLiteral("*")) || other->second.contains(name));
        };
        for (const QString& a : marks.actions)
            if (checked(a) && !names.captions.contains(a))
                differences << topic + QStringLiteral(": names «") + a + QStringLiteral("», no such action");
        for (const QString& k : marks.keys)
            if (checked(k) && !names.allowedKeys.contains(portableKey(k)))
                differences << topic + QStringLiteral(": names key ") + k + QStringLiteral(", the window has none");
        for (const auto& [caption, window] : names.used)
            if (!marks.actions.contains(caption))
                differences << topic + QStringLiteral(": does not name «") + caption + QStringLiteral("» of ") + window;
        for (const QString& k : names.keys)
            if (!pageKeys.contains(k) && !k.endsWith(QLatin1String("Enter"))) // the keypad Enter goes with Return
                differences << topic + QStringLiteral(": does not name the key ") + k;
    }
    return differences;
}

} // namespace helppages
