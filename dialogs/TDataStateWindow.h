#pragma once

#include "data/TDataStateBox.h"

namespace rendo {

// The window face of the data layer's state box ("選択データの状態", and the
// lock box of the data selection): the labelled lines go into the framework's
// list box, label and value each a row of their own, the reason below in red.
class TDataStateWindow {
public:
    static void Present(const TDataStateBoxRequest& request);
    // Makes Present the state box of the program; returns the presenter it
    // replaces (empty: the message dialog).
    static TDataStateBoxPresenter Install();
};

}  // namespace rendo
