#pragma once

#include <string>

#include "fixture.h"
#include "load_helpers.h"

namespace quelmar::test {

// Creatures linking to items and spells in every way a definition allows: a plain "mch"
// link with a "-1" option of its own, a "par" field whose meaning follows another field,
// links in a nested list (to "Items", another letter case), a link field written after the
// list, a broken link (99) and a link to a file that is not loaded. items.dat holds id 2
// twice: links reach the first.
inline void WriteLinksSet(TempDataSet& set)
{
    set.Program("items.cfg", CrLf({"begin_struct items.dat end=end_items", "int id is_id", "str name is_name",
                                   "end_struct"},
                                  false));
    set.Data("items.dat", CrLf({"1;", "Axe;", "2;", "Bow;", "3;", "Cap;", "2;", "Dup;", "end_items"}));
    set.Program("spells.cfg", CrLf({"begin_struct spells.dat end=end_spells", "int id is_id", "str name is_name",
                                    "end_struct"},
                                   false));
    set.Data("spells.dat", CrLf({"7;", "Fire;", "8;", "Ice;", "end_spells"}));
    set.Program("creatures.cfg",
                CrLf({"begin_struct creatures.dat end=end_creatures", "int id is_id", "str name is_name",
                      "mch weapon -1=none else=link:items", "int kind",
                      "par bonus for=kind 0=link:items 1=link:spells 2=plain",
                      "begin_struct drops start=begin_drops end=end_drops", "mch item else=link:Items", "int count",
                      "end_struct", "mch offhand -1=none else=link:items", "mch ghost else=link:ghosts", "end_struct"},
                     false));
    set.Data("creatures.dat",
             CrLf({// 5001 Wolf: weapon 1, bonus 3 as an item, drops 1 and 2
                   "5001;", "Wolf;", "1;", "0;", "3;", "begin_drops", "1;", "2;", "2;", "1;", "end_drops", "-1;", "1;",
                   // 5002 Bear: no weapon, bonus 7 as a spell, a broken drop, offhand 2
                   "5002;", "Bear;", "-1;", "1;", "7;", "begin_drops", "99;", "1;", "end_drops", "2;", "1;",
                   // 5003 Imp: weapon 2, bonus 1 as plain text, no drops, offhand 1
                   "5003;", "Imp;", "2;", "2;", "1;", "begin_drops", "end_drops", "1;", "1;", "end_creatures"}));
    set.Program("files.cfg", CrLf({"items", "spells", "creatures", "end_of_file;"}));
}

struct LinksSet : LoadedSet {
    LinksSet()
    {
        WriteLinksSet(Set);
        Loaded = !Load() && Ctx.LoadProblems.empty();
    }
    bool Loaded = false;
};

} // namespace quelmar::test
