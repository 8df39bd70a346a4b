#pragma once

#include <cstddef>
#include <vector>

namespace quelmar {

struct AppContext;

// The elements shown, in the order they were shown, for "Back" and "Forward". Every page of
// an element that is shown anew (not refreshed) is remembered once; showing an element while
// back in the history drops the entries ahead.
class ViewHistory {
public:
    struct Place {
        int File = 0;
        int Element = 0;
        bool operator==(const Place&) const = default;
    };

    void Shown(Place place);
    bool CanGoBack() const { return at_ > 0; }
    bool CanGoForward() const { return at_ + 1 < places_.size(); }
    // The place to go to; nothing (File 0) when there is none. Moves the cursor.
    Place Back();
    Place Forward();

    // Positions follow the tree's changes; a removed element leaves the history.
    void ElementInserted(int F, int E);
    void ElementRemoved(int F, int E);
    void Clear();

    const std::vector<Place>& Places() const { return places_; }
    std::size_t Cursor() const { return at_; }

private:
    std::vector<Place> places_;
    std::size_t at_ = 0;  // index of the current place; meaningless while places_ is empty
};

ViewHistory& HistoryOf(AppContext& ctx);

// "Back" (Alt+Left, the mouse's back button) and "Forward" (Alt+Right, forward button):
// show the element before or after the current one in the history; nothing at either end.
void menBack(AppContext& ctx);
void menForward(AppContext& ctx);

} // namespace quelmar
