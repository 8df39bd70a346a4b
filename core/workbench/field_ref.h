#pragma once

#include <string>

namespace quelmar {

// One field of one loaded file, as the "Referenced by" panel, the search in all files and
// `quelmar-cli refs`/`find` name it. Positions count from 1 and are those of the tree at the
// moment the answer was given.
struct FieldRef {
    int File = 0;          // position in Files
    int Element = 0;       // position of the top-level element in its file
    std::string Path;      // id path of the node that holds the field: "F-E" or deeper
    int Field = 0;         // position in that node's Entries
    std::string FileName;  // the file node's Name, as the file bar shows it
    std::string ElementId;
    std::string ElementName;  // the element's Name, as its list row shows it
    std::string FieldName;
    std::string Value;        // the field's value, bytes as stored

    // The target of the field's [edit] link, "edit" + Field + "at" + Path + "://": the page
    // holds it exactly once, in the field's own row.
    std::string EditTarget() const;
};

} // namespace quelmar
