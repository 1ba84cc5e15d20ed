// What the framework's windows need from the program's frame. The main window
// implements it; tests install a small host of their own.
#pragma once

#include <QString>

class QWidget;
class QMdiArea;

class ChildHost {
public:
    virtual ~ChildHost() = default;
    // The frame's multiple-document area; register windows become its children.
    virtual QMdiArea* mdiArea() = 0;
    // Enables the frame's export command while a grid browser is active.
    virtual void setExportEnabled(bool enabled) = 0;
    // Shows a help topic (a page name such as "Raions.htm") owned by a window.
    virtual void showHelpTopic(QWidget* owner, const QString& topic) = 0;
};

void setChildHost(ChildHost* host); // nullptr: none
ChildHost* childHost();
