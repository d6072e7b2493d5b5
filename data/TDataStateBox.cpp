/*
 * Routes each state-window request to one replaceable presenter held in a function-local static;
 * when none is installed, the request is turned into a warning message instead.
 */
#include "data/TDataStateBox.h"

#include "platform/MessageDialog.h"

namespace rendo {

namespace {

TDataStateBoxPresenter& presenter() {
    static TDataStateBoxPresenter instance;
    return instance;
}

}  // namespace

void ShowDataStateBox(const TDataStateBoxRequest& request) {
    if (presenter()) {
        presenter()(request);
        return;
    }
    // Each label is joined to its value with no separator and ends with a newline; the free text
    // comes last.
    std::string text;
    for (const auto& [label, value] : request.lines) {
        text += label + value + "\n";
    }
    text += request.text;
    platform::showMessage(text, platform::MsgType::Warning, platform::MsgButtons::Ok,
                          request.caption.empty() ? kDataStateBoxCaption : request.caption);
}

TDataStateBoxPresenter setDataStateBoxPresenter(TDataStateBoxPresenter replacement) {
    TDataStateBoxPresenter previous = std::move(presenter());
    presenter() = std::move(replacement);
    return previous;
}

}  // namespace rendo
