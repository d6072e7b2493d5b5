#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace rendo {

// The small state window "選択データの状態" that tells why a dataset cannot be
// taken: labelled lines ("【データフォルダ】" and the folder, ...) in a list,
// and a text shown in red.
struct TDataStateBoxRequest {
    std::vector<std::pair<std::string, std::string>> lines;
    std::string text;     // lines separated by '\n'
    std::string caption;  // empty: "選択データの状態"
};

using TDataStateBoxPresenter = std::function<void(const TDataStateBoxRequest&)>;

inline constexpr const char* kDataStateBoxCaption = "選択データの状態";

// Shows the state window through the installed presenter (the dialogs install
// theirs). Without one the lines and the text go to the message dialog as a
// warning captioned "選択データの状態", so that the command line and tests
// see them too.
void ShowDataStateBox(const TDataStateBoxRequest& request);

// Installs a presenter and returns the one it replaces (empty: the default).
TDataStateBoxPresenter setDataStateBoxPresenter(TDataStateBoxPresenter presenter);

}  // namespace rendo
