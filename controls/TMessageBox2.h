#pragma once

#include <QString>

#include "platform/MessageDialog.h"

class QWidget;

namespace rendo {

// The Qt face of the program's message dialog: a message box with the icon
// of the message kind and Japanese standard buttons. Installed once by the
// wizard; every message of every layer (platform::showMessage) then opens as
// one of these, and tests keep answering through platform::ScriptedMessages.
// A line reading "[_URL_Opt_]" is shown as a link to the application
// information's OptionURL (left out when there is none).
class TMessageBox2 {
public:
    // Loads the Qt translation of the standard buttons (はい(&Y), ...); false
    // when no Japanese translation is installed (the buttons stay English).
    static bool LoadJapaneseTranslation();
    // Makes Present the program's message presenter.
    static void Install();

    static platform::MsgResult Present(const platform::MessageRequest& request);

    // The information box of the framework: caption "情報", information icon,
    // one OK button, one line per text.
    static void ShowInformation(const QStringList& lines);

    // The text as the box shows it (rich text when a link line is present).
    static QString DisplayText(const platform::MessageRequest& request, bool* rich);
};

}  // namespace rendo
