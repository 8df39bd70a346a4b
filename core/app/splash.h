#pragma once

#include <string>

#include "messages.h"

namespace quelmar {

// The labels of the splash window as the core sets them; the user interface paints them.
struct frmSplash {
    bool Loaded = false;
    std::string Caption = msg::SplashInitialCaption;
    std::string lblCaption = msg::LoadingFiles;
    std::string lblAktFile;
    std::string lblCounter = "0";
};

} // namespace quelmar
