// The register catalogue: every register window has a number (0 to 20); the
// main window and the lookups of edit dialogs create registers through it.
#pragma once

#include <QString>

#include <functional>

class QWidget;
class TfChild;

namespace registers {

using Factory = std::function<TfChild*(QWidget* parent)>;

void add(int number, Factory f);
bool has(int number);
// A new register window, a visible child of the frame (nullptr: no such register).
TfChild* CreateRegister(int number);
// CreateRegister, then the register's own opening (its OpenMode, id 0).
void OpenRegister(int number);
// The register as a modal picker positioned on currentId (0 or less: the
// default opening). The chosen row's ID; 0 when "Выбрать" was pressed on an
// empty list; -1 when cancelled.
int SelectFromRegister(int number, int currentId);
// The register as a modal list of the detail rows of one master row; the
// summary text of those rows (registers 11, 15, 16, 19) or the ID of the row
// current when "Выбрать" closed the list ("0" otherwise).
QString ShowDetailRegister(int number, int masterId);

} // namespace registers
