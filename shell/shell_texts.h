/*
 * Holds the fixed wording of the window parts as plain ASCII constants, which callers turn into Qt
 * strings with fromLatin1. Several are only pieces of a sentence, joined to a number or to other
 * text where they are shown.
 */
#pragma once

// Fixed texts of the desktop program alone; the core's texts are in messages.h.
namespace quelmar::shell::text {

inline constexpr const char* ViewRendererEnded = "The view had stopped and shows the page again.";
inline constexpr const char* ViewRendererEndedAgain =
    "The view stopped again while showing this page.\r\nPick another element or file.";

inline constexpr const char* PickerFilterHint = "Filter by id or name";

// The panels
inline constexpr const char* ReferencedByTitle = "Referenced by";
inline constexpr const char* NoElementShown = "No element is shown.";
// The leading blank separates the number put in front. This form is for a count of exactly 1; 0
// takes the plural, as in "0 fields link to this element."
inline constexpr const char* LinkingFieldSuffix = " field links to this element.";
inline constexpr const char* LinkingFieldsSuffix = " fields link to this element.";
// The searched text follows directly, so the blank at the end must stay.
inline constexpr const char* MatchSuffix = " match for: ";
inline constexpr const char* MatchesSuffix = " matches for: ";
inline constexpr const char* ColumnFile = "File";
inline constexpr const char* ColumnElement = "Element";
inline constexpr const char* ColumnField = "Field";
inline constexpr const char* ColumnPlace = "Nested in";
inline constexpr const char* ColumnValue = "Value";

// The status bar
inline constexpr const char* ElementsSuffix = " elements";
inline constexpr const char* ElementSuffix = " element";

// The menus
inline constexpr const char* SearchAllCaption = "Search in all files";
inline constexpr const char* DuplicateCaption = "Duplicate selected Entry";
inline constexpr const char* BackCaption = "Back";
inline constexpr const char* ForwardCaption = "Forward";

} // namespace quelmar::shell::text
