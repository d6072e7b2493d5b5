#pragma once

#include <QString>
#include <QStringList>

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
    // Loads the Qt translation of the standard buttons (はい(&Y), ...) and of
    // Qt's own dialogs, with the words it lacks; false when no Japanese
    // translation is installed (the buttons stay English).
    static bool LoadJapaneseTranslation();
    // Makes Present the program's message presenter.
    static void Install();

    static platform::MsgResult Present(const platform::MessageRequest& request);

    // The information box of the framework: caption "情報", information icon,
    // one OK button, one line per text.
    static void ShowInformation(const QStringList& lines);

    // The framework's list box: the lines one per row of a list, below it the
    // text (rows separated by '\n') in red, the warning icon and one OK
    // button; centred on the screen. The state windows of the data selection
    // ("選択データの状態") tell the folder and operator this way.
    static void ShowList(const QString& caption, const QStringList& lines, const QString& text);

    // The text as the box shows it (rich text when a link line is present).
    static QString DisplayText(const platform::MessageRequest& request, bool* rich);
};

}  // namespace rendo
