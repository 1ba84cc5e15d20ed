// The register catalogue: every register window has a number (0 to 20); the
// main window and the lookups of edit dialogs create registers through it.
// Each part of the program adds its registers in its registration function
// (registerLandRegisters() and the like), one line per register.
#pragma once

#include <QString>

#include <functional>

class QWidget;
class TfChild;
struct RegisterDef;

// The registers by catalogue number.
enum class Reg {
    CadRaion = 0,   // TfCadRaion, districts
    CadKV = 1,      // TfCadKV, quarters
    CadZU = 2,      // TfCadZU, a bare grid browser
    Subject = 3,    // TfSubject
    PO = 4,         // TfPO, rights holdings
    PrUstDoc = 5,   // TfPrUstDoc, title documents
    PrUdDoc = 6,    // TfPrUdDoc, certifying documents
    PrUstOrg = 7,   // TfPrUstOrg
    PrUstType = 8,  // TfPrUstType
    PrUdType = 9,   // TfPrUdType
    PrUdOrg = 10,   // TfPrUdOrg
    UdDoc = 11,     // TfUdDoc, identity documents of a subject
    UdDocOrg = 12,  // TfUdDocOrg
    AdrSys = 13,    // TfAdrSys, addresses
    CN = 14,        // TfCN, purposes
    Obrem = 15,     // TfObrem, encumbrances book
    PredCN = 16,    // TfPredCN, previous cadastral numbers of a plot
    Ug = 17,        // TfUg, land types of a plot
    ZuParts = 18,   // TfZuParts, parts of a plot
    ZuObrem = 19,   // TfZuObrem, encumbrances of a plot
    ZU = 20,        // TfZU, land plots
};

namespace registers {

using Factory = std::function<TfChild*(QWidget* parent)>;
// The summary text of a register's detail rows for one master row (the
// plot's encumbrances, a subject's documents); given when the register is
// added, returned by ShowDetailRegister instead of the chosen row's ID.
using Summary = std::function<QString(int masterId)>;

void add(Reg number, Factory f, Summary summary = {});
// A plain register: a grid browser built from its declaration.
void add(const RegisterDef& def, Summary summary = {});
// A register with hooks of its own: a TfChildGrid subclass constructed
// with (QWidget* parent).
template <class Window>
void add(Reg number, Summary summary = {})
{
    add(number, [](QWidget* parent) -> TfChild* { return new Window(parent); }, std::move(summary));
}

// Takes a register out of the catalogue (a program or test without it).
void remove(Reg number);
bool has(Reg number);
// A new register window, a visible child of the frame (nullptr: no such register).
TfChild* CreateRegister(Reg number);
// CreateRegister, then the register's own opening (its OpenMode, id 0).
void OpenRegister(Reg number);
// The register as a modal picker positioned on currentId (0 or less: the
// default opening). The chosen row's ID; 0 when "Выбрать" was pressed on an
// empty list; -1 when cancelled.
int SelectFromRegister(Reg number, int currentId);
// The register as a modal list of the detail rows of one master row; the
// register's summary text of those rows when it has one, otherwise the ID of
// the row current when "Выбрать" closed the list ("0" otherwise).
QString ShowDetailRegister(Reg number, int masterId);
// The register's summary text for one master row without showing the list
// (an edit dialog filling its detail fields); empty when it has none.
QString SummaryText(Reg number, int masterId);

// The same by the bare catalogue number (tests, number-driven callers).
inline bool has(int number) { return has(Reg(number)); }
inline TfChild* CreateRegister(int number) { return CreateRegister(Reg(number)); }
inline void OpenRegister(int number) { OpenRegister(Reg(number)); }
inline int SelectFromRegister(int number, int currentId) { return SelectFromRegister(Reg(number), currentId); }
inline QString ShowDetailRegister(int number, int masterId) { return ShowDetailRegister(Reg(number), masterId); }

} // namespace registers
