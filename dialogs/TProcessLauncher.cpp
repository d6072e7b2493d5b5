/*
 * Keeps form-creation functions under names and runs a form by name. LaunchProcess creates the
 * form and checks that it implements IProcessForm. It then passes the parameter lines plus a
 * FormStyle line and returns the form's Execute result. The wait cursor that TBusyCursor holds
 * during a launch is also the guard that busy() tests. Hook wraps LaunchProcess in a function that
 * captures this, so the launcher must outlive every copy of that function.
 */
#include "dialogs/TProcessLauncher.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>

#include "dialogs/IProcessForm.h"
#include "platform/MessageDialog.h"
#include "platform/StringUtil.h"

namespace rendo {

namespace {

constexpr const char* kNoInterface =
    "処理を起動するためのインターフェースが実装されていません。\n"
    "ライブラリのロードに失敗した可能性があります。";

// True only while a wait cursor is the current override cursor, which TBusyCursor sets for each
// launch.
bool busy() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// The busy cursor for the launch; the default one again on every way out.
class TBusyCursor {
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    // Pops the cursor pushed by the constructor, including when SetParams or Execute throws.
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace

void TProcessLauncher::RegisterProcessForm(TProcessFormClass formClass, const std::string& name) {
    // Duplicates are judged by function pointer only, so registering the same function under a
    // second name is ignored.
    for (TProcessFormClass known : m_classes) {
        if (known == formClass) {
            return;
        }
    }
    // Both vectors grow together, so index i pairs each class with its name.
    m_classes.push_back(formClass);
    m_names.push_back(name);
}

QObject* TProcessLauncher::CreateProcessForm(const std::string& name) const {
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (platform::equalsIgnoreCase(m_names[i], name)) {
            // Each call makes a new form, and the caller owns it.
            return m_classes[i]();
        }
    }
    return nullptr;
}

std::vector<std::string> TProcessLauncher::ParamLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // A CR LF pair ends one line, not two: "a\r\nb" gives {"a","b"}, while "a\n\nb" keeps
            // the empty middle line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += c;
        }
    }
    // A last line without a terminator is kept, but a trailing line break adds no empty line:
    // "a\n" gives {"a"}.
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

int TProcessLauncher::LaunchProcess(const std::string& name, int mode, const std::string& params) {
    // A launch made while another launch's wait cursor is up returns -1 with no message.
    if (name.empty() || busy()) {
        return -1;
    }
    TBusyCursor cursor;
    QObject* form = CreateProcessForm(name);
    auto* process = dynamic_cast<IProcessForm*>(form);
    if (!process) {
        // Also reached when no class has the name; form is then null, and deleting null does
        // nothing.
        delete form;
        platform::showMessage(kNoInterface, platform::MsgType::Error, platform::MsgButtons::Ok);
        return -1;
    }
    std::vector<std::string> lines = ParamLines(params);
    // This line follows the caller's lines, and Param takes the first match, so a FormStyle in
    // params wins. Mode 1 asks for Normal (2); any other mode asks for MdiChild (0).
    lines.push_back("FormStyle=" + std::to_string(mode == 1 ? 2 : 0));
    // A form whose SetParams or Execute throws is freed before the error
    // passes on: a failed launch leaves no form behind.
    const QPointer<QObject> launched(form);
    try {
        process->SetParams(lines);
        return process->Execute(mode == 1);
    } catch (...) {
        delete launched.data();
        throw;
    }
}

TProcessLaunchHook TProcessLauncher::Hook() {
    // Captures this, not a copy of the registry.
    return [this](const std::string& name, int mode, const std::string& params) {
        return LaunchProcess(name, mode, params);
    };
}

}  // namespace rendo
