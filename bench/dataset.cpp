/*
 * Builds the files of an invented game, definitions and data alike, from one stream of random
 * numbers. GenerateDataset describes each kind of data as a Category and passes it to
 * Generator::write, which lets the category's Element function fill a DataText and starts a
 * further file when one is full. finishFile then stores the definition and the data side by side
 * and adds their figures to the shared GeneratedSet. The order of the categories matters: links
 * are drawn from the element counts of categories settled earlier, and files.cfg comes last
 * because it lists what was written. Adding, removing or moving a random draw changes the values
 * drawn after it.
 */
#include "dataset.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string_view>

namespace quelmar::bench {

namespace {

constexpr long long kMaxElementsPerFile = 28000;
// An upper bound, not a fixed size: the world map shares its tiles evenly among its layers, so
// 60000 tiles make three layers of 20000.
constexpr long long kTilesPerLayer = 25000;

// splitmix64: small, fast and the same on every platform, so a seed names one data set.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        // The state is a plain counter that moves by an odd step, so it visits all 2^64 values
        // before it repeats, and a seed of 0 works like any other. The shifts and multiplications
        // below only scramble the copy in z, never the state.
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // From lo to hi, both included.
    long long between(long long lo, long long hi)
    {
        // The remainder picks an offset from lo: between(1, 6) takes next() % 6, which is 0 to 5,
        // and adds 1. hi must not be below lo; with hi == lo - 1 the divisor would be 0.
        return lo + static_cast<long long>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    bool oneIn(long long n) { return next() % static_cast<std::uint64_t>(n) == 0; }
    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N])
    {
        // N comes from the array itself, so a longer table is used in full without a change here,
        // but the same seed then picks other entries.
        return items[next() % N];
    }

private:
    std::uint64_t state_;
};

// Each entry starts with a lower-case ASCII letter, which properName relies on when it turns the
// first letter into a capital.
const char* const kSyllables[] = {"gor", "ath", "mir", "el", "dra", "ven", "kul", "tha",
                                  "ris", "om",  "bel", "zan", "qu", "or",  "ly",  "nex"};
const char* const kWeaponKinds[] = {"Axe", "Blade", "Bow", "Spear", "Mace", "Dagger", "Sling", "Halberd"};
const char* const kEpithets[] = {"Bold", "Grim", "Swift", "Pale", "Old", "Hungry", "Silent", "Red"};
const char* const kMaterials[] = {"Wood", "Iron", "Steel", "Bronze", "Bone", "Glass", "Silver", "Obsidian"};
const char* const kUpgrades[] = {"Sharpening", "Balance", "Runes", "Grip", "Poison", "Gilding"};
const char* const kSpells[] = {"Fireball", "Frost", "Blink", "Heal", "Curse", "Shield", "Storm"};
// The world map picks from this table with % 4, so it must keep at least four entries.
const char* const kLayers[] = {"Ground", "Water", "Caves", "Roofs"};
const char* const kDescriptions[] = {
    "Roams the northern marshes at night",
    "Guards the old bridge and asks for a toll",
    "Seen only when the two moons stand together",
    "Lives in the caves below Quelmar and hoards copper",
    "A traveller from the far coast who trades in salt",
};
const char* const kStepTexts[] = {"Talk to", "Follow", "Defeat", "Escort", "Find"};
const char* const kHints[] = {"Look behind the waterfall", "Ask the innkeeper", "Wait for the night",
                              "Bring a torch"};

// Joins two or three syllables and capitalises the first letter: "gor" and "ath" give "Gorath". At
// most one of the rare endings is added, since each test runs only when the one before it failed;
// the number of draws a name uses therefore varies.
std::string properName(Rng& rng)
{
    std::string name;
    const long long n = rng.between(2, 3);
    for (long long i = 0; i < n; ++i)
        name += rng.pick(kSyllables);
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    // Now and then a text that the pages must escape, or a byte above 127 (8-bit data).
    if (rng.oneIn(200))
        name += " & Sons";
    else if (rng.oneIn(300))
        name += " <Elder>";
    else if (rng.oneIn(250))
        name += " M\xe4rwald";
    return name;
}

// Formats a count of hundredths with two decimals: 1205 gives "12.05" and 50 gives "0.50". Working
// on integers avoids rounding and a decimal comma from the locale. The argument must not be
// negative, as the remainder would bring a second minus sign: -150 would give "-1.-50".
std::string decimal(long long hundredths)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld.%02lld", hundredths / 100, hundredths % 100);
    return buf;
}

