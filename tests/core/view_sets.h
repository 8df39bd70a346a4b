#pragma once

#include <string>

#include "data/structure.h"
#include "load_helpers.h"

namespace quelmar::test {

// Weapons linking to kinds, with a nested list, a "par" field, a file without elements and
// a file whose name needs escaping. Values hold the characters a page must escape and a
// byte above 127.
inline void WriteWeaponSet(TempDataSet& set)
{
    set.Program("weapons.cfg", CrLf({"begin_struct weapons.dat end=end_of_weapons", "int id is_id",
                                     "str name is_name", "mch kind 0=m<e>l&e 1=ranged else=other",
                                     "mch material else=link:kinds special=no-1", "par extra for=kind 0=link:kinds 1=arrows",
                                     "begin_struct upgrades start=begin_upgrades end=end_upgrades",
                                     "str upgrade is_name", "int co<s>t", "end_struct", "end_struct"},
                                    false));
    set.Data("weapons.dat", CrLf({"  1;//id", "  K<n>&\"f\";//name", "  0;//kind", "  2;//material", "  -1;//extra",
                                  "  begin_upgrades", "    S&p;//upgrade", "    10;//cost", "    Edge;//upgrade",
                                  "    20;//cost", "  end_upgrades",
                                  "  2;//id", "  Bow;//name", "  1;//kind", "  1;//material", "  5;//extra",
                                  "  begin_upgrades", "  end_upgrades", "end_of_weapons"}));
    set.Program("kinds.cfg", CrLf({"begin_struct kinds.dat end=end_of_kinds", "int id is_id", "str name is_name",
                                   "end_struct"},
                                  false));
    set.Data("kinds.dat", CrLf({"1;", "Wood;", "2;", "St\xe9" "el<;", "end_of_kinds"}));
    set.Program("empty.cfg", CrLf({"begin_struct o<d>&.dat end=end_of_empty", "int id is_id", "end_struct"}, false));
    set.Data("empty.dat", CrLf({"end_of_empty"}));
    set.Program("files.cfg", CrLf({"weapons", "kinds", "empty", "end_of_file;"}));
}

// A loaded weapon set.
struct WeaponSet : LoadedSet {
    WeaponSet()
    {
        WriteWeaponSet(Set);
        Loaded = !Load();
    }
    bool Loaded = false;
};

// The tree below a node as text: names, ids and values, for "nothing changed" checks.
inline void DumpTree(const clsStructure& n, std::string& out)
{
    out += "[" + n.Name + "|" + n.id();
    for (const auto& e : n.Entries)
        out += "|" + e.Name().str() + "=" + e.Value;
    for (const auto& s : n.SubStructs)
        DumpTree(*s, out);
    out += "]";
}

inline std::string DumpFiles(const FileCatalogue& files)
{
    std::string out;
    for (const auto& f : files)
        DumpTree(*f, out);
    return out;
}

} // namespace quelmar::test
