// The register catalogue: the main window and the lookups of edit dialogs
// create registers through it by their RegisterId. Each part of the program
// numbers its own registers beside them (land/regs.h and the like) and adds
// them in its registration function (registerLandRegisters() and the like),
// one line per register. The framework knows no register of its own.
#pragma once

#include <QString>

#include <compare>
#include <functional>
#include <typeinfo>

class QWidget;
class TfChild;
struct RegisterDef;

// A register's place in the catalogue. The number means nothing here; the
// parts give it (one number per register across the program). A default
// RegisterId names no register.
class RegisterId {
public:
    constexpr RegisterId() = default;
    constexpr explicit RegisterId(int number) : number_(number) {}
    constexpr bool isValid() const { return number_ >= 0; }
    constexpr int number() const { return number_; }
    friend constexpr auto operator<=>(RegisterId, RegisterId) = default;

private:
    int number_ = -1;
};

namespace registers {

using Factory = std::function<TfChild*(QWidget* parent)>;
// The summary text of a register's detail rows for one master row (the
// plot's encumbrances, a subject's documents); given when the register is
// added, returned by ShowDetailRegister instead of the chosen row's ID.
using Summary = std::function<QString(int masterId)>;

// A number holds one register: adding another register under a number
// already taken throws std::logic_error (two parts gave the same number).
// Adding the same register again (its declaration, its class) only renews
// its entry, so a registration function may run more than once.
namespace detail {
void add(RegisterId number, Factory f, Summary summary, const void* source);
}
// A register made by a function of its own: the number must be free.
void add(RegisterId number, Factory f, Summary summary = {});
// A plain register: a grid browser built from its declaration.
void add(const RegisterDef& def, Summary summary = {});
// A register with hooks of its own: a TfChildGrid subclass constructed
// with (QWidget* parent).
template <class Window>
void add(RegisterId number, Summary summary = {})
{
    detail::add(number, [](QWidget* parent) -> TfChild* { return new Window(parent); }, std::move(summary),
                &typeid(Window));
}
// Puts another register in a number's place, whatever held it (a program or
// test that stands in a window of its own for one of the program's).
void replace(RegisterId number, Factory f, Summary summary = {});

// Takes a register out of the catalogue (a program or test without it).
void remove(RegisterId number);
bool has(RegisterId number);
// A new register window, a visible child of the frame (nullptr: no such register).
TfChild* CreateRegister(RegisterId number);
// CreateRegister, then the register's own opening (its OpenMode, id 0).
void OpenRegister(RegisterId number);
// The register as a modal picker positioned on currentId (0 or less: the
// default opening). The chosen row's ID; 0 when "Выбрать" was pressed on an
// empty list; -1 when cancelled.
int SelectFromRegister(RegisterId number, int currentId);
// The register as a modal list of the detail rows of one master row; the
// register's summary text of those rows when it has one, otherwise the ID of
// the row current when "Выбрать" closed the list ("0" otherwise).
QString ShowDetailRegister(RegisterId number, int masterId);
// The register's summary text for one master row without showing the list
// (an edit dialog filling its detail fields); empty when it has none.
QString SummaryText(RegisterId number, int masterId);

} // namespace registers