// The text of one data file, written the way the program's own save writes it: two spaces
// of indentation per level, ";//" and the field's name after each value.
class DataText {
public:
    // Appends one line: field(1, 5, "id") gives two spaces, then "5;//id" and a line break. With
    // an empty name the ";//" is left out too, which markers and the creatures' description need.
    // The value must not contain a line break, or lines() would fall behind the text.
    void field(int level, std::string_view value, std::string_view name)
    {
        text_.append(static_cast<std::size_t>(2 * level), ' ');
        text_ += value;
        if (!name.empty()) {
            text_ += ";//";
            text_ += name;
        }
        text_ += "\r\n";
        ++lines_;
    }
    void field(int level, long long value, std::string_view name) { field(level, std::to_string(value), name); }
    void marker(int level, std::string_view text) { field(level, text, ""); }
    long long lines() const { return lines_; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
    long long lines_ = 0;
};

// Puts the break between lines, not after the last one, so that the caller decides how the file
// ends: files.cfg gets a final break, a definition does not.
std::string joinLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += "\r\n";
        out += lines[i];
    }
    return out;
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    // Binary mode keeps each "\r\n" as it stands; text mode on Windows would turn it into "\r\r\n"
    // and make the file longer than the byte count recorded for it.
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot create " + path.string());
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // own result counts as well, because buffered bytes may reach the disk only at that point.
    if (std::fclose(f) != 0 || !ok)
        throw std::runtime_error("cannot write " + path.string());
}

// One kind of data file: its definition (the header names the file) and how one element
// is written. A category whose elements do not fit one file goes on in NAME_2, NAME_3...
struct Category {
    std::string Base;
    // Starts with a space, since it is appended directly to ".dat". The start= and end= words in
    // it must match StartLine and EndMarker below.
    std::string HeaderParams;       // after "begin_struct NAME.dat"
    std::vector<std::string> Body;  // definition lines between header and end_struct
    std::string StartLine;          // written before the first element when not empty
    std::string EndMarker;
    // Writes exactly one element, with its lines in the order of Body; a field added to one must
    // be added to the other at the same place. The functions capture locals of GenerateDataset by
    // reference, so a Category must not outlive that call.
    std::function<void(DataText&, long long id)> Element;
};

class Generator {
public:
    Generator(const std::string& programDir, const std::string& dataDir, std::uint64_t seed)
        : program_(programDir), data_(dataDir), rng_(seed)
    {
        // Done before anything is written, because fopen does not create missing folders. A folder
        // that already exists is no error.
        std::filesystem::create_directories(program_);
        std::filesystem::create_directories(data_);
    }

    // Writes elements until `budget` lines are written; returns how many elements the first
    // file of the category holds (the ones that links can reach).
    long long write(const Category& c, long long budget, long long minElements = 1)
    {
        // id and written run on across the parts, only elements starts again. If 40000 creatures
        // are needed, creatures holds ids 1 to 28000, creatures_2 holds 28001 to 40000, and the
        // result is 28000.
        long long id = 0, firstFileElements = 0, written = 0;
        int part = 1;
        while (written < budget || id < minElements) {
            const std::string name = part == 1 ? c.Base : c.Base + "_" + std::to_string(part);
            DataText out;
            if (!c.StartLine.empty())
                out.marker(0, c.StartLine);
            long long elements = 0;
            // The budget is tested only between elements, so the last element may run past it but
            // is never cut off. With a budget of 0 the minimum alone decides, which is how kinds
            // and factions get an exact number of elements.
            while ((written + out.lines() < budget || id < minElements) && elements < kMaxElementsPerFile) {
                c.Element(out, ++id);
                ++elements;
            }
            out.marker(0, c.EndMarker);
            if (part == 1)
                firstFileElements = elements;
            // Start line and end marker are counted too, so a category split over several files
            // still keeps to its budget.
            written += out.lines();
            finishFile(c, name, out, elements);
            ++part;
        }
        return firstFileElements;
    }

