/*
 * Sends every message through one process-wide presenter held in a function-local static. With
 * none installed, the text goes to standard error and the cautious answer for the buttons is
 * returned. ScriptedMessages swaps in a recording presenter when it is constructed and restores
 * the replaced one when it is destroyed. Nested instances must therefore end in reverse order of
 * creation, since each restores exactly what it replaced.
 */
#include "platform/MessageDialog.h"

#include <cstdio>

namespace rendo::platform {

namespace {

MessagePresenter& installed() {
    static MessagePresenter presenter;
    return presenter;
}

// A Yes-only dialog offers no other choice, so Yes is its cautious answer; Ok likewise leaves the
// switch and gets Ok.
MsgResult cautiousAnswer(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::OkCancel:
            return MsgResult::Cancel;
        case MsgButtons::YesNo:
            return MsgResult::No;
        case MsgButtons::Yes:
            return MsgResult::Yes;
        case MsgButtons::Ok:
            break;
    }
    return MsgResult::Ok;
}

}  // namespace

MsgResult presentOnStandardError(const MessageRequest& request) {
    std::fprintf(stderr, "%s\n", request.text.c_str());
    std::fflush(stderr);
    return cautiousAnswer(request.buttons);
}

MsgResult showMessage(std::string_view text, MsgType type, MsgButtons buttons,
                      std::string_view caption) {
    MessageRequest request{std::string(text), type, buttons, std::string(caption)};
    const MessagePresenter& presenter = installed();
    return presenter ? presenter(request) : presentOnStandardError(request);
}

MessagePresenter setMessagePresenter(MessagePresenter presenter) {
    // Moving the installed presenter out before assigning lets the replaced one go back to the
    // caller, who can reinstall it later.
    MessagePresenter previous = std::move(installed());
    installed() = std::move(presenter);
    return previous;
}

ScriptedMessages::ScriptedMessages() {
    m_previous = setMessagePresenter([this](const MessageRequest& request) {
        m_shown.push_back(request);
        if (m_answers.empty()) {
            return cautiousAnswer(request.buttons);
        }
        MsgResult next = m_answers.front();
        m_answers.pop_front();
        return next;
    });
}

ScriptedMessages::~ScriptedMessages() {
    setMessagePresenter(std::move(m_previous));
}

std::vector<std::string> ScriptedMessages::texts() const {
    std::vector<std::string> out;
    for (const MessageRequest& r : m_shown) {
        out.push_back(r.text);
    }
    return out;
}

}  // namespace rendo::platform
