#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rendo::platform {

enum class MsgType { Information, Warning, Error, Confirmation };
enum class MsgButtons { Ok, OkCancel, YesNo, Yes };
enum class MsgResult { Ok, Cancel, Yes, No };

struct MessageRequest {
    std::string text;  // lines separated by '\n'
    MsgType type = MsgType::Information;
    MsgButtons buttons = MsgButtons::Ok;
    std::string caption;  // empty: the application's title
};

using MessagePresenter = std::function<MsgResult(const MessageRequest&)>;

// The one message dialog of the program. Which window (or stream) shows it is
// decided by the installed presenter: the wizard installs a Qt message box,
// the command-line export writes to standard error, tests install a script.
// Without one, the text goes to standard error and the answer is the
// cautious one (OK for a single button, Cancel or No for a question).
MsgResult showMessage(std::string_view text, MsgType type, MsgButtons buttons = MsgButtons::Ok,
                      std::string_view caption = {});

// Installs a presenter and returns the one it replaces (empty: the default).
MessagePresenter setMessagePresenter(MessagePresenter presenter);

// The default, cautious presenter (standard error).
MsgResult presentOnStandardError(const MessageRequest& request);

// For tests: while it lives, every message is recorded and answered from the
// queue (then with the cautious default), so a flow that asks can be driven
// without a person.
class ScriptedMessages {
public:
    ScriptedMessages();
    ~ScriptedMessages();
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    void answer(MsgResult result) { m_answers.push_back(result); }
    const std::vector<MessageRequest>& shown() const { return m_shown; }
    std::vector<std::string> texts() const;
    void clear() { m_shown.clear(); }

private:
    MessagePresenter m_previous;
    std::deque<MsgResult> m_answers;
    std::vector<MessageRequest> m_shown;
};

}  // namespace rendo::platform