    // A value for a field whose meaning links to ids 1..count; one in 800 names no element,
    // and with `minusOne` one in ten is -1 ("nothing").
    long long linkValue(long long count, bool minusOne)
    {
        // Counted before the value is chosen, so broken links and a drawn -1 are link fields as
        // well.
        ++set_.LinkFields;
        if (rng_.oneIn(800)) {
            ++set_.BrokenLinks;
            return 1000000 + rng_.between(0, 999999);  // above every id the generator gives
        }
        if (minusOne && rng_.oneIn(10))
            return -1;
        // The lower limit of 1 keeps the range valid when count is 0.
        return rng_.between(1, std::max<long long>(count, 1));
    }

    Rng& rng() { return rng_; }
    GeneratedSet& set() { return set_; }

    // Must run after the last write(), because the list is taken from the files recorded so far
    // and keeps their order.
    void writeProgramFiles()
    {
        std::vector<std::string> list;
        for (const auto& f : set_.Files)
            list.push_back(f.Name);
        // A "#" name whose data file is missing is passed over without a word.
        list.push_back("#music");
        list.push_back("end_of_file;");
        writeBytes(program_ / "files.cfg", joinLines(list) + "\r\n");
        writeBytes(program_ / "default.css",
                   "body { font-family: sans-serif; font-size: 10pt; }\r\n"
                   ".heading { color: #335; }\r\n"
                   "table { border-collapse: collapse; }\r\n"
                   ".delete, .add { font-size: 8pt; }\r\n");
    }

private:
    // Stores one part as a pair of files. The second part of creatures gets its own
    // creatures_2.cfg with the header "begin_struct creatures_2.dat end=end_of_creatures" and the
    // same body as the first.
    void finishFile(const Category& c, const std::string& name, const DataText& out, long long elements)
    {
        std::vector<std::string> def;
        def.push_back("begin_struct " + name + ".dat" + c.HeaderParams);
        def.insert(def.end(), c.Body.begin(), c.Body.end());
        def.push_back("end_struct");
        // No line break after the last end_struct: it would make the loader read one more
        // header that does not exist.
        writeBytes(program_ / (name + ".cfg"), joinLines(def));
        writeBytes(data_ / (name + ".dat"), out.text());
        set_.Files.push_back({name, out.lines(), static_cast<long long>(out.text().size()), elements});
        set_.Lines += out.lines();
        set_.Bytes += static_cast<long long>(out.text().size());
    }

    std::filesystem::path program_;
    std::filesystem::path data_;
    Rng rng_;
    // Filled from three sides: linkValue counts links, finishFile adds files and totals, and
    // GenerateDataset sets the world map's figures.
    GeneratedSet set_;
};

} // namespace

