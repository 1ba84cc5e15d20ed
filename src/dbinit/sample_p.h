// What the demo set and the synthetic set of a new database share.
#pragma once

#include <QString>

namespace dbinit::sample {

// Holders' names, for the demo's persons and the synthetic plots' holders.
struct Person { const char* fam; const char* im; const char* otch; };
inline constexpr Person kPersons[] = {
    {"Ахметов", "Нурлан", "Серикович"}, {"Сейткали", "Айгуль", "Маратовна"},
    {"Иванов", "Сергей", "Петрович"}, {"Жумабаев", "Ерлан", "Кайратович"},
    {"Омарова", "Динара", "Бекболатовна"}, {"Ким", "Виктор", "Николаевич"},
    {"Нургалиев", "Асхат", "Талгатович"}, {"Абдрахманова", "Гульнара", "Ержановна"},
    {"Касымов", "Бауыржан", "Муратович"}, {"Петрова", "Елена", "Александровна"},
    {"Сулейменов", "Даурен", "Аскарович"}, {"Тулегенова", "Жанар", "Сериковна"},
    {"Бекмуханов", "Ержан", "Болатович"}, {"Исаева", "Сауле", "Кенесовна"},
    {"Мусин", "Арман", "Жанатович"}, {"Ли", "Татьяна", "Владимировна"},
};

// The one statement that generates a batch of synthetic plots inside the
// server (syntheticsql.cpp).
QString syntheticBlockSql();

} // namespace dbinit::sample