GeneratedSet GenerateDataset(long long lines, const std::string& programDir, const std::string& dataDir,
                             std::uint64_t seed)
{
    Generator g(programDir, dataDir, seed);
    // A reference, because linkValue draws from the same generator; a copy would go its own way
    // and repeat the numbers that linkValue gets.
    Rng& rng = g.rng();
    lines = std::max<long long>(lines, 1000);

    // One kind per 500 lines within fixed limits: 1000 lines would give 2 and are raised to 20,
    // 50000 give 100, and from 100000 on it stays at 200.
    const long long kindCount = std::clamp<long long>(lines / 500, 20, 200);
    // "var" defines the file that the creatures' factions link to: a variable lives on
    // into every later file. As a body line it also takes a data line, which a save drops,
    // so it stands in this small file.
    Category kinds{"kinds", " end=end_of_kinds",
                   {"int id is_id", "str name is_name", "var home=factions", "dec hardness"},
                   "",
                   "end_of_kinds",
                   [&](DataText& out, long long id) {
                       out.field(1, id, "id");
                       out.field(1, std::string(rng.pick(kMaterials)) + " " + std::to_string(id), "name");
                       // The data line that the "var" line of the body takes; without it hardness
                       // would be read one line too early.
                       out.field(1, 0, "reserved");
                       out.field(1, decimal(rng.between(50, 1000)), "hardness");
                   }};
    g.write(kinds, 0, kindCount);

    const long long factionCount = std::clamp<long long>(lines / 2000, 5, 60);
    Category factions{"factions", " end=end_of_factions",
                      {"int id is_id", "str name is_name", "mch alignment 0=lawful 1=neutral 2=chaotic else=unknown"},
                      "",
                      "end_of_factions",
                      [&](DataText& out, long long id) {
                          out.field(1, id, "id");
                          out.field(1, "House " + properName(rng), "name");
                          // 3 has no entry of its own in the definition, so the else= text gets
                          // used too; weapon_kind and terrain_type draw one value beyond their
                          // lists in the same way.
                          out.field(1, rng.between(0, 3), "alignment");
                      }};
    g.write(factions, 0, factionCount);

    // What the two small files leave over, shared out by percentages. For 1000 lines kinds takes
    // 81 and factions 16, so 903 remain: 198 for weapons, 343 for creatures and 135 for quests.
    // Maps get whatever is left at the end.
    const long long rest = lines - g.set().Lines;

    long long weaponCount = 0;
    Category weapons{"weapons", " end=end_of_weapons",
                     {"int id is_id", "str name is_name", "mch weapon_kind 0=melee 1=ranged 2=thrown else=other",
                      "mch material else=link:kinds special=no-1", "dec weight_kg", "int base_damage",
                      "par bonus_stat for=weapon_kind 0=strength 1=dexterity else=none",
                      "begin_struct upgrades start=begin_upgrades end=end_upgrades", "str upgrade_name is_name",
                      "int gold_cost", "mch requires_weapon -1=nothing else=link:weapons", "end_struct"},
                     "",
                     "end_of_weapons",
                     [&](DataText& out, long long id) {
                         out.field(1, id, "id");
                         out.field(1, std::string(rng.pick(kWeaponKinds)) + " of " + properName(rng), "name");
                         out.field(1, rng.between(0, 3), "weapon_kind");
                         out.field(1, g.linkValue(kindCount, false), "material");
                         out.field(1, decimal(rng.between(10, 2500)), "weight_kg");
                         out.field(1, rng.between(1, 120), "base_damage");
                         out.field(1, rng.between(0, 5), "bonus_stat");
                         out.marker(1, "begin_upgrades");
                         // The number of upgrades is drawn once, when the loop starts. With 0 both
                         // markers are still written and enclose an empty list.
                         for (long long u = rng.between(0, 4); u > 0; --u) {
                             out.field(2, rng.pick(kUpgrades), "upgrade_name");
                             out.field(2, rng.between(5, 500), "gold_cost");
                             // An upgrade needs a weapon written before this one, or none.
                             out.field(2, id > 1 && rng.oneIn(2) ? g.linkValue(id - 1, false) : -1, "requires_weapon");
                         }
                         out.marker(1, "end_upgrades");
                     }};
    weaponCount = g.write(weapons, rest * 22 / 100);

    Category creatures{"creatures", " end=end_of_creatures",
                       {"int id is_id", "str name is_name", "int hit_points", "dec move_speed",
                        "mch faction -1=none else=link:%home%", "str description special=no_comment",
                        "begin_struct drops start=begin_drops end=end_drops", "mch dropped_item else=link:weapons",
                        "dec drop_chance", "end_struct", "begin_struct spells special=lista", "str spell_name",
                        "int spell_level", "end_struct", "int experience special=write_after_lists"},
                       "",
                       "end_of_creatures",
                       [&](DataText& out, long long id) {
                           out.field(1, id, "id");
                           out.field(1, properName(rng) + " the " + rng.pick(kEpithets), "name");
                           out.field(1, rng.between(1, 900), "hit_points");
                           out.field(1, decimal(rng.between(25, 400)), "move_speed");
                           // -1 is allowed here because the definition gives it a meaning of its
                           // own; dropped_item below has no such entry and passes false.
                           out.field(1, g.linkValue(factionCount, true), "faction");
                           out.field(1, rng.pick(kDescriptions), "");
                           out.marker(1, "begin_drops");
                           for (long long d = rng.between(0, 6); d > 0; --d) {
                               out.field(2, g.linkValue(weaponCount, false), "dropped_item");
                               out.field(2, decimal(rng.between(1, 100)), "drop_chance");
                           }
                           out.marker(1, "end_drops");
                           // Kept in a variable because this list has no start and end markers:
                           // the count line comes before the entries and must match their number
                           // exactly.
                           const long long spells = rng.between(0, 4);
                           out.marker(0, std::to_string(spells));  // the count line
                           for (long long s = spells; s > 0; --s) {
                               out.field(2, rng.pick(kSpells), "spell_name");
                               out.field(2, rng.between(1, 9), "spell_level");
                           }
                           // Stands after both lists, as in the definition, and not beside the
                           // other plain fields.
                           out.field(1, rng.between(10, 5000), "experience");
                       }};
    // Only creatures in the first file count here, so the quests below link to ids that
    // creatures.dat itself holds.
    const long long creatureCount = g.write(creatures, rest * 38 / 100);

    Category quests{"quests", " start=begin_quests end=end_of_quests special=skip_line",
                    {"int id is_id", "str title is_name", "mch quest_giver else=link:creatures",
                     "mch reward_weapon -1=nothing else=link:weapons",
                     "begin_struct steps start=begin_steps end=end_steps", "str step_text",
                     "mch target_creature else=link:creatures", "begin_struct hints start=begin_hints end=end_hints",
                     "str hint_text", "end_struct", "end_struct"},
                    "begin_quests",
                    "end_of_quests",
                    [&](DataText& out, long long id) {
                        out.field(1, id, "id");
                        out.field(1, "The " + properName(rng) + " Affair", "title");
                        out.field(1, g.linkValue(creatureCount, false), "quest_giver");
                        out.field(1, g.linkValue(weaponCount, true), "reward_weapon");
                        out.marker(1, "begin_steps");
                        for (long long s = rng.between(1, 5); s > 0; --s) {
                            out.field(2, std::string(rng.pick(kStepTexts)) + " " + properName(rng), "step_text");
                            out.field(2, g.linkValue(creatureCount, false), "target_creature");
                            out.marker(2, "begin_hints");
                            for (long long h = rng.between(0, 3); h > 0; --h)
                                out.field(3, rng.pick(kHints), "hint_text");
                            out.marker(2, "end_hints");
                        }
                        out.marker(1, "end_steps");
                    }};
    g.write(quests, rest * 15 / 100);

    // The maps: one world map whose tiles grow with the set (a tenth of its lines, split
    // into layers that stay below the reader's limit), then small maps.
    const long long worldTiles = std::max<long long>(lines / 10, 100);
    g.set().WorldTiles = worldTiles;
    // Set before the maps are written, since the element function below reads the name back for
    // map 1.
    g.set().WorldMapName = "World of Quelmar";
    auto tiles = [&](DataText& out, long long count) {
        out.marker(2, "begin_tiles");
        for (long long t = 0; t < count; ++t) {
            out.field(3, rng.between(0, 99), "elevation");
            out.field(3, rng.between(0, 4), "terrain_type");
        }
        out.marker(2, "end_tiles");
    };
    Category maps{"maps", " end=end_of_maps",
                  {"int id is_id", "str name is_name", "begin_struct layers start=begin_layers end=end_layers",
                   "str layer_name is_name", "begin_struct tiles start=begin_tiles end=end_tiles", "int elevation",
                   "mch terrain_type 0=grass 1=water 2=rock 3=sand else=void", "end_struct", "end_struct"},
                  "",
                  "end_of_maps",
                  [&](DataText& out, long long id) {
                      out.field(1, id, "id");
                      // Ids do not start again in a further file, so exactly one map takes this
                      // branch.
                      if (id == 1) {
                          out.field(1, g.set().WorldMapName, "name");
                          out.marker(1, "begin_layers");
                          // Rounded up, and at least 1 because there are 100 tiles or more. 30001
                          // tiles give 2 layers: each gets 15000, and the remainder of 1 goes to
                          // the first, so the layers add up to worldTiles exactly.
                          const long long layers = (worldTiles + kTilesPerLayer - 1) / kTilesPerLayer;
                          for (long long l = 0; l < layers; ++l) {
                              // The number keeps the names apart once the four words repeat: the
                              // fifth layer is "Ground 5".
                              out.field(2, std::string(kLayers[l % 4]) + " " + std::to_string(l + 1), "layer_name");
                              tiles(out, worldTiles / layers + (l < worldTiles % layers ? 1 : 0));
                          }
                          out.marker(1, "end_layers");
                          return;
                      }
                      out.field(1, "Region " + properName(rng), "name");
                      out.marker(1, "begin_layers");
                      for (long long l = rng.between(1, 2); l > 0; --l) {
                          out.field(2, rng.pick(kLayers), "layer_name");
                          tiles(out, rng.between(4, 30));
                      }
                      out.marker(1, "end_layers");
                  }};
    // Takes up what the earlier categories ran over or left unused, which keeps the total near the
    // requested number. The world map is written whole even when fewer lines remain.
    g.write(maps, std::max<long long>(lines - g.set().Lines, 1));

    g.writeProgramFiles();
    return g.set();
}

} // namespace quelmar::bench
